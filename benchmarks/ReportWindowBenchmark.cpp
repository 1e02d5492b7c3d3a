// Report pages of a chain salon's five years shown in the browser engine of the report window, as
// the user waits for them: from the command that runs the report until its page is drawn.
//
//   ReportWindow/BookingJournalToday:   the booking journal ("plan_sales") of today.
//   ReportWindow/TransferJournal/month: the transfer invoices ("stock_transfers") of the last month,
//                               /year:  and of the last year.
//   ReportWindow/SalesByMaster/year:    the masters' takings ("sales_by_master") of the last year.
//   ReportWindow/PageFiles:             each page file named in $VELMORA_BENCH_PAGES (separated by
//                                       ":"), drawn alone: a page's markup tried out by hand.
//
// Each iteration writes the page through the report engine (the statements included), loads it in
// a browser view with the report window's page script and waits for the view's "loaded" event and
// the next two frames the engine draws. Counters: page_s (the page written), statements_s (the
// statements alone), draw_s (from the load until drawn), page_MB (the page file), web_MB (the
// resident memory the browser engine's helper processes gained with the window and its page) and
// web_cpu_s (their processor time meanwhile). FiveYearWindows/Report/* opens the same pages in the
// program's own report window.
//
// With VELMORA_PAGES_DIR naming a folder, the pages are kept there (for PageFiles, say).
//
// The file is $VELMORA_FIVE_YEAR_FILE as velmora_fiveyear_benchmarks (or make_five_year_file)
// made it; without it these benchmarks are skipped. They need a display:
// `xvfb-run -a build/benchmarks/velmora_gui_benchmarks --benchmark_filter=ReportWindow`.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "benchmarks/FiveYearSetting.h"
#include "platform/ole/DateTime.h"
#include "platform/ui/TestResponder.h"
#include "reports/PageMessages.h"
#include "reports/ReportViewLogic.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time the browser engine's helpers (this process's children) have used, in seconds.
double HelperCpuSeconds()
{
    const pid_t self = getpid();
    double ticks = 0;
    DIR* processes = opendir("/proc");
    if (!processes)
        return 0;
    while (const dirent* entry = readdir(processes))
    {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0)
            continue;
        const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
        FILE* file = std::fopen(stat.c_str(), "r");
        if (!file)
            continue;
        char line[1024] = "";
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // pid (name) state ppid ... utime stime: fields 4, 14 and 15, counted after the name.
        const char* after = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long parent = 0;
        unsigned long user = 0, system = 0;
        if (after && std::strstr(line, "(WebKit") &&
            std::sscanf(after + 1, " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &parent, &user,
                        &system) == 4 &&
            parent == self)
            ticks += static_cast<double>(user + system);
    }
    closedir(processes);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The resident memory of this process's children that run the browser engine, in megabytes.
double HelperResidentMb()
{
    const pid_t self = getpid();
    double kb = 0;
    DIR* processes = opendir("/proc");
    if (!processes)
        return 0;
    while (const dirent* entry = readdir(processes))
    {
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        if (pid <= 0)
            continue;
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        FILE* file = std::fopen(status.c_str(), "r");
        if (!file)
            continue;
        char line[256];
        char name[64] = "";
        long parent = 0;
        double resident = 0;
        while (std::fgets(line, sizeof line, file))
        {
            std::sscanf(line, "Name: %63s", name);
            std::sscanf(line, "PPid: %ld", &parent);
            std::sscanf(line, "VmRSS: %lf kB", &resident);
        }
        std::fclose(file);
        if (parent == self && std::strncmp(name, "WebKit", 6) == 0)
            kb += resident;
    }
    closedir(processes);
    return kb / 1024.0;
}

// A window with the report window's browser view, as a report opens in a new one: its page script
// at the start of every page, and a message when the page has been drawn after the view said it
// was loaded.
class PageWindow
{
public:
    PageWindow()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(1280, 900));
        m_view = wxWebView::New(m_frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        ListenToPageMessages(*m_view, kReportFormMessageHandler);
        m_view->AddUserScript(GetReportPageScript(MakeReportPageToken()), wxWEBVIEW_INJECT_AT_DOCUMENT_START);
        m_view->AddScriptMessageHandler("benchDrawn");
        m_view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent&) {
            // The frame after the next one: the page's first picture is on the screen.
            m_view->RunScriptAsync("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                                   " window.webkit.messageHandlers.benchDrawn.postMessage('drawn'); }); }); 0");
        });
        m_view->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [this](wxWebViewEvent& event) {
            if (event.GetString() == "drawn")
                m_drawn = true;
        });
        m_view->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent&) { m_failed = true; });
    }
    ~PageWindow()
    {
        m_frame->Destroy();
        // The browser engine lets its helper go once the window has gone.
        Pump(std::chrono::milliseconds(300), [] { return false; });
    }

    // Loads the address and waits until its page is drawn; false when it failed or took a minute.
    bool Show(const wxString& address)
    {
        m_drawn = false;
        m_failed = false;
        m_view->LoadURL(address);
        return Pump(std::chrono::seconds(60), [this] { return m_drawn || m_failed; }) && m_drawn;
    }

private:
    template <class Done>
    static bool Pump(std::chrono::milliseconds limit, Done done)
    {
        const Clock::time_point start = Clock::now();
        while (!done())
        {
            if (Clock::now() - start > limit)
                return false;
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            if (!done())
                wxMilliSleep(1);
        }
        return true;
    }

    wxFrame* m_frame = nullptr;
    wxWebView* m_view = nullptr;
    bool m_drawn = false;
    bool m_failed = false;
};

