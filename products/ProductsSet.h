#pragma once
// The catalogue's products as other forms offer them for a choice: a dynaset over the saved
// query [ProductsQuery] with its nine columns read into members, and the rows of the choice
// dialog made from any recordset over that query.

#include <array>
#include <vector>

#include "platform/db/Recordset.h"

class CProductsSet : public db::Recordset
{
public:
    explicit CProductsSet(db::Database& database) : db::Recordset(database) {}

    static wxString GetDefaultSQL() { return "SELECT * FROM [ProductsQuery]"; }
    void Open(OpenType type = OpenType::Dynaset, const wxString& sql = GetDefaultSQL(), int options = 0);
    // The current row into the members (empty, FALSE and 0 without a row).
    void DoFieldExchange();

    wxString m_Articul;
    bool m_IsService = false;
    int m_GroupID = 0;
    wxString m_Name;
    float m_Price = 0;
    float m_Norma = 0;
    wxString m_Currency;
    wxString m_GroupName;
    wxString m_IsServiceStr;
};

// One row of the choice list: articul, name, price with two decimals, group, service text.
using ProductChoiceRow = std::array<wxString, 5>;

// The rows from the recordset's first row, unless it stands past its end; it is left at its end.
std::vector<ProductChoiceRow> ReadProductChoiceRows(db::Recordset& recordset);
