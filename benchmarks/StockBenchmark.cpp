// The rebuild of the stock balances against the time of its bare queries: 100,000 invoice lines
// (counts among them) over three places that keep balances and a supplier, for 2,000 products.
//
//   StockRebuild:         RecalcAllStockBalances as the menu runs it, from emptying the table to
//                         the mark that the balances are up to date.
//   StockRebuildQueries:  the same work's queries alone: each place's movements read in the
//                         rebuild's order, and as many rows inserted (in one transaction per
//                         place) as the rebuild writes.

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
#include "stock/StockBalance.h"

namespace {

const int kProducts = 2000;
const int kLines = 100000;
const int kLinesPerInvoice = 10;

bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-stock-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("stock.mdb");
    bench::ExecuteSchemaFiles(database, {"core.sql", "products.sql", "stock.sql"});
    bench::CreateQueryDefs(database, {"TransfersDetailsNoDraftsQuery"});
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, 'Boss')");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    database.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%stock_balance_expired%', 'True')");
    database.Execute("INSERT INTO [Places] ([ID], [Name], [HasBalance]) VALUES (1, 'Salon', True)");
    database.Execute("INSERT INTO [Places] ([ID], [Name], [HasBalance]) VALUES (2, 'Rooms', True)");
    database.Execute("INSERT INTO [Places] ([ID], [Name], [HasBalance]) VALUES (3, 'Store', True)");
    database.Execute("INSERT INTO [Places] ([ID], [Name], [HasBalance]) VALUES (4, 'Supplier', False)");
    {
        std::mt19937 random(2000);
        db::Transaction transaction(database);
        for (int product = 0; product < kProducts; ++product)
            database.Execute(wxString::Format("INSERT INTO [Products] ([Articul], [Name], [TypeID], [MeasureUnit]) "
                                              "VALUES ('P-%05d', 'Product %d', 10, 'pcs')",
                                              product, product));
        const int invoices = kLines / kLinesPerInvoice;
        for (int invoice = 1; invoice <= invoices; ++invoice)
        {
            // One invoice in twenty is a count at a place that keeps balances.
            const bool count = random() % 20 == 0;
            const int to = 1 + static_cast<int>(random() % 3);
            int from = 1 + static_cast<int>(random() % 4);
            if (from == to)
                from = 4;
            database.Execute(wxString::Format(
                "INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID], [IsStocktaking]) "
                "VALUES (%d, #1/1/2020# + %d / 24, %s, %d, %s)",
                invoice, invoice, count ? wxString("Null") : IntToText(from), to, SqlBoolLiteral(count)));
            for (int line = 0; line < kLinesPerInvoice; ++line)
                database.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], "
                                                  "[Quantity]) VALUES (%d, 'P-%05d', %d.5)",
                                                  invoice, static_cast<int>(random() % kProducts),
                                                  static_cast<int>(random() % 20)));
        }
        transaction.Commit();
    }
    setting.Install(bench::BenchDatabase::kConstants);
    LogIn("boss", wxString());
    return setting;
}

void StockRebuild(benchmark::State& state)
{
    bench::BenchDatabase& setting = Setting();
    for (auto _ : state)
        RecalcAllStockBalances();
    if (setting.Constants().GetConstant("%stock_balance_expired%") != "False")
        state.SkipWithError("the rebuild did not finish");
    state.counters["rows"] = SelectInt(setting.Get(), "SELECT Count(*) FROM StockBalance");
}
BENCHMARK(StockRebuild)->Unit(benchmark::kMillisecond);

void StockRebuildQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    for (auto _ : state)
    {
        database.Execute("DELETE * FROM [StockBalance]");
        for (int place = 1; place <= 3; ++place)
        {
            const wxString where = wxString::Format(" FROM [TransfersDetailsNoDraftsQuery] WHERE [FromID]=%d OR "
                                                    "[ToID]=%d",
                                                    place, place);
            std::vector<wxString> articuls;
            {
                db::Recordset moves(database);
                moves.Open(db::Recordset::OpenType::Snapshot,
                           "SELECT [ProductArticul], [Quantity], [ToID], [IsStocktaking], [TransferID]" + where +
                               " ORDER BY [ProductArticul], [Time], [TransferID], [ID]",
                           db::ReadOnly | db::ForwardOnlyOption);
                double sum = 0;
                for (; !moves.IsEOF(); moves.MoveNext())
                {
                    const wxString articul = VariantToText(moves.GetFieldValue(0));
                    if (articuls.empty() || articuls.back() != articul)
                        articuls.push_back(articul);
                    sum += VariantToDouble(moves.GetFieldValue(1)) + VariantToInt(moves.GetFieldValue(2)) +
                           VariantToInt(moves.GetFieldValue(3)) + VariantToInt(moves.GetFieldValue(4));
                }
                benchmark::DoNotOptimize(sum);
            }
            db::Transaction transaction(database);
            for (const wxString& articul : articuls)
                database.Execute("INSERT INTO [StockBalance] (ProductArticul, PlaceID, InStock) VALUES (" +
                                 SqlTextLiteral(articul) + ", " + IntToText(place) + ", 1.5) ");
            transaction.Commit();
        }
    }
}
BENCHMARK(StockRebuildQueries)->Unit(benchmark::kMillisecond);

} // namespace
