/*
 * Lists the tags a product has or lacks, and moves a tag between the two lists by inserting or
 * deleting its [TagsAssign] row. ObjectID is a product's ID only in rows whose TableName is
 * 'Products', so every statement here carries that name as well.
 */
#include "products/ProductTags.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Recordset.h"

std::vector<TagItem> GetProductTags(int productId, bool assigned)
{
    // The two queries complement each other and return the same columns, so one loop serves both.
    const wxString sql =
        assigned ? "SELECT tg.[ID],tg.[Name],tg.[Level] FROM TagsAssign AS ta LEFT JOIN Tags AS tg ON ta.TagID = tg.ID "
                   "WHERE ta.TableName='Products' AND ta.ObjectID={0} ORDER BY Num"
                 : "SELECT tg.[ID],tg.[Name],tg.[Level] FROM Tags AS tg WHERE NOT EXISTS (SELECT * FROM TagsAssign "
                   "WHERE TagID=tg.ID AND TableName='Products' AND ObjectID={0}) ORDER BY Num";
    std::vector<TagItem> items;
    std::unique_ptr<db::Recordset> rows =
        OpenSqlRecordset(db::Recordset::OpenType::Snapshot, sql, IntToText(productId));
    // A query that gave no recordset ends as an empty list, which the caller cannot tell from a
    // product without tags.
    if (!rows)
        return items;
    for (; !rows->IsEOF(); rows->MoveNext())
    {
        TagItem item;
        item.id = GetFieldInt(*rows, "ID");
        item.text = (GetFieldInt(*rows, "Level") == 1 ? "  " : "") + GetFieldString(*rows, "Name");
        items.push_back(item);
    }
    return items;
}

bool AssignProductTag(int productId, int tagId)
{
    return ExecSql("INSERT INTO TagsAssign (TagID,ObjectID,TableName) VALUES ({0},{1},'Products')", IntToText(tagId),
                   IntToText(productId));
}

bool UnassignProductTag(int productId, int tagId)
{
    return ExecSql("DELETE * FROM TagsAssign WHERE TagID={0} AND TableName='Products' AND ObjectID={1}",
                   IntToText(tagId), IntToText(productId));
}
