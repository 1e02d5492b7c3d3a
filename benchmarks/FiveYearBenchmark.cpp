// The daily actions of a chain salon after five years, on the file benchmarks/FiveYearFile makes:
// each action as the program runs it, beside the time its SQL statements took alone
// ("statements_s": the engine's own clock of every statement the action ran, from its first step
// to its reset).
//
//   FiveYear/StartFirst, StartLater:  the start-up sequence until the program can be used, in a
//                                     fresh process, on the file's first start and on a later one.
//   FiveYear/AutoRemindersLater:      the automatic reminders of a later start alone.
//   FiveYear/ClientsJournal:          F2: the clients journal in its list's order, the first
//                                     screen, and the client form's card and bonus lists.
//   FiveYear/BookingJournalToday:     the booking journal ("plan_sales") of today.
//   FiveYear/Report/<name>/month|year: every shipped report over the last month and the last year.
//   FiveYear/StockRebuild:            the stock balances rebuilt from every invoice.
//   FiveYear/PlainCopy, Backup, Compaction: a copy of the closed file, the backup of the open
//                                     database, the compaction of the closed file.
//   FiveYear/BackupWhileSaving:       the backup of a copy of the file while another connection
//                                     saves every 100 ms (a lock mark and a client's change in one
//                                     transaction): the longest save ("longest_save_s") beside the
//                                     longest of the same saves without a backup, the saves that
//                                     waited more than half a second, and failed saves.
//   FiveYear/EngineCopy/ours|engines: the engine's online copy of the file (every page decrypted
//                                     and encrypted again) with the program's page cipher and with
//                                     the engine's own crypto operations.
//   FiveYear/ArchiveAllButLastYear:   the archive keeping the last year, and bringing it back.
//   FiveYear/EarlierRelease/StartFirst: the first start of this release on the file as the previous
//                                     release left it (its definitions brought up to date, its
//                                     indexes made): "window_s" is when the progress window came.
//   FiveYear/EarlierRelease/Import:   that file imported into this release's database as the
//                                     start-up choice imports it; "lost" counts the tables, constants
//                                     and definitions that did not come whole (0 is the goal).
//
// The file: $VELMORA_FIVE_YEAR_FILE, made when missing at scale $VELMORA_FIVE_YEAR_SCALE (1 unless
// set) from the demonstration database the build made (bench::ShippedDatabase()); the actions that change it run on
// copies. Made once, the file is kept for the next run (about 400 MB at scale 1).

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Options.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/ShippedIndexes.h"
#include "app/StartupSequence.h"
#include "app/TempFiles.h"
#include "app/Users.h"
#include "benchmarks/BenchmarkSupport.h"
#include "benchmarks/FiveYearFile.h"
#include "benchmarks/FiveYearSetting.h"
#include "maintenance/DocArchive.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/PageCipher.h"
#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"
#include "platform/ui/Profile.h"
#include "platform/ui/TestResponder.h"
#include "records/RecRowCache.h"
#include "records/RecordsetDoc.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPages.h"
#include "scripting/Scripter.h"
#include "service/Reminders.h"
#include "stock/StockBalance.h"
#include "stock/StockPages.h"

namespace {

using bench::FiveYearPath;
using bench::ProgramSetting;
using bench::ReadingSetting;
using bench::RunReport;
using bench::StatementClock;
using bench::FiveYearScratchCopy;
using bench::FiveYearStartedCopy;
using bench::EarlierReleasePath;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds, const StatementClock& clock, double runs = 1)
{
    state.counters["statements_s"] = clock.Seconds() / runs;
    state.counters["statements"] = static_cast<double>(clock.Statements()) / runs;
    (void)seconds;
}

// ---- start-up ----

class QuietWindows : public CStartupWindows
{
public:
    bool CanCreateHtmlView() override { return true; }
    bool RunLoginDialog(wxString&, wxString&) override { return false; }
    void EnableSplash(bool) override {}
    void ShowSplash() override {}
    void HideSplash() override {}
    bool CreateMainFrame() override { return true; }
    wxWindow* GetMainWindow() override { return nullptr; }
    bool RunStartupChoice() override { return true; }
    void RunReportCommand(const wxString&) override {}
};

// The program's own start-up work; the windows, devices and network clients stay out.
class StartupWork : public CStartupSubsystems
{
public:
    std::unique_ptr<StatementClock> clock;

