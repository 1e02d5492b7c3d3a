// The reminders made at every start against the time of their bare queries, on 100,000 clients
// with birthdays and open cards, 300,000 sale lines, 200 employees and 2,000 certificates:
//
//   AutoRemindersFirstStart:  every kind made on a table of reminders emptied before each run.
//   AutoRemindersNextStart:   a start after the first one, which finds everything made already.
//   AutoRemindersQueries:     the reads alone (the counts, both birthday queries walked, the card
//                             types, the accumulation of every open card, the upgrade reminders
//                             made, the open cards twice, the certificates' candidates).

#include <benchmark/benchmark.h>

#include "app/AppConst.h"
#include "benchmarks/BenchmarkSupport.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Localizer.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "service/Reminders.h"

namespace {

const int kClients = 100000;
const int kLinesPerClient = 3;
const int kEmployees = 200;
const int kCertificates = 2000;

bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-reminder-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("bench.mdb");
    db::Transaction transaction(database);
    bench::ExecuteSchemaFiles(database, {"core.sql", "clients.sql", "staff.sql", "service.sql"});
    bench::CreateQueryDefs(database, {"ClientsBirthdayQuery", "EmployeesBirthdayQuery", "CertificatesRemindersQuery"});
    for (const char* constant : {"('%clients_plus%', '3')", "('%employees_plus%', '3')",
                                 "('%remind_client_card_gap%', '3000')", "('%remind_client_card_clear%', '7')",
                                 "('%certificates_plus%', '14')"})
        database.Execute(wxString("INSERT INTO [Constants] ([Name], [Value]) VALUES ") + constant);
    database.Execute("INSERT INTO [CardsType] ([ID], [Name], [Merit], [Rate]) VALUES (1, 'Std', 0, 1000)");
    database.Execute("INSERT INTO [CardsType] ([ID], [Name], [Merit], [Rate]) VALUES (2, 'Silver', 20000, 800)");
    database.Execute("INSERT INTO [CardsType] ([ID], [Name], [Merit], [Rate]) VALUES (3, 'Gold', 50000, 500)");
    // Birthdays and card dates spread over the years around today: a few in every window.
    const ole::DateTime today = ole::DateTime::Today();
    for (int client = 1; client <= kClients; ++client)
    {
        database.Execute(MakeSql("INSERT INTO [Clients] ([ID], [Code], [LastName], [Birthday]) VALUES ({0}, {0}, 'C', {1})",
                                 IntToText(client), SqlDateLiteral(ole::DateTime(1960 + client % 40, 1, 1) + client % 365)));
        database.Execute(MakeSql("INSERT INTO [ClientCards] ([ClientID], [TypeID], [CreateDate], [PreAccumSum]) "
                                 "VALUES ({0}, {1}, {2}, {3})",
                                 IntToText(client), IntToText(1 + client % 2), SqlDateLiteral(today - (client % 500)),
                                 IntToText(client % 7 * 2500)));
        for (int line = 0; line < kLinesPerClient; ++line)
            database.Execute(MakeSql("INSERT INTO [Sales] ([ClientID], [Time], [Income]) VALUES ({0}, {1}, {2})",
                                     IntToText(client), SqlDateLiteral(today - (client + line * 97) % 600),
                                     IntToText(500 + (client * 7 + line) % 3000)));
        if (client % 50 == 0)
            database.Execute(MakeSql("INSERT INTO [SalesMaster] ([ClientID], [Time]) VALUES ({0}, {1})",
                                     IntToText(client), SqlDateLiteral(today + client % 20)));
    }
    for (int employee = 1; employee <= kEmployees; ++employee)
        database.Execute(MakeSql("INSERT INTO [Employees] ([ID], [Code], [LastName], [Birthday]) VALUES ({0}, {0}, 'E', {1})",
                                 IntToText(employee), SqlDateLiteral(ole::DateTime(1970, 1, 1) + employee * 2)));
    for (int certificate = 1; certificate <= kCertificates; ++certificate)
        database.Execute(MakeSql("INSERT INTO [Certificates] ([Number], [TypeID], [ClientID], [EndDate]) "
                                 "VALUES ({0}, 60, {1}, {2})",
                                 SqlTextLiteral(wxString::Format("CT%06d", certificate)), IntToText(certificate * 37),
                                 SqlDateLiteral(today + certificate % 400)));
    transaction.Commit();
    setting.Install(bench::BenchDatabase::kConstants | bench::BenchDatabase::kTexts);
    return setting;
}

void AutoRemindersFirstStart(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    for (auto _ : state)
    {
        state.PauseTiming();
        database.Execute("DELETE FROM [Reminders]");
        state.ResumeTiming();
        CreateAutoReminders();
    }
    state.counters["reminders"] = SelectInt(database, "SELECT Count(*) FROM [Reminders]");
}
BENCHMARK(AutoRemindersFirstStart)->Unit(benchmark::kMillisecond);

void AutoRemindersNextStart(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    CreateAutoReminders();
    const int made = SelectInt(database, "SELECT Count(*) FROM [Reminders]");
    for (auto _ : state)
        CreateAutoReminders();
    if (SelectInt(database, "SELECT Count(*) FROM [Reminders]") != made)
        state.SkipWithError("a later start made reminders again");
}
BENCHMARK(AutoRemindersNextStart)->Unit(benchmark::kMillisecond);

double Walk(db::Database& database, const wxString& sql)
{
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    double sum = 0;
    for (; !rows.IsEOF(); rows.MoveNext())
        sum += VariantToDouble(rows.GetFieldValue(0));
    return sum;
}

void AutoRemindersQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    for (auto _ : state)
    {
        double sum = 0;
        for (const char* sql :
             {"SELECT Count(*) FROM ClientsBirthdayQuery", "SELECT Count(*) FROM EmployeesBirthdayQuery",
              "SELECT Count(*) FROM ClientCards", "SELECT * FROM ClientsBirthdayQuery",
              "SELECT * FROM EmployeesBirthdayQuery", "SELECT ID, Name, Merit FROM CardsType ORDER BY ID",
              "SELECT cc.ID, Sum(s.Income) FROM ClientCards AS cc INNER JOIN Sales AS s ON s.ClientID = cc.ClientID "
              "WHERE cc.IsClosed=FALSE AND s.Time > cc.CreateDate GROUP BY cc.ID",
              "SELECT ClientID, AutoComments FROM Reminders WHERE AutoComments Is Not Null",
              "SELECT ID, ClientID, TypeID, CreateDate, PreAccumSum FROM ClientCards WHERE IsClosed=FALSE",
              "SELECT ClientID, CreateDate FROM ClientCards WHERE IsClosed=FALSE",
              "SELECT ct.ID FROM CertificatesRemindersQuery AS ct WHERE DateAdd('D',-14,ct.EndDate)<=Now()"})
            sum += Walk(database, sql);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(AutoRemindersQueries)->Unit(benchmark::kMillisecond);

} // namespace
