#include "app/ShippedIndexes.h"

#include <algorithm>
#include <regex>
#include <string>

#include <wx/arrstr.h>

#include "platform/db/Database.h"

extern const char* const kShippedIndexStatements[];

namespace {

wxString Unbracketed(wxString name)
{
    name.Trim(true).Trim(false);
    if (name.StartsWith("[") && name.EndsWith("]"))
        name = name.Mid(1, name.length() - 2);
    return name;
}

ShippedIndex Parse(const char* statement)
{
    static const std::regex shape(R"(^CREATE INDEX\s+(\[[^\]]+\])\s+ON\s+(\[[^\]]+\])\s*\(([^)]*)\)\s*$)",
                                  std::regex::icase);
    std::cmatch match;
    ShippedIndex index;
    index.statement = wxString::FromUTF8(statement);
    if (!std::regex_match(statement, match, shape))
        return index;
    index.name = Unbracketed(wxString::FromUTF8(match[1].str()));
    index.table = Unbracketed(wxString::FromUTF8(match[2].str()));
    const wxString list = wxString::FromUTF8(match[3].str());
    for (wxString column : wxSplit(list, ',', '\0'))
    {
        column.Trim(true).Trim(false);
        // The order of a column does not change which rows an index finds.
        if (column.Upper().EndsWith(" DESC") || column.Upper().EndsWith(" ASC"))
            column = column.BeforeLast(' ');
        index.columns.push_back(Unbracketed(column));
    }
    return index;
}

bool SameColumns(const std::vector<wxString>& a, const std::vector<wxString>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const wxString& x, const wxString& y) { return x.CmpNoCase(y) == 0; });
}

// The shipped indexes that the file could have and has not.
std::vector<const ShippedIndex*> Missing(db::Database& database)
{
    const std::vector<db::Database::IndexInfo> present = database.GetIndexes();
    std::vector<const ShippedIndex*> missing;
    for (const ShippedIndex& index : GetShippedIndexes())
    {
        const bool covered = std::any_of(present.begin(), present.end(), [&](const db::Database::IndexInfo& existing) {
            return existing.table.CmpNoCase(index.table) == 0 &&
                   (existing.name.CmpNoCase(index.name) == 0 || SameColumns(existing.columns, index.columns));
        });
        if (covered || !database.TableExists(index.table) || database.IsLinkedTable(index.table))
            continue;
        const std::vector<db::FieldInfo> fields = database.GetTableFields(index.table);
        const bool hasColumns = std::all_of(index.columns.begin(), index.columns.end(), [&](const wxString& column) {
            return std::any_of(fields.begin(), fields.end(),
                               [&](const db::FieldInfo& field) { return field.name.CmpNoCase(column) == 0; });
        });
        if (hasColumns)
            missing.push_back(&index);
    }
    return missing;
}

} // namespace

const std::vector<ShippedIndex>& GetShippedIndexes()
{
    static const std::vector<ShippedIndex> indexes = [] {
        std::vector<ShippedIndex> parsed;
        for (const char* const* statement = kShippedIndexStatements; *statement; ++statement)
            parsed.push_back(Parse(*statement));
        return parsed;
    }();
    return indexes;
}

int CreateMissingIndexes(db::Database& database)
{
    if (Missing(database).empty())
        return 0;
    db::Transaction transaction(database);
    const std::vector<const ShippedIndex*> missing = Missing(database);
    for (const ShippedIndex* index : missing)
        database.Execute(index->statement);
    transaction.Commit();
    return static_cast<int>(missing.size());
}
