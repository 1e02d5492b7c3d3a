#include "app/DaoComboList.h"

#include <wx/wxcrt.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"

void DaoComboList::Fill(db::Database& database, const wxString& sql, bool addNullItem,
                        const wxString& nullItemText, const AddItem& add)
{
    if (!m_numericKeys)
        m_textKeys.clear();
    m_nullItemText = nullItemText;
    m_nullItemIndex = -1;

    auto addItem = [&](const wxString& text, int data) {
        const int index = add(text, data);
        if (m_nullItemIndex >= 0 && index <= m_nullItemIndex)
            ++m_nullItemIndex;
    };

    if (addNullItem)
    {
        int data = 0;
        if (!m_numericKeys)
        {
            data = static_cast<int>(m_textKeys.size());
            m_textKeys.push_back(wxString());
        }
        m_nullItemIndex = add(nullItemText, data);
    }

    try
    {
        db::Recordset recordset(database);
        recordset.Open(db::Recordset::OpenType::Snapshot, sql,
                       db::ReadOnly | db::ForwardOnlyOption);
        const bool hasText = recordset.GetFieldCount() >= 2;
        for (long row = 0; !recordset.IsEOF(); ++row, recordset.MoveNext())
        {
            if (row >= kMaxItems)
                continue;
            const ole::Variant key = recordset.GetFieldValue(0);
            int data = 0;
            wxString keyText;
            if (m_numericKeys)
            {
                data = VariantToInt(key);
                keyText = wxString::Format("%d", data);
            }
            else
            {
                keyText = VariantToText(key);
                data = static_cast<int>(m_textKeys.size());
                m_textKeys.push_back(keyText);
            }
            addItem(hasText ? VariantToText(recordset.GetFieldValue(1)) : keyText, data);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-combo/errors/in-populate", sql, __FILE__,
                           __LINE__);
    }
    m_lastSql = sql;
}

wxString DaoComboList::GetTextKey(int data) const
{
    if (data < 0 || static_cast<size_t>(data) >= m_textKeys.size())
        return wxString();
    return m_textKeys[data];
}

wxString DaoComboList::GetKeyText(int data) const
{
    return m_numericKeys ? wxString::Format("%d", data) : GetTextKey(data);
}

wxString DaoComboList::MakeFindCriterion(const wxString& findFormat, int data) const
{
    const wxString literal = m_numericKeys ? IntToText(data) : SqlTextLiteral(GetTextKey(data));
    wxString criterion = findFormat;
    criterion.Replace("%s", literal);
    return criterion;
}

bool DaoComboList::HasTextKey(int data, const wxString& key) const
{
    return data >= 0 && static_cast<size_t>(data) < m_textKeys.size() && m_textKeys[data] == key;
}

void DaoComboList::StoreKey(db::Recordset& recordset, const wxString& field, int itemIndex,
                            int data) const
{
    if (itemIndex < 0 || itemIndex == m_nullItemIndex)
        recordset.SetFieldValueNull(field);
    else if (m_numericKeys)
        recordset.SetFieldValue(field, ole::Variant(static_cast<int32_t>(data)));
    else
        SetFieldStringIfChanged(recordset, field, GetTextKey(data), true);
}

namespace {

// Whether the item is (exact) or begins with the wanted text, compared as their Lower() would be;
// `wanted` is lower case already. Nothing is copied: a list of a hundred thousand clients is
// searched at every look at its text.
bool MatchesLowered(const wxString& item, const wxString& wanted, bool exact)
{
    if (exact ? item.length() != wanted.length() : item.length() < wanted.length())
        return false;
    for (size_t i = 0; i < wanted.length(); ++i)
        if (static_cast<wxChar>(wxTolower(item[i])) != wanted[i])
            return false;
    return true;
}

} // namespace

int FindListItem(int count, const std::function<wxString(int)>& itemAt, const wxString& text, bool exact,
                 int after)
{
    if (count <= 0)
        return -1;
    const wxString wanted = text.Lower();
    const int first = (after < 0 || after >= count) ? 0 : after + 1;
    for (int step = 0; step < count; ++step)
    {
        const int index = (first + step) % count;
        if (MatchesLowered(itemAt(index), wanted, exact))
            return index;
    }
    return -1;
}

int FindListItem(const std::vector<wxString>& items, const wxString& text, bool exact, int after)
{
    return FindListItem(static_cast<int>(items.size()), [&items](int index) { return items[index]; }, text, exact,
                        after);
}
