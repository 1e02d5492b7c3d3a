// The salaries of a month ("CalcSalarySum", the report "salary_summary") against the time of the
// salary report's bare statements: the demonstration database with 20 more masters and 2,000
// visits of theirs (a service and a product each) in May 2031.
//
//   SalarySumByEmployee:        one salary run per employee of the salon (27 runs).
//   SalarySumByEmployeeQueries: the same runs' statements alone, their values filled in by hand.
//   SalarySumByVisit:           one salary run per visit (2,000 runs).
//   SalarySumByVisitQueries:    the same runs' statements alone.

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/filename.h>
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
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPages.h"
#include "reports/WorkTables.h"

namespace {

const int kMasters = 20;
const int kVisits = 2000;
const char* const kFrom = "#5/1/2031#";
const char* const kTo = "#5/31/2031#";
const char* const kNext = "#6/1/2031#";

bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-salary-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.CopyDemonstration("salon.mdb");
    {
        db::Transaction transaction(database);
        // Masters of the qualification "Мастер" (a share of services and of goods).
        for (int master = 0; master < kMasters; ++master)
            database.Execute(wxString::Format("INSERT INTO Employees (ID, Code, LastName, FirstName, QualificationID, "
                                              "JobID) VALUES (%d, '%d', 'Master', 'M%d', 1, 1)",
                                              101 + master, 101 + master, master));
        const wxString service = SelectString(database, "SELECT TOP 1 Articul FROM Products WHERE IsService=True AND "
                                                        "TypeID=20 ORDER BY ID");
        const wxString goods = SelectString(database, "SELECT TOP 1 Articul FROM Products WHERE TypeID=10 ORDER BY ID");
        for (int visit = 0; visit < kVisits; ++visit)
        {
            const int id = 100001 + visit;
            const int master = 101 + visit % kMasters;
            const wxString time = wxString::Format("#5/%d/2031 %d:00#", 1 + visit % 31, 9 + visit % 10);
            database.Execute(wxString::Format("INSERT INTO SalesMaster (ID, [Time], AccountingDate, EmployeeID, "
                                              "ClientID, PayMethodID) VALUES (%d, %s, %s, %d, 5, 1)",
                                              id, time, time, master));
            for (const wxString& articul : {service, goods})
                database.Execute(wxString::Format("INSERT INTO Sales ([Number], [Time], AccountingDate, EmployeeID, "
                                                  "ProductArticul, Quantity, Income) VALUES (%d, %s, %s, %d, %s, 1, "
                                                  "%d)",
                                                  id, time, time, master, SqlTextLiteral(articul),
                                                  500 + visit % 7 * 100));
        }
        transaction.Commit();
    }
    setting.Install(bench::BenchDatabase::kConstants | bench::BenchDatabase::kTempFiles | bench::BenchDatabase::kPageFolder);
    RegisterReportPages();
    LogIn("admin", GetDemoPassword());
    UsePrivateWorkTables(database);
    return setting;
}

void RunSummary(benchmark::State& state, const char* byDay, const char* bySale)
{
    bench::BenchDatabase& setting = Setting();
    for (auto _ : state)
    {
        CReportEngine engine(setting.Get());
        wxString path;
        if (!engine.RunBySysName({"salary_summary", kFrom, kTo, byDay, bySale}, path, false))
        {
            state.SkipWithError("the salaries were not computed");
            break;
        }
        wxRemoveFile(path);
    }
    if (!GetRecentErrorReports().empty())
        state.SkipWithError("a salary run reported a failure");
    state.counters["rows"] = SelectInt(setting.Get(), "SELECT Count(*) FROM TempSalaryResultsEmpDetails");
    state.counters["sum"] = SelectDouble(setting.Get(), "SELECT Sum(S) FROM TempSalaryResultsEmpDetails");
}