    void CreateAutoReminders() override { ::CreateAutoReminders(); }
    bool CheckActiveReminders() override { return ::CheckActiveReminders(); }
    void RunAutoBackup() override { CScripter().RunAutoBackup(); }
    void DeleteOrphanSales() override { CScripter().DeleteOrphanSales(); }
    void EnsureCurrencyRate() override { CScripter().EnsureCurrencyRate(); }
    bool CreateAssistant() override
    {
        // The work that follows the main window is clocked from here.
        clock = std::make_unique<StatementClock>(*GetAppDatabase());
        return true;
    }
    void DeleteAssistant() override {}
    void ConnectDevices(wxWindow*) override {}
    void DisconnectCashRegister() override {}
    void StartMessager() override {}
    void StopMessager() override {}
    void CreateBookingClient() override {}
};

// The test host that notes when the first progress window came.
class TimedResponder : public ui::TestResponder
{
public:
    explicit TimedResponder(Clock::time_point start) : m_start(start) {}
    void BeginProgress(const wxString& text, int range, ui::ProgressPlace place) override
    {
        if (firstWindow == 0)
            firstWindow = SecondsSince(m_start);
        ui::TestResponder::BeginProgress(text, range, place);
    }
    double firstWindow = 0;

private:
    Clock::time_point m_start;
};

// A fresh process starts the program on the file given; "seconds" is from the start of the
// sequence until the program can be used, the statements' time is printed as its memory figure
// and the moment the first progress window came as the third.
bench::Measured StartJob(const std::vector<std::string>& arguments)
{
    bench::Measured measured;
    const wxString path = wxString::FromUTF8(arguments.at(0));
    // As the program sets itself up.
    InstallShippedDefinitions();
    const Clock::time_point begun = Clock::now();
    TimedResponder responder(begun);
    ui::ScopedHost host(responder);
    ui::Profile profile(path + ".profile");
    profile.SetString("Settings", "DBPath", path);
    QuietWindows windows;
    StartupWork work;
    const Clock::time_point start = begun;
    {
        CStartupSequence sequence(windows, work, profile);
        StartupOptions options;
        options.programFolder = wxFileName(path).GetPath();
        measured.ok = sequence.InitInstance(options);
        measured.seconds = SecondsSince(start);
        measured.peakMb = work.clock ? work.clock->Seconds() : 0;
        measured.extra = responder.firstWindow;
        work.clock.reset();
        sequence.ExitInstance();
    }
    wxRemoveFile(path + ".profile");
    return measured;
}

// Runs the start in a fresh process on `copy` once per iteration, `prepare` before each run
// (untimed); gives the mean of the runs' `figure`.
double TimeStarts(benchmark::State& state, const wxString& copy, const std::function<void()>& prepare,
                  double bench::Measured::*figure)
{
    double sum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const bench::Measured measured = bench::RunInFreshProcess("start", {copy.utf8_string()});
        if (!measured.ok)
        {
            state.SkipWithError("the start failed");
            break;
        }
        state.SetIterationTime(measured.seconds);
        sum += measured.*figure;
    }
    return state.iterations() ? sum / state.iterations() : 0;
}

void Start(benchmark::State& state, bool later)
{
    const wxString copy = FiveYearScratchCopy("velmora-five-year-start");
    if (later)
        bench::RunInFreshProcess("start", {copy.utf8_string()});
    state.counters["statements_s"] = TimeStarts(
        state, copy,
        [&] {
            if (!later && state.iterations() > 0)
                wxCopyFile(FiveYearPath(), copy, true);
        },
        &bench::Measured::peakMb);
}
void StartFirst(benchmark::State& state) { Start(state, false); }
void StartLater(benchmark::State& state) { Start(state, true); }

void AutoRemindersLater(benchmark::State& state)
{
    const wxString copy = FiveYearStartedCopy("velmora-five-year-reminders");
    ProgramSetting setting(copy);
    CreateAutoReminders();
    const int made = SelectInt(setting.Get(), "SELECT Count(*) FROM [Reminders]");
    StatementClock clock(setting.Get());
    for (auto _ : state)
        CreateAutoReminders();
    Report(state, 0, clock, state.iterations());
    if (SelectInt(setting.Get(), "SELECT Count(*) FROM [Reminders]") != made)
        state.SkipWithError("a later start made reminders again");
}

// ---- journals ----

class ListOrder : public CRecordsetDocListener
{
public:
    explicit ListOrder(const wxString& field) : m_field(field) {}
    void OnUpdate(long, void*) override {}
    wxString GetOpenSort() override { return m_field; }

private:
    wxString m_field;
};

