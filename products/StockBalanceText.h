#pragma once
// The stock balance of an articul as the invoice line page and the service card's line editor
// show it beside the product: the balance at the place, then the total of all places in
// parentheses ("3 шт.(12 шт.)"), the first part bold, dark blue above 0 and red otherwise. Goods
// only: a service, an unknown articul or no place shows nothing.

#include <cstddef>

#include <wx/string.h>

class wxTextCtrl;

struct StockBalanceText
{
    wxString text;          // empty: the control stays empty
    size_t emphasised = 0;  // the first part without its full stop
    bool inStock = false;   // the balance at the place is above 0
};

// The text for the articul at the place, numbers with that many decimals.
StockBalanceText MakeStockBalanceText(const wxString& articul, int placeId, int decimals);

// Writes the text into a rich text control (wxTE_RICH2, multi-line) or leaves it empty. Always
// true.
bool FormatStockBalance(const wxString& articul, int placeId, wxTextCtrl* control, int decimals);
