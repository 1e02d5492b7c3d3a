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

// The items of an index's column list: split at the commas outside parentheses, brackets and
// quoted texts.
std::vector<wxString> SplitColumnList(const wxString& list)
{
    std::vector<wxString> items(1);
    int depth = 0;
    wxUniChar closing = 0;
    for (const wxUniChar c : list)
    {
        if (closing != 0)
            closing = c == closing ? wxUniChar(0) : closing;
        else if (c == '[')
            closing = ']';
        else if (c == '\'' || c == '"')
            closing = c;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
        {
            items.emplace_back();
            continue;
        }
        items.back() += c;
    }
    return items;
}

ShippedIndex Parse(const char* statement)
{
    static const std::regex shape(R"(^CREATE INDEX\s+(\[[^\]]+\])\s+ON\s+(\[[^\]]+\])\s*\((.*)\)\s*$)",
                                  std::regex::icase);
    static const std::regex name(R"(^(\[[^\]]+\]|\w+)$)");
    std::cmatch match;
    ShippedIndex index;
    index.statement = wxString::FromUTF8(statement);
    if (!std::regex_match(statement, match, shape))
        return index;
    index.name = Unbracketed(wxString::FromUTF8(match[1].str()));
    index.table = Unbracketed(wxString::FromUTF8(match[2].str()));
    for (wxString column : SplitColumnList(wxString::FromUTF8(match[3].str())))
    {
        column.Trim(true).Trim(false);
        // The order of a column does not change which rows an index finds.
        if (column.Upper().EndsWith(" DESC") || column.Upper().EndsWith(" ASC"))
            column = column.BeforeLast(' ').Trim(true);
        // A computed column has no name (the file lists it so too); it reads the columns it
        // names in brackets.
        const std::string text = column.utf8_string();
        if (std::regex_match(text, name))
        {
            index.columns.push_back(Unbracketed(column));
            continue;
        }
        index.columns.push_back(wxString());
        static const std::regex bracketed(R"(\[([^\]]+)\])");
        for (std::sregex_iterator read(text.begin(), text.end(), bracketed), end; read != end; ++read)
            index.reads.push_back(wxString::FromUTF8((*read)[1].str()));
    }
    return index;
}

bool SameColumns(const std::vector<wxString>& a, const std::vector<wxString>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const wxString& x, const wxString& y) { return x.CmpNoCase(y) == 0; });
}

// What a start has to do for the shipped indexes: those to make, and among them those whose name
// an index of another definition holds (an earlier release's index under a name this one reuses),
// which go first.
struct Work
{
    std::vector<const ShippedIndex*> make;
    std::vector<const ShippedIndex*> replace;
    bool Empty() const { return make.empty(); }
};

Work Missing(db::Database& database)
{
    const std::vector<db::Database::IndexInfo> present = database.GetIndexes();
    Work work;
    for (const ShippedIndex& index : GetShippedIndexes())
    {
        if (!database.TableExists(index.table) || database.IsLinkedTable(index.table))
            continue;
        const auto onTable = [&](const db::Database::IndexInfo& existing) {
            return existing.table.CmpNoCase(index.table) == 0;
        };
        const auto named = std::find_if(present.begin(), present.end(), [&](const db::Database::IndexInfo& existing) {
            return onTable(existing) && existing.name.CmpNoCase(index.name) == 0;
        });
        // Definitions compare, not names: the same name over other columns, another order of
        // them or uniqueness is an earlier release's index that this one widened or changed.
        const bool sameName = named != present.end();
        if (sameName && !named->unique && SameColumns(named->columns, index.columns))
            continue;
        // Another name over the same columns serves the same lookups (a salon's own index, or an
        // earlier release's under its earlier name).
        const bool covered = std::any_of(present.begin(), present.end(), [&](const db::Database::IndexInfo& existing) {
            return onTable(existing) && existing.name.CmpNoCase(index.name) != 0 &&
                   SameColumns(existing.columns, index.columns);
        });
        if (covered && !sameName)
            continue;
        const std::vector<db::FieldInfo> fields = database.GetTableFields(index.table);
        const auto hasColumn = [&](const wxString& column) {
            return std::any_of(fields.begin(), fields.end(),
                               [&](const db::FieldInfo& field) { return field.name.CmpNoCase(column) == 0; });
        };
        const bool hasColumns =
            std::all_of(index.columns.begin(), index.columns.end(),
                        [&](const wxString& column) { return column.empty() || hasColumn(column); }) &&
            std::all_of(index.reads.begin(), index.reads.end(), hasColumn);
        if (!hasColumns)
            continue;
        work.make.push_back(&index);
        if (sameName)
            work.replace.push_back(&index);
    }
    return work;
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

int CountMissingIndexes(db::Database& database)
{
    return static_cast<int>(Missing(database).make.size());
}

int CreateMissingIndexes(db::Database& database, const std::function<void(int made, int total)>& progress)
{
    if (Missing(database).Empty())
        return 0;
    db::Transaction transaction(database);
    const Work work = Missing(database);
    for (const ShippedIndex* index : work.replace)
        database.Execute("DROP INDEX [" + index->name + "] ON [" + index->table + "]");
    // A table's indexes one after the other, so that each reads the table from the cache the one
    // before filled.
    std::vector<const ShippedIndex*> make = work.make;
    std::stable_sort(make.begin(), make.end(), [](const ShippedIndex* a, const ShippedIndex* b) {
        return a->table.CmpNoCase(b->table) < 0;
    });
    std::vector<wxString> statements;
    for (const ShippedIndex* index : make)
        statements.push_back(index->statement);
    database.CreateIndexes(statements, [&](size_t made, size_t total) {
        if (progress)
            progress(static_cast<int>(made), static_cast<int>(total));
    });
    transaction.Commit();
    return static_cast<int>(statements.size());
}
