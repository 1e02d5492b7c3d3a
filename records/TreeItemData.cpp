/*
 * Fills a wxTreeCtrl from a query by giving FillTreeFromRecordset a callback that appends items,
 * and frees the data objects attached to a subtree.
 */
#include "records/TreeItemData.h"

#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "records/TreeFill.h"

void FillTreeFromQuery(wxTreeCtrl& tree, db::Database& database, const wxString& sql,
                       const wxString& filterFormat)
{
    wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk())
        root = tree.AddRoot(wxString());
    db::Recordset recordset(database);
    // Items appended before a database exception stay in the tree; the handler reports the error
    // together with the query text.
    try
    {
        recordset.Open(db::Recordset::OpenType::Dynaset, sql, db::ReadOnly);
        FillTreeFromRecordset(recordset, filterFormat, [&](CTreeItemHandle parent, const CTreeRow& row) {
            const wxTreeItemId under = parent ? wxTreeItemId(parent) : root;
            const wxTreeItemId item = tree.AppendItem(under, row.name, row.image, row.image + 1,
                                                      new CSelectTreeItemData(row.id, row.filter));
            return static_cast<CTreeItemHandle>(item.GetID());
        });
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/in-add-item-from-recordset-to-tree", sql, __FILE__, __LINE__);
    }
}

void DeleteTreeItemData(wxTreeCtrl& tree, const wxTreeItemId& item, bool withSiblings)
{
    for (wxTreeItemId current = item; current.IsOk();
         current = withSiblings ? tree.GetNextSibling(current) : wxTreeItemId())
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId child = tree.GetFirstChild(current, cookie);
        // The recursion passes true, so one call on the first child covers its siblings too; the
        // caller's flag matters at the top level alone.
        if (child.IsOk())
            DeleteTreeItemData(tree, child, true);
        delete tree.GetItemData(current);
        // Cleared at once, because the control deletes whatever data an item still holds.
        tree.SetItemData(current, nullptr);
    }
}
