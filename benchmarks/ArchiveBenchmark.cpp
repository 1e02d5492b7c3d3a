// The document archive on a busy year: 10,000 service cards of 2008 with 100,000 lines and 365
// invoices with 1,095 lines, beside one card and one invoice of January 2009, in a copy of the
// demonstration database (the build's own, or $VELMORA_SHIPPED_DATABASE).
//
//   ArchiveYearAndBringBack: "За последний месяц" puts the whole of 2008 into the archive in one
//                            transaction ("archive_s"), then "Все данные в работе" brings it
//                            back ("back_s"); the time is both, as the user waits for them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "benchmarks/BenchmarkSupport.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/Secrets.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "maintenance/DocArchive.h"
#include "platform/db/Database.h"
#include "platform/ui/TestResponder.h"

namespace {

constexpr int kCards = 10000;
constexpr int kLines = 100000;

// The database of the archive: the application's, with its constants and a logged-in
// administrator.
bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-archive-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.CopyDemonstration("salon.mdb");
    setting.Install(bench::BenchDatabase::kConstants | bench::BenchDatabase::kTempFiles);
    LogIn("admin", GetDemoPassword());

    db::Transaction transaction(database);
    for (const char* table : {"Sales", "SalesMaster", "Transfers", "TransfersDetails", "ArcSales", "ArcSalesMaster",
                              "ArcTransfers", "ArcTransfersDetails"})
        database.Execute(wxString::Format("DELETE * FROM [%s]", table));
    database.Execute("CREATE TABLE [BenchSeq] ([N] LONG PRIMARY KEY)");
    for (int i = 0; i < 1000; ++i)
        database.Execute(wxString::Format("INSERT INTO [BenchSeq] ([N]) VALUES (%d)", i));
    // Card n on day n mod 365 of 2008 at noon; line k belongs to card k mod 10,000 + 1, at its time.
    for (int i = 0; i < kCards; i += 1000)
        database.Execute(wxString::Format(
            "INSERT INTO [SalesMaster] ([ID], [Time], [AccountingDate], [ClientID], [EmployeeID], [Comments]) "
            "SELECT [N] + %d + 1, #1/1/2008# + (([N] + %d) Mod 365) + 0.5, #1/1/2008# + (([N] + %d) Mod 365), "
            "1, 1, 'card' FROM [BenchSeq]",
            i, i, i));
    for (int i = 0; i < kLines; i += 1000)
        database.Execute(wxString::Format(
            "INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time], [ClientID], [EmployeeID], [ProductArticul], "
            "[Quantity], [SinglePrice], [Income]) "
            "SELECT [N] + %d + 1, (([N] + %d) Mod %d) + 1, ([N] + %d) \\ %d + 1, "
            "#1/1/2008# + ((([N] + %d) Mod %d) Mod 365) + 0.5, 1, 1, 'A' & ([N] Mod 50), 1, 100, 100 FROM [BenchSeq]",
            i, i, kCards, i, kCards, i, kCards));
    database.Execute("INSERT INTO [Transfers] ([ID], [Time]) SELECT [N] + 1, #1/1/2008# + [N] + 0.5 FROM [BenchSeq] "
                     "WHERE [N] < 365");
    for (int line = 0; line < 3; ++line)
        database.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([ID], [TransferID], [Quantity]) "
                                          "SELECT [N] * 3 + %d + 1, [N] + 1, 1 FROM [BenchSeq] WHERE [N] < 365",
                                          line));
    // The latest documents, which the work keeps.
    database.Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (20000, #1/15/2009 10:00:00#)");
    database.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (200000, 20000, 1, "
                     "#1/15/2009 10:00:00#)");
    database.Execute("INSERT INTO [Transfers] ([ID], [Time]) VALUES (2000, #1/15/2009 10:00:00#)");
    database.Execute("INSERT INTO [TransfersDetails] ([ID], [TransferID], [Quantity]) VALUES (20000, 2000, 1)");
    database.Execute("DROP TABLE [BenchSeq]");
    transaction.Commit();
    return setting;
}

double SecondsOf(const std::function<bool()>& job, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = job() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ArchiveYearAndBringBack(benchmark::State& state)
{
    Setting();
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    CDocArchive archive;
    double archived = 0;
    double back = 0;
    double spent = 0;
    for (auto _ : state)
    {
        archive.RefreshPeriods();
        bool ok = true;
        archived += SecondsOf([&] { return archive.Apply(CDocArchive::LastMonth); }, ok);
        // The whole year went, and nothing of January.
        ok = ok && QueryInt("SELECT Count(*) FROM [ArcSales]") == kLines &&
             QueryInt("SELECT Count(*) FROM [Sales]") == 1;
        back += SecondsOf([&] { return archive.Apply(CDocArchive::AllToWork); }, ok);
        ok = ok && QueryInt("SELECT Count(*) FROM [Sales]") == kLines + 1;
        if (!ok)
        {
            state.SkipWithError("a move failed or moved the wrong rows");
            break;
        }
        state.SetIterationTime(archived + back - spent);
        spent = archived + back;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["archive_s"] = runs ? archived / runs : 0;
    state.counters["back_s"] = runs ? back / runs : 0;
}

} // namespace

BENCHMARK(ArchiveYearAndBringBack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
