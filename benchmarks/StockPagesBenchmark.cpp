// The stock pages of one place against the time of their bare queries: 100,000 invoice lines
// (counts among them) for 2,000 products, about half of them at the place valued.
//
//   StockBalanceDatePage:     the quantities before a day ("StockBalanceDate"), into the work table.
//   StockFifoPage:            the FIFO lots of the place ("StockBalanceFIFO", one row per lot).
//   StockTurnoverPage:        the turnover of a month ("TurnoverBalance").
//   StockPageQueries:         what every one of them must do at least: read the place's lines
//                             once and write a row per product into the work table.
// The pages run as a report run calls them, on this connection's own work tables.

#include <benchmark/benchmark.h>

#include <random>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "benchmarks/BenchmarkSupport.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/WorkTables.h"
#include "stock/StockPages.h"

namespace {

const int kProducts = 2000;
const int kLines = 100000;
const int kLinesPerInvoice = 10;

bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-stock-pages-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("stock.mdb");
    bench::ExecuteSchemaFiles(database, {"core.sql", "reports.sql", "products.sql", "stock.sql"});
    bench::CreateQueryDefs(database, {"TransfersDetailsNoDraftsQuery"});
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, 'Boss')");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    for (int place = 1; place <= 4; ++place)
        database.Execute(wxString::Format("INSERT INTO [Places] ([ID], [Name], [HasBalance]) VALUES (%d, 'P%d', %s)",
                                          place, place, place < 4 ? "True" : "False"));
    {
        std::mt19937 random(2000);
        db::Transaction transaction(database);
        for (int product = 0; product < kProducts; ++product)
            database.Execute(wxString::Format("INSERT INTO [Products] ([Articul], [Name], [TypeID], [MeasureUnit], "
                                              "[GroupID]) VALUES ('P-%05d', 'Product %d', 10, 'pcs', 1)",
                                              product, product));
        for (int month = 1; month <= 12; ++month)
            database.Execute(wxString::Format("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) "
                                              "VALUES (%d, 2020, 'RUR', 1)",
                                              month));
        const int invoices = kLines / kLinesPerInvoice;
        for (int invoice = 1; invoice <= invoices; ++invoice)
        {
            // One invoice in twenty is a count at a place that keeps balances; receipts from the
            // supplier outnumber the moves between places.
            const bool count = random() % 20 == 0;
            const int to = 1 + static_cast<int>(random() % 3);
            int from = 1 + static_cast<int>(random() % 6);
            if (from == to || from > 3)
                from = 4;
            database.Execute(wxString::Format(
                "INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID], [IsStocktaking]) "
                "VALUES (%d, #1/1/2020# + %d / 24, %s, %d, %s)",
                invoice, invoice % (24 * 330), count ? wxString("Null") : IntToText(from), to, SqlBoolLiteral(count)));
            for (int line = 0; line < kLinesPerInvoice; ++line)
                database.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], "
                                                  "[Quantity], [Price], [Currency]) VALUES (%d, 'P-%05d', %d.5, %d, "
                                                  "'RUR')",
                                                  invoice, static_cast<int>(random() % kProducts),
                                                  static_cast<int>(random() % 20), 10 + static_cast<int>(random() % 90)));
        }
        transaction.Commit();
    }
    setting.Install(bench::BenchDatabase::kConstants);
    LogIn("boss", wxString());
    UsePrivateWorkTables(database);
    return setting;
}

using Page = int (*)(CReportEngine&, db::Recordset&, CReportComponentsSet&, CReportTableStylesSet&);

void RunPage(benchmark::State& state, Page page, const wxString& rowSql, const char* table)
{
    bench::BenchDatabase& setting = Setting();
    CReportEngine engine(setting.Get());
    const wxString path = setting.Folder() + "/page.htm";
    db::Recordset row(setting.Get());
    row.Open(db::Recordset::OpenType::Snapshot, rowSql, db::ReadOnly);
    CReportComponentsSet* components = nullptr;
    CReportTableStylesSet* styles = nullptr;
    for (auto _ : state)
    {
        engine.GetOutput().Create(path);
        page(engine, row, *components, *styles);
        engine.GetOutput().Close();
    }
    wxRemoveFile(path);
    state.counters["rows"] = SelectInt(setting.Get(), wxString("SELECT Count(*) FROM ") + table);
}

void StockBalanceDatePage(benchmark::State& state)
{
    RunPage(state, &::StockBalanceDatePage, "SELECT 1 AS nPlaceID, #1/1/2021# AS strDayNext",
            "TempStockBalanceResults");
}
BENCHMARK(StockBalanceDatePage)->Unit(benchmark::kMillisecond);

void StockFifoPage(benchmark::State& state)
{
    RunPage(state, &StockBalanceFifoPage, "SELECT 0 AS nShort, 1 AS nPlaceID, 'RUR' AS strCurrency",
            "TempStockBalanceResults");
}
BENCHMARK(StockFifoPage)->Unit(benchmark::kMillisecond);

void StockTurnoverPage(benchmark::State& state)
{
    RunPage(state, &TurnoverBalancePage,
            "SELECT 1 AS nPlaceID, 'RUR' AS strCurrency, #6/1/2020# AS FromDate, #6/30/2020# AS ToDate, -1 AS GroupID",
            "TempTurnoverBalance");
}
BENCHMARK(StockTurnoverPage)->Unit(benchmark::kMillisecond);

void StockPageQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    for (auto _ : state)
    {
        std::vector<wxString> articuls;
        {
            db::Recordset lines(database);
            lines.Open(db::Recordset::OpenType::Snapshot,
                       "SELECT ProductArticul, FromID, ToID, Quantity, IsStocktaking, [Time], [Day], Currency, "
                       "EntryPrice, Price, TransferID FROM TransfersDetailsNoDraftsQuery WHERE (FromID=1 OR ToID=1) "
                       "ORDER BY [Time], [ID]",
                       db::ReadOnly | db::ForwardOnlyOption);
            double sum = 0;
            for (; !lines.IsEOF(); lines.MoveNext())
            {
                for (int i = 1; i < lines.GetFieldCount(); ++i)
                    sum += VariantToDouble(lines.GetFieldValue(i));
                articuls.push_back(VariantToText(lines.GetFieldValue(0)));
            }
            benchmark::DoNotOptimize(sum);
        }
        std::sort(articuls.begin(), articuls.end());
        articuls.erase(std::unique(articuls.begin(), articuls.end()), articuls.end());
        db::Transaction transaction(database);
        database.Execute("DELETE * FROM [TempStockBalanceResults]");
        db::Recordset table(database);
        table.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [TempStockBalanceResults] WHERE 1=0");
        for (const wxString& articul : articuls)
        {
            table.AddNew();
            table.SetFieldValue("Articul", articul);
            table.SetFieldValue("Quantity", 1.5);
            table.Update();
        }
        table.Close();
        transaction.Commit();
    }
}
BENCHMARK(StockPageQueries)->Unit(benchmark::kMillisecond);

} // namespace
