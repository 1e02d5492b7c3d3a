#include "records/TreeFill.h"

#include <map>
#include <set>

#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/TextUtils.h"
#include "platform/db/Recordset.h"

namespace {

class TreeFiller
{
public:
    TreeFiller(db::Recordset& recordset, const wxString& filterFormat, const CTreeItemAdder& add)
        : m_recordset(recordset), m_filterFormat(filterFormat), m_add(add)
    {
    }

    void AddCurrent()
    {
        try
        {
            Add();
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "app/errors/in-add-item-from-recordset-to-tree", wxString(),
                           __FILE__, __LINE__);
        }
    }

private:
    void Add()
    {
        const int id = OleVariantToInt(m_recordset.GetFieldValue("ID"));
        if (m_items.count(id))
            return;
        const int parentId = OleVariantToInt(m_recordset.GetFieldValue("ParentID"));
        CTreeItemHandle parent = nullptr;
        if (parentId != 0 && parentId != -1)
        {
            // A chain that loops back on itself would recurse for ever; a row met again on the way
            // up is left at the root instead.
            if (!m_items.count(parentId) && !m_visiting.count(parentId))
            {
                m_visiting.insert(id);
                const db::Bookmark here = m_recordset.GetBookmark();
                if (m_recordset.FindFirst(wxString::Format("ID=%d", parentId)))
                    Add();
                m_recordset.SetBookmark(here);
                m_visiting.erase(id);
            }
            const auto found = m_items.find(parentId);
            if (found != m_items.end())
                parent = found->second;
        }
        if (m_items.count(id))
            return;
        CTreeRow row;
        row.id = id;
        row.parentId = parentId;
        row.name = VariantToText(m_recordset.GetFieldValue("Name"));
        row.filter = m_filterFormat.empty()
                         ? VariantToText(m_recordset.GetFieldValue("Filter"))
                         : FormatString(m_filterFormat, IntToText(id));
        row.image = OleVariantToInt(m_recordset.GetFieldValue("Image"));
        m_items[id] = m_add(parent, row);
    }

    db::Recordset& m_recordset;
    const wxString& m_filterFormat;
    const CTreeItemAdder& m_add;
    std::map<int, CTreeItemHandle> m_items;
    std::set<int> m_visiting;
};

} // namespace

void FillTreeFromRecordset(db::Recordset& recordset, const wxString& filterFormat,
                           const CTreeItemAdder& add)
{
    TreeFiller filler(recordset, filterFormat, add);
    if (recordset.IsBOF() && recordset.IsEOF())
        return;
    for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext())
        filler.AddCurrent();
}
