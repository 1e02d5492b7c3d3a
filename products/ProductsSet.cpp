/*
 * Reads the products query in two ways: CProductsSet copies the current row into typed members,
 * and ReadProductChoiceRows turns the rows into display text. Here DoFieldExchange runs only from
 * Open, so after a move the members keep the old row until it is called again.
 */
#include "products/ProductsSet.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"

void CProductsSet::Open(OpenType type, const wxString& sql, int options)
{
    db::Recordset::Open(type, sql, options);
    DoFieldExchange();
}

void CProductsSet::DoFieldExchange()
{
    // An empty recordset and one moved past either end are handled alike: the members are reset,
    // so no values of an earlier row survive.
    if (IsBOF() || IsEOF())
    {
        m_Articul.clear();
        m_IsService = false;
        m_GroupID = 0;
        m_Name.clear();
        m_Price = 0;
        m_Norma = 0;
        m_Currency.clear();
        m_GroupName.clear();
        m_IsServiceStr.clear();
        return;
    }
    m_Articul = GetFieldString(*this, "Articul");
    m_IsService = GetFieldBool(*this, "IsService");
    m_GroupID = GetFieldInt(*this, "GroupID");
    m_Name = GetFieldString(*this, "Name");
    m_Price = GetFieldFloat(*this, "Price");
    m_Norma = GetFieldFloat(*this, "Norma");
    m_Currency = GetFieldString(*this, "Currency");
    m_GroupName = GetFieldString(*this, "GroupName");
    m_IsServiceStr = GetFieldString(*this, "IsServiceStr");
}

std::vector<ProductChoiceRow> ReadProductChoiceRows(db::Recordset& recordset)
{
    std::vector<ProductChoiceRow> rows;
    if (recordset.IsEOF())
        return rows;
    recordset.MoveFirst();
    // The loop moves the recordset itself, so a caller that needs a current row afterwards has to
    // position it again.
    for (; !recordset.IsEOF(); recordset.MoveNext())
        rows.push_back({VariantToText(recordset.GetFieldValue("Articul")), VariantToText(recordset.GetFieldValue("Name")),
                        FormatNumberText("%0.2f", VariantToDouble(recordset.GetFieldValue("Price"))),
                        VariantToText(recordset.GetFieldValue("GroupName")),
                        VariantToText(recordset.GetFieldValue("IsServiceStr"))});
    return rows;
}
