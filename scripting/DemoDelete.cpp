// The removal of demonstration data: the right, the demonstration mark, the choice of the
// scenarios, the safety copy and the deletions in one transaction.
#include "scripting/DemoDelete.h"

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"
#include "scripting/Scripter.h"

namespace demodelete {

namespace {

ScenarioChooser& Chooser()
{
    static ScenarioChooser chooser;
    return chooser;
}

} // namespace

void SetScenarioChooser(ScenarioChooser chooser)
{
    Chooser() = std::move(chooser);
}

namespace {

// The deletions that the condition on [TablesTransport] selects: each table with its DelFilter.
std::vector<std::pair<wxString, wxString>> ReadDeletions(db::Database& database, const wxString& condition)
{
    const std::vector<wxString> tables = database.GetTableNames();
    std::vector<std::pair<wxString, wxString>> deletions;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT [Name], [DelFilter] FROM [TablesTransport] WHERE " + condition + " ORDER BY [Name]");
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        const wxString name = GetFieldString(rows, "Name", true);
        wxString table;
        for (const wxString& candidate : tables)
            if (candidate.CmpNoCase(name) == 0 && !database.IsLinkedTable(candidate))
                table = candidate;
        if (table.empty())
        {
            ReportError("scripter/errors/transport-bad-row", __FILE__, __LINE__, name, name);
            continue;
        }
        deletions.emplace_back(table, GetFieldString(rows, "DelFilter", true).Strip(wxString::both));
    }
    return deletions;
}

void RunDeletions(db::Database& database, const std::vector<std::pair<wxString, wxString>>& deletions)
{
    for (const auto& [table, filter] : deletions)
    {
        const wxString statement = "DELETE * FROM [" + table + "]" + (filter.empty() ? wxString() : " WHERE " + filter);
        try
        {
            database.Execute(statement);
        }
        catch (const db::Exception& error)
        {
            throw db::Exception(error.GetCode(), error.GetMessage(), statement);
        }
    }
}

wxString ScenarioColumn(int number)
{
    return wxString::Format("[IsInDelScenario%d]", number);
}

} // namespace

bool DeleteByScenarios(const std::vector<wxString>& keys)
{
    db::Database* database = GetAppDatabase();
    if (!database || keys.empty())
        return false;
    wxString condition;
    for (const wxString& key : keys)
    {
        // A key is a scenario number: anything else names no column.
        const int number = TextToInt(key);
        if (number <= 0)
            continue;
        condition += wxString(condition.empty() ? "" : " OR ") + "(" + ScenarioColumn(number) + "=True)";
    }
    if (condition.empty())
        return false;
    try
    {
        const auto deletions = ReadDeletions(*database, condition);
        db::Transaction transaction(*database);
        RunDeletions(*database, deletions);
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}

void DeleteAllDemoData(db::Database& database)
{
    wxString condition;
    for (const db::FieldInfo& field : database.GetTableFields("TablesTransport"))
    {
        wxString rest;
        long number = 0;
        if (field.name.Lower().StartsWith("isindelscenario", &rest) && rest.ToLong(&number) && number > 0)
            condition += wxString(condition.empty() ? "" : " OR ") + "(" + ScenarioColumn(int(number)) + "=True)";
    }
    if (!condition.empty())
        RunDeletions(database, ReadDeletions(database, condition));
}

} // namespace demodelete

bool CScripter::DeleteDemoData()
{
    if (!HasRight("ScriptsDemoDeleteSales"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    const CAppConst* constants = GetAppConstants();
    if (!constants || constants->GetConstant("%is_demo_data%").CmpNoCase("TRUE") != 0)
    {
        ui::MessageBox(GetMessageText("scripter/demo-delete-notallowed"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    const auto chosen = demodelete::Chooser() ? demodelete::Chooser()() : std::nullopt;
    if (!chosen || chosen->empty())
        return false;
    if (!EnsureSafetyCopy(wxString::FromUTF8("ПередУдалениемДемоДанных_")))
        return false;
    return demodelete::DeleteByScenarios(*chosen);
}
