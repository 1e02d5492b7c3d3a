#pragma once
// The built-in page handlers: computed pages (booking journal, staff calendar, stock balances,
// salaries, price lists, the table editor) that a report reaches through a component whose style
// has the letter K; each row of that component names the handler to run. The names and their
// order are fixed; a name whose page is not part of the program yet writes a note that the page is
// not available in its place.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// A handler: the component's result on the row, the component recordset on the component and
// the style recordset on its style; non-zero stops the following components of the level.
using ReportPageHandler = int (*)(CReportEngine& engine, db::Recordset& row,
                                  CReportComponentsSet& components, CReportTableStylesSet& styles);

struct ReportHandlerEntry
{
    const char* name;
    ReportPageHandler handler; // null while the page is not part of the program
};

// The handler table in its search order.
const std::vector<ReportHandlerEntry>& GetReportHandlerTable();
// Binds a handler to its name in the table; false for a name the table does not have.
bool SetReportHandler(const wxString& name, ReportPageHandler handler);
// The entry of the name (case counts), or null.
const ReportHandlerEntry* FindReportHandler(const wxString& name);

// One FIFO stock lot: quantity, price in the report currency, lot number.
class CStockBalanceRec
{
public:
    CStockBalanceRec() = default;
    void Set(double quantity, double price, int box)
    {
        m_quantity = quantity;
        m_price = price;
        m_box = box;
    }
    double SubtractQuantity(double amount)
    {
        m_quantity -= amount;
        return m_quantity;
    }
    double GetQuantity() const { return m_quantity; }
    double GetPrice() const { return m_price; }
    int GetBox() const { return m_box; }

private:
    double m_quantity = 0.0;
    double m_price = 0.0;
    int m_box = 0;
};

// "%H:%M".
wxString FormatTimeHHMM(const ole::DateTime& time);
