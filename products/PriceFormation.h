#pragma once
// Price formation: a price column of the selected products set in one step from a base price
// with a percentage or an amount added, or, for the norm, from the norms of the products' sets
// with a markup, rounded to a step. The parameters are those of report 10002. Only the known
// price columns are written and read.

#include <vector>

#include <wx/string.h>

struct PriceFormationParams
{
    wxString priceType;  // the [Products] column written
    wxString basePrice;  // the [ProductsQueryNormaRUR] column read
    int deltaType = 0;   // 0 a percentage, 2 the norm from the set, any other an amount
    int deltaValue = 0;
    int roundType = 0;   // the rounding step; 0 leaves the value as it is
};

// The report whose parameters ask what price formation does.
constexpr int kPriceFormationReport = 10002;

bool IsPriceFormationColumn(const wxString& column);
bool IsPriceFormationBase(const wxString& column);

// Updates the products in the order given. A refused column name is said once and nothing is
// written; a product whose norm currency has no rate is named and skipped; the others go on
// after a failed update. False when the parameters were refused.
bool RunPriceFormation(const PriceFormationParams& params, const std::vector<int>& productIds);
