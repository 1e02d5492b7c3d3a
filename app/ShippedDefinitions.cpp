#include "app/ShippedDefinitions.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>

#include <wx/wxcrt.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

namespace definitions {

namespace {

// The row of [Options] that marks a file holding a release's definitions: the mark of its units.
const char* const kMarkOption = "ShippedDefinitions";

// A definition that is one row of its table, found by one column.
struct RowKind
{
    const char* prefix;
    const char* table;
    const char* keyColumn;
    bool keepsId;   // the ID is part of the definition (others name it)
    bool addOnly;   // a salon's setting: added where missing, never rewritten
};

const RowKind kRowKinds[] = {
    {"report-css", "ReportCSS", "ID", true, false},
    {"report-table-style", "ReportTableStyles", "ID", true, false},
    {"report-group", "ReportGroups", "ID", true, false},
    {"option", "Options", "Name", false, false},
    {"message", "Messages", "SysName", false, false},
    {"script", "Scripts", "SysName", false, false},
    {"constant", "Constants", "Name", false, true},
};

// Definitions made of the rows of one table that name the same thing: which roles may use it.
struct GroupKind
{
    const char* prefix;
    const char* table;
    const char* groupColumn;
    const char* orderColumn;
};

const GroupKind kGroupKinds[] = {
    {"report-rights", "RolesRightsForReports", "ReportSysName", "RoleSysName"},
    {"object-rights", "RolesRightsForObjects", "ObjectSysName", "RoleSysName"},
};

const char* const kReport = "report";
const char* const kQuery = "query";
const char* const kOption = "option";
const char* const kReportRights = "report-rights";
const char* const kObjectRights = "object-rights";
// The [Options] rows of a journal that only work together: its query and its list's layout, whose
// columns name the query's fields by position. Longer suffixes first ("MasterQuery" is a journal of
// its own, the header of a document).
const char* const kJournalSuffixes[] = {"ColDisplayNames", "ColFieldNames", "OrderField", "ColFormats", "ColWidths",
                                        "ColFlags",        "ColNames",      "FindCol",    "KeyCol",     "Query"};
// What the report engine keeps about its runs, not part of a report's definition.
const char* const kReportStatistics[] = {"MinTime", "MaxTime", "AvgTime"};
// The window size a user saved for a report: not part of its definition either, but kept with it.
const char* const kReportWindowSize = "Rect";

wxString Prefix(const wxString& key)
{
    return key.BeforeFirst(':');
}

wxString Name(const wxString& key)
{
    return key.AfterFirst(':');
}

// A report is known by its system name; one without a name by its ID.
wxString ReportKey(const wxString& sysName, long id)
{
    return wxString(kReport) + ":" + (sysName.empty() ? wxString::Format("#%ld", id) : sysName);
}

bool IsRights(const wxString& key)
{
    return Prefix(key) == kReportRights || Prefix(key) == kObjectRights;
}

const RowKind* FindRowKind(const wxString& prefix)
{
    for (const RowKind& kind : kRowKinds)
        if (prefix == kind.prefix)
            return &kind;
    return nullptr;
}

const GroupKind* FindGroupKind(const wxString& prefix)
{
    for (const GroupKind& kind : kGroupKinds)
        if (prefix == kind.prefix)
            return &kind;
    return nullptr;
}

bool IsAddOnly(const wxString& key)
{
    const RowKind* kind = FindRowKind(Prefix(key));
    return kind && kind->addOnly;
}

// ---- text form ----

void Escape(std::string& out, const std::string& text)
{
    for (const char c : text)
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

std::string Number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A value as a type letter and its text: the same value of the same column gives the same text
// in every file.
std::string ValueText(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
    case ole::VarType::Null: return "N";
    case ole::VarType::I2: return "I" + std::to_string(value.GetI2());
    case ole::VarType::I4: return "I" + std::to_string(value.GetI4());
    case ole::VarType::R4: return "F" + Number(value.GetR4());
    case ole::VarType::R8: return "F" + Number(value.GetR8());
    case ole::VarType::Currency: return "F" + Number(VariantToDouble(value));
    case ole::VarType::Date: return "D" + Number(value.GetDate().GetValue());
    case ole::VarType::Bool: return value.GetBool() ? "B1" : "B0";
    case ole::VarType::Text:
    {
        std::string out = "S";
        Escape(out, value.GetTextUtf8());
        return out;
    }
    }
    return "N";
}

ole::Variant ValueFromText(const std::string& text)
{
    if (text.empty() || text[0] == 'N')
        return ole::Variant::MakeNull();
    const std::string rest = text.substr(1);
    switch (text[0])
    {
    case 'I': return ole::Variant(static_cast<int32_t>(std::stol(rest)));
    case 'F': return ole::Variant(std::stod(rest));
    case 'D': return ole::Variant(ole::DateTime(std::stod(rest)));
    case 'B': return ole::Variant(rest == "1");
    default: return ole::Variant::FromUtf8(Unescape(rest));
    }
}

// Where a file keeps a report: its ID and its rows' report ID, left out of the report's text.
bool IsReportPlace(const Row& row, const wxString& column)
{
    return row.table == "Reports" ? column.CmpNoCase("ID") == 0 : column.CmpNoCase("ReportID") == 0;
}

// The text form; a hash's text leaves a report's place out.
void AppendUnit(std::string& out, const Unit& unit, bool forHash)
{
    if (!forHash)
        out += "U\t" + unit.key.utf8_string() + "\n";
    const bool report = Prefix(unit.key) == kReport;
    for (const Row& row : unit.rows)
    {
        out += "R\t" + row.table.utf8_string() + "\n";
        for (const auto& [column, value] : row.fields)
            if (!(forHash && report && IsReportPlace(row, column)))
                out += "F\t" + column.utf8_string() + "\t" + ValueText(value) + "\n";
    }
}

uint64_t Fnv(const std::string& text, uint64_t hash = 14695981039346656037ull)
{
    for (const unsigned char c : text)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

wxString HashText(uint64_t hash)
{
    return wxString::Format("%016llx", static_cast<unsigned long long>(hash));
}

// ---- reading a file ----

Row ReadRow(db::Recordset& rows, const wxString& table, const std::vector<wxString>& skipped)
{
    Row row;
    row.table = table;
    for (int i = 0; i < rows.GetFieldCount(); ++i)
    {
        const wxString name = rows.GetFieldInfo(i).name;
        if (std::none_of(skipped.begin(), skipped.end(), [&](const wxString& s) { return s.CmpNoCase(name) == 0; }))
            row.fields.emplace_back(name, rows.GetFieldValue(i));
    }
    return row;
}

template <typename Each> void ForEachRow(db::Database& database, const wxString& sql, Each each)
{
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        each(rows);
}

const ole::Variant* Field(const Row& row, const wxString& column)
{
    for (const auto& field : row.fields)
        if (field.first.CmpNoCase(column) == 0)
            return &field.second;
    return nullptr;
}

wxString FieldText(const Row& row, const wxString& column)
{
    const ole::Variant* value = Field(row, column);
    return value ? VariantToText(*value) : wxString();
}

void ReadReports(db::Database& database, Units& units)
{
    std::map<long, Unit*> byId;
    std::vector<wxString> skipped(std::begin(kReportStatistics), std::end(kReportStatistics));
    skipped.push_back(kReportWindowSize);
    ForEachRow(database, "SELECT * FROM [Reports] ORDER BY [ID]", [&](db::Recordset& rows) {
        const long id = VariantToInt(rows.GetFieldValue("ID"));
        const wxString key = ReportKey(VariantToText(rows.GetFieldValue("SysName")), id);
        Unit& unit = units[key];
        unit.key = key;
        unit.rows.push_back(ReadRow(rows, "Reports", skipped));
        for (int i = 0; i < rows.GetFieldCount(); ++i)
            if (rows.GetFieldInfo(i).name.CmpNoCase(kReportWindowSize) == 0)
                unit.windowSize = VariantToText(rows.GetFieldValue(i));
        byId[id] = &unit;
    });
    for (const char* table : {"ReportParameters", "ReportComponents"})
        ForEachRow(database, wxString("SELECT * FROM [") + table + "] ORDER BY [ReportID], [ID]",
                   [&](db::Recordset& rows) {
                       const auto found = byId.find(VariantToInt(rows.GetFieldValue("ReportID")));
                       if (found != byId.end())
                           found->second->rows.push_back(ReadRow(rows, table, {"ID"}));
                   });
}

// ---- writing ----

wxString Literal(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
    case ole::VarType::Null: return "Null";
    case ole::VarType::Date: return SqlDateTimeLiteral(value.GetDate());
    case ole::VarType::Text: return value.GetText().empty() ? wxString("''") : SqlTextLiteral(value.GetText());
    case ole::VarType::Bool: return SqlBoolLiteral(value.GetBool());
    default: return DoubleToText(VariantToDouble(value));
    }
}

void Insert(db::Database& database, const Row& row)
{
    wxString columns;
    wxString values;
    for (const auto& [column, value] : row.fields)
    {
        columns += (columns.empty() ? "[" : ", [") + column + "]";
        values += (values.empty() ? "" : ", ") + Literal(value);
    }
    database.Execute("INSERT INTO [" + row.table + "] (" + columns + ") VALUES (" + values + ")");
}

void RemoveReport(db::Database& database, long id)
{
    const wxString where = wxString::Format("[ReportID] = %ld", id);
    database.Execute("DELETE FROM [ReportParameters] WHERE " + where);
    database.Execute("DELETE FROM [ReportComponents] WHERE " + where);
    database.Execute(wxString::Format("DELETE FROM [Reports] WHERE [ID] = %ld", id));
}

void SetWindowSize(db::Database& database, long id, const wxString& size)
{
    database.Execute(wxString::Format("UPDATE [Reports] SET [%s] = %s WHERE [ID] = %ld", kReportWindowSize,
                                      SqlTextLiteral(size), id));
}

// The IDs of the file's reports under the unit's key: by system name, or the ID of one without.
std::vector<long> ReportIds(db::Database& database, const wxString& key)
{
    std::vector<long> ids;
    const wxString name = Name(key);
    const wxString where = name.StartsWith("#") ? "[ID] = " + wxString::Format("%ld", TextToInt(name.Mid(1))) +
                                                      " AND ([SysName] Is Null OR [SysName] = '')"
                                                : "[SysName] = " + SqlTextLiteral(name);
    ForEachRow(database, "SELECT [ID] FROM [Reports] WHERE " + where + " ORDER BY [ID]",
               [&](db::Recordset& rows) { ids.push_back(VariantToInt(rows.GetFieldValue(0))); });
    return ids;
}

void WriteReport(db::Database& database, const Unit& unit)
{
    if (unit.rows.empty() || unit.rows.front().table != "Reports")
        return;
    // The report the file has under this name stays where it is, with the window size its user
    // saved unless the unit brings its own; a report the file lacks takes the unit's ID when no
    // other report holds it.
    const std::vector<long> ids = ReportIds(database, unit.key);
    long id = 0;
    wxString windowSize = unit.windowSize;
    if (!ids.empty())
    {
        id = ids.front();
        if (windowSize.empty())
            windowSize = SelectString(database, wxString::Format("SELECT [%s] FROM [Reports] WHERE [ID] = %ld",
                                                                 kReportWindowSize, id));
        for (const long each : ids)
            RemoveReport(database, each);
    }
    else
    {
        id = VariantToInt(*Field(unit.rows.front(), "ID"));
        if (id <= 0 || SelectInt(database, wxString::Format("SELECT Count(*) FROM [Reports] WHERE [ID] = %ld", id)) > 0)
            id = SelectInt(database, "SELECT Nz(Max([ID]), 0) FROM [Reports]") + 1;
    }
    for (Row row : unit.rows)
    {
        for (auto& [column, value] : row.fields)
            if (IsReportPlace(row, column))
                value = ole::Variant(static_cast<int32_t>(id));
        Insert(database, row);
    }
    if (!windowSize.empty())
        SetWindowSize(database, id, windowSize);
}

Shipped& ShippedStore()
{
    static Shipped shipped;
    return shipped;
}

// ---- the history's text ----

// "0-12,15" from the releases set.
std::string RangesText(const std::vector<bool>& releases)
{
    std::string text;
    for (size_t i = 0; i < releases.size(); ++i)
    {
        if (!releases[i])
            continue;
        size_t last = i;
        while (last + 1 < releases.size() && releases[last + 1])
            ++last;
        text += (text.empty() ? "" : ",") + std::to_string(i) + (last > i ? "-" + std::to_string(last) : "");
        i = last;
    }
    return text;
}

std::vector<bool> RangesFromText(const std::string& text)
{
    std::vector<bool> releases;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
    {
        const size_t dash = part.find('-');
        const size_t first = std::stoul(part.substr(0, dash));
        const size_t last = dash == std::string::npos ? first : std::stoul(part.substr(dash + 1));
        if (releases.size() <= last)
            releases.resize(last + 1);
        for (size_t i = first; i <= last; ++i)
            releases[i] = true;
    }
    return releases;
}

std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(line);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

bool Has(const std::vector<bool>& releases, size_t release)
{
    return release < releases.size() && releases[release];
}

// ---- what the salon did ----

// What a unit of a group is in the file against this release.
enum class Standing
{
    Same,       // as this release ships it
    Shipped,    // as an earlier release shipped it
    Salon,      // changed or made by the salon
    New,        // missing, and the file's release did not ship it
    Removed,    // missing, and the file's release shipped it
    Stale,      // as an earlier release shipped it, and this release ships it no more
};

struct Member
{
    wxString key;
    const Unit* file = nullptr;
    const Unit* shipped = nullptr;
    Standing standing = Standing::Same;
};

// Whether the salon removed a unit the file lacks. Without a known release of the file only a
// report's rights are told apart: they come with a report it lacks, never to what it has.
bool RemovedBySalon(const wxString& key, const History& history, const std::optional<size_t>& release,
                    const std::set<wxString>& fileReports)
{
    if (release)
        return history.Shipped(key, *release);
    if (Prefix(key) == kReportRights)
        return fileReports.count(Name(key).Lower()) > 0;
    return Prefix(key) == kObjectRights;
}

Standing StandingOf(const Member& member, const Shipped& shipped, const std::optional<size_t>& release,
                    const std::set<wxString>& fileReports)
{
    if (!member.file)
        return RemovedBySalon(member.key, shipped.history, release, fileReports) ? Standing::Removed : Standing::New;
    if (member.shipped && member.shipped->Hash() == member.file->Hash())
        return Standing::Same;
    if (!IsShippedText(*member.file, shipped))
        return Standing::Salon;
    return member.shipped ? Standing::Shipped : Standing::Stale;
}

std::set<wxString> ReportNames(const Units& units)
{
    std::set<wxString> names;
    for (const auto& [key, unit] : units)
        if (Prefix(key) == kReport && !unit.rows.empty())
            names.insert(FieldText(unit.rows.front(), "SysName").Lower());
    return names;
}

// The groups of the keys of both sets but the named constants, each with its members.
std::map<wxString, std::vector<wxString>> Groups(const Units& first, const Units& second)
{
    std::map<wxString, std::vector<wxString>> groups;
    for (const Units* units : {&first, &second})
        for (const auto& [key, unit] : *units)
            if (!IsAddOnly(key) && (units == &first || !first.count(key)))
                groups[GroupOf(key)].push_back(key);
    return groups;
}

// ---- kept units that read a rewritten saved query ----

bool IsWordChar(wxUniChar c)
{
    return c == '_' || c.GetValue() > 127 || wxIsalnum(static_cast<wxChar>(c.GetValue()));
}

// Whether the text names the word on its own (any case).
bool Names(const wxString& lowerText, const wxString& word)
{
    const wxString lowerWord = word.Lower();
    for (size_t at = lowerText.find(lowerWord); at != wxString::npos; at = lowerText.find(lowerWord, at + 1))
    {
        const size_t end = at + lowerWord.length();
        if ((at == 0 || !IsWordChar(lowerText[at - 1])) && (end >= lowerText.length() || !IsWordChar(lowerText[end])))
            return true;
    }
    return false;
}

wxString UnitText(const Unit& unit)
{
    wxString text;
    for (const Row& row : unit.rows)
        for (const auto& field : row.fields)
            if (field.second.GetType() == ole::VarType::Text)
                text += field.second.GetText() + "\n";
    return text.Lower();
}

wxString ShownName(const Unit& unit)
{
    if (Prefix(unit.key) == kReport && !unit.rows.empty())
    {
        const wxString name = FieldText(unit.rows.front(), "Name");
        return "«" + (name.empty() ? Name(unit.key) : name) + "»";
    }
    return Name(unit.key);
}

// The columns a saved query gives. A query an earlier release shipped that no longer runs on the
// file (the salon changed a table under it) gives none: whatever read it did not run either.
std::set<wxString> QueryColumns(db::Database& database, const wxString& name, bool mayFail)
{
    std::set<wxString> columns;
    try
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [" + name + "] WHERE False", db::ReadOnly);
        for (int i = 0; i < rows.GetFieldCount(); ++i)
            columns.insert(rows.GetFieldInfo(i).name.Lower());
    }
    catch (const db::Exception&)
    {
        if (!mayFail)
            throw;
    }
    return columns;
}

// Saved queries an upgrade rewrites, with the kept units that name them, so that a kept unit
// reading a column the new text no longer gives is told.
class RewrittenQueries
{
public:
    RewrittenQueries(db::Database& database, const std::vector<wxString>& queries, const std::vector<const Unit*>& kept)
    {
        for (const wxString& query : queries)
        {
            Rewritten rewritten{Name(query), {}, {}};
            for (const Unit* unit : kept)
                if (Names(UnitText(*unit), rewritten.name))
                    rewritten.readers.push_back(unit);
            if (rewritten.readers.empty())
                continue;
            rewritten.columns = QueryColumns(database, rewritten.name, true);
            m_queries.push_back(std::move(rewritten));
        }
    }

