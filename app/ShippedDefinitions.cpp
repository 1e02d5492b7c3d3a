#include "app/ShippedDefinitions.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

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

void AppendUnit(std::string& out, const Unit& unit, bool withKey)
{
    if (withKey)
        out += "U\t" + unit.key.utf8_string() + "\n";
    for (const Row& row : unit.rows)
    {
        out += "R\t" + row.table.utf8_string() + "\n";
        for (const auto& [column, value] : row.fields)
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
        Unit& unit = units[wxString::Format("%s:%ld", kReport, id)];
        unit.key = wxString::Format("%s:%ld", kReport, id);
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

void WriteReport(db::Database& database, const Unit& unit)
{
    if (unit.rows.empty() || unit.rows.front().table != "Reports")
        return;
    long shippedId = 0;
    Name(unit.key).ToLong(&shippedId);
    const wxString sysName = FieldText(unit.rows.front(), "SysName");
    // The window size the file's user saved for the report stays unless the unit brings its own.
    wxString windowSize = unit.windowSize;
    if (windowSize.empty())
        windowSize = SelectString(database, wxString::Format("SELECT [%s] FROM [Reports] WHERE ", kReportWindowSize) +
                                                (sysName.empty() ? wxString::Format("[ID] = %ld", shippedId)
                                                                 : "[SysName] = " + SqlTextLiteral(sysName)));
    // The same report (by its system name) goes wherever it is; an ID another report holds is
    // that report's, and this one comes under a new ID.
    if (!sysName.empty())
    {
        std::vector<long> ids;
        ForEachRow(database, "SELECT [ID] FROM [Reports] WHERE [SysName] = " + SqlTextLiteral(sysName),
                   [&](db::Recordset& rows) { ids.push_back(VariantToInt(rows.GetFieldValue(0))); });
        for (const long id : ids)
            RemoveReport(database, id);
    }
    long id = shippedId;
    const wxString holder = SelectString(database, wxString::Format("SELECT [SysName] FROM [Reports] WHERE [ID] = %ld", id));
    const bool taken = SelectInt(database, wxString::Format("SELECT Count(*) FROM [Reports] WHERE [ID] = %ld", id)) > 0;
    if (taken && holder.CmpNoCase(sysName) != 0)
        id = SelectInt(database, "SELECT Nz(Max([ID]), 0) FROM [Reports]") + 1;
    else if (taken)
        RemoveReport(database, id);
    for (Row row : unit.rows)
    {
        for (auto& [column, value] : row.fields)
            if ((row.table == "Reports" && column.CmpNoCase("ID") == 0) ||
                (row.table != "Reports" && column.CmpNoCase("ReportID") == 0))
                value = ole::Variant(static_cast<int32_t>(id));
        Insert(database, row);
    }
    if (!windowSize.empty())
        SetWindowSize(database, id, windowSize);
}

// Rights are added only with a report the file did not have: a salon that took every role's
// right to a report or an object away keeps it so, and a right to something an earlier release
// already had is the salon's to give (administrators need none).
bool MayAdd(const wxString& key, const std::set<wxString>& fileReports)
{
    if (Prefix(key) == "report-rights")
        return fileReports.count(Name(key).Lower()) == 0;
    return Prefix(key) != "object-rights";
}

wxString ShippedMark(const Units& units)
{
    uint64_t hash = 14695981039346656037ull;
    for (const auto& [key, unit] : units)
        hash = Fnv(key.utf8_string() + "=" + unit.Hash().utf8_string() + "\n", hash);
    return HashText(hash);
}

Shipped& ShippedStore()
{
    static Shipped shipped;
    return shipped;
}

} // namespace

wxString Unit::Hash() const
{
    std::string text;
    AppendUnit(text, *this, false);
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
        AppendUnit(text, entry.second, true);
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

History HistoryFromText(const std::string& text)
{
    History history;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.rfind('\t');
        if (tab == std::string::npos)
            continue;
        history[wxString::FromUTF8(line.substr(0, tab))].insert(wxString::FromUTF8(line.substr(tab + 1)));
    }
    return history;
}

std::string HashesToText(const Units& units)
{
    std::string text;
    for (const auto& [key, unit] : units)
        if (!IsAddOnly(key))
            text += key.utf8_string() + "\t" + unit.Hash().utf8_string() + "\n";
    return text;
}

void SetShipped(const char* unitsText, const char* historyText)
{
    Shipped& shipped = ShippedStore();
    shipped.units = FromText(unitsText ? unitsText : "");
    shipped.history = HistoryFromText(historyText ? historyText : "");
    shipped.mark = shipped.units.empty() ? wxString() : ShippedMark(shipped.units);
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
    if (now != shipped.units.end() && now->second.Hash() == hash)
        return true;
    const auto earlier = shipped.history.find(unit.key);
    return earlier != shipped.history.end() && earlier->second.count(hash) > 0;
}

bool NeedsUpgrade(db::Database& database, const Shipped& shipped)
{
    if (shipped.units.empty())
        return false;
    return SelectString(database, wxString("SELECT [Value] FROM [Options] WHERE [Name] = '") + kMarkOption + "'") !=
           shipped.mark;
}

Outcome Upgrade(db::Database& database, const Shipped& shipped)
{
    Outcome outcome;
    if (shipped.units.empty())
        return outcome;
    db::Transaction transaction(database);
    const Units file = Read(database);
    std::set<wxString> fileReports;
    for (const auto& [key, unit] : file)
        if (Prefix(key) == kReport && !unit.rows.empty())
            fileReports.insert(FieldText(unit.rows.front(), "SysName").Lower());
    for (const auto& [key, unit] : shipped.units)
    {
        const auto found = file.find(key);
        if (found == file.end())
        {
            if (!MayAdd(key, fileReports))
                continue;
            Write(database, unit);
            ++outcome.added;
            continue;
        }
        if (IsAddOnly(key) || found->second.Hash() == unit.Hash())
            continue;
        if (IsShippedText(found->second, shipped))
        {
            Write(database, unit);
            ++outcome.updated;
        }
        else
            ++outcome.kept;
    }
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

Outcome KeepSalonDefinitions(db::Database& target, const Units& source, const Shipped& shipped)
{
    Outcome outcome;
    const Units here = Read(target);
    // Rights the salon took away stay away, as they do in its own file (see MayAdd).
    std::set<wxString> sourceReports;
    for (const auto& [key, unit] : source)
        if (Prefix(key) == kReport && !unit.rows.empty())
            sourceReports.insert(FieldText(unit.rows.front(), "SysName").Lower());
    for (const auto& [key, unit] : here)
        if (!source.count(key) && !MayAdd(key, sourceReports))
        {
            Remove(target, key);
            ++outcome.kept;
        }
    for (const auto& [key, unit] : source)
    {
        if (IsAddOnly(key) || unit.rows.empty())
            continue;
        const auto found = here.find(key);
        if ((found != here.end() && found->second.Hash() == unit.Hash()) || IsShippedText(unit, shipped))
        {
            // A report left as shipped still comes with the window size its user saved.
            long id = 0;
            if (Prefix(key) == kReport && found != here.end() && !unit.windowSize.empty() &&
                found->second.windowSize != unit.windowSize && Name(key).ToLong(&id))
                SetWindowSize(target, id, unit.windowSize);
            continue;
        }
        Write(target, unit);
        ++outcome.kept;
    }
    return outcome;
}

void Remove(db::Database& database, const wxString& key)
{
    const wxString prefix = Prefix(key);
    const wxString name = Name(key);
    if (prefix == kReport)
    {
        long id = 0;
        if (name.ToLong(&id))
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
