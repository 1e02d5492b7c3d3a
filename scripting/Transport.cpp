// The table transport between another database file of the system and the open database.
#include "scripting/Transport.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/TextUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "scripting/DemoDelete.h"
#include "scripting/Scripter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace transport {

namespace {

ScenarioChooser& Chooser()
{
    static ScenarioChooser chooser;
    return chooser;
}

wxString Bracket(const wxString& name)
{
    return "[" + name + "]";
}

// The name as the list spells it, found without regard to case; empty when it is not there.
wxString FindName(const std::vector<wxString>& names, const wxString& name)
{
    for (const wxString& candidate : names)
        if (candidate.CmpNoCase(name) == 0)
            return candidate;
    return wxString();
}

std::vector<wxString> FieldNames(db::Database& database, const wxString& table)
{
    std::vector<wxString> names;
    for (const db::FieldInfo& field : database.GetTableFields(table))
        names.push_back(field.name);
    return names;
}

// A field list of KeyFields or ValueFields: split at ",", parts trimmed, a quoted part unquoted.
std::vector<wxString> SplitFieldList(const wxString& text)
{
    std::vector<wxString> parts;
    SplitQuotedToStringArray(parts, text, ",");
    std::vector<wxString> names;
    for (wxString part : parts)
    {
        part.Trim(true).Trim(false);
        if (part.length() >= 2 && part.StartsWith("\"") && part.EndsWith("\""))
            part = part.Mid(1, part.length() - 2);
        if (!part.empty())
            names.push_back(part);
    }
    return names;
}

// One row of [TablesTransport] with its names checked against the open database.
struct TableRow
{
    wxString table; // as the database spells it
    int type = 0;
    std::vector<wxString> keyFields;
    std::vector<wxString> valueFields;
    wxString orderBy;
    wxString link;
    std::vector<wxString> linkFields; // the columns the link offers, once made
};

// The statements of a scenario run inside one transaction; the first that fails ends it.
class Statements
{
public:
    explicit Statements(db::Database& database) : m_database(database) {}

    void Run(const wxString& sql)
    {
        m_current = sql;
        m_database.Execute(sql);
    }
    const wxString& Current() const { return m_current; }
    // A statement that failed where Run did not run it.
    void Note(const wxString& sql) { m_current = sql; }

private:
    db::Database& m_database;
    wxString m_current;
};

// The links of a scenario, dropped when it ends however it ends.
class Links
{
public:
    Links(const wxString& path, const wxString& password) : m_path(path), m_password(password) {}
    ~Links()
    {
        for (const wxString& link : m_made)
            m_host.DropTable(link);
    }
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;