    // After the writes: the readers of a column that went.
    std::vector<wxString> ToCheck(db::Database& database) const
    {
        std::vector<wxString> names;
        for (const Rewritten& query : m_queries)
        {
            const std::set<wxString> now = QueryColumns(database, query.name, false);
            for (const Unit* reader : query.readers)
            {
                const wxString text = UnitText(*reader);
                const bool lost = std::any_of(query.columns.begin(), query.columns.end(), [&](const wxString& column) {
                    return !now.count(column) && Names(text, column);
                });
                if (lost && std::find(names.begin(), names.end(), ShownName(*reader)) == names.end())
                    names.push_back(ShownName(*reader));
            }
        }
        return names;
    }

private:
    struct Rewritten
    {
        wxString name;
        std::vector<const Unit*> readers;
        std::set<wxString> columns;
    };
    std::vector<Rewritten> m_queries;
};

} // namespace

wxString Unit::Hash() const
{
    std::string text;
    AppendUnit(text, *this, true);
    return HashText(Fnv(text));
}

Units Read(db::Database& database)
{
    Units units;
    ReadReports(database, units);
    for (const RowKind& kind : kRowKinds)
    {
        if (!database.TableExists(kind.table))
            continue;
        std::vector<wxString> skipped;
        if (!kind.keepsId)
            skipped.push_back("ID");
        ForEachRow(database, wxString("SELECT * FROM [") + kind.table + "] ORDER BY [" + kind.keyColumn + "]",
                   [&](db::Recordset& rows) {
                       Row row = ReadRow(rows, kind.table, skipped);
                       const wxString name = VariantToText(rows.GetFieldValue(kind.keyColumn));
                       if (wxString(kind.table) == "Options" && name.CmpNoCase(kMarkOption) == 0)
                           return;
                       const wxString key = wxString(kind.prefix) + ":" + name;
                       units[key].key = key;
                       units[key].rows.push_back(std::move(row));
                   });
    }
    for (const GroupKind& kind : kGroupKinds)
    {
        if (!database.TableExists(kind.table))
            continue;
        ForEachRow(database,
                   wxString("SELECT * FROM [") + kind.table + "] ORDER BY [" + kind.groupColumn + "], [" +
                       kind.orderColumn + "]",
                   [&](db::Recordset& rows) {
                       const wxString key = wxString(kind.prefix) + ":" + VariantToText(rows.GetFieldValue(kind.groupColumn));
                       units[key].key = key;
                       units[key].rows.push_back(ReadRow(rows, kind.table, {"ID"}));
                   });
    }
    for (const wxString& name : database.GetQueryDefNames())
    {
        Unit& unit = units[wxString(kQuery) + ":" + name];
        unit.key = wxString(kQuery) + ":" + name;
        unit.rows.push_back(Row{"MSysQueryDefs", {{"Name", ole::Variant(name)},
                                                  {"JetSql", ole::Variant(database.GetQueryDefSql(name))}}});
    }
    return units;
}

