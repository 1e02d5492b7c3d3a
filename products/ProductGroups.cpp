/*
 * Reads, checks and writes single rows of [ProductGroups]. A parent of 0 or -1 means a root group,
 * and both are stored as Null, so the table gets one form of it from here. Every access goes
 * through Database(), which throws when no database is open. Neither the insert nor the update
 * runs the parent check, so a caller asks IsGroupParentAllowed before it stores a changed parent.
 */
#include "products/ProductGroups.h"

#include <set>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

db::Database& Database()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        throw db::Exception(0, "No database is open.");
    return *database;
}

bool IsRootParent(int parentId)
{
    return parentId == 0 || parentId == -1;
}

wxString ParentLiteral(int parentId)
{
    return IsRootParent(parentId) ? wxString("Null") : IntToText(parentId);
}

} // namespace

bool LoadProductGroup(int groupId, ProductGroupRow& row)
{
    db::Recordset recordset(Database());
    recordset.Open(db::Recordset::OpenType::Snapshot,
                   wxString::Format("SELECT * FROM [ProductGroups]WHERE [ID]=%d", groupId), db::ReadOnly);
    if (recordset.IsEOF())
        return false;
    row.name = GetFieldString(recordset, "Name", true);
    row.productsOnly = GetFieldBool(recordset, "ProductsOnly", true);
    row.servicesOnly = GetFieldBool(recordset, "ServicesOnly", true);
    row.parentId = GetFieldInt(recordset, "ParentID", true);
    return true;
}

bool IsGroupParentAllowed(int groupId, int parentId)
{
    std::set<int> seen;
    int current = parentId;
    // Climbs one parent per step. With 5 below 3 and 3 below 1, putting 1 below 5 visits 5, then
    // 3, then stops at 1 and is refused.
    while (!IsRootParent(current) && current != groupId)
    {
        // A group met twice means a stored cycle that does not contain groupId; without this test
        // the loop would not end.
        if (!seen.insert(current).second)
            return false;
        current = SelectInt(Database(), wxString::Format("SELECT ParentID FROM ProductGroups WHERE ID=%d", current));
    }
    return current != groupId;
}

int InsertProductGroup(const ProductGroupRow& row)
{
    db::Recordset recordset(Database());
    // The condition matches no row: the dynaset is opened for adding alone and reads no groups.
    recordset.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [ProductGroups] WHERE False");
    recordset.AddNew();
    recordset.SetFieldValue("Name", row.name.empty() ? ole::Variant::MakeNull() : ole::Variant(row.name));
    recordset.SetFieldValue("ProductsOnly", ole::Variant(row.productsOnly));
    recordset.SetFieldValue("ServicesOnly", ole::Variant(row.servicesOnly));
    recordset.SetFieldValue("ParentID", IsRootParent(row.parentId) ? ole::Variant::MakeNull()
                                                                   : ole::Variant(static_cast<int32_t>(row.parentId)));
    recordset.Update();
    // After Update the new row is not the current one; the bookmark moves to it so that its own ID
    // is read.
    recordset.SetBookmark(recordset.GetLastModifiedBookmark());
    return OleVariantToInt(recordset.GetFieldValue("ID"));
}

void UpdateProductGroup(int groupId, const ProductGroupRow& row)
{
    Database().Execute(wxString::Format("UPDATE [ProductGroups] SET Name=%s, ProductsOnly=%s, ServicesOnly=%s, "
                                        "ParentID=%s WHERE [ID]=%d ",
                                        SqlTextLiteral(row.name), row.productsOnly ? "True" : "False",
                                        row.servicesOnly ? "True" : "False", ParentLiteral(row.parentId), groupId));
}
