// The windows of the program on the five-year file (benchmarks/FiveYearSetting), each run in a
// fresh process that starts the whole program on a copy of the file as its main() does, with the
// real windows, under the display of the run (xvfb-run -a):
//
//   FiveYearWindows/StartLater:     a later start (the copy was started once before) until the
//                                   main window takes input: until the event loop, with the main
//                                   window up, first has nothing left to do. "drawn_s" is when
//                                   the main window was first painted, "settled_s" when the
//                                   start-up's work was over wherever it ran (the program being
//                                   usable before that), "cpu_s" the processor time of the
//                                   process until it took input, all its threads.
//   FiveYearWindows/ClientsJournal: F2 after such a start, until the journal takes input.
//   FiveYearWindows/NewServiceCard: F5, a new service card, until it takes input.
//   FiveYearWindows/CardSaved:      a new card with a client and one line, saved and closed with its
//                                   cheque page, until the program takes input again.
//   FiveYearWindows/Compaction:     the compaction command on a copy of the started file, with its
//                                   safety copy and the file opened again, until the program takes
//                                   input.
//   FiveYearWindows/EarlierReleaseStart: the first start of this release on the file as the
//                                   previous release left it (bench::EarlierReleasePath), a fresh
//                                   copy each time, until the main window takes input: the
//                                   definitions brought up to date and the missing indexes made
//                                   under a progress window; "drawn_s" is when that window was
//                                   first painted.
//
// The actions after the start give "statements_s" too, the engine's own time of the statements
// the action ran on the program's connection (VELMORA_STATEMENT_REPORT set: the slowest of them
// on the error output).
//
// The copy is a salon's own file: it holds no demonstration data, so no start-up choice comes.
// Each figure is the program's own clock in the fresh process; "cpu_s" beside it tells what the
// load of a shared machine adds to the time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <wx/button.h>
#include <wx/docview.h>
#include <wx/textctrl.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/ShippedIndexes.h"
#include "app/Velmora.h"
#include "benchmarks/BenchmarkSupport.h"
#include "benchmarks/FiveYearSetting.h"
#include "platform/db/Database.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"
#include "platform/ui/WxHost.h"
#include "records/MasterRecDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportWindows.h"
#include "app/Conversions.h"
#include "platform/ole/DateTime.h"
#include "records/RecSpinButton.h"
#include "service/ReservDoc.h"
#include "service/ReservProgram.h"
#include "service/ReservView.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The real windows, but nobody at the keyboard: a box gets its default button and a dialog is
// cancelled; each is told on the error output, for a benchmark that meets one measures it.
class NobodyHost : public ui::WxHost
{
public:
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        std::fprintf(stderr, "message: %s\n", static_cast<const char*>(text.utf8_str()));
        return ui::GetMessageBoxDefault(style);
    }
    std::optional<ui::DialogAnswer> AnswerDialog(const wxString& dialogName) override
    {
        std::fprintf(stderr, "dialog: %s\n", static_cast<const char*>(dialogName.utf8_str()));
        ui::DialogAnswer answer;
        answer.id = wxID_CANCEL;
        return answer;
    }
};

// The moment a window of the program is first painted.
class FirstPaint : public wxEventFilter
{
public:
    FirstPaint() { wxEvtHandler::AddFilter(this); }
    ~FirstPaint() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (!painted && event.GetEventType() == wxEVT_PAINT)
            painted = Clock::now();
        return Event_Skip;
    }
    std::optional<Clock::time_point> painted;
};

// Runs the event loop until it first has nothing to do.
void RunUntilIdle()
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto exitWhenIdle = [&loop](wxIdleEvent& event) {
        event.Skip();
        loop.Exit();
    };
    wxTheApp->Bind(wxEVT_IDLE, exitWhenIdle);
    // An idle time already had, while yielding, would leave the loop asleep until the next event.
    wxWakeUpIdle();
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, exitWhenIdle);
}