std::string ToText(const Units& units)
{
    std::string text;
    for (const auto& entry : units)
        AppendUnit(text, entry.second, false);
    return text;
}

Units FromText(const std::string& text)
{
    Units units;
    Unit* unit = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.size() < 2 || line[1] != '\t')
            continue;
        const std::string rest = line.substr(2);
        if (line[0] == 'U')
        {
            const wxString key = wxString::FromUTF8(rest);
            unit = &units[key];
            unit->key = key;
        }
        else if (line[0] == 'R' && unit)
            unit->rows.push_back(Row{wxString::FromUTF8(rest), {}});
        else if (line[0] == 'F' && unit && !unit->rows.empty())
        {
            const size_t tab = rest.find('\t');
            if (tab == std::string::npos)
                continue;
            unit->rows.back().fields.emplace_back(wxString::FromUTF8(rest.substr(0, tab)),
                                                  ValueFromText(rest.substr(tab + 1)));
        }
    }
    return units;
}

bool History::Holds(const wxString& key, const wxString& hash) const
{
    const auto texts = this->texts.find(key);
    if (texts == this->texts.end())
        return false;
    const auto releases = texts->second.find(hash);
    return releases != texts->second.end() &&
           std::find(releases->second.begin(), releases->second.end(), true) != releases->second.end();
}