void ClientsJournal(benchmark::State& state)
{
    ProgramSetting& setting = ReadingSetting();
    StatementClock clock(setting.Get());
    const CRecRowCache::RowReader reader = [](db::Recordset& row) {
        std::vector<wxString> texts;
        for (const char* field : {"Code", "NameForList", "Phones", "Mobile", "Birthday", "EMail", "Address"})
            texts.push_back(VariantToText(row.GetFieldValue(field)));
        return texts;
    };
    for (auto _ : state)
    {
        ListOrder order(ReadOption("ClientsOrderField"));
        CRecordsetDoc journal;
        journal.AddListener(&order);
        if (!journal.OpenSql("SELECT * FROM [ClientsQuery]"))
        {
            state.SkipWithError("the journal did not open");
            break;
        }
        CRecRowCache cache;
        cache.Reset(journal.GetRecordset());
        cache.Fetch(*journal.GetRecordset(), 0, reader);
        const int client = VariantToInt(journal.GetRecordset()->GetFieldValue("ID"));
        // The client form's lists: the cards and the bonus transfers of the current client.
        CRecordsetDoc cards;
        CRecordsetDoc transfers;
        if (!cards.OpenSql("SELECT * FROM ClientsCardsQuery") || !transfers.OpenSql("SELECT * FROM BonusTransfersQuery"))
        {
            state.SkipWithError("the client form's lists did not open");
            break;
        }
        cards.SetFilter(wxString::Format("[ClientID]=%d", client));
        transfers.SetFilter(wxString::Format("[ClientFromID]=%d OR [ClientToID]=%d", client, client));
    }
    Report(state, 0, clock, state.iterations());
}

// ---- reports ----

void ReportRun(benchmark::State& state, const wxString& sysName, int days)
{
    ProgramSetting& setting = ReadingSetting();
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    const ole::DateTime today = ole::DateTime::Today();
    const wxString from = SqlDateLiteral(today - days);
    const wxString to = SqlDateLiteral(today);
    StatementClock clock(setting.Get());
    for (auto _ : state)
    {
        wxString path;
        const bool made = RunReport(sysName, from, to, path);
        wxRemoveFile(path);
        if (!made || !GetRecentErrorReports().empty())
        {
            state.SkipWithError("the report failed");
            ClearRecentErrorReports();
            break;
        }
    }
    Report(state, 0, clock, state.iterations());
}

// ---- stock, copies, archive ----

void StockRebuild(benchmark::State& state)
{
    const wxString copy = FiveYearStartedCopy("velmora-five-year-stock");
    ProgramSetting setting(copy);
    StatementClock clock(setting.Get());
    for (auto _ : state)
        RecalcAllStockBalances();
    Report(state, 0, clock, state.iterations());
    if (setting.Constants().GetConstant("%stock_balance_expired%") != "False")
        state.SkipWithError("the rebuild did not finish");
}

void PlainCopy(benchmark::State& state)
{
    const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-copy"));
    for (auto _ : state)
        wxCopyFile(FiveYearPath(), target, true);
    state.counters["MB"] = wxFileName::GetSize(FiveYearPath()).ToDouble() / 1e6;
}

void Backup(benchmark::State& state)
{
    ProgramSetting& setting = ReadingSetting();
    const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-backup"));
    for (auto _ : state)
        setting.Get().BackupTo(target);
}

void CompactInto(benchmark::State& state, const wxString& source)
{
    const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-compact"));
    for (auto _ : state)
    {
        state.PauseTiming();
        if (wxFileName::FileExists(target))
            wxRemoveFile(target);
        state.ResumeTiming();
        db::Database::Compact(source, target, GetDatabasePassword());
    }
}

void Compaction(benchmark::State& state)
{
    CompactInto(state, FiveYearPath());
}

// After a salon deleted or archived a year: a copy of the file without its first fifth of sale
// lines (a year's), whose pages went to the file's free list, so it is written anew table by table.
void CompactionWithFreePages(benchmark::State& state)
{
    static const wxString thinned = [] {
        const wxString copy = FiveYearScratchCopy("velmora-five-year-thinned");
        auto database = db::Database::Open(copy, GetDatabasePassword());
        const double first = SelectDouble(*database, "SELECT Min([ID]) FROM [Sales]");
        const double count = SelectDouble(*database, "SELECT Count(*) FROM [Sales]");
        database->Execute(wxString::Format("DELETE FROM [Sales] WHERE [ID] < %.0f", first + count / 5));
        return copy;
    }();
    {
        auto database = db::Database::Open(thinned, GetDatabasePassword());
        db::detail::Statement free = database->GetConnection()->Prepare("PRAGMA main.freelist_count");
        free.Step();
        state.counters["free_pages"] = static_cast<double>(sqlite3_column_int64(free.Get(), 0));
    }
    CompactInto(state, thinned);
}

