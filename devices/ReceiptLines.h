#pragma once
// How the cash-register back-ends read the lines of a service card: by field name, from the first
// row to the last, leaving the recordset on the row where the card had it.

#include <functional>

#include <wx/string.h>

namespace db {
class Recordset;
}

struct ReceiptLine
{
    wxString name;        // "ProductName"
    double income = 0;    // "Income" in whole kopecks: the line's sum after discount, negative for discounts
    double quantity = 0;  // "Quantity"
    int department = 0;   // "Department", read only when asked for
};

// Calls visit for each row until it answers false. The recordset then stands where it stood (past
// its end when it was there). A database failure is reported and the answer is false, so the
// cheque is never printed from part of the card; a null or empty recordset has no lines.
bool ForEachReceiptLine(db::Recordset* lines, bool withDepartment,
                        const std::function<bool(const ReceiptLine&)>& visit);