    // The link to the table of the other file; false, silently, when it cannot be made.
    bool Make(const wxString& table, const wxString& link)
    {
        if (!m_host.CreateLinkedTable(m_path, m_password, table, link, false))
            return false;
        m_made.push_back(link);
        return true;
    }

private:
    CScripter m_host;
    wxString m_path;
    wxString m_password;
    std::vector<wxString> m_made;
};

// Esc stops the statement running now; the scenario's transaction then undoes what it did. Asked
// within the modal dialogs open when the scenario began (the start-up choice runs it).
class EscapeStops
{
public:
    explicit EscapeStops(db::Database& database) : m_database(database)
    {
        const int dialogs = ui::CountModalDialogs();
        m_previous = database.SetInterruptCheck([dialogs] { return ui::PeekEscape(dialogs); });
    }
    ~EscapeStops() { m_database.SetInterruptCheck(m_previous); }
    EscapeStops(const EscapeStops&) = delete;
    EscapeStops& operator=(const EscapeStops&) = delete;

private:
    db::Database& m_database;
    std::function<bool()> m_previous;
};

// The share of the other file's rows carried over, told after each table.
class TableProgress
{
public:
    TableProgress(db::Database& database, const std::vector<TableRow>& rows, const Progress& progress)
        : m_progress(progress)
    {
        if (!m_progress)
            return;
        for (const TableRow& row : rows)
        {
            const double count = row.link.empty() ? 0 : SelectDouble(database, "SELECT Count(*) FROM " + Bracket(row.link));
            m_rows.push_back(count);
            m_total += count;
        }
    }
    void Done(size_t index)
    {
        if (!m_progress)
            return;
        if (index < m_rows.size())
            m_done += m_rows[index];
        m_progress(m_total > 0 ? m_done / m_total : 1.0);
    }

private:
    Progress m_progress;
    std::vector<double> m_rows;
    double m_total = 0;
    double m_done = 0;
};

void ReportBadRow(const wxString& table, const wxString& what)
{
    ReportError("scripter/errors/transport-bad-row", __FILE__, __LINE__, table, what);
}

// Checks the row's names; a row that names what the database does not have is reported and
// left out.
bool CheckRow(db::Database& database, const std::vector<wxString>& tables, TableRow& row, bool numbered)
{
    const wxString name = row.table;
    row.table = FindName(tables, name);
    if (row.table.empty() || database.IsLinkedTable(row.table))
    {
        ReportBadRow(name, name);
        return false;
    }
    const std::vector<wxString> fields = FieldNames(database, row.table);
    if (numbered && row.type == 2)
    {
        if (row.keyFields.empty() || row.valueFields.empty())
        {
            ReportBadRow(row.table, row.keyFields.empty() ? "KeyFields" : "ValueFields");
            return false;
        }
        for (auto* list : {&row.keyFields, &row.valueFields})
            for (wxString& field : *list)
            {
                const wxString found = FindName(fields, field);
                if (found.empty())
                {
                    ReportBadRow(row.table, field);
                    return false;
                }
                field = found;
            }
    }
    return true;
}

// " ORDER BY [field]" when the link has a field of exactly that name; otherwise nothing (a list of
// fields or a direction is no field name).
wxString OrderClause(const TableRow& row)
{
    if (row.orderBy.empty())
        return wxString();
    for (const wxString& field : row.linkFields)
        if (field == row.orderBy)
            return " ORDER BY " + Bracket(row.orderBy);
    return wxString();
}

// The columns both the table and its link have, in the table's order: a source of an older data
// model lacks some columns (they take their defaults) and has some the table no longer has.
std::vector<wxString> CommonColumnNames(db::Database& database, const TableRow& row)
{
    std::vector<wxString> names;
    for (const wxString& field : FieldNames(database, row.table))
        if (!FindName(row.linkFields, field).empty())
            names.push_back(field);
    return names;
}

wxString CommonColumns(db::Database& database, const TableRow& row, const wxString& prefix = wxString())
{
    wxString list;
    for (const wxString& field : CommonColumnNames(database, row))
    {
        if (!list.empty())
            list += ",";
        list += prefix + Bracket(field);
    }
    return list;
}

wxString CopyStatement(db::Database& database, const TableRow& row)
{
    return "INSERT INTO " + Bracket(row.table) + " (" + CommonColumns(database, row) + ") SELECT " +
           CommonColumns(database, row) + " FROM " + Bracket(row.link);
}

// The IDs of the rows of the link that match the condition, in order.
std::vector<long> ReadIds(db::Database& database, const wxString& sql)
{
    std::vector<long> ids;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        ids.push_back(VariantToInt(rows.GetFieldValue(0)));
    return ids;
}

void RaiseNumbering(db::Database& database, const TableRow& row);

// Scenario 10: the rows missing by ID (of those the condition takes), then the table's numbering
// raised above the highest ID. The IDs of the rows added.
std::vector<long> AppendMissing(db::Database& database, Statements& statements, const TableRow& row,
                                const wxString& condition = wxString())
{
    const wxString missing = " WHERE NOT EXISTS ( SELECT * FROM " + Bracket(row.table) + " WHERE ID=" +
                             Bracket(row.link) + ".ID)" + (condition.empty() ? wxString() : " AND " + condition);
    const std::vector<long> added =
        ReadIds(database, "SELECT [ID] FROM " + Bracket(row.link) + missing + " ORDER BY [ID]");
    statements.Run(CopyStatement(database, row) + missing + OrderClause(row));
    RaiseNumbering(database, row);
    return added;
}

// The table's numbering raised above its highest ID.
void RaiseNumbering(db::Database& database, const TableRow& row)
{
    const wxString next =
        DoubleToText(SelectDouble(database, "SELECT Max(ID) FROM " + Bracket(row.table)) + 1);
    // A row of the ID alone may break a required column: it is only there to move the numbering,
    // which the copied IDs have moved already, so its failure undoes just itself.
    database.BeginTrans();
    try
    {
        database.Execute("INSERT INTO " + Bracket(row.table) + " ([ID]) VALUES ( " + next + " )");
        database.Execute("DELETE * FROM " + Bracket(row.table) + " WHERE ID=" + next);
        database.CommitTrans();
    }
    catch (const db::Exception&)
    {
        database.Rollback();
    }
}

// Documents made of a header and its lines: scenario 10 matches and adds them whole. Two files
// that parted number their new documents from the same counter, so a header's ID alone does not
// say that both hold the same document: that takes the same time and the same parties too. A
// document the open file holds (under any number) is left as it is; one it lacks comes with every
// line, under its own IDs where they are free here and under new ones where this file uses them
// for something else.
struct DocumentKind
{
    const char* header;        // its rows' ID is the document's number
    const char* lines;         // whose column `key` names the header
    const char* key;
    const char* archiveHeader; // where the open file keeps the archived ones
    const char* archiveLines;
    // What tells two documents apart besides their numbers: columns of the header, and of the lines
    // (their least values) for a document that has no header.
    std::vector<const char*> headerColumns;
    std::vector<const char*> lineColumns;
};

const DocumentKind kInvoices{"Transfers",           "TransfersDetails", "TransferID", "ArcTransfers",
                             "ArcTransfersDetails", {"Time", "FromID", "ToID"},     {}};
// The older single-form window stores cards as lines without a header: such a card is the lines of
// one number.
const DocumentKind kCards{"SalesMaster", "Sales", "Number", "ArcSalesMaster", "ArcSales",
                          {"Time", "ClientID", "EmployeeID"}, {"Time", "ClientID", "EmployeeID"}};

// A document's number on one side with what tells it apart.
using DocumentSides = std::map<long, wxString>;

wxString SignaturePart(const ole::Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return "~";
    // Times to the second: a copy between files keeps them exact, a display would not.
    if (value.GetType() == ole::VarType::Date)
        return wxString::Format("%lld", static_cast<long long>(std::llround(VariantToDate(value).GetValue() * 86400.0)));
    return VariantToText(value);
}

// The select list of the columns, those the table lacks as Null, each through the aggregate.
wxString SignatureColumns(db::Database& database, const wxString& table, const std::vector<const char*>& columns,
                          const char* aggregate)
{
    const std::vector<wxString> fields = FieldNames(database, table);
    wxString list;
    for (const char* column : columns)
    {
        const wxString name = FindName(fields, column);
        list += ", " + (name.empty() ? wxString("Null") : wxString(aggregate) + "(" + Bracket(name) + ")");
    }
    return list;
}

// The documents of one side (a table pair of the open file, or the links to the other's), each with
// its signature: "h" and the header's columns, or "l" and the least values of the lines' columns.
void ReadDocuments(db::Database& database, const DocumentKind& kind, const wxString& header, const wxString& lines,
                   DocumentSides& documents, std::set<long>& lineIds)
{
    const auto read = [&](const wxString& sql, const char* mark, bool keep) {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
        const int columns = rows.GetFieldCount();
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const long number = VariantToInt(rows.GetFieldValue(0));
            if (keep && documents.count(number))
                continue;
            wxString signature = mark;
            for (int i = 1; i < columns; ++i)
                signature += "|" + SignaturePart(rows.GetFieldValue(i));
            documents[number] = signature;
        }
    };
    read("SELECT [ID]" + SignatureColumns(database, header, kind.headerColumns, "") + " FROM " + Bracket(header), "h",
         false);
    read("SELECT " + Bracket(kind.key) + SignatureColumns(database, lines, kind.lineColumns, "Min") + " FROM " +
             Bracket(lines) + " WHERE " + Bracket(kind.key) + " Is Not Null GROUP BY " + Bracket(kind.key),
         "l", true);
    for (const long id : ReadIds(database, "SELECT [ID] FROM " + Bracket(lines)))
        lineIds.insert(id);
}

