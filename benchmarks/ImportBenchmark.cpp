// The import of another database as the start-up choice runs it (scenario 1, the fix-ups, no
// questions) from a busy salon's file: 20,000 clients with a client card each and 100,000 sale
// lines on 10,000 service cards, the lines and cards without the values the fix-ups fill in
// (accounting dates, certificate operations, card types). Source and target are copies of the
// demonstration database (the build's own, or $VELMORA_SHIPPED_DATABASE).
//
//   ImportBusySalon: the whole import into a fresh copy, safety copy included, as the user waits
//                    for it; "fixups_s" is a second run of the fix-ups alone on the result.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "benchmarks/BenchmarkSupport.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/TestResponder.h"
#include "scripting/Import.h"
#include "scripting/Scripter.h"

namespace {

constexpr int kClients = 20000;
constexpr int kCards = 10000;
constexpr int kLines = 100000;

// The file the runs import: the demonstration database made a busy salon's, closed.
bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-import-bench");
    if (setting.IsMade())
        return setting;
    db::Database* database = &setting.CopyDemonstration("salon.mdb");
    db::Transaction transaction(*database);
    for (const char* table : {"Sales", "SalesMaster", "ClientCards"})
        database->Execute(wxString::Format("DELETE * FROM [%s]", table));
    database->Execute("DELETE * FROM [Clients] WHERE [IsSystem]=False");
    database->Execute("CREATE TABLE [BenchSeq] ([N] LONG PRIMARY KEY)");
    for (int i = 0; i < 1000; ++i)
        database->Execute(wxString::Format("INSERT INTO [BenchSeq] ([N]) VALUES (%d)", i));
    for (int i = 0; i < kClients; i += 1000)
    {
        database->Execute(wxString::Format(
            "INSERT INTO [Clients] ([ID], [LastName], [FirstName], [Phones]) SELECT [N] + %d + 100000, "
            "'Client' & ([N] + %d), 'Name' & ([N] Mod 97), '+7 900 ' & ([N] + %d) FROM [BenchSeq]",
            i, i, i));
        database->Execute(wxString::Format(
            "INSERT INTO [ClientCards] ([ID], [CardNumber], [ClientID], [TypeID], [CreateDate], [AccumSum]) "
            "SELECT [N] + %d + 1, 'C' & ([N] + %d), [N] + %d + 100000, Null, #3/1/2008# + ([N] Mod 300) + 0.4, "
            "[N] * 10 FROM [BenchSeq]",
            i, i, i));
    }
    for (int i = 0; i < kCards; i += 1000)
        database->Execute(wxString::Format(
            "INSERT INTO [SalesMaster] ([ID], [Time], [AccountingDate], [ClientID], [EmployeeID], [SaleType], [KKM]) "
            "SELECT [N] + %d + 1, #1/1/2008# + (([N] + %d) Mod 365) + 0.5, Null, (([N] + %d) Mod %d) + 100000, "
            "1, Null, Null FROM [BenchSeq]",
            i, i, i, kClients));
    for (int i = 0; i < kLines; i += 1000)
        database->Execute(wxString::Format(
            "INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time], [AccountingDate], [ClientID], [EmployeeID], "
            "[ProductArticul], [Quantity], [SinglePrice], [Income], [CertificateOperation]) "
            "SELECT [N] + %d + 1, (([N] + %d) Mod %d) + 1, ([N] + %d) \\ %d + 1, "
            "#1/1/2008# + ((([N] + %d) Mod %d) Mod 365) + 0.5, Null, (([N] + %d) Mod %d) + 100000, 1, "
            "'A' & ([N] Mod 50), 1, 100, 100, Null FROM [BenchSeq]",
            i, i, kCards, i, kCards, i, kCards, i, kCards));
    database->Execute("DROP TABLE [BenchSeq]");
    transaction.Commit();
    setting.Close();
    return setting;
}

// The open database of one run: a fresh copy of the demonstration database with its texts,
// constants and a logged-in administrator.
struct Target : bench::BenchDatabase
{
    Target() : BenchDatabase("velmora-import-run")
    {
        CopyDemonstration("salon.mdb");
        Install(kConstants | kTempFiles | kTexts);
        LogIn("admin", GetDemoPassword());
    }
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImportBusySalon(benchmark::State& state)
{
    bench::BenchDatabase& setting = Setting();
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    double imported = 0;
    double fixUps = 0;
    for (auto _ : state)
    {
        Target target;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = CScripter().ImportDatabase(setting.Path(), true);
        const double seconds = Seconds(start);
        if (!ok || QueryInt("SELECT Count(*) FROM [Sales] WHERE IsNull([AccountingDate])") != 0 ||
            QueryInt("SELECT Count(*) FROM [Sales]") != kLines || QueryInt("SELECT Count(*) FROM [ClientCards]") != kClients)
        {
            state.SkipWithError("the import failed or left rows unconverted");
            break;
        }
        imported += seconds;
        state.SetIterationTime(seconds);
        const auto again = std::chrono::steady_clock::now();
        import::RunFixUps(false, false);
        fixUps += Seconds(again);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["import_s"] = runs ? imported / runs : 0;
    state.counters["fixups_s"] = runs ? fixUps / runs : 0;
}

} // namespace

BENCHMARK(ImportBusySalon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