bool History::Shipped(const wxString& key, size_t release) const
{
    const auto texts = this->texts.find(key);
    if (texts == this->texts.end())
        return false;
    return std::any_of(texts->second.begin(), texts->second.end(),
                       [&](const auto& text) { return Has(text.second, release); });
}

History HistoryFromText(const std::string& text)
{
    History history;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() == 2 && fields[0] == "unbuilt")
            for (const std::string& commit : Split(fields[1], ','))
                history.unbuilt.push_back(wxString::FromUTF8(commit));
        else if (fields.size() == 3 && fields[0] == "release")
        {
            Release release;
            release.mark = wxString::FromUTF8(fields[1]);
            for (const std::string& commit : Split(fields[2], ','))
                release.commits.push_back(wxString::FromUTF8(commit));
            history.releases.push_back(std::move(release));
        }
        else if (fields.size() == 3)
            history.texts[wxString::FromUTF8(fields[0])][wxString::FromUTF8(fields[1])] = RangesFromText(fields[2]);
    }
    return history;
}

std::string HistoryToText(const History& history)
{
    const auto list = [](const std::vector<wxString>& commits) {
        std::string text;
        for (const wxString& commit : commits)
            text += (text.empty() ? "" : ",") + commit.utf8_string();
        return text;
    };
    std::string text;
    if (!history.unbuilt.empty())
        text += "unbuilt\t" + list(history.unbuilt) + "\n";
    for (const Release& release : history.releases)
        text += "release\t" + release.mark.utf8_string() + "\t" + list(release.commits) + "\n";
    for (const auto& [key, hashes] : history.texts)
        for (const auto& [hash, releases] : hashes)
            text += key.utf8_string() + "\t" + hash.utf8_string() + "\t" + RangesText(releases) + "\n";
    return text;
}