// The salary report's statements of one run, its values filled in as the run fills them.
std::vector<wxString> SalaryStatements(db::Database& database)
{
    std::vector<wxString> statements;
    db::Recordset components(database);
    components.Open(db::Recordset::OpenType::Snapshot,
                    "SELECT c.[SQL] FROM [ReportComponents] AS c INNER JOIN [Reports] AS r ON c.[ReportID] = r.[ID] "
                    "WHERE r.[SysName] = 'one_emp_salary_2' ORDER BY c.[ID]",
                    db::ReadOnly);
    // Up to the stop of a run without its page.
    for (; !components.IsEOF() && statements.size() < 6; components.MoveNext())
        statements.push_back(components.GetFieldValue(0).GetText());
    return statements;
}

void RunStatements(db::Database& database, const std::vector<wxString>& statements, const wxString& code,
                   const wxString& from, const wxString& to, const wxString& next, bool byPeriod, int visit,
                   int employee)
{
    for (wxString sql : statements)
    {
        sql.Replace("%EmpCode%", SqlTextLiteral(code));
        sql.Replace("%FromDate%", from);
        sql.Replace("%ToDateNext%", next);
        sql.Replace("%ToDate%", to);
        sql.Replace("%ByPeriod%", byPeriod ? "1" : "0");
        sql.Replace("%BySale%", byPeriod ? "0" : "1");
        sql.Replace("%SalesNumber%", IntToText(visit));
        sql.Replace("%Details%", "0");
        if (sql.Lower().StartsWith("select"))
        {
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly | db::ForwardOnlyOption);
            for (; !rows.IsEOF(); rows.MoveNext())
                benchmark::DoNotOptimize(rows.GetFieldValue(0));
        }
        else
            database.Execute(sql);
    }
    database.Execute("INSERT INTO TempSalaryResultsEmpDetails (EmployeeID, [Day], SalesNumber, Alg, GroupID, S) "
                     "SELECT " + IntToText(employee) + ", " + from + ", " + IntToText(visit) +
                     ", tsr.Alg, tsr.GroupID, tsr.S FROM TempSalaryResults tsr");
}

void SalarySumByEmployee(benchmark::State& state)
{
    RunSummary(state, "0", "0");
}
BENCHMARK(SalarySumByEmployee)->Unit(benchmark::kMillisecond);

void SalarySumByEmployeeQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    const std::vector<wxString> statements = SalaryStatements(database);
    std::vector<std::pair<int, wxString>> employees;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, Code FROM Employees ORDER BY ID", db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            employees.emplace_back(VariantToInt(rows.GetFieldValue(0)), VariantToText(rows.GetFieldValue(1)));
    }
    for (auto _ : state)
    {
        database.Execute("DELETE * FROM TempSalaryResultsEmpDetails");
        for (const auto& [id, code] : employees)
            RunStatements(database, statements, code, kFrom, kTo, kNext, true, 0, id);
    }
}
BENCHMARK(SalarySumByEmployeeQueries)->Unit(benchmark::kMillisecond);

void SalarySumByVisit(benchmark::State& state)
{
    RunSummary(state, "0", "1");
}
BENCHMARK(SalarySumByVisit)->Unit(benchmark::kMillisecond)->Iterations(1);

void SalarySumByVisitQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    const std::vector<wxString> statements = SalaryStatements(database);
    struct Visit
    {
        int id;
        int employee;
        wxString code;
    };
    std::vector<Visit> visits;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  wxString("SELECT sm.ID, sm.EmployeeID, e.Code FROM SalesMaster AS sm LEFT JOIN Employees AS e ON "
                           "sm.EmployeeID = e.ID WHERE sm.[Time]>=") + kFrom + " AND sm.[Time]<" + kNext,
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            visits.push_back({VariantToInt(rows.GetFieldValue(0)), VariantToInt(rows.GetFieldValue(1)),
                              VariantToText(rows.GetFieldValue(2))});
    }
    for (auto _ : state)
    {
        database.Execute("DELETE * FROM TempSalaryResultsEmpDetails");
        for (const Visit& visit : visits)
            RunStatements(database, statements, visit.code, "#1/1/1900#", "#1/1/1900#", "#1/2/1900#", false, visit.id,
                          visit.employee);
    }
}
BENCHMARK(SalarySumByVisitQueries)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
