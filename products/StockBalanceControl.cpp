/*
 * Clears the control, then puts in the text from MakeStockBalanceText and styles its leading part.
 */
#include "products/StockBalanceText.h"

#include <wx/textctrl.h>

bool FormatStockBalance(const wxString& articul, int placeId, wxTextCtrl* control, int decimals)
{
    if (!control)
        return true;
    control->SetValue(wxString());
    const StockBalanceText balance = MakeStockBalanceText(articul, placeId, decimals);
    if (balance.text.empty())
        return true;
    control->SetValue(balance.text);
    wxTextAttr emphasis(balance.inStock ? wxColour(5, 5, 150) : wxColour(230, 50, 50));
    emphasis.SetFontWeight(wxFONTWEIGHT_BOLD);
    // The style range ends before the full stop, leaving the total in plain style.
    control->SetStyle(0, static_cast<long>(balance.emphasised), emphasis);
    return true;
}