// What the appending of one kind of document did: where the other file's documents stand here
// when not under their own numbers, how many came under new ones, and the numbers (as added) of
// the headers it added.
struct AppendedDocuments
{
    std::map<long, long> numbers;
    int renumbered = 0;
    std::vector<long> headers;
};

// The rows of the other file's table matching the condition, copied with some columns given
// values of their own (the others as they are).
void CopyRows(db::Database& database, Statements& statements, const TableRow& row, const wxString& condition,
              const std::map<wxString, wxString>& values)
{
    wxString columns;
    wxString selected;
    for (const wxString& column : CommonColumnNames(database, row))
    {
        columns += (columns.empty() ? "" : ",") + Bracket(column);
        wxString value = Bracket(column);
        for (const auto& [name, given] : values)
            if (name.CmpNoCase(column) == 0)
                value = given;
        selected += (selected.empty() ? "" : ",") + value;
    }
    statements.Run("INSERT INTO " + Bracket(row.table) + " (" + columns + ") SELECT " + selected + " FROM " +
                   Bracket(row.link) + " WHERE " + condition);
}

AppendedDocuments AppendDocuments(db::Database& database, Statements& statements, const DocumentKind& kind,
                                  const TableRow& header, const TableRow& lines,
                                  const std::map<long, long>& invoiceNumbers)
{
    DocumentSides here;
    DocumentSides there;
    std::set<long> hereLines;
    std::set<long> thereLines;
    ReadDocuments(database, kind, header.table, lines.table, here, hereLines);
    if (database.TableExists(kind.archiveHeader) && database.TableExists(kind.archiveLines))
        ReadDocuments(database, kind, kind.archiveHeader, kind.archiveLines, here, hereLines);
    ReadDocuments(database, kind, header.link, lines.link, there, thereLines);
    std::map<wxString, long> hereBySignature;
    for (const auto& [number, signature] : here)
        hereBySignature.emplace(signature, number);

    long nextNumber = 1;
    for (const DocumentSides* side : {&here, &there})
        if (!side->empty())
            nextNumber = std::max(nextNumber, side->rbegin()->first + 1);
    long nextLine = 1;
    for (const std::set<long>* side : {&hereLines, &thereLines})
        if (!side->empty())
            nextLine = std::max(nextLine, *side->rbegin() + 1);
    const bool parents = !FindName(lines.linkFields, "ParentID").empty();
    const bool invoices = !FindName(lines.linkFields, "TransferID").empty() && wxString(kind.key) != "TransferID";

    AppendedDocuments appended;
    for (const auto& [number, signature] : there)
    {
        // Here already, under its number or (added by an earlier run) under another.
        const auto same = here.find(number);
        if (same != here.end() && same->second == signature)
            continue;
        const auto elsewhere = hereBySignature.find(signature);
        if (elsewhere != hereBySignature.end())
        {
            appended.numbers[number] = elsewhere->second;
            continue;
        }
        long target = number;
        if (same != here.end())
        {
            target = nextNumber++;
            appended.numbers[number] = target;
            ++appended.renumbered;
        }
        // Its lines: each keeps its ID where the open file does not use it.
        const wxString ofDocument = Bracket(kind.key) + "=" + IntToText(number);
        std::map<long, long> lineIds;
        struct LineLinks
        {
            long id;
            long parent;
            long invoice;
        };
        std::vector<LineLinks> lineLinks;
        {
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot,
                      wxString("SELECT [ID], ") + (parents ? "[ParentID]" : "0") + ", " +
                          (invoices ? "[TransferID]" : "0") + " FROM " + Bracket(lines.link) + " WHERE " + ofDocument +
                          " ORDER BY [ID]",
                      db::ReadOnly);
            for (; !rows.IsEOF(); rows.MoveNext())
                lineLinks.push_back({VariantToInt(rows.GetFieldValue(0)), VariantToInt(rows.GetFieldValue(1)),
                                     VariantToInt(rows.GetFieldValue(2))});
        }
        bool kept = target == number;
        for (const LineLinks& line : lineLinks)
        {
            const long id = hereLines.count(line.id) ? nextLine++ : line.id;
            hereLines.insert(id);
            lineIds[line.id] = id;
            kept = kept && id == line.id && !invoiceNumbers.count(line.invoice);
        }
        if (kept)
            CopyRows(database, statements, lines, ofDocument, {});
        else
            for (const LineLinks& line : lineLinks)
            {
                std::map<wxString, wxString> values{{"ID", IntToText(lineIds[line.id])},
                                                    {kind.key, IntToText(target)}};
                if (parents && lineIds.count(line.parent))
                    values["ParentID"] = IntToText(lineIds[line.parent]);
                if (invoices && invoiceNumbers.count(line.invoice))
                    values["TransferID"] = IntToText(invoiceNumbers.at(line.invoice));
                CopyRows(database, statements, lines, "[ID]=" + IntToText(line.id), values);
            }
        if (signature.StartsWith("h"))
        {
            CopyRows(database, statements, header, "[ID]=" + IntToText(number), {{"ID", IntToText(target)}});
            appended.headers.push_back(target);
        }
    }
    // Lines that name no document go by their own IDs, as every other table's rows.
    AppendMissing(database, statements, lines, Bracket(lines.link) + "." + Bracket(kind.key) + " Is Null");
    RaiseNumbering(database, header);
    return appended;
}