// Saves on a connection of their own, one every 100 ms, each timed, until stopped.
class Saver
{
public:
    explicit Saver(db::Database& database) : m_connection(database.OpenSecondConnection())
    {
        m_thread = std::thread([this] {
            // Lock marks are unique: every saver of the run writes marks of its own.
            static std::atomic<long> numbers{0};
            while (!m_stop)
            {
                const long n = numbers++;
                const Clock::time_point start = Clock::now();
                try
                {
                    db::Transaction save(*m_connection);
                    m_connection->Execute(wxString::Format(
                        "INSERT INTO [Locks] ([LockObject], [ProcessID]) VALUES ('bench save %ld', 'bench')", n));
                    m_connection->Execute(
                        wxString::Format("UPDATE [Clients] SET [Address] = 'save %ld' WHERE [ID] = %ld", n, 1 + n % 1000));
                    save.Commit();
                }
                catch (const db::Exception& error)
                {
                    std::fprintf(stderr, "save failed: %s\n", static_cast<const char*>(error.GetMessage().utf8_str()));
                    ++m_failed;
                }
                const double seconds = SecondsSince(start);
                m_longest = std::max(m_longest.load(), seconds);
                if (seconds > 0.5)
                    ++m_slow;
                ++m_saves;
                std::this_thread::sleep_until(start + std::chrono::milliseconds(100));
            }
        });
    }
    ~Saver() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double Longest() const { return m_longest; }
    long Saves() const { return m_saves; }
    long Failed() const { return m_failed; }
    long Slow() const { return m_slow; }

private:
    std::unique_ptr<db::Database> m_connection;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longest{0};
    std::atomic<long> m_saves{0};
    std::atomic<long> m_failed{0};
    std::atomic<long> m_slow{0}; // saves that waited more than half a second
    std::thread m_thread;
};

void BackupWhileSaving(benchmark::State& state)
{
    const wxString copy = FiveYearScratchCopy("velmora-five-year-saving");
    auto database = db::Database::Open(copy, GetDatabasePassword());
    double alone = 0;
    {
        Saver saver(*database);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        saver.Stop();
        alone = saver.Longest();
    }
    const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-saving-backup"));
    double longest = 0;
    long saves = 0, failed = 0, slow = 0, copies = 0;
    for (auto _ : state)
    {
        Saver saver(*database);
        try
        {
            database->BackupTo(target);
            ++copies;
        }
        catch (const db::Exception& error)
        {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(error.GetMessage().utf8_str()));
        }
        saver.Stop();
        longest = std::max(longest, saver.Longest());
        saves += saver.Saves();
        failed += saver.Failed();
        slow += saver.Slow();
    }
    state.counters["longest_save_s"] = longest;
    state.counters["longest_save_alone_s"] = alone;
    state.counters["saves"] = static_cast<double>(saves);
    state.counters["failed_saves"] = static_cast<double>(failed);
    state.counters["saves_over_half_s"] = static_cast<double>(slow);
    state.counters["copies_made"] = static_cast<double>(copies);
}