// Lets the event loop run until the condition holds (or a minute has passed).
bool RunUntil(const std::function<bool()>& condition)
{
    const Clock::time_point end = Clock::now() + std::chrono::minutes(1);
    while (!condition())
    {
        if (Clock::now() > end)
            return false;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// The user's part of a new service card: its client and its master by code (1 each) and one line
// of the first service, typed on the line page and added; null when the card is not the one open.
CReservDoc* FillNewCard(CVelmoraApp& app)
{
    const auto documents = app.GetDocManager()->GetDocumentsVector();
    CReservDoc* card = documents.empty() ? nullptr : GetReservDoc(documents.back());
    if (!card)
        return nullptr;
    wxWindow* frame = documents.back()->GetFirstView()->GetFrame();
    wxWindow* form = wxWindow::FindWindowByName("IDD_RESERV", frame);
    wxWindow* page = wxWindow::FindWindowByName("IDD_RESERV_DETAIL", frame);
    auto* view = form ? dynamic_cast<CReservView*>(form->GetParent()) : nullptr;
    auto* clientCode = form ? dynamic_cast<wxTextCtrl*>(form->FindWindow(1164)) : nullptr;
    auto* masterCode = form ? dynamic_cast<wxTextCtrl*>(form->FindWindow(1090)) : nullptr;
    auto* masterFind = form ? dynamic_cast<CRecSpinButton*>(form->FindWindow(1134)) : nullptr;
    auto* articul = page ? dynamic_cast<wxTextCtrl*>(page->FindWindow(1054)) : nullptr;
    auto* quantity = page ? dynamic_cast<wxTextCtrl*>(page->FindWindow(1025)) : nullptr;
    auto* add = page ? dynamic_cast<wxButton*>(page->FindWindow(1011)) : nullptr;
    if (!view || !clientCode || !masterCode || !masterFind || !articul || !quantity || !add)
        return nullptr;
    const auto leave = [](wxWindow* control) {
        wxFocusEvent left(wxEVT_KILL_FOCUS, control->GetId());
        left.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(left);
        RunUntilIdle();
    };
    clientCode->SetValue("1");
    view->OnClientCodeKillFocus();
    masterCode->SetValue("1");
    masterFind->GetLogic().FindByCode();
    articul->SetValue(wxString::FromUTF8("У-001"));
    leave(articul);
    quantity->SetValue("1");
    leave(quantity);
    wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
    pressed.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(pressed);
    RunUntilIdle();
    return card;
}

// "report:SYSNAME:DAYS": the shipped report run over the last DAYS days (0: today) as its command
// runs it, its page opened in the program's report window, until the browser engine has drawn it
// (the frame after the next one once the page is loaded). False when no page came or none was
// drawn within a minute.
bool ShowReportInProgram(const std::string& action)
{
    const wxArrayString parts = wxSplit(wxString::FromUTF8(action), ':');
    long days = 0;
    if (parts.size() != 3 || !parts[2].ToLong(&days))
        return false;
    const ole::DateTime today = ole::DateTime::Today();
    wxString path;
    if (!bench::RunReport(parts[1], SqlDateLiteral(today - days), SqlDateLiteral(today), path))
        return false;
    CHtmlViewEx* view = OpenReportWindow(path);
    wxWebView* web = view ? view->GetWebView() : nullptr;
    if (!web)
        return false;
    bool drawn = false;
    web->AddScriptMessageHandler("benchDrawn");
    web->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [&drawn](wxWebViewEvent& event) {
        if (event.GetString() == "drawn")
            drawn = true;
        event.Skip();
    });
    const auto loaded = [web] {
        const wxString shown = web->GetCurrentURL();
        return !web->IsBusy() && shown.StartsWith("file:") && !shown.empty();
    };
    if (!RunUntil(loaded))
        return false;
    web->RunScriptAsync("requestAnimationFrame(function () { requestAnimationFrame(function () {"
                        " window.webkit.messageHandlers.benchDrawn.postMessage('drawn'); }); }); 0");
    return RunUntil([&drawn] { return drawn; });
}

// The program started on the file, as its main() starts it; arguments: the file and the action
// measured after the start ("start" measures the start itself, "f2" the clients journal).
bench::Measured ProgramJob(const std::vector<std::string>& arguments)
{
    bench::Measured measured;
    const wxString path = wxString::FromUTF8(arguments.at(0));
    const std::string action = arguments.at(1);
    const wxString profile = path + ".conf";
    wxFFile(profile, "w").Write("[Settings]\nDBPath=" + path + "\n");
    wxSetEnv("VELMORA_PROFILE", profile);
    if (!wxGetEnv("VELMORA_RUN_DIR", nullptr))
        wxSetEnv("VELMORA_RUN_DIR", bench::RunDir());

    NobodyHost host;
    ui::RecordingLauncher launcher;
    VelmoraStandIns standIns;
    standIns.host = &host;
    standIns.launcher = &launcher;
    // The administrator logs in from the command line, the password from the environment.
    wxSetEnv("VELMORA_LOGIN_PASSWORD", GetDemoPassword());
    std::string name = "velmora";
    std::string login = "login=admin";
    char* argv[] = {name.data(), login.data(), nullptr};
    int argc = 2;

    const double processorBefore = bench::ProcessorSeconds();
    const Clock::time_point start = Clock::now();
    auto* app = new CVelmoraApp(standIns);
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv))
        return measured;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    FirstPaint paint;
    bool started = app->CallOnInit();
    if (started)
        RunUntilIdle();
    const double input = SecondsSince(start);
    const double processor = bench::ProcessorSeconds() - processorBefore;
    started = started && app->GetMainFrame() && RunUntil([app] { return !app->IsStartupWorkRunning(); });
    const double settled = SecondsSince(start);

    if (started && action == "start")
    {
        measured.seconds = input;
        measured.figures["drawn_s"] = paint.painted ? std::chrono::duration<double>(*paint.painted - start).count() : 0;
        measured.figures["settled_s"] = settled;
        measured.figures["cpu_s"] = processor;
        measured.ok = true;
    }
    else if (started)
    {
        std::function<void()> act;
        if (action == "f2")
            act = [app] { app->GetMainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENTS_JOURNAL)); };
        else if (action == "f5")
            act = [app] { app->GetMainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENT_SERVICE)); };
        else if (action.rfind("report:", 0) == 0)
            act = [app, action, &measured] { measured.ok = ShowReportInProgram(action); };
        else if (action == "compact")
            act = [app] { app->GetMainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_COMPACT_DATABASE)); };
        else if (action == "save")
        {
            app->GetMainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENT_SERVICE));
            RunUntilIdle();
            if (CReservDoc* card = FillNewCard(*app))
                act = [card] { card->OnCommand(ID_MASTER_SAVE_AND_CLOSE); };
        }
        if (act)
        {
            // The compaction closes the connection the clock would watch and opens another.
            std::optional<bench::StatementClock> statements;
            if (action != "compact")
                statements.emplace(*app->GetDatabase());
            const double processorFrom = bench::ProcessorSeconds();
            const Clock::time_point from = Clock::now();
            act();
            RunUntilIdle();
            measured.seconds = SecondsSince(from);
            measured.figures["cpu_s"] = bench::ProcessorSeconds() - processorFrom;
            if (statements)
                measured.figures["statements_s"] = statements->Seconds();
            measured.ok = action.rfind("report:", 0) != 0 || measured.ok;
        }
    }

    // The user closes the main window, which closes what is open in it first.
    if (CMainFrame* frame = app->GetMainFrame())
        frame->Close(true);
    RunUntil([app] { return !app->GetMainFrame() || app->GetMainFrame()->IsBeingDeleted(); });
    app->OnExit();
    wxEntryCleanup();
    wxRemoveFile(profile);
    return measured;
}

