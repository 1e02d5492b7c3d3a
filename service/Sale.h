#pragma once
// One line of an older client-service card held in memory (CSale), and the recordset over [Sales]
// that reads and writes such lines with the narrower set of columns the single-form window shows
// (CSalesSet). Amounts are doubles rounded to kopecks, as the columns hold them.

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

class CSale
{
public:
    void SetProduct(const wxString& articul, const wxString& name);
    void SetEmployee(int employeeId, const wxString& name);

    // Display names, never stored.
    wxString m_EmployeeName;
    wxString m_ProductName;
    // The [Sales] row the line was read from; 0 for a line added on the form. A stored card keeps
    // its rows (and the columns this window does not show) for the lines that stay.
    int m_ID = 0;
    int m_Number = 0;
    ole::DateTime m_Time;
    // The day the line counts for in the period's totals: the service card's rule applied to the
    // time (a visit before the end of the working day "%midnight_time%" counts for the day
    // before); Null until the card is stored.
    ole::DateTime m_AccountingDate = ole::DateTime::Null();
    wxString m_ProductArticul;
    // Whole units on the form; a line of the newer card may hold a fraction, kept as it is.
    double m_Quantity = 0;
    double m_SinglePrice = 0;
    // A fraction of the price (0.05 is 5 %).
    double m_Discount = 0;
    // The line's sum after the discount.
    double m_Income = 0;
    wxString m_CalculationType;
    int m_ClientID = 0;
    int m_EmployeeID = 0;
    // The employee served on an inner sale; -1 when read as Null.
    int m_ClientEmployeeID = 0;
    bool m_HasClientEmployee = false;
    // The stock transfer invoice that took the line, 0 when none: such a line stays as it is.
    int m_TransferID = 0;
};

class CSalesSet : public db::Recordset
{
public:
    explicit CSalesSet(db::Database& database) : db::Recordset(database) {}

    static wxString GetDefaultSQL() { return "[Sales]"; }
    void Open(OpenType type = OpenType::Dynaset, const wxString& sql = GetDefaultSQL(), int options = 0);
    // The card's rows; a failure of the open passes to the caller.
    void OpenByNumber(int number, OpenType type, int options);

    // Adds one row from the sale (the database gives its ID). False when the database refused it:
    // the failure was reported ("CSalesSet::StoreSale()") and no row was added.
    bool StoreSale(const CSale& sale);
    // Writes the sale's values into the current row; the columns it does not bind stay. A failure
    // passes to the caller and the row is left as it was.
    void UpdateSale(const CSale& sale);
    // The current row as a sale (without the display names).
    CSale ReadSale() const;
    // Whether the current row holds the sale's values.
    bool HoldsSale(const CSale& sale) const;

private:
    void WriteFields(const CSale& sale);
    // The values into the row being edited or added, then the row written; on failure the row
    // is given up and the failure passes on.
    void WriteRow(const CSale& sale);
};