void AddRelease(History& history, const std::vector<wxString>& commits, const Units& units)
{
    const wxString mark = MarkOf(units);
    for (Release& release : history.releases)
        if (release.mark == mark)
        {
            for (const wxString& commit : commits)
                if (std::find(release.commits.begin(), release.commits.end(), commit) == release.commits.end())
                    release.commits.push_back(commit);
            return;
        }
    const size_t index = history.releases.size();
    history.releases.push_back(Release{commits, mark});
    for (const auto& [key, unit] : units)
        if (!IsAddOnly(key))
        {
            std::vector<bool>& releases = history.texts[key][unit.Hash()];
            releases.resize(index + 1);
            releases[index] = true;
        }
}

wxString MarkOf(const Units& units)
{
    uint64_t hash = 14695981039346656037ull;
    for (const auto& [key, unit] : units)
        hash = Fnv(key.utf8_string() + "=" + unit.Hash().utf8_string() + "\n", hash);
    return HashText(hash);
}

void SetShipped(const char* unitsText, const char* historyText)
{
    Shipped& shipped = ShippedStore();
    shipped.units = FromText(unitsText ? unitsText : "");
    shipped.history = HistoryFromText(historyText ? historyText : "");
    shipped.mark = shipped.units.empty() ? wxString() : MarkOf(shipped.units);
}