void CarryOver(db::Database& database, Statements& statements, const TableRow& row)
{
    const wxString table = Bracket(row.table);
    const wxString link = Bracket(row.link);
    switch (row.type)
    {
    case 1:
    case 4:
        statements.Run("DELETE * FROM " + table);
        statements.Run(CopyStatement(database, row) + OrderClause(row));
        break;
    case 2:
    {
        wxString set;
        for (const wxString& field : row.valueFields)
            set += (set.empty() ? "" : ", ") + table + "." + Bracket(field) + "=" + link + "." + Bracket(field) + " ";
        wxString where;
        for (const wxString& field : row.keyFields)
            where += (where.empty() ? "" : " AND ") + table + "." + Bracket(field) + "=" + link + "." +
                     Bracket(field) + " ";
        statements.Run("UPDATE " + table + ", " + link + " SET " + set + " WHERE " + where);
        break;
    }
    case 3:
        statements.Run("DELETE * FROM " + table);
        break;
    default:
        break;
    }
}

bool NeedsLink(int scenario, int type)
{
    return scenario == kAppendDocumentsScenario || type == 1 || type == 2 || type == 4;
}

// The rows of the scenario; false (reported) when the scenario has no column in [TablesTransport].
bool ReadRows(db::Database& database, int scenario, std::vector<TableRow>& rows)
{
    const wxString column = scenario == kAppendDocumentsScenario ? wxString("IsDoc")
                                                                  : wxString::Format("IsInScenario%d", scenario);
    if (FindName(FieldNames(database, "TablesTransport"), column).empty())
    {
        ReportBadRow("TablesTransport", column);
        return false;
    }
    db::Recordset recordset(database);
    recordset.Open(db::Recordset::OpenType::Snapshot,
                   "SELECT * FROM [TablesTransport] WHERE " + Bracket(column) + "=True ORDER BY [Name]");
    for (; !recordset.IsEOF(); recordset.MoveNext())
    {
        TableRow row;
        row.table = GetFieldString(recordset, "Name", true);
        row.type = GetFieldInt(recordset, "TransportType", true);
        row.keyFields = SplitFieldList(GetFieldString(recordset, "KeyFields", true));
        row.valueFields = SplitFieldList(GetFieldString(recordset, "ValueFields", true));
        row.orderBy = GetFieldString(recordset, "OrderBy", true).Strip(wxString::both);
        rows.push_back(std::move(row));
    }
    return true;
}