// The engine's online copy of the whole file in one step, every page decrypted and encrypted again
// by the crypto operations that files opened from now on use.
void EngineCopy(benchmark::State& state, bool engines)
{
    db::detail::CipherProvider provider{};
    if (engines)
        sqlcipher_openssl_setup(&provider);
    else
        db::detail::FillPageCipher(provider);
    db::detail::UseCipherProvider(provider);
    const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-engine-copy"));
    {
        auto source = db::Database::Open(FiveYearPath(), GetDatabasePassword());
        const std::string key = GetDatabasePassword().utf8_string();
        for (auto _ : state)
        {
            state.PauseTiming();
            wxRemoveFile(target);
            state.ResumeTiming();
            sqlite3* copy = nullptr;
            sqlite3_open_v2(target.utf8_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            sqlite3_key(copy, key.data(), static_cast<int>(key.size()));
            sqlite3_exec(copy, "PRAGMA cipher_compatibility = 3; PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source->GetConnection()->Handle(), "main");
            const int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
            sqlite3_backup_finish(backup);
            sqlite3_close(copy);
            if (rc != SQLITE_DONE)
            {
                state.SkipWithError("the copy failed");
                break;
            }
        }
    }
    db::detail::FillPageCipher(provider);
    db::detail::UseCipherProvider(provider);
}

void ArchiveAllButLastYear(benchmark::State& state)
{
    const wxString copy = FiveYearStartedCopy("velmora-five-year-archive");
    ProgramSetting setting(copy);
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    CDocArchive archive;
    StatementClock clock(setting.Get());
    double archived = 0, back = 0;
    for (auto _ : state)
    {
        archive.RefreshPeriods();
        Clock::time_point start = Clock::now();
        bool ok = archive.Apply(CDocArchive::LastYear);
        archived += SecondsSince(start);
        start = Clock::now();
        ok = archive.Apply(CDocArchive::AllToWork) && ok;
        back += SecondsSince(start);
        state.SetIterationTime(archived + back);
        if (!ok)
        {
            state.SkipWithError("the archive failed");
            break;
        }
    }
    state.counters["archive_s"] = archived / std::max<double>(1, state.iterations());
    state.counters["back_s"] = back / std::max<double>(1, state.iterations());
    Report(state, 0, clock, state.iterations());
}

// ---- a salon that upgrades ----

void EarlierReleaseStartFirst(benchmark::State& state)
{
    const wxString copy = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-earlier-start"));
    state.counters["window_s"] =
        TimeStarts(state, copy, [&] { wxCopyFile(EarlierReleasePath(), copy, true); }, &bench::Measured::extra);
    auto database = db::Database::Open(copy, GetDatabasePassword());
    if (CountMissingIndexes(*database) != 0 || definitions::NeedsUpgrade(*database, definitions::GetShipped()))
        state.SkipWithError("the start left the file as it was");
}

void EarlierReleaseImport(benchmark::State& state)
{
    InstallShippedDefinitions();
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    double lost = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const wxString target = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-import"));
        wxCopyFile(bench::ShippedDatabase(), target, true);
        auto setting = std::make_unique<ProgramSetting>(target);
        ClearRecentErrorReports();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        const bool ok = CScripter().ImportDatabase(EarlierReleasePath(), true);
        state.SetIterationTime(SecondsSince(start));
        state.PauseTiming();
        setting.reset();
        if (!ok || !GetRecentErrorReports().empty())
        {
            state.SkipWithError("the import failed");
            break;
        }
        const std::vector<wxString> missing = bench::CompareImport(EarlierReleasePath(), target);
        for (const wxString& what : missing)
            std::fprintf(stderr, "lost: %s\n", static_cast<const char*>(what.utf8_str()));
        lost += static_cast<double>(missing.size());
        state.ResumeTiming();
    }
    state.counters["lost"] = lost;
}

void BookingJournalToday(benchmark::State& state)
{
    ReportRun(state, "plan_sales", 0);
}

void RegisterAll()
{
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("FiveYear/StartFirst", StartFirst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
    RegisterBenchmark("FiveYear/StartLater", StartLater)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
    RegisterBenchmark("FiveYear/AutoRemindersLater", AutoRemindersLater)->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("FiveYear/ClientsJournal", ClientsJournal)->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("FiveYear/BookingJournalToday", BookingJournalToday)->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("FiveYear/StockRebuild", StockRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/PlainCopy", PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
    RegisterBenchmark("FiveYear/Backup", Backup)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/Compaction", Compaction)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/CompactionWithFreePages", CompactionWithFreePages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    RegisterBenchmark("FiveYear/BackupWhileSaving", BackupWhileSaving)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/EngineCopy/ours", EngineCopy, false)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/EngineCopy/engines", EngineCopy, true)->Unit(benchmark::kMillisecond)->Iterations(2);
    RegisterBenchmark("FiveYear/EarlierRelease/StartFirst", EarlierReleaseStartFirst)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(2);
    RegisterBenchmark("FiveYear/EarlierRelease/Import", EarlierReleaseImport)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    RegisterBenchmark("FiveYear/ArchiveAllButLastYear", ArchiveAllButLastYear)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    // Every shipped report but the booking journal, over a month and over a year.
    std::vector<wxString> reports;
    {
        auto database = db::Database::Open(FiveYearPath(), GetDatabasePassword());
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [SysName] FROM [Reports] ORDER BY [ID]", db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            reports.push_back(VariantToText(rows.GetFieldValue(0)));
    }
    for (const wxString& name : reports)
        for (const auto& period : {std::make_pair("month", 30), std::make_pair("year", 365)})
        {
            const int days = period.second;
            RegisterBenchmark(("FiveYear/Report/" + name + "/" + period.first).utf8_string().c_str(),
                              [name, days](benchmark::State& state) { ReportRun(state, name, days); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wxInitializer wx;
    bench::RegisterChildJob("start", StartJob);
    if (bench::RunChildJobIfAsked(argc, argv))
        return 0;
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::RemoveScratchFiles();
    return 0;
}
