// Writing report pages against the time of their queries alone: the goal is that writing a page
// costs less than running the queries that fill it.
//
//   TableReport5000Page:     a report whose one table component lists 5,000 rows of six columns,
//                            from the SQL text to the closed page file.
//   TableReport5000Queries:  the same query opened and every value read, nothing written.
//   BookingJournalPage:      the shipped booking journal ("plan_sales") for the busiest day of the
//                            demonstration data, as the report run writes it.
//   BookingJournalQueries:   the queries of its components and of the journal's page alone (the
//                            day's shift, masters, service cards, lines and visits).
// The demonstration database is the one the build made (bench::ShippedDatabase()). The program shows a
// progress window while it writes a page, and each drawing of it costs about a millisecond on a
// real display (it lets the window's events through); here a responder stands in for the window,
// and the page benchmarks count the drawings a page asks for ("drawings").

#include <benchmark/benchmark.h>

#include <clocale>

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "benchmarks/BenchmarkSupport.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Secrets.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/TestResponder.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPages.h"
#include "reports/BookingJournal.h"

namespace {

const char* const kTableSql =
    "SELECT [ID] AS [Номер], [Name] AS [Клиент], [Phone] AS [Телефон], Format([Day], 'dd.mm.yyyy') AS [День], "
    "[Amount] AS [Сумма], [Note] AS [Примечание] FROM [Visits] ORDER BY [ID]";

// What a report run needs of the program: the database as the application's, its constants, a
// logged-in administrator, and a folder for the pages.
const unsigned kProgram =
    bench::BenchDatabase::kConstants | bench::BenchDatabase::kTempFiles | bench::BenchDatabase::kPageFolder;

bench::BenchDatabase& TableSetting()
{
    static bench::BenchDatabase setting("velmora-report-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("bench.mdb");
    bench::ExecuteSchemaFiles(database, {"core.sql", "reports.sql"});
    bench::CreateQueryDefs(database, {"ReportParametersQuery"});
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, 'Boss')");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    database.Execute("INSERT INTO [ReportCSS] ([ID], [CSS]) VALUES (1, 'td { padding: 2px }')");
    database.Execute("INSERT INTO [ReportTableStyles] ([ID], [Flags], [TableAttributes], [HeaderCellAttributes]) "
                     "VALUES (1, 'T', 'class=grid', 'class=head')");
    database.Execute("INSERT INTO [Reports] ([ID], [SysName], [Name], [CSSID]) VALUES (1, 'visits', 'Visits', 0)");
    database.Execute("INSERT INTO [ReportComponents] ([ReportID], [SQL], [TableStyleID], [ParentID], [LocalID], "
                     "[ColFlags]) VALUES (1, " + SqlTextLiteral(wxString::FromUTF8(kTableSql)) + ", 1, -1, 1, 'R,,,,R')");
    database.Execute("CREATE TABLE [Visits] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100), [Phone] TEXT(50), "
                     "[Day] DATETIME, [Amount] DOUBLE, [Note] TEXT(255))");
    {
        db::Transaction transaction(database);
        for (int i = 1; i <= 5000; ++i)
            database.Execute(wxString::Format(wxString::FromUTF8("INSERT INTO [Visits] ([Name], [Phone], [Day], [Amount], "
                                                                 "[Note]) VALUES ('Клиентка %d & дочь', '+7 900 %07d', "
                                                                 "#1/1/2011# + %d, %d.5, 'запись <%d>')"),
                                              i, i, i % 365, 1000 + i, i));
        transaction.Commit();
    }
    setting.Install(kProgram);
    LogIn("boss", wxString());
    return setting;
}

bench::BenchDatabase& DemoSetting(wxString& busyDay)
{
    static bench::BenchDatabase setting("velmora-report-bench");
    static wxString day;
    if (!setting.IsMade())
    {
        setting.CopyDemonstration("salon.mdb");
        setting.Install(kProgram);
        RegisterReportPages();
        LogIn("admin", GetDemoPassword());
        // The busiest day of the demonstration: the most visits.
        day = SqlDateLiteral(SelectIntoVariant(setting.Get(),
                                               "SELECT TOP 1 DateSerial(Year([Time]), Month([Time]), Day([Time])) "
                                               "FROM [SalesMaster] GROUP BY DateSerial(Year([Time]), Month([Time]), "
                                               "Day([Time])) ORDER BY Count(*) DESC").GetDate());
    }
    busyDay = day;
    return setting;
}

// Runs the report once, its progress window answered by the responder; false when no page came.
bool RunCountingDrawings(db::Database& database, const std::vector<wxString>& arguments, ui::TestResponder& window,
                         double& drawings, wxString* page = nullptr)
{
    CReportEngine engine(database);
    wxString path;
    if (!engine.RunBySysName(arguments, path, false))
        return false;
    if (page)
    {
        wxFile file(path);
        file.ReadAll(page, wxConvUTF8);
    }
    wxRemoveFile(path);
    for (const ui::TestResponder::Record& record : window.GetLog())
        drawings += record.kind == ui::TestResponder::Kind::ProgressValue ||
                    record.kind == ui::TestResponder::Kind::ProgressText;
    window.ClearLog();
    return true;
}

// Opens each query and reads every value of every row, as the page writer does.
void ReadAll(db::Database& database, const std::vector<wxString>& queries, benchmark::State& state)
{
    for (const wxString& sql : queries)
    {
        db::Recordset result(database);
        result.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
        long values = 0;
        for (; !result.IsEOF(); result.MoveNext())
            for (int i = 0; i < result.GetFieldCount(); ++i)
                values += !result.GetFieldValue(i).IsNull();
        benchmark::DoNotOptimize(values);
    }
}

void TableReport5000Page(benchmark::State& state)
{
    bench::BenchDatabase& setting = TableSetting();
    ui::TestResponder window;
    ui::ScopedHost host(window);
    double drawings = 0;
    for (auto _ : state)
    {
        if (!RunCountingDrawings(setting.Get(), {"visits"}, window, drawings))
        {
            state.SkipWithError("the page was not written");
            break;
        }
    }
    state.counters["drawings"] = benchmark::Counter(drawings, benchmark::Counter::kAvgIterations);
}
BENCHMARK(TableReport5000Page)->Unit(benchmark::kMillisecond);

void TableReport5000Queries(benchmark::State& state)
{
    bench::BenchDatabase& setting = TableSetting();
    for (auto _ : state)
        ReadAll(setting.Get(), {wxString::FromUTF8(kTableSql)}, state);
}
BENCHMARK(TableReport5000Queries)->Unit(benchmark::kMillisecond);

void BookingJournalPage(benchmark::State& state)
{
    wxString day;
    bench::BenchDatabase& setting = DemoSetting(day);
    ui::TestResponder window;
    ui::ScopedHost host(window);
    double drawings = 0;
    wxString page;
    for (auto _ : state)
    {
        if (!RunCountingDrawings(setting.Get(), {"plan_sales", day}, window, drawings, page.empty() ? &page : nullptr))
        {
            state.SkipWithError("the page was not written");
            break;
        }
    }
    // The journal itself, not a notice: its masters' columns and the day's cards.
    if (!page.Contains("class=\"big_box\"") || !GetRecentErrorReports().empty())
        state.SkipWithError("the journal's grid was not written");
    state.counters["drawings"] = benchmark::Counter(drawings, benchmark::Counter::kAvgIterations);
    double cards = 0;
    for (size_t at = page.find("onclick=\"click_card"); at != wxString::npos;
         at = page.find("onclick=\"click_card", at + 1))
        ++cards;
    state.counters["cards"] = cards;
    ClearRecentErrorReports();
}
BENCHMARK(BookingJournalPage)->Unit(benchmark::kMillisecond);

// The journal's own page alone, without the report run around it: what the handler adds to its
// queries (the grid, the cards, the calendar, the lists).
void BookingJournalHandler(benchmark::State& state)
{
    wxString day;
    bench::BenchDatabase& setting = DemoSetting(day);
    CReportEngine engine(setting.Get());
    const wxString path = setting.Folder() + "/journal.htm";
    db::Recordset row(setting.Get());
    row.Open(db::Recordset::OpenType::Snapshot,
             "SELECT 'AppointmentsTable' AS Handler, '" + day + "' AS strDay, " + day + " AS dateDay", db::ReadOnly);
    CReportComponentsSet* components = nullptr;
    CReportTableStylesSet* styles = nullptr;
    for (auto _ : state)
    {
        engine.GetOutput().Create(path);
        AppointmentsTablePage(engine, row, *components, *styles);
        engine.GetOutput().Close();
    }
    wxRemoveFile(path);
}
BENCHMARK(BookingJournalHandler)->Unit(benchmark::kMillisecond);

void BookingJournalQueries(benchmark::State& state)
{
    wxString day;
    bench::BenchDatabase& setting = DemoSetting(day);
    std::vector<wxString> queries;
    {
        db::Recordset components(setting.Get());
        components.Open(db::Recordset::OpenType::Snapshot,
                        "SELECT c.[SQL] FROM [ReportComponents] AS c INNER JOIN [Reports] AS r ON c.[ReportID] = r.[ID] "
                        "WHERE r.[SysName] = 'plan_sales' ORDER BY c.[ID]",
                        db::ReadOnly);
        for (; !components.IsEOF(); components.MoveNext())
        {
            wxString sql = components.GetFieldValue(0).GetText();
            sql.Replace("'%Day%'", "'" + day + "'");
            sql.Replace("%Day%", day);
            queries.push_back(sql);
        }
    }
    // What the journal's page reads for the day, as it reads it.
    const wxString next = SqlDateLiteral(SqlDateLiteralToDate(day) + 1.0);
    for (const wxString& sql : std::vector<wxString>{
             "SELECT SessionID FROM Calendar WHERE [Day]=" + day,
             "SELECT TOP 1 SessionID FROM WorkDays WHERE [Day]=" + day,
             "SELECT Name, FromHour, ToHour FROM Sessions WHERE ID=1",
             "SELECT * FROM [WorkDaysQuery] WHERE Day=" + day,
             "SELECT sm.ID, sm.Time, sm.ClientID, sm.EmployeeID, eq.NameForList FROM SalesMaster AS sm LEFT JOIN "
             "EmployeesQuery AS eq ON sm.EmployeeID = eq.ID WHERE Time>=" + day + " AND Time<" + next +
                 " ORDER BY ClientID, EmployeeID",
             "SELECT [Number], [ProductName], [UnitQuantity], [PosUnit], [IsService], [Income], [EmployeeID] FROM "
             "[SalesReportQuery] WHERE (Time>=" + day + " AND Time<" + next + ")",
             "SELECT * FROM [SalesAppointmentsQuery] WHERE (Time >= " + day + ") AND (Time<" + next + ")"})
        queries.push_back(sql);
    for (auto _ : state)
        ReadAll(setting.Get(), queries, state);
}
BENCHMARK(BookingJournalQueries)->Unit(benchmark::kMillisecond);

} // namespace