// The tables of the other file; none when it cannot be read.
std::vector<wxString> ListTables(const wxString& path, const wxString& password)
{
    try
    {
        return db::Database::Open(path, password)->GetTableNames();
    }
    catch (const db::Exception&)
    {
        return {};
    }
}

// The demonstration data, removed in the import's own transaction, and the file's mark of it.
void RemoveDemoData(db::Database& database, Statements& statements)
{
    try
    {
        demodelete::DeleteAllDemoData(database);
    }
    catch (const db::Exception& error)
    {
        statements.Note(error.GetSql());
        throw;
    }
    statements.Run("UPDATE [Constants] SET [Value]='False' WHERE [Name]='%is_demo_data%'");
}

struct Appended
{
    std::map<wxString, std::vector<long>> ids;
    int renumberedCards = 0;
    int renumberedInvoices = 0;
};

const TableRow* FindRow(const std::vector<TableRow>& rows, const char* table)
{
    for (const TableRow& row : rows)
        if (row.table.CmpNoCase(table) == 0)
            return &row;
    return nullptr;
}

// Scenario 10: invoices and cards whole, by document, the invoices first so that the cards' lines
// follow an invoice that came under a new number; every other table by ID. A certificate that
// comes follows its card to a new number too.
Appended AppendScenario(db::Database& database, Statements& statements, const std::vector<TableRow>& ready)
{
    Appended appended;
    std::set<wxString> done;
    std::map<long, long> invoiceNumbers;
    std::map<long, long> cardNumbers;
    for (const DocumentKind* kind : {&kInvoices, &kCards})
    {
        const TableRow* header = FindRow(ready, kind->header);
        const TableRow* lines = FindRow(ready, kind->lines);
        if (!header || !lines)
            continue;
        AppendedDocuments documents =
            AppendDocuments(database, statements, *kind, *header, *lines, kind == &kCards ? invoiceNumbers : std::map<long, long>());
        (kind == &kCards ? cardNumbers : invoiceNumbers) = documents.numbers;
        (kind == &kCards ? appended.renumberedCards : appended.renumberedInvoices) = documents.renumbered;
        appended.ids[header->table] = documents.headers;
        done.insert(header->table.Lower());
        done.insert(lines->table.Lower());
    }
    for (const TableRow& row : ready)
    {
        if (done.count(row.table.Lower()))
            continue;
        std::vector<long> ids = AppendMissing(database, statements, row);
        if (row.table.CmpNoCase("Certificates") == 0 && !cardNumbers.empty() &&
            !FindName(row.linkFields, "SalesNumber").empty())
            for (const long id : ids)
            {
                const long card = SelectInt(database, "SELECT [SalesNumber] FROM [Certificates] WHERE [ID]=" + IntToText(id));
                const auto moved = cardNumbers.find(card);
                if (moved != cardNumbers.end())
                    statements.Run("UPDATE [Certificates] SET [SalesNumber]=" + IntToText(moved->second) +
                                   " WHERE [ID]=" + IntToText(id));
            }
        appended.ids[row.table] = std::move(ids);
    }
    return appended;
}

} // namespace