const Shipped& GetShipped()
{
    return ShippedStore();
}

wxString ShippedMessage(const Shipped& shipped, const wxString& key)
{
    const auto found = shipped.units.find("message:" + key);
    if (found == shipped.units.end() || found->second.rows.empty())
        return GetMessageText(key);
    wxString text = FieldText(found->second.rows.front(), "TextRU");
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");
    return text;
}

bool IsShippedText(const Unit& unit, const Shipped& shipped)
{
    const wxString hash = unit.Hash();
    const auto now = shipped.units.find(unit.key);
    return (now != shipped.units.end() && now->second.Hash() == hash) || shipped.history.Holds(unit.key, hash);
}

std::optional<size_t> FileRelease(const Units& file, const wxString& fileMark, const History& history)
{
    if (history.releases.empty())
        return std::nullopt;
    for (size_t release = history.releases.size(); release-- > 0;)
        if (!fileMark.empty() && history.releases[release].mark == fileMark)
            return release;
    // A salon changes a few of several hundred units: the release that shipped most of what the
    // file holds, and lacked most of what it lacks, made it (the latest of equals).
    std::vector<size_t> agreeing(history.releases.size());
    for (const auto& [key, texts] : history.texts)
    {
        const auto found = file.find(key);
        const std::vector<bool>* held = nullptr;
        if (found != file.end())
        {
            const auto text = texts.find(found->second.Hash());
            if (text == texts.end())
                continue;
            held = &text->second;
        }
        for (size_t release = 0; release < agreeing.size(); ++release)
            if (held ? Has(*held, release) : !history.Shipped(key, release))
                ++agreeing[release];
    }
    const size_t best = static_cast<size_t>(
        std::max_element(agreeing.rbegin(), agreeing.rend()) - agreeing.rbegin());
    const size_t release = agreeing.size() - 1 - best;
    if (agreeing[release] * 2 < history.texts.size())
        return std::nullopt;
    return release;
}