// The page drawn in a new window; its time from the window's making, and the helpers' memory
// above what they held before.
struct Drawn
{
    bool ok = false;
    double seconds = 0;
    double webMb = 0;
    double webCpu = 0; // the helpers' processor time meanwhile
};

Drawn DrawInNewWindow(const wxString& address)
{
    const double before = HelperResidentMb();
    const Clock::time_point start = Clock::now();
    PageWindow window;
    const double cpu = HelperCpuSeconds();
    Drawn drawn;
    drawn.ok = window.Show(address);
    drawn.seconds = SecondsSince(start);
    drawn.webCpu = HelperCpuSeconds() - cpu;
    drawn.webMb = HelperResidentMb() - before;
    return drawn;
}

wxString PageAddress(const wxString& path)
{
    return wxFileName::FileNameToURL(wxFileName(path));
}

struct Totals
{
    double page = 0, statements = 0, draw = 0, webCpu = 0, pageMb = 0, webMb = 0;
    long runs = 0;

    void Report(benchmark::State& state) const
    {
        const double n = runs > 0 ? static_cast<double>(runs) : 1.0;
        state.counters["page_s"] = page / n;
        state.counters["statements_s"] = statements / n;
        state.counters["draw_s"] = draw / n;
        state.counters["web_cpu_s"] = webCpu / n;
        state.counters["page_MB"] = pageMb;
        state.counters["web_MB"] = webMb;
    }
};

// Runs the report over the last `days` days (the booking journal: today) and shows its page.
void ShowReport(benchmark::State& state, const wxString& sysName, int days)
{
    if (!bench::FiveYearFileExists())
    {
        state.SkipWithError("no five-year file: set VELMORA_FIVE_YEAR_FILE to one make_five_year_file made");
        return;
    }
    // The pages' pictures come from the build's run folder.
    if (!wxGetEnv("VELMORA_RUN_DIR", nullptr))
        wxSetEnv("VELMORA_RUN_DIR", bench::RunDir());
    bench::ProgramSetting& setting = bench::ReadingSetting();
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    const ole::DateTime today = ole::DateTime::Today();
    const wxString from = SqlDateLiteral(today - days);
    const wxString to = SqlDateLiteral(today);
    Totals totals;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        wxString path;
        bool made = false;
        {
            bench::StatementClock clock(setting.Get());
            made = bench::RunReport(sysName, from, to, path);
            totals.statements += clock.Seconds();
        }
        const double page = SecondsSince(start);
        if (!made || !GetRecentErrorReports().empty())
        {
            state.SkipWithError("the report failed");
            ClearRecentErrorReports();
            break;
        }
        const Drawn drawn = DrawInNewWindow(PageAddress(path));
        state.SetIterationTime(page + drawn.seconds);
        totals.page += page;
        totals.draw += drawn.seconds;
        totals.webCpu += drawn.webCpu;
        totals.pageMb = wxFileName::GetSize(path).ToDouble() / 1e6;
        totals.webMb = std::max(totals.webMb, drawn.webMb);
        ++totals.runs;
        wxString keep;
        if (wxGetEnv("VELMORA_PAGES_DIR", &keep))
            wxCopyFile(path, keep + "/" + wxFileName(path).GetFullName(), true);
        wxRemoveFile(path);
        if (!drawn.ok)
        {
            state.SkipWithError("the page was not drawn");
            break;
        }
    }
    totals.Report(state);
}

void BookingJournalToday(benchmark::State& state)
{
    ShowReport(state, "plan_sales", 0);
}
BENCHMARK(BookingJournalToday)->Name("ReportWindow/BookingJournalToday")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);

void TransferJournalMonth(benchmark::State& state)
{
    ShowReport(state, "stock_transfers", 30);
}
BENCHMARK(TransferJournalMonth)->Name("ReportWindow/TransferJournal/month")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(3);

void TransferJournalYear(benchmark::State& state)
{
    ShowReport(state, "stock_transfers", 365);
}
BENCHMARK(TransferJournalYear)->Name("ReportWindow/TransferJournal/year")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1);

void SalesByMasterYear(benchmark::State& state)
{
    ShowReport(state, "sales_by_master", 365);
}
BENCHMARK(SalesByMasterYear)->Name("ReportWindow/SalesByMaster/year")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(2);

void PageFiles(benchmark::State& state)
{
    wxString files;
    if (!wxGetEnv("VELMORA_BENCH_PAGES", &files) || files.empty())
    {
        state.SkipWithError("no pages: name them in VELMORA_BENCH_PAGES");
        return;
    }
    Totals totals;
    for (auto _ : state)
        for (const wxString& file : wxStringTokenize(files, ":"))
        {
            const Drawn drawn = DrawInNewWindow(PageAddress(file));
            std::fprintf(stderr, "%s: %.3f s, web %.0f MB, web cpu %.3f s\n",
                         static_cast<const char*>(file.utf8_str()), drawn.seconds, drawn.webMb, drawn.webCpu);
            totals.draw += drawn.seconds;
            totals.webCpu += drawn.webCpu;
            totals.webMb = std::max(totals.webMb, drawn.webMb);
            ++totals.runs;
            if (!drawn.ok)
                state.SkipWithError("a page was not drawn");
        }
    totals.Report(state);
}
BENCHMARK(PageFiles)->Name("ReportWindow/PageFiles")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