void SetScenarioChooser(ScenarioChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool Outcome::Replaced(const wxString& table) const
{
    return !FindName(replaced, table).empty();
}

bool Outcome::Brought(const wxString& table, std::vector<long>& ids) const
{
    ids.clear();
    if (Replaced(table))
        return true;
    for (const auto& [name, added] : appended)
        if (name.CmpNoCase(table) == 0)
            ids = added;
    return false;
}

wxString LinkName(const wxString& table)
{
    return "lnk_" + table;
}

bool IsLinkName(const wxString& name)
{
    return name.length() > 4 && name.Left(4).CmpNoCase("lnk_") == 0;
}

bool RunScenario(const wxString& path, const wxString& password, int scenario, Outcome* outcome,
                 bool replacingDemoData, const Progress& progress, const Committing& committing)
{
    if (outcome)
        *outcome = Outcome{scenario, {}, {}};
    if (scenario == kServiceCatalogScenario)
        return ImportServiceCatalog(path, password, replacingDemoData, committing);
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const bool appending = scenario == kAppendDocumentsScenario;
    Statements statements(*database);
    int renumberedCards = 0;
    int renumberedInvoices = 0;
    try
    {
        std::vector<TableRow> rows;
        if (!ReadRows(*database, scenario, rows))
            return false;
        const std::vector<wxString> tables = database->GetTableNames();
        // The links first: a link cannot be made inside a transaction. A table the other file
        // lacks is left out, its rows kept (type 4 too: it empties its table only when it can
        // copy); over demonstration data its rows are demonstration rows, and it is emptied.
        // Over demonstration data a table is emptied only where the other file has no such table,
        // never because its link failed for another reason.
        std::vector<wxString> sourceTables;
        if (replacingDemoData)
            sourceTables = ListTables(path, password);
        Links links(path, password);
        std::vector<TableRow> ready;
        std::vector<TableRow> emptied;
        for (TableRow& row : rows)
        {
            if (!appending && (row.type < 1 || row.type > 4))
                continue;
            if (!CheckRow(*database, tables, row, !appending))
                continue;
            if (NeedsLink(scenario, row.type))
            {
                row.link = LinkName(row.table);
                if (!links.Make(row.table, row.link))
                {
                    if (replacingDemoData && (row.type == 1 || row.type == 4) && !appending &&
                        !sourceTables.empty() && FindName(sourceTables, row.table).empty())
                        emptied.push_back(std::move(row));
                    continue;
                }
                row.linkFields = FieldNames(*database, row.link);
            }
            ready.push_back(std::move(row));
        }
        // What is reported meanwhile (a deletion row naming no table) is told once the transaction
        // is over, so that no box holds the file.
        const CHeldErrorReports held;
        TableProgress tablesDone(*database, ready, progress);
        const EscapeStops escape(*database);
        db::Transaction transaction(*database);
        if (replacingDemoData)
            RemoveDemoData(*database, statements);
        for (const TableRow& row : emptied)
            statements.Run("DELETE * FROM " + Bracket(row.table));
        Outcome done{scenario, {}, {}};
        if (appending)
        {
            Appended appended = AppendScenario(*database, statements, ready);
            renumberedCards = appended.renumberedCards;
            renumberedInvoices = appended.renumberedInvoices;
            done.appended = std::move(appended.ids);
        }
        else
        {
            for (size_t i = 0; i < ready.size(); ++i)
            {
                CarryOver(*database, statements, ready[i]);
                tablesDone.Done(i);
            }
            for (const std::vector<TableRow>* list : {&ready, &emptied})
                for (const TableRow& row : *list)
                    if (row.type == 1 || row.type == 4)
                        done.replaced.push_back(row.table);
        }
        if (committing)
            committing(done);
        transaction.Commit();
        if (outcome)
            *outcome = std::move(done);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error,
                       error.GetCode() == db::kErrorInterrupted ? "db/errors/interrupted"
                                                                : "scripter/errors/in-transport-tables",
                       statements.Current(), __FILE__, __LINE__);
        return false;
    }
    // Told once the transaction is over: documents that came under numbers of their own.
    if (renumberedCards + renumberedInvoices > 0)
        ui::MessageBox(FormatMessageText("scripter/transport/renumbered", renumberedCards, renumberedInvoices),
                       wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}

bool TransportByScenario(const wxString& path, const wxString& password, bool useFirstScenario, Outcome* outcome,
                         bool replacingDemoData, const Progress& progress, const Committing& committing)
{
    int scenario = 1;
    if (!useFirstScenario)
    {
        const std::optional<int> chosen = Chooser() ? Chooser()() : std::nullopt;
        if (!chosen)
            return false;
        scenario = *chosen;
    }
    return RunScenario(path, password, scenario, outcome, replacingDemoData, progress, committing);
}

bool ImportServiceCatalog(const wxString& path, const wxString& password, bool replacingDemoData,
                          const Committing& committing)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    Links links(path, password);
    if (!links.Make("ProductGroups", LinkName("ProductGroups")) || !links.Make("Products", LinkName("Products")))
        return false;
    Statements statements(*database);
    try
    {
        const CHeldErrorReports held;
        db::Transaction transaction(*database);
        if (replacingDemoData)
            RemoveDemoData(*database, statements);
        const auto run = [&](const char* utf8, double a = 0, double b = 0, double c = 0) {
            statements.Run(MakeSql(wxString::FromUTF8(utf8), DoubleToText(a), DoubleToText(b), DoubleToText(c)));
        };
        run("UPDATE Sales SET ProductArticul = '_'+ProductArticul WHERE (SELECT IsService FROM Products WHERE "
            "Articul=ProductArticul)=TRUE");
        run("UPDATE ArcSales SET ProductArticul = '_'+ProductArticul WHERE (SELECT IsService FROM Products WHERE "
            "Articul=ProductArticul)=TRUE");
        const double root = SelectDouble(*database, wxString::FromUTF8("SELECT ID FROM ProductGroups WHERE "
                                                                       "ServicesOnly=TRUE AND Name='Услуги' AND "
                                                                       "IsNull(ParentID)"));
        run("INSERT INTO ProductGroups (Name,ServicesOnly,ParentID) VALUES ( 'Устаревшие услуги',TRUE,{0})", root);
        const double obsolete = SelectDouble(*database, "SELECT Max(ID) FROM ProductGroups");
        run("UPDATE ProductGroups SET ParentID = {0} WHERE ParentID = {1} AND ID<>{0}", obsolete, root);
        run("UPDATE SetEntries SET ProductArticul = '_'+ProductArticul WHERE (SELECT IsService FROM Products WHERE "
            "Articul=ProductArticul)=TRUE");
        run("UPDATE SetEntries SET EntryArticul = '_'+EntryArticul WHERE (SELECT IsService FROM Products WHERE "
            "Articul=EntryArticul)=TRUE");
        run("UPDATE Products SET Articul = '_'+Articul, IsObsolete=TRUE WHERE IsService=TRUE");
        run("UPDATE Products SET GroupID={0} WHERE IsService=TRUE AND GroupID={1}", obsolete, root);
        const wxString groups = Bracket(LinkName("ProductGroups"));
        const wxString products = Bracket(LinkName("Products"));
        const double sourceRoot = SelectDouble(*database, "SELECT ID FROM " + groups + wxString::FromUTF8(
                                                              " WHERE ServicesOnly=TRUE AND Name='Услуги' AND "
                                                              "IsNull(ParentID)"));
        const double offset = obsolete + 1;
        statements.Run(MakeSql("INSERT INTO ProductGroups (ID,Name,ProductsOnly,ServicesOnly,ParentID) SELECT "
                               "ID+{0},Name,ProductsOnly,ServicesOnly,{1} FROM {3} WHERE ParentID = {2}",
                               DoubleToText(offset), DoubleToText(root), DoubleToText(sourceRoot), groups));
        statements.Run(MakeSql("INSERT INTO ProductGroups (ID,Name,ProductsOnly,ServicesOnly,ParentID) SELECT "
                               "ID+{0},Name,ProductsOnly,ServicesOnly,ParentID+{0} FROM {2} WHERE ParentID <>{1} AND "
                               "ServicesOnly = TRUE",
                               DoubleToText(offset), DoubleToText(sourceRoot), groups));
        const char* const columns =
            "Articul,IsService,{0},Name,Price,Norma,[Currency],PriceCurrency,NormaCurrency,MeasureUnit,NormaExtra,"
            "Duration,TypeID";
        const wxString target = "INSERT INTO Products (" + MakeSql(columns, "GroupID") + ") SELECT ";
        statements.Run(target + MakeSql(columns, DoubleToText(root)) +
                       " FROM " + products + " WHERE IsService=TRUE AND GroupID=" + DoubleToText(sourceRoot));
        statements.Run(target + MakeSql(columns, "GroupID+" + DoubleToText(offset)) +
                       " FROM " + products + " WHERE IsService=TRUE AND GroupID<>" + DoubleToText(sourceRoot));
        if (committing)
            committing(Outcome{kServiceCatalogScenario, {}, {}});
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "scripter/errors/in-transport-tables", statements.Current(), __FILE__, __LINE__);
        return false;
    }
}

} // namespace transport