wxString GroupOf(const wxString& key)
{
    if (Prefix(key) != kOption)
        return key;
    const wxString name = Name(key);
    for (const char* suffix : kJournalSuffixes)
    {
        const size_t length = wxStrlen(suffix);
        if (name.length() > length && name.Right(length).CmpNoCase(suffix) == 0)
            return "journal:" + name.Left(name.length() - length).Lower();
    }
    return key;
}

wxString ReadMark(db::Database& database)
{
    if (!database.TableExists("Options"))
        return wxString();
    return SelectString(database, wxString("SELECT [Value] FROM [Options] WHERE [Name] = '") + kMarkOption + "'");
}

bool NeedsUpgrade(db::Database& database, const Shipped& shipped)
{
    return !shipped.units.empty() && ReadMark(database) != shipped.mark;
}

Outcome Upgrade(db::Database& database, const Shipped& shipped)
{
    Outcome outcome;
    if (shipped.units.empty())
        return outcome;
    db::Transaction transaction(database);
    const Units file = Read(database);
    const std::optional<size_t> release = FileRelease(file, ReadMark(database), shipped.history);
    const std::set<wxString> fileReports = ReportNames(file);

    std::vector<const Unit*> writes;
    std::vector<wxString> rewrittenQueries;
    std::vector<const Unit*> kept;
    for (const auto& [group, keys] : Groups(shipped.units, file))
    {
        std::vector<Member> members;
        bool salons = false;
        for (const wxString& key : keys)
        {
            Member member{key};
            const auto inFile = file.find(key);
            const auto now = shipped.units.find(key);
            member.file = inFile == file.end() ? nullptr : &inFile->second;
            member.shipped = now == shipped.units.end() ? nullptr : &now->second;
            member.standing = StandingOf(member, shipped, release, fileReports);
            salons = salons || member.standing == Standing::Salon || member.standing == Standing::Removed;
            members.push_back(member);
        }
        for (const Member& member : members)
        {
            if (salons)
            {
                if (member.standing == Standing::Salon || member.standing == Standing::Shipped)
                {
                    ++outcome.kept;
                    kept.push_back(member.file);
                }
                else if (member.standing == Standing::Removed || member.standing == Standing::New)
                    ++outcome.removed;
                continue;
            }
            if (member.standing == Standing::New)
                ++outcome.added;
            else if (member.standing == Standing::Shipped)
            {
                ++outcome.updated;
                if (Prefix(member.key) == kQuery)
                    rewrittenQueries.push_back(member.key);
            }
            else
                continue;
            writes.push_back(member.shipped);
        }
    }
    const RewrittenQueries queries(database, rewrittenQueries, kept);
    for (const Unit* unit : writes)
        Write(database, *unit);
    for (const auto& [key, unit] : shipped.units)
        if (IsAddOnly(key) && !file.count(key))
        {
            Write(database, unit);
            ++outcome.added;
        }
    outcome.toCheck = queries.ToCheck(database);
    Mark(database, shipped);
    transaction.Commit();
    return outcome;
}

