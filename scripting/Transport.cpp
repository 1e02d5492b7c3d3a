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
#include "scripting/Scripter.h"

#include <algorithm>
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
wxString CommonColumns(db::Database& database, const TableRow& row, const wxString& prefix = wxString())
{
    wxString list;
    for (const wxString& field : FieldNames(database, row.table))
        if (!FindName(row.linkFields, field).empty())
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

// Scenario 10: the rows missing by ID, then the table's numbering raised above the highest ID.
void AppendMissing(db::Database& database, Statements& statements, const TableRow& row)
{
    statements.Run(CopyStatement(database, row) + " WHERE NOT EXISTS ( SELECT * FROM " + Bracket(row.table) +
                   " WHERE ID=" + Bracket(row.link) + ".ID)" + OrderClause(row));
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

} // namespace

void SetScenarioChooser(ScenarioChooser chooser)
{
    Chooser() = std::move(chooser);
}

bool Outcome::Replaced(const wxString& table) const
{
    return !FindName(replaced, table).empty();
}

wxString LinkName(const wxString& table)
{
    return "lnk_" + table;
}

bool RunScenario(const wxString& path, const wxString& password, int scenario, Outcome* outcome)
{
    if (outcome)
        *outcome = Outcome{scenario, {}};
    if (scenario == kServiceCatalogScenario)
        return ImportServiceCatalog(path, password);
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    const bool appending = scenario == kAppendDocumentsScenario;
    Statements statements(*database);
    try
    {
        std::vector<TableRow> rows;
        if (!ReadRows(*database, scenario, rows))
            return false;
        const std::vector<wxString> tables = database->GetTableNames();
        // The links first: a link cannot be made inside a transaction. A table the other file
        // lacks is left out, its rows kept (type 4 too: it empties its table only when it can
        // copy).
        Links links(path, password);
        std::vector<TableRow> ready;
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
                    continue;
                row.linkFields = FieldNames(*database, row.link);
            }
            ready.push_back(std::move(row));
        }
        db::Transaction transaction(*database);
        for (const TableRow& row : ready)
        {
            if (appending)
                AppendMissing(*database, statements, row);
            else
                CarryOver(*database, statements, row);
        }
        transaction.Commit();
        if (outcome && !appending)
            for (const TableRow& row : ready)
                if (row.type == 1 || row.type == 4)
                    outcome->replaced.push_back(row.table);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "scripter/errors/in-transport-tables", statements.Current(), __FILE__, __LINE__);
        return false;
    }
}

bool TransportByScenario(const wxString& path, const wxString& password, bool useFirstScenario, Outcome* outcome)
{
    int scenario = 1;
    if (!useFirstScenario)
    {
        const std::optional<int> chosen = Chooser() ? Chooser()() : std::nullopt;
        if (!chosen)
            return false;
        scenario = *chosen;
    }
    return RunScenario(path, password, scenario, outcome);
}

bool ImportServiceCatalog(const wxString& path, const wxString& password)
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
        db::Transaction transaction(*database);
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