const bool g_registered = (bench::RegisterChildJob("program", ProgramJob), true);

// A copy of the five-year file as a salon has it after the program started on it once.
const wxString& LaterCopy()
{
    static wxString copy;
    if (!copy.empty())
        return copy;
    copy = bench::FiveYearStartedCopy("velmora-five-year-windows");
    {
        auto database = db::Database::Open(copy, GetDatabasePassword());
        database->Execute("UPDATE [Constants] SET [Value]='False' WHERE [Name]='%is_demo_data%'");
    }
    bench::RunInFreshProcess("program", {copy.utf8_string(), "start"});
    return copy;
}

// Runs the program once per iteration on the file `file` gives (called before each run).
void RunProgram(benchmark::State& state, const char* action, const std::function<wxString()>& file)
{
    std::map<std::string, double> figures;
    for (auto _ : state)
    {
        const bench::Measured measured = bench::RunInFreshProcess("program", {file().utf8_string(), action});
        if (!measured.ok)
        {
            state.SkipWithError("the program did not start, or the action failed");
            break;
        }
        state.SetIterationTime(measured.seconds);
        for (const auto& [name, value] : measured.figures)
            figures[name] += value;
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value / std::max<double>(1, state.iterations());
}

void RunProgram(benchmark::State& state, const char* action)
{
    RunProgram(state, action, [] { return LaterCopy(); });
}

void StartLater(benchmark::State& state)
{
    RunProgram(state, "start");
}

void EarlierReleaseStart(benchmark::State& state)
{
    const wxString copy = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-earlier-windows"));
    RunProgram(state, "start", [&copy] {
        wxCopyFile(bench::EarlierReleasePath(), copy, true);
        {
            // A salon's own file: no start-up choice.
            auto database = db::Database::Open(copy, GetDatabasePassword());
            database->Execute("UPDATE [Constants] SET [Value]='False' WHERE [Name]='%is_demo_data%'");
        }
        bench::FlushToDisk(copy.utf8_string());
        return copy;
    });
    auto database = db::Database::Open(copy, GetDatabasePassword());
    if (CountMissingIndexes(*database) != 0 || definitions::NeedsUpgrade(*database, definitions::GetShipped()))
        state.SkipWithError("the start left the file as it was");
}
// The compaction as the administrator runs it: the safety copy, the file let go, compacted,
// renamed and opened again, until the program takes input; a fresh copy of the started file each
// time, its backup folder emptied.
void Compaction(benchmark::State& state)
{
    const wxString copy = wxString::FromUTF8(bench::ScratchFile("velmora-five-year-compact-windows"));
    RunProgram(state, "compact", [&copy] {
        wxFileName::Rmdir(wxFileName(copy).GetPath() + "/backup", wxPATH_RMDIR_RECURSIVE);
        wxCopyFile(LaterCopy(), copy, true);
        bench::FlushToDisk(copy.utf8_string());
        return copy;
    });
}
BENCHMARK(Compaction)->Name("FiveYearWindows/Compaction")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The report pages of ReportWindow/*, each run and opened in the program's own report window.
void ReportInProgram(benchmark::State& state, const char* action)
{
    RunProgram(state, action);
}
BENCHMARK_CAPTURE(ReportInProgram, BookingJournalToday, "report:plan_sales:0")
    ->Name("FiveYearWindows/Report/BookingJournalToday")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ReportInProgram, TransferJournalMonth, "report:stock_transfers:30")
    ->Name("FiveYearWindows/Report/TransferJournal/month")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(ReportInProgram, SalesByMasterYear, "report:sales_by_master:365")
    ->Name("FiveYearWindows/Report/SalesByMaster/year")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

BENCHMARK(EarlierReleaseStart)
    ->Name("FiveYearWindows/EarlierReleaseStart")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(StartLater)->Name("FiveYearWindows/StartLater")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void NewServiceCard(benchmark::State& state)
{
    RunProgram(state, "f5");
}
BENCHMARK(NewServiceCard)
    ->Name("FiveYearWindows/NewServiceCard")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void CardSaved(benchmark::State& state)
{
    RunProgram(state, "save");
}
BENCHMARK(CardSaved)->Name("FiveYearWindows/CardSaved")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void ClientsJournal(benchmark::State& state)
{
    RunProgram(state, "f2");
}
BENCHMARK(ClientsJournal)
    ->Name("FiveYearWindows/ClientsJournal")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