void Mark(db::Database& database, const Shipped& shipped)
{
    database.Execute(wxString("DELETE FROM [Options] WHERE [Name] = '") + kMarkOption + "'");
    database.Execute(wxString("INSERT INTO [Options] ([Name], [Value]) VALUES ('") + kMarkOption + "', " +
                     SqlTextLiteral(shipped.mark) + ")");
}

Outcome KeepSalonDefinitions(db::Database& target, const Units& source, const wxString& sourceMark,
                             const Shipped& shipped)
{
    Outcome outcome;
    const Units here = Read(target);
    // A right the other file lacks was taken away by its salon only where its release had it; a
    // right to what that release did not have stays as this release gives it.
    const std::optional<size_t> release = FileRelease(source, sourceMark, shipped.history);
    for (const auto& [key, unit] : here)
        if (IsRights(key) && !source.count(key) && release && shipped.history.Shipped(key, *release))
        {
            Remove(target, key);
            ++outcome.removed;
        }
    for (const auto& [group, keys] : Groups(source, here))
    {
        // A group the salon changed a unit of comes whole, as the other file holds it.
        const bool salons = std::any_of(keys.begin(), keys.end(), [&](const wxString& key) {
            const auto found = source.find(key);
            if (found == source.end() || found->second.rows.empty())
                return false;
            const auto present = here.find(key);
            return !(present != here.end() && present->second.Hash() == found->second.Hash()) &&
                   !IsShippedText(found->second, shipped);
        });
        for (const wxString& key : keys)
        {
            const auto found = source.find(key);
            if (!salons)
            {
                // A report left as shipped still comes with the window size its user saved.
                const auto present = here.find(key);
                if (found != source.end() && Prefix(key) == kReport && present != here.end() &&
                    !found->second.windowSize.empty() && present->second.windowSize != found->second.windowSize)
                    for (const long id : ReportIds(target, key))
                        SetWindowSize(target, id, found->second.windowSize);
                continue;
            }
            const auto present = here.find(key);
            if (found == source.end())
            {
                if (!IsRights(key))
                    Remove(target, key);
            }
            else if (present == here.end() || present->second.Hash() != found->second.Hash())
            {
                Write(target, found->second);
                ++outcome.kept;
            }
        }
    }
    return outcome;
}

void Remove(db::Database& database, const wxString& key)
{
    const wxString prefix = Prefix(key);
    const wxString name = Name(key);
    if (prefix == kReport)
    {
        for (const long id : ReportIds(database, key))
            RemoveReport(database, id);
    }
    else if (prefix == kQuery)
    {
        if (database.QueryDefExists(name))
            database.DeleteQueryDef(name);
    }
    else if (const RowKind* kind = FindRowKind(prefix))
        database.Execute(wxString("DELETE FROM [") + kind->table + "] WHERE [" + kind->keyColumn + "] = " +
                         (wxString(kind->keyColumn) == "ID" ? name : SqlTextLiteral(name)));
    else if (const GroupKind* group = FindGroupKind(prefix))
        database.Execute(wxString("DELETE FROM [") + group->table + "] WHERE [" + group->groupColumn + "] = " +
                         SqlTextLiteral(name));
}

void Write(db::Database& database, const Unit& unit)
{
    const wxString prefix = Prefix(unit.key);
    if (prefix == kReport)
    {
        WriteReport(database, unit);
        return;
    }
    if (prefix == kQuery)
    {
        Remove(database, unit.key);
        if (!unit.rows.empty())
            database.CreateQueryDef(Name(unit.key), FieldText(unit.rows.front(), "JetSql"));
        return;
    }
    Remove(database, unit.key);
    for (const Row& row : unit.rows)
        Insert(database, row);
}

} // namespace definitions
