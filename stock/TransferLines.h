#pragma once
// What the invoice line page computes without a window: the average cost of a product at the
// source place from its earlier movements, and the offer to write a line's changed price back into
// the catalogue.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "stock/TransferDoc.h"

// One movement of the average: the price of one unit and the quantity, negative when it left.
struct CostMovement
{
    float price = 0;
    float quantity = 0;
};

// The moving average of the movements in their order: an arrival mixes its price in, a departure
// only lowers the quantity. Single precision; the result is cut (toward zero) to two decimals.
double AverageCostOfMovements(const std::vector<CostMovement>& movements);

// The average cost of the product at the place from the movements of the days before the date (a
// date that is not valid counts as today), in the base currency "RUR": from the latest count at
// the place, else from its first receipt, else from its first issue. A missing currency rate
// stops the scan: false, with the rate's message, and the price 0.
bool ComputeAverageCost(const wxString& articul, int place, const ole::DateTime& date, double& price,
                        wxString* message = nullptr);

// The deviation of the line's price from the catalogue's, in percent of the line price (a line
// price of 0 deviates infinitely); true when it is above the threshold.
bool IsPriceDeviationAbove(float cataloguePrice, float linePrice, float threshold, float* deviation = nullptr);

// After a line was saved: when its price or currency differs from the catalogue's of the price
// kind (none for the average), asks whether to write it into the catalogue; when the user says No
// and the change of an ordinary invoice's price exceeds "%transfer_<column>_warning_percent%",
// asks once more. True when the catalogue was updated.
bool OfferCatalogueWriteBack(const wxString& articul, const wxString& productName, TransferPriceKind kind,
                             bool stocktaking, float linePrice, const wxString& lineCurrency);

// Why the header of an invoice cannot be saved: the message key and the control to focus; an
// empty key when it can. Places and the employee are -1 when none is chosen; a stocktaking has
// no source.
struct TransferHeaderRefusal
{
    wxString key;
    int control = 0;
};
TransferHeaderRefusal CheckTransferHeader(int employee, int source, int destination, bool stocktaking);

// Whether a place is a supplier (its invoices may be paid); false for no place.
bool IsPurchasePlace(int place);
