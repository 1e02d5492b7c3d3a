// The service journal of a busy day, 300 cards with 2,000 lines, in a database of 60 such days
// (18,000 cards, 120,000 lines, 5,000 clients):
//
//   SalesJournalDay:      the journal's rows read as the journal reads them (both queries, grouped).
//   SalesJournalQueries:  the two queries alone, every row walked and every column read.

#include <benchmark/benchmark.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "benchmarks/BenchmarkSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "service/SalesJournal.h"

namespace {

const int kDays = 60;
const int kCardsPerDay = 300;
const int kLinesPerDay = 2000;
const int kClients = 5000;
const int kEmployees = 20;
const int kProducts = 200;

struct JournalSetting : bench::BenchDatabase
{
    using BenchDatabase::BenchDatabase;
    ole::DateTime busyDay;
};

JournalSetting& Setting()
{
    static JournalSetting setting("velmora-sales-journal-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("bench.mdb");
    db::Transaction transaction(database);
    bench::ExecuteSchemaFiles(database, {"core.sql", "clients.sql", "staff.sql", "products.sql", "service.sql"});
    bench::CreateQueryDefs(database, {"ClientsQuery", "EmployeesQuery", "ServicesQuery", "SalesQueryReserv"});
    for (int client = 1; client <= kClients; ++client)
        database.Execute(MakeSql("INSERT INTO [Clients] ([ID], [Code], [LastName], [FirstName]) VALUES ({0}, {0}, {1}, 'Anna')",
                                 IntToText(client), SqlTextLiteral(wxString::Format("Client%05d", client))));
    for (int employee = 1; employee <= kEmployees; ++employee)
        database.Execute(MakeSql("INSERT INTO [Employees] ([ID], [LastName], [FirstName]) VALUES ({0}, {1}, 'Olga')",
                                 IntToText(employee), SqlTextLiteral(wxString::Format("Master%02d", employee))));
    for (int product = 1; product <= kProducts; ++product)
        database.Execute(MakeSql("INSERT INTO [Products] ([ID], [Articul], [Name], [TypeID], [IsService], [Price]) "
                                 "VALUES ({0}, {1}, {2}, {3}, {4}, 300)",
                                 IntToText(product), SqlTextLiteral(wxString::Format("A%03d", product)),
                                 SqlTextLiteral(wxString::Format("Product %d", product)),
                                 IntToText(product % 2 ? 20 : 10), SqlBoolLiteral(product % 2 != 0)));
    const ole::DateTime first = ole::DateTime::Today() - kDays;
    int card = 0;
    for (int day = 0; day < kDays; ++day)
        for (int visit = 0; visit < kCardsPerDay; ++visit)
        {
            ++card;
            // Visits from 9:00 every two minutes and a bit, the last ones near midnight.
            const ole::DateTime time = first + day + (9 * 60 + visit * 3) / 1440.0;
            const wxString timeLiteral = SqlDateTimeLiteral(time);
            database.Execute(MakeSql("INSERT INTO [SalesMaster] ([ID], [Time], [ClientID], [EmployeeID]) "
                                     "VALUES ({0}, {1}, {2}, {3})",
                                     IntToText(card), timeLiteral, IntToText(1 + card % kClients),
                                     IntToText(1 + card % kEmployees)));
            // 2,000 lines over 300 cards: six or seven each.
            const int lines = kLinesPerDay / kCardsPerDay + (visit < kLinesPerDay % kCardsPerDay ? 1 : 0);
            for (int line = 1; line <= lines; ++line)
                database.Execute(MakeSql("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [ClientID], "
                                         "[EmployeeID], [ProductArticul], [Quantity], [Income]) "
                                         "VALUES ({0}, {1}, {2}, {3}, {4}, {5}, 1, 300)",
                                         IntToText(card), IntToText(line), timeLiteral, IntToText(1 + card % kClients),
                                         IntToText(1 + (card + line) % kEmployees),
                                         SqlTextLiteral(wxString::Format("A%03d", 1 + (card * 7 + line) % kProducts))));
        }
    transaction.Commit();
    setting.Install(0);
    setting.busyDay = first + kDays / 2;
    return setting;
}

void SalesJournalDay(benchmark::State& state)
{
    JournalSetting& setting = Setting();
    size_t rows = 0;
    for (auto _ : state)
    {
        const std::vector<SalesJournalRow> journal = ReadSalesJournal(setting.Get(), setting.busyDay);
        rows = journal.size();
        benchmark::DoNotOptimize(journal.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(SalesJournalDay)->Unit(benchmark::kMillisecond);

void SalesJournalQueries(benchmark::State& state)
{
    JournalSetting& setting = Setting();
    for (auto _ : state)
    {
        for (const wxString& sql : {MakeSalesJournalCardsSql(setting.busyDay), MakeSalesJournalLinesSql(setting.busyDay)})
        {
            db::Recordset recordset(setting.Get());
            recordset.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
            const int fields = recordset.GetFieldCount();
            for (; !recordset.IsEOF(); recordset.MoveNext())
                for (int field = 0; field < fields; ++field)
                    benchmark::DoNotOptimize(recordset.GetFieldValue(field));
        }
    }
}
BENCHMARK(SalesJournalQueries)->Unit(benchmark::kMillisecond);

} // namespace
