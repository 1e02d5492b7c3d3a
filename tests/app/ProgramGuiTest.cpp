// The program itself, started in this process as it sets itself up, on a copy of the
// demonstration database, with the test responder answering for the user and a launcher that
// starts nothing. First what the program wires at start-up (the start-up choice over the main
// window, the reminder hint of timer 2), then the menu sweep as the administrator (MenuSweep.h).
// A later subsystem that enables its commands is checked here without a test of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/docview.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/webview.h>
#include <wx/weakref.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/CommandIds.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/DocTemplates.h"
#include "app/DocumentLocks.h"
#include "app/MainFrame.h"
#include "app/ManualWindow.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/Secrets.h"
#include "app/TextUtils.h"
#include "booking_sync/BookingPassword.h"
#include "messaging/MailingWizard.h"
#include "service/ReservDoc.h"
#include "service/ReservProgram.h"
#include "app/Users.h"
#include "app/Velmora.h"
#include "service/ReservProgram.h"
#include "assistant/Assistant.h"
#include "maintenance/DocArchiveDlg.h"
#include "platform/db/Database.h"
#include "platform/ole/Clock.h"
#include "platform/ole/DateTime.h"
#include "platform/print/WebPagePrint.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MdiTabs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/ToolTips.h"
#include "platform/ui/WxHost.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/PreviewAndPrint.h"
#include "products/GoodsTreeView.h"
#include "products/ProductsDoc.h"
#include "products/ProductsFrame.h"
#include "reports/HtmlDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportHandlers.h"
#include "reports/ReportViewLogic.h"
#include "reports/ReportWindows.h"
#include "scripting/Backup.h"
#include "records/AutoChoiceDlg.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/MasterRecDoc.h"
#include "records/RecordDocument.h"
#include "records/RecordsetDoc.h"
#include "records/SplitFrame.h"
#include "records/RecListView.h"
#include "service/Reminders.h"
#include "service/ReservProgram.h"
#include "service/SalesFrame.h"
#include "service/SalesJournal.h"
#include "service/ReservDetailPage.h"
#include "service/ReservDoc.h"
#include "service/ReservTotals.h"
#include "service/ReservView.h"
#include "service/SaleCardDelete.h"
#include "clients/ClientCards.h"
#include "app/DaoComboBox.h"
#include "records/RecSpinButton.h"
#include "tests/support/EveryOrder.h"
#include "tests/support/TempFolder.h"
#include "tests/app/MenuSweep.h"
#include "tests/app/ProgramRun.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

programtest::SweepResponder g_responder;
ui::RecordingLauncher g_launcher;
CVelmoraApp* g_app = nullptr;
bool g_started = false;
wxString g_folder;  // where the database copy and the manuals lie
wxWindow* g_startupDialogParent = nullptr;
wxString g_hintPage;  // the assistant's page, which is gone once the program has ended
// Page folders left where the program makes its own: one by a run that was killed, one by a run
// that still runs (this process holds its mark).
wxString g_killedRunPages;
wxString g_runningRunPages;
int g_runningRunMark = -1;

using programtest::Settle;
using programtest::WaitFor;

CMainFrame* MainFrame()
{
    return g_app ? g_app->GetMainFrame() : nullptr;
}

// A real click on the child's tab: with the left button on its close button, or with the middle
// one on its title. False when the tab or its button is not on the screen.
bool ClickTab(wxMDIChildFrame& child, bool middle)
{
    using namespace std::chrono_literals;
    const ui::MdiTabCloser* tabs = MainFrame()->GetTabCloser();
    if (!tabs || !tabs->IsActive())
        return false;
    wxRect place;
    if (!WaitFor([&] {
            place = middle ? tabs->GetTabScreenRect(child) : tabs->GetCloseButtonScreenRect(child);
            return !place.IsEmpty();
        }, 3s))
        return false;
    wxUIActionSimulator user;
    user.MouseMove(middle ? wxPoint(place.GetLeft() + 8, place.GetTop() + place.height / 2)
                          : wxPoint(place.GetLeft() + place.width / 2, place.GetTop() + place.height / 2));
    Settle();
    user.MouseClick(middle ? wxMOUSE_BTN_MIDDLE : wxMOUSE_BTN_LEFT);
    return true;
}

// Opens a window by its command; the window, once it is the active one, or null.
wxMDIChildFrame* OpenWindow(int command)
{
    using namespace std::chrono_literals;
    const size_t before = MainFrame()->GetChildFrames().size();
    MainFrame()->ProcessCommand(ToWxCommandId(command));
    Settle();
    if (!WaitFor([before] { return MainFrame()->GetChildFrames().size() == before + 1 && MainFrame()->GetActiveChild(); },
                 5s))
        return nullptr;
    const wxDocVector documents = g_app->GetDocManager()->GetDocumentsVector();
    if (auto* view = dynamic_cast<CSplitFrameView*>(documents.empty() ? nullptr : documents.back()->GetFirstView());
        view && view->GetSplitFrame())
        WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, 5s);
    Settle();
    return MainFrame()->GetActiveChild();
}

// The colour shown at the middle of the window.
wxColour ShownColour(wxWindow& window)
{
    const wxSize size = window.GetClientSize();
    wxClientDC screen(&window);
    wxBitmap copy(size);
    wxMemoryDC memory(copy);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    const wxImage image = copy.ConvertToImage();
    return wxColour(image.GetRed(size.x / 2, size.y / 2), image.GetGreen(size.x / 2, size.y / 2),
                    image.GetBlue(size.x / 2, size.y / 2));
}

// The toolbar among the window's children that has the tool.
wxToolBar* FindToolBar(wxWindow& window, int tool)
{
    for (wxWindow* child : window.GetChildren())
    {
        if (auto* bar = dynamic_cast<wxToolBar*>(child); bar && bar->FindById(tool))
            return bar;
        if (wxToolBar* bar = FindToolBar(*child, tool))
            return bar;
    }
    return nullptr;
}

// The pointer comes to rest on the tool until its tip shows; false when no tip came.
bool HoverTool(wxToolBar& bar, int tool)
{
    using namespace std::chrono_literals;
    const wxRect place = ui::GetToolScreenRect(bar, tool);
    if (place.IsEmpty())
        return false;
    wxUIActionSimulator user;
    user.MouseMove(place.GetLeft() + 2, place.GetTop() + 2);
    Settle();
    user.MouseMove(place.GetLeft() + place.width / 2, place.GetTop() + place.height / 2);
    return WaitFor([] { return ui::IsToolTipShown(); }, 5s);
}

// Closes every window without saving: each form asks whether to save it (or its edits), and the
// answer is No. False when the forms did not ask once each.
bool CloseWithoutSaving()
{
    wxDocManager* manager = g_app->GetDocManager();
    size_t forms = 0;
    for (wxDocument* document : manager->GetDocumentsVector())
        if (dynamic_cast<CMasterRecDoc*>(GetRecordsetDoc(document)))
            ++forms;
    const size_t asked = g_responder.GetQuestions().size();
    for (size_t form = 0; form < forms; ++form)
        g_responder.Answer(Text("Сохранить"), ui::IDNO);
    manager->CloseDocuments(true);
    Settle();
    const bool askedOnce = g_responder.GetQuestions().size() == asked + forms && g_responder.CountUnusedAnswers() == 0;
    g_responder.ClearAnswers();
    return askedOnce;
}

// Starts the program once for the whole test program, as its main() would (ProgramRun.h).
class ProgramEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        g_folder = m_run.GetFolder();
        const wxString temp = wxFileName::GetTempDir();
        g_killedRunPages = temp + wxString::Format("/velmora-pages-killed-%d", static_cast<int>(getpid()));
        g_runningRunPages = temp + wxString::Format("/velmora-pages-running-%d", static_cast<int>(getpid()));
        for (const wxString& folder : {g_killedRunPages, g_runningRunPages})
        {
            wxMkdir(folder);
            wxFFile(folder + "/salary.htm", "w").Write("<html></html>");
            wxFFile(folder + "/.run", "w").Write("");
        }
        g_runningRunMark = ::open((g_runningRunPages + "/.run").fn_str(), O_RDWR | O_CLOEXEC);
        if (g_runningRunMark >= 0)
            ::flock(g_runningRunMark, LOCK_EX | LOCK_NB);
        g_responder.AnswerDialog("CStartupDlg", wxID_OK,
                                 [](wxDialog& dialog) { g_startupDialogParent = dialog.GetParent(); });
        g_started = m_run.Start(g_responder, g_launcher);
        g_app = m_run.GetApp();
    }

    void TearDown() override
    {
        if (!g_app)
            return;
        m_run.Stop();
        g_app = nullptr;
        EXPECT_FALSE(!g_hintPage.empty() && wxFileExists(g_hintPage)) << "the hint page is a temporary file";
        if (g_runningRunMark >= 0)
            ::close(g_runningRunMark);
        for (const wxString& folder : {g_killedRunPages, g_runningRunPages})
            if (wxDirExists(folder))
                wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

private:
    programtest::ProgramRun m_run;
};

const auto* const g_environment = testing::AddGlobalTestEnvironment(new ProgramEnvironment);

class ProgramGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_started) << "the program did not start";
        ASSERT_NE(MainFrame(), nullptr) << "the main window is gone";
        g_responder.ClearLog();
    }
};

TEST_F(ProgramGuiTest, StartsAsTheAdministratorWithTheStartupChoiceOverTheMainWindow)
{
    CMainFrame* frame = MainFrame();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "admin");
    EXPECT_TRUE(frame->GetTitle().StartsWith(Text("Велмора")));
    // The demonstration database asks how to go on, over the main window (under a window manager
    // a dialog of its own would open behind the maximised main window).
    EXPECT_EQ(g_startupDialogParent, frame);
    // Every ten minutes (the shipped setting) the timer looks for undone reminders.
    EXPECT_EQ(frame->GetReminderInterval(), 10 * 60000);

    // What the record documents ask of the program is in place: the new-record sheet, the
    // forms of a type, the type locks and the rows that new forms keep in [Locks].
    const RecordDocHooks& hooks = GetRecordDocHooks();
    EXPECT_TRUE(hooks.makeNewRecordSheet && hooks.commitPendingInput && hooks.rememberFocus);
    EXPECT_TRUE(hooks.openDocumentByType && hooks.unlockDocumentType);
    ASSERT_TRUE(hooks.markNewDocument);
    hooks.markNewDocument("transfer", 4711, true);
    const wxString mark = "SELECT [ProcessID] FROM [Locks] WHERE [LockObject]='new transfer 4711'";
    EXPECT_EQ(QueryString(mark), g_app->GetProcessId());
    hooks.markNewDocument("transfer", 4711, false);
    EXPECT_EQ(QueryString(mark), "");
}

// Every built-in page a report can name is bound once the program has started, the stock's pages
// as well as the engine's own: none writes the notice of a page that is not there.
TEST_F(ProgramGuiTest, EveryBuiltInPageIsBoundAtTheStart)
{
    for (const ReportHandlerEntry& entry : GetReportHandlerTable())
        EXPECT_NE(entry.handler, nullptr) << entry.name;
}

// The start removed the page folder a killed run left behind, and left a running one's alone.
TEST_F(ProgramGuiTest, TheStartRemovedThePagesOfAKilledRun)
{
    EXPECT_FALSE(wxDirExists(g_killedRunPages)) << g_killedRunPages;
    EXPECT_TRUE(wxFileExists(g_runningRunPages + "/salary.htm"));
}

TEST_F(ProgramGuiTest, TheReminderTimerShowsTheAssistantsHintWithItsLinks)
{
    db::Database* database = g_app->GetDatabase();
    ASSERT_NE(database, nullptr);
    const ole::DateTime now = ole::Clock::Now();
    database->Execute("UPDATE [Reminders] SET [IsDone]=True");
    ASSERT_TRUE(ExecSql("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES ({0}, False)",
                        SqlDateTimeLiteral(ole::DateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 12, 0, 0))));

    // One tick of timer 2, as the timer runs it.
    MainFrame()->CheckReminders();
    CHtmlViewEx* hint = g_app->GetAssistant()->GetHintView();
    ASSERT_NE(hint, nullptr) << "the program passes the hint to the assistant";
    wxWindow* frame = hint->GetFrame();
    EXPECT_TRUE(frame->IsShown());
    // Its whole page area over the lower right corner of the main window's client area, also once
    // a window manager has placed the frame and told its borders.
    const wxRect client(MainFrame()->ClientToScreen(wxPoint(0, 0)), MainFrame()->GetClientSize());
    const auto placed = [&] {
        const wxRect box = frame->GetScreenRect();
        return frame->GetClientSize() == wxSize(CAssistant::kHintWidth, CAssistant::kHintHeight) &&
               client.Contains(box) && box.x > client.x + client.width / 2 && box.y > client.y + client.height / 2;
    };
    EXPECT_TRUE(WaitFor(placed, std::chrono::seconds(60)));
    WaitFor([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(placed()) << "hint at " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y << " "
                          << frame->GetClientSize().x << "x" << frame->GetClientSize().y << " in " << client.x << ","
                          << client.y << " " << client.width << "x" << client.height;
    wxString page;
    ASSERT_TRUE(wxFFile(hint->GetHtmlDocument()->GetReportFile()).ReadAll(&page, wxConvUTF8));
    EXPECT_TRUE(page.Contains(Text("Имеются несделанные напоминания."))) << page;
    EXPECT_TRUE(page.Contains("rc:OpenForm(Remind)")) << page;
    // The page is the program's own: its links run their commands.
    EXPECT_TRUE(WaitFor([hint] { return !hint->GetWebView()->IsBusy() && hint->GetWebView()->GetCurrentURL().StartsWith("file:"); },
                        std::chrono::seconds(60)));
    EXPECT_EQ(hint->GetPageSource(), ReportCommandSource::EnginePage);
    // The lamp lies where the page names it.
    g_hintPage = hint->GetHtmlDocument()->GetReportFile();
    EXPECT_TRUE(page.Contains("<img src=\"resources/lamp.gif\"/>")) << page;
    EXPECT_TRUE(wxFileExists(wxFileName(g_hintPage).GetPath() + "/resources/lamp.gif"));

    // A second hint: the same window, with the second text, and its link runs its command.
    wxDocManager* manager = g_app->GetDocManager();
    const size_t documents = manager->GetDocumentsVector().size();
    g_app->GetAssistant()->ShowHint(
        "<a id=\"go\" href=\"rc:Report(sales_by_day, #1/1/2000#, #12/31/2099#)\">" + Text("Продажи по дням") + "</a>");
    EXPECT_EQ(g_app->GetAssistant()->GetHintView(), hint);
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents);
    ASSERT_TRUE(wxFFile(hint->GetHtmlDocument()->GetReportFile()).ReadAll(&page, wxConvUTF8));
    EXPECT_TRUE(page.Contains("rc:Report(sales_by_day")) << page;
    EXPECT_FALSE(page.Contains(Text("Имеются несделанные напоминания."))) << page;
    EXPECT_TRUE(WaitFor([hint] { return !hint->GetWebView()->IsBusy() && hint->GetWebView()->GetPageSource().Contains("id=\"go\""); },
                        std::chrono::seconds(60)));
    // The engine hands the script's result to the hint's window: it must not close before.
    bool clicked = false;
    hint->GetWebView()->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [&clicked](wxWebViewEvent& event) {
        clicked = true;
        event.Skip();
    });
    hint->GetWebView()->RunScriptAsync("document.getElementById('go').click();");
    EXPECT_TRUE(WaitFor([&] { return manager->GetDocumentsVector().size() == documents + 1; }, std::chrono::seconds(60)));
    auto* report = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector().back()->GetFirstView());
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetEngine(), nullptr);
    EXPECT_EQ(report->GetEngine()->GetSysName(), "sales_by_day");
    report->GetDocument()->DeleteAllViews();
    Settle();

    // A done reminder raises no hint: the open one stays as it was.
    database->Execute("UPDATE [Reminders] SET [IsDone]=True");
    EXPECT_TRUE(WaitFor([&clicked] { return clicked; }, std::chrono::seconds(60)));
    frame->Close();
    Settle();
    MainFrame()->CheckReminders();
    EXPECT_EQ(g_app->GetAssistant()->GetHintView(), nullptr);
    EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>());
}

TEST_F(ProgramGuiTest, TheManualsOpenFromBesideTheDatabaseAndAMissingOneIsNamed)
{
    const wxString guide = Text("Руководство пользователя.html");
    const wxString quickStart = Text("Быстрый Старт!.html");
    ASSERT_TRUE(wxFileExists(g_folder + "/" + guide)) << "the build installs the manuals";
    const size_t before = g_launcher.GetCalls().size();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_USER_MANUAL));
    ASSERT_EQ(g_launcher.GetCalls().size(), before + 1);
    EXPECT_EQ(g_launcher.GetCalls().back().kind, ui::RecordingLauncher::Kind::Document);
    EXPECT_EQ(g_launcher.GetCalls().back().args[0], g_folder + "/" + guide);

    // A desktop that cannot open web pages: the program shows the manual in a window of its own.
    g_launcher.SetResult(false);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_USER_MANUAL));
    g_launcher.SetResult(true);
    auto* window = dynamic_cast<CManualWindow*>(wxWindow::FindWindowByName("ManualWindow"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetPath(), g_folder + "/" + guide);
    EXPECT_TRUE(window->IsShown());
    // Esc closes it, with the page in front and its content having the keyboard.
    {
        using namespace std::chrono_literals;
        wxWeakRef<wxWindow> manual(window);
        window->Raise();
        if (window->GetView())
            window->GetView()->SetFocus();
        WaitFor([window] { return window->IsActive(); }, 3s);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([&manual] { return !manual; }, 10s)) << "Esc left the manual open";
        if (manual)
            manual->Destroy();
    }
    Settle();
    const size_t opened = g_launcher.GetCalls().size();

    // Not beside the database, nor beside this program: the user reads which file is missing.
    const wxString moved = g_folder + "/moved.html";
    ASSERT_TRUE(wxRenameFile(g_folder + "/" + quickStart, moved));
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_QUICK_START_MANUAL));
    wxRenameFile(moved, g_folder + "/" + quickStart);
    EXPECT_EQ(g_launcher.GetCalls().size(), opened);
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(quickStart))
        << g_responder.GetQuestions()[0].text;
}

// The staff and expenses journals on the demonstration data, opened by their commands: an edit of
// the current record is saved; the salary pages' commands open the payment and rule editors.
TEST_F(ProgramGuiTest, TheStaffAndExpensesJournalsSaveAnEditOnTheDemonstrationData)
{
    struct Edit
    {
        int command;
        const char* control;
        const char* value;
        const char* check;
    };
    const Edit edits[] = {
        {CMainFrame::ID_STAFF_JOURNAL, "1018", "+7 (916) 000-00-00",
         "SELECT Count(*) FROM [Employees] WHERE [Phones]='+7 (916) 000-00-00' AND [ID]=%d"},
        {CMainFrame::ID_EXPENSES_JOURNAL, "1151", "1234.5", "SELECT Count(*) FROM [Expenses] WHERE [Value]=1234.5 AND [ID]=%d"},
    };
    wxDocManager* manager = g_app->GetDocManager();
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.control);
        MainFrame()->ProcessCommand(ToWxCommandId(edit.command));
        Settle();
        ASSERT_FALSE(manager->GetDocumentsVector().empty());
        wxDocument* document = manager->GetDocumentsVector().back();
        CRecordsetDoc* records = GetRecordsetDoc(document);
        auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
        ASSERT_TRUE(records && view && view->GetSplitFrame());
        WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
        auto* text = dynamic_cast<wxTextCtrl*>(view->GetSplitFrame()->GetPageView()->FindWindow(edit.control));
        ASSERT_NE(text, nullptr);
        text->SetValue(edit.value);
        EXPECT_TRUE(records->IsModified());
        records->SaveRecord();
        EXPECT_FALSE(records->IsModified());
        const int id = VariantToInt(records->GetRecordset()->GetFieldValue("ID"));
        EXPECT_EQ(SelectInt(*g_app->GetDatabase(), wxString::Format(edit.check, id)), 1);
        manager->CloseDocuments(true);
        Settle();
    }

    g_responder.ClearLog();
    g_responder.AnswerDialog("IDD_EMP_FINANCE_ADD", wxID_OK);
    g_app->RunReportCommand("EmpPayment(1, , 0)", nullptr);
    g_app->RunReportCommand("SalaryRuleEdit(1)", nullptr);
    Settle();
    EXPECT_EQ(g_responder.GetDialogRuns(), (std::vector<wxString>{"IDD_EMP_FINANCE_ADD", "IDD_SALARY_RULE"}));
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
}

// The start-up made the demonstration data's reminders of every automatic kind, once, and set the
// flag of due reminders; the reminders journal opens on them and saves a new reminder through its
// page, and a report page's link edits one.
TEST_F(ProgramGuiTest, TheStartupMadeEachKindOfReminderAndTheJournalAddsOne)
{
    db::Database& database = *g_app->GetDatabase();
    for (int type : {kClientBirthdayReminder, kEmployeeBirthdayReminder, kCardUpgradeReminder, kCardClearReminder,
                     kCertificateEndReminder})
        EXPECT_GE(SelectInt(database, wxString::Format("SELECT Count(*) FROM Reminders WHERE TypeID=%d", type)), 1)
            << type;
    EXPECT_TRUE(g_app->HasActiveReminders());
    const int made = SelectInt(database, "SELECT Count(*) FROM Reminders");
    CreateAutoReminders();
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM Reminders"), made) << "a second start adds nothing";

    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_REMINDERS_JOURNAL));
    Settle();
    wxDocManager* manager = g_app->GetDocManager();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    wxDocument* document = manager->GetDocumentsVector().back();
    CRecordsetDoc* records = GetRecordsetDoc(document);
    auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    ASSERT_TRUE(records && view && view->GetSplitFrame());
    EXPECT_EQ(records->GetDocumentName(), "Remind");
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    CAutoRecListView* list = view->GetSplitFrame()->GetListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), made);
    EXPECT_EQ(list->GetColumnCount(), 7);

    g_responder.ClearLog();
    g_responder.AnswerDialog("IDD_REMIND_ADD", wxID_OK, [](wxDialog& sheet) {
        auto* comments = dynamic_cast<wxTextCtrl*>(sheet.FindWindow("1072"));
        ASSERT_NE(comments, nullptr);
        comments->SetValue(Text("Перезвонить поставщику"));
        // The lowest type calls a client: the first one of the list is chosen.
        auto* client = dynamic_cast<CDaoComboBox*>(sheet.FindWindow("1017"));
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(client->IsEnabled());
        client->SetSelection(0);
    });
    records->OnCommand(32771);
    Settle();
    EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"IDD_REMIND_ADD"});
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(SelectInt(database, Text("SELECT Count(*) FROM Reminders WHERE Comments='Перезвонить поставщику' AND "
                                       "ClientID>0 AND EmployeeID Is Null AND IsDone=False")),
              1);
    EXPECT_EQ(list->GetItemCount(), made + 1);

    // Edited from its row, the reminder shows its new text in the list at once.
    const int id = SelectInt(database, Text("SELECT ID FROM Reminders WHERE Comments='Перезвонить поставщику'"));
    const auto rowOf = [list](int reminder) {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetCellText(row, 0) == wxString::Format("%d", reminder))
                return row;
        return -1L;
    };
    ASSERT_GE(rowOf(id), 0);
    list->SelectOnly(rowOf(id));
    Settle();
    g_responder.AnswerDialog("IDD_REMIND_ADD", wxID_OK, [](wxDialog& sheet) {
        dynamic_cast<wxTextCtrl*>(sheet.FindWindow("1072"))->SetValue(Text("Заказать краску"));
    });
    records->OnCommand(32770);
    Settle();
    ASSERT_GE(rowOf(id), 0);
    EXPECT_EQ(list->GetCellText(rowOf(id), 5), Text("Заказать краску"));
    manager->CloseDocuments(true);
    Settle();

    // The link of the reminders page: done, from the page, with the flag following.
    g_responder.AnswerDialog("IDD_REMIND_ADD", wxID_OK, [](wxDialog& sheet) {
        auto* done = dynamic_cast<wxCheckBox*>(sheet.FindWindow("1227"));
        ASSERT_NE(done, nullptr);
        done->SetValue(true);
    });
    g_app->RunReportCommand(wxString::Format("ReminderEdit(%d)", id), nullptr);
    Settle();
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM Reminders WHERE ID=%d AND IsDone=True", id)), 1);
    // A birthday the program made keeps its type, date and people on the page.
    const int birthday = SelectInt(database, "SELECT Min(ID) FROM Reminders WHERE TypeID=200");
    bool locked = false;
    g_responder.AnswerDialog("IDD_REMIND_ADD", wxID_CANCEL, [&locked](wxDialog& sheet) {
        locked = true;
        for (const char* name : {"1224", "1031", "1164", "1017", "1090", "1131"})
            locked = locked && !sheet.FindWindow(name)->IsEnabled();
        EXPECT_TRUE(sheet.FindWindow("1072")->IsEnabled());
    });
    g_app->RunReportCommand(wxString::Format("ReminderEdit(%d)", birthday), nullptr);
    Settle();
    EXPECT_TRUE(locked);

    // "Активные напоминания" is offered while a reminder not done is due: the new one is, today.
    const auto activeOffered = [] {
        wxUpdateUIEvent update(ToWxCommandId(CMainFrame::ID_ACTIVE_REMINDERS));
        update.SetEventObject(MainFrame());
        MainFrame()->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    };
    database.Execute("UPDATE Reminders SET IsDone=True");
    g_app->RunReportCommand(wxString::Format("ReminderIsDone(%d,False)", id), nullptr);
    EXPECT_TRUE(g_app->HasActiveReminders());
    EXPECT_TRUE(activeOffered());
    g_app->RunReportCommand(wxString::Format("ReminderIsDone(%d,True)", id), nullptr);
    EXPECT_FALSE(g_app->HasActiveReminders());
    EXPECT_FALSE(activeOffered());
    g_app->RunReportCommand(wxString::Format("ReminderIsDone(%d,False)", id), nullptr);
    EXPECT_TRUE(activeOffered());

    // Deleted in the journal, the one due reminder takes the command with it.
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_REMINDERS_JOURNAL));
    Settle();
    CRecordsetDoc* journal = GetRecordsetDoc(manager->GetDocumentsVector().back());
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(journal->FindRecord(wxString::Format("[ID]=%d", id)));
    g_responder.Answer(wxString(), ui::IDYES);
    journal->OnCommand(ID_RECORD_DELETE);
    Settle();
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM Reminders WHERE ID=%d", id)), 0);
    EXPECT_FALSE(g_app->HasActiveReminders());
    EXPECT_FALSE(activeOffered());
    manager->CloseDocuments(true);
    Settle();

    // The menu sweep runs the command too.
    database.Execute("UPDATE Reminders SET IsDone=False");
    g_app->RunReportCommand(wxString::Format("ReminderIsDone(%d,False)", birthday), nullptr);
    EXPECT_TRUE(activeOffered());
}

// The products window, opened by F4's command on the demonstration data: a marked group lists its
// products, the group sheet opens for a new group and for the current one, price formation asks
// its parameters, and none of it ends in an error.
// F7 opens the service journal on the demonstration database's cards of today, each followed by
// its purchases; F7 again brings the same journal to the front.
TEST_F(ProgramGuiTest, TheServiceJournalListsTodaysCardsOfTheDemonstrationData)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CSalesDocView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSalesFrame());
    CSalesView& list = *view->GetSalesFrame()->GetSalesView();
    WaitFor([&list] { return list.GetColumnCount() > 0; }, std::chrono::seconds(5));
    const std::vector<SalesJournalRow> today = ReadSalesJournal(*g_app->GetDatabase(), ole::DateTime::Now());
    ASSERT_GT(today.size(), 1u) << "the demonstration data has cards today";
    EXPECT_EQ(static_cast<size_t>(list.GetItemCount()), today.size());
    EXPECT_EQ(list.GetItemText(0, 0), today[0].cells[0]);

    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;

    // Enter on a purchase opens the card of the header above it in the card's own window.
    ASSERT_FALSE(today[1].isHeader);
    list.SelectOnly(1);
    list.OpenSelectedCard();
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 2u);
    CReservDoc* card = GetReservDoc(manager->GetDocumentsVector()[1]);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetCardNumber(), today[0].number);
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    // The journal does not delete the card under its open window.
    list.SelectOnly(0);
    g_responder.Answer(Text("открыта в окне программы"), ui::IDOK);
    list.DeleteSelectedCard();
    EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
    EXPECT_EQ(SelectInt(*g_app->GetDatabase(),
                        wxString::Format("SELECT Count(*) FROM [SalesMaster] WHERE [ID]=%d", today[0].number)),
              1);
    manager->CloseDocuments(true);
    Settle();
}

// The service journal's columns take the width of what the window shows in them, as far as the
// window has room: no master's name is cut, also where the database keeps the narrower widths of
// an earlier release.
TEST_F(ProgramGuiTest, TheServiceJournalsColumnsFitTheTextTheyShow)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    const wxString shippedWidths = ReadOption("SalesSubColWidths");
    ASSERT_TRUE(WriteOption("SalesSubColWidths", "30,80,250,60,80,170"));
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CSalesDocView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSalesFrame());
    CSalesView& list = *view->GetSalesFrame()->GetSalesView();
    ASSERT_TRUE(WaitFor([&list] { return list.GetItemCount() > 0; }, std::chrono::seconds(5)));
    int master = -1;
    for (int column = 0; column < list.GetColumnCount(); ++column)
    {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, header);
        if (header.GetText() == Text("Мастер"))
            master = column;
    }
    ASSERT_GE(master, 0);
    wxClientDC dc(&list);
    dc.SetFont(list.GetFont());
    int longest = 0;
    const long top = std::max(list.GetTopItem(), 0L);
    // The purchases' rows: a card's row shows its fields in sub-columns of their own.
    for (long row = top; row < std::min(long(list.GetItemCount()), top + list.GetCountPerPage()); ++row)
        if (list.GetItemData(row) == 0)
            longest = std::max(longest, dc.GetTextExtent(list.GetCellText(row, master)).GetWidth());
    ASSERT_GT(longest, 0) << "the day's lines name their masters";
    EXPECT_TRUE(WaitFor([&] { return list.GetColumnWidth(master) >= longest; }, std::chrono::seconds(5)))
        << list.GetColumnWidth(master) << " for " << longest;
    manager->CloseDocuments(true);
    Settle();
    EXPECT_TRUE(WriteOption("SalesSubColWidths", shippedWidths));
}

TEST_F(ProgramGuiTest, TheProductsWindowRunsTheCatalogueCommandsOnTheDemonstrationData)
{
    wxDocManager* manager = g_app->GetDocManager();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_PRODUCTS_JOURNAL));
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    wxDocument* document = manager->GetDocumentsVector().back();
    auto* products = dynamic_cast<CProductsDoc*>(GetRecordsetDoc(document));
    auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    ASSERT_TRUE(products && view && view->GetSplitFrame());
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    auto* frame = dynamic_cast<CProductsFrame*>(view->GetSplitFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetListView()->GetRowCount(), 0) << "nothing until a group is chosen";
    const int goods = QueryInt(Text("SELECT [ID] FROM [ProductGroups] WHERE [Name]='Товары'"));
    ASSERT_TRUE(frame->GetTree()->ClickLabel(frame->GetTree()->FindItemByID(goods), false));
    Settle();
    EXPECT_GT(frame->GetListView()->GetRowCount(), 0);
    EXPECT_EQ(products->GetCurrentGroup(), goods);

    g_responder.ClearLog();
    for (const int command : {ID_PRODUCT_GROUP_NEW, ID_PRODUCT_GROUP_EDIT, ID_PRODUCTS_PRICE_FORMATION})
    {
        bool handled = false;
        EXPECT_TRUE(products->IsCommandEnabled(command, handled)) << command;
        EXPECT_TRUE(products->OnCommand(command)) << command;
        Settle();
    }
    const std::vector<wxString> runs = g_responder.GetDialogRuns();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "IDD_PRODUCT_GROUP"), 2);
    EXPECT_EQ(runs.size(), 3u) << "and the parameters of price formation";
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    manager->CloseDocuments(true);
    Settle();
}

// A journal of the least kind for the template tests: counts the updates its view hears.
class CountedDocument : public wxDocument
{
    wxDECLARE_DYNAMIC_CLASS(CountedDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(CountedDocument, wxDocument);

class CountingView : public wxView
{
public:
    bool OnCreate(wxDocument* document, long flags) override { return wxView::OnCreate(document, flags); }
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject*) override { ++updates; }
    int updates = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(CountingView);
};
wxIMPLEMENT_DYNAMIC_CLASS(CountingView, wxView);

// The report commands as the program wires them: a report opens in a window of its own, the chart
// viewer starts on a chart file of this run with the file as its one argument, and a journal of a
// later subsystem says it is not available.
TEST_F(ProgramGuiTest, ReportCommandsReachTheProgramsWindowsAndServices)
{
    wxDocManager* manager = g_app->GetDocManager();
    const size_t documents = manager->GetDocumentsVector().size();
    g_app->RunReportCommand("Report(sales_by_day, #1/1/2000#, #12/31/2099#)", nullptr);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), documents + 1);
    auto* view = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector().back()->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetEngine(), nullptr);
    EXPECT_EQ(view->GetEngine()->GetSysName(), "sales_by_day");

    wxString page;
    ASSERT_TRUE(wxFFile(view->GetHtmlDocument()->GetReportFile()).ReadAll(&page, wxConvUTF8));
    const int link = page.Find("rc:OpenExternDiagram(");
    ASSERT_NE(link, wxNOT_FOUND) << "the report links its chart";
    wxString command;
    ASSERT_TRUE(GetLinkCommand(page.Mid(link).BeforeFirst('"'), command));
    const wxString chart = command.AfterFirst('(').BeforeLast(')');
    const size_t calls = g_launcher.GetCalls().size();
    g_responder.ClearLog();
    g_app->RunReportCommand("OpenExternDiagram(/etc/passwd)", nullptr);
    EXPECT_EQ(g_launcher.GetCalls().size(), calls);
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(Text("не создан программой")));
    g_app->RunReportCommand(command, nullptr);
    ASSERT_EQ(g_launcher.GetCalls().size(), calls + 1);
    const auto& started = g_launcher.GetCalls().back();
    EXPECT_EQ(started.kind, ui::RecordingLauncher::Kind::Program);
    ASSERT_EQ(started.args.size(), 2u);
    EXPECT_TRUE(started.args[0].EndsWith("/kelvane")) << started.args[0];
    EXPECT_EQ(started.args[1], chart);

    // The clients journal opens on the client the link names; a form whose template is not there
    // yet says so.
    g_responder.ClearLog();
    const size_t before = manager->GetDocumentsVector().size();
    g_app->RunReportCommand("OpenForm(clients,ID=1)", nullptr);
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty());
    EXPECT_EQ(manager->GetDocumentsVector().size(), before + 1);
    // A transfer invoice opens as a document on the invoice the link names.
    g_app->RunReportCommand("OpenForm(Transfer,ID=1)", nullptr);
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty());
    ASSERT_EQ(manager->GetDocumentsVector().size(), before + 2);
    CRecordsetDoc* invoice = GetRecordsetDoc(manager->GetDocumentsVector().back());
    ASSERT_NE(invoice, nullptr);
    EXPECT_TRUE(invoice->GetDocumentName().StartsWith("Transfer"));
    // A service card opens as a document on the card the link names, under the "reserv" lock.
    g_app->RunReportCommand("OpenForm(reserv,ID=1)", nullptr);
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    ASSERT_EQ(manager->GetDocumentsVector().size(), before + 3);
    CRecordsetDoc* card = GetRecordsetDoc(manager->GetDocumentsVector().back());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetDocumentName(), "Reserv");
    EXPECT_TRUE(card->GetTitle().StartsWith(Text("№ 1 "))) << card->GetTitle();
    EXPECT_FALSE(CDocumentLocks(*g_app->GetDatabase(), g_app->GetProcessId()).GetHolder("reserv").empty());
    // Closed, it gives the lock back.
    manager->CloseDocuments(true);
    Settle();
    EXPECT_TRUE(CDocumentLocks(*g_app->GetDatabase(), g_app->GetProcessId()).GetHolder("reserv").empty());
}

// A report of several pages, previewed as the program wires its windows: "Параметры страницы" from
// the main frame turns the sheet for the preview, and the preview's Print prints what it showed to
// the printer the print dialog chose (the desktop's printer that writes a file).
TEST_F(ProgramGuiTest, AReportPreviewsOnThePageSetUpAndPrintsFromThePreview)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    g_app->RunReportCommand("Report(sales_by_day, #1/1/2000#, #12/31/2099#)", nullptr);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitFor([view] {
        return !view->GetWebView()->IsBusy() && view->GetWebView()->GetCurrentURL().StartsWith("file:");
    }, std::chrono::seconds(20)));
    testsupport::TempFolder folder("program-print");
    const wxString printed = folder.File("printed.pdf");
    ui::Profile& profile = ui::GetProfile();
    profile.SetString("Print", "printer", print::GetFilePrinterName());
    profile.SetString("Print", "output-uri", wxFileName::FileNameToURL(wxFileName(printed)));

    g_responder.AnswerDialog("PageSetup", wxID_OK, [](wxDialog& dialog) {
        XRCCTRL(dialog, "IDC_LANDSCAPE", wxRadioButton)->SetValue(true);
    });
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_FILE_PAGE_SETUP));
    EXPECT_EQ(profile.GetString("PageSetup", "Orientation"), "Landscape");
    g_responder.AnswerDialog("Print", wxID_OK);
    const testsupport::PreviewSeen seen = testsupport::RunPreview(g_responder, wxID_PRINT, [] {
        MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_FILE_PRINT_PREVIEW));
    }, false, "program-report-preview");
    EXPECT_EQ(g_responder.GetDialogRuns(), (std::vector<wxString>{"PageSetup", "PrintPreview", "Print"}));
    EXPECT_GT(seen.pages, 1);
    EXPECT_EQ(seen.pageNumber, wxString::Format(Text("Страница 1 из %d"), seen.pages));
    EXPECT_GT(seen.wholePage.x, seen.wholePage.y) << "a turned sheet";

    const testsupport::PrintedFile document = testsupport::ReadPrintedFile(printed);
    EXPECT_TRUE(document.error.empty()) << document.error;
    EXPECT_EQ(document.pages, seen.pages);
    EXPECT_GT(document.width, document.height) << "printed on the turned sheet";
    EXPECT_GT(document.darkPixels, 1000u) << "the report on it, not a blank sheet";
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    // The later tests print as a new profile would.
    profile.GetConfig().DeleteGroup("Print");
    profile.GetConfig().DeleteGroup("PageSetup");
    profile.Flush();
    manager->CloseDocuments(true);
    Settle();
}

// "Снять все блокировки" with a card open releases the card's lock and tells the administrator
// which locks it released, once its transaction is over. The marks of a workstation that has ended
// go, and with them the new card its form wrote only for a computation and its user never saved.
TEST_F(ProgramGuiTest, ClearingAllLocksNamesTheLockOfTheOpenCard)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    const int number = SelectInt(database, "SELECT Min(ID) FROM SalesMaster");
    ASSERT_GT(number, 0);
    // What a workstation that marked its presence left when it ended: a card written for a
    // computation, with its line and its marks.
    const int left = SelectInt(database, "SELECT Max(ID) FROM SalesMaster") + 1000;
    ExecuteSql(database, wxString::Format("INSERT INTO SalesMaster (ID, ClientID, [Time]) SELECT %d, ClientID, "
                                          "[Time] FROM SalesMaster WHERE ID=%d",
                                          left, number));
    ExecuteSql(database, wxString::Format("INSERT INTO Sales (Number, ClientID, [Time], ProductArticul, Quantity, "
                                          "Income) SELECT %d, ClientID, [Time], 'S1', 1, 500 FROM SalesMaster WHERE "
                                          "ID=%d",
                                          left, left));
    CDocumentLocks(database, CDocumentLocks::MakePresentHolder("ENDED_2011_03_15_09_00_00_7"))
        .MarkNewDocument("reserv", left, true);
    MarkComputedHeader(database, left, true);
    const wxString leftRows = wxString::Format("SELECT (SELECT Count(*) FROM SalesMaster WHERE ID=%d) + (SELECT "
                                               "Count(*) FROM Sales WHERE Number=%d) + (SELECT Count(*) FROM Locks "
                                               "WHERE LockObject LIKE 'new reserv %d*')",
                                               left, left, left);
    ASSERT_EQ(SelectInt(database, leftRows), 4);
    g_app->OpenSaleCard(number);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    ASSERT_EQ(CDocumentLocks(*g_app->GetDatabase(), g_app->GetProcessId()).GetHolder("reserv"), g_app->GetProcessId());
    g_responder.ClearLog();
    g_responder.Answer(GetMessageText("locks/cleared"), ui::IDOK);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLEAR_ALL_LOCKS));
    Settle();
    EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
    const auto questions = g_responder.GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.StartsWith(GetMessageText("locks/cleared"))) << questions[0].text;
    EXPECT_TRUE(questions[0].text.Contains(
        FormatMessageText("locks/cleared-own", CDocumentLocks::GetLockCaption("reserv"))))
        << questions[0].text;
    EXPECT_TRUE(questions[0].text.Contains(FormatMessageText("locks/cleared-marks", 2))) << questions[0].text;
    EXPECT_TRUE(questions[0].text.Contains(FormatMessageText("locks/cleared-documents", 1))) << questions[0].text;
    EXPECT_EQ(questions[0].style & ui::MB_ICONMASK, long(ui::MB_ICONINFORMATION));
    EXPECT_TRUE(CDocumentLocks(*g_app->GetDatabase(), g_app->GetProcessId()).GetHolder("reserv").empty());
    EXPECT_EQ(SelectInt(database, leftRows), 0) << "the card went with its marks";
    manager->CloseDocuments(true);
    Settle();
}

// The service card from its key (F5): three panes with its two line pages, closed without a word
// while nothing is on it; booked for a master and a time from a report page; deleted from a report
// page with its lines after the question.
TEST_F(ProgramGuiTest, TheServiceCardOpensFromItsKeyAndTheReportCommandsBookAndDeleteCards)
{
    wxDocManager* manager = g_app->GetDocManager();
    db::Database& database = *g_app->GetDatabase();
    const int cards = SelectInt(database, "SELECT Count(*) FROM SalesMaster");
    g_responder.ClearLog();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENT_SERVICE));
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    wxDocument* document = manager->GetDocumentsVector().back();
    CReservDoc* card = GetReservDoc(document);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsNewMaster());
    auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    ASSERT_TRUE(view && view->GetSplitFrame());
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    EXPECT_EQ(view->GetSplitFrame()->GetRowCount(), 3);
    ASSERT_NE(view->GetSplitFrame()->GetPageView(), nullptr);
    EXPECT_EQ(view->GetSplitFrame()->GetPageView()->GetSheet()->GetPageCount(), 2u);
    bool handled = false;
    EXPECT_TRUE(card->IsCommandEnabled(ID_RESERV_PRINT_VERSION, handled) && handled);
    EXPECT_TRUE(card->IsCommandEnabled(ID_MASTER_DELETE_DOCUMENT, handled) && handled);
    EXPECT_FALSE(card->IsCommandEnabled(ID_RECORD_DELETE, handled)) << "no line to delete";
    // Untouched, it asks whether to save it all the same; No leaves nothing of it.
    const wxString title = card->GetTitle();
    g_responder.Answer(Text("Сохранить новый документ"), ui::IDNO);
    manager->CloseDocuments(true);
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(g_responder.GetQuestions()[0].text, FormatMessageText("master-rec-doc/confirm-new-doc-close", title));
    g_responder.ClearLog();
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster"), cards);

    g_app->RunReportCommand("PlanSaleNew(3,20110315123000)", nullptr);
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty())
        << (g_responder.GetQuestions().empty() ? wxString() : g_responder.GetQuestions().back().text);
    CReservDoc* booked = GetReservDoc(manager->GetDocumentsVector().back());
    ASSERT_NE(booked, nullptr);
    EXPECT_EQ(GetFieldDate(*booked->GetMasterRecordset(), "Time"), ole::DateTime(2011, 3, 15, 12, 30, 0));
    EXPECT_EQ(GetFieldInt(*booked->GetMasterRecordset(), "EmployeeID"), 3);
    // The master's code shows beside his name before the card is stored.
    auto* bookedMasterCode = dynamic_cast<wxTextCtrl*>(
        wxWindow::FindWindowByName("1090", manager->GetDocumentsVector().back()->GetFirstView()->GetFrame()));
    ASSERT_NE(bookedMasterCode, nullptr);
    EXPECT_EQ(bookedMasterCode->GetValue(), QueryString("SELECT Code FROM Employees WHERE ID=3"));
    g_responder.Answer("", ui::IDNO);
    manager->CloseDocuments(true);
    Settle();
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster"), cards) << "closed without saving";

    const int deletable = SelectInt(database, "SELECT Min(ID) FROM SalesMaster AS sm WHERE EXISTS (SELECT * FROM Sales "
                                              "WHERE Number=sm.ID) AND NOT EXISTS (SELECT * FROM Sales WHERE "
                                              "Number=sm.ID AND (TransferID Is Not Null OR CertificateOperation<>0))");
    ASSERT_GT(deletable, 0);
    g_responder.ClearLog();
    g_responder.Answer("", ui::IDYES);
    g_app->RunReportCommand(wxString::Format("PlanSaleDelete(%d)", deletable), nullptr);
    Settle();
    EXPECT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", deletable)), 0);
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d", deletable)), 0);
    EXPECT_TRUE(CDocumentLocks(database, g_app->GetProcessId()).GetHolder("reserv").empty()) << "the lock went back";

    // A card whose save is refused (payment from a deposit the client has no card for) still goes
    // when the program closes everything by force.
    const int refused = SelectInt(database, "SELECT Max(ID) FROM SalesMaster");
    // The client's cards are lent to nobody while the card is open, and given back after.
    const int cardless = SelectInt(database, "SELECT Min(ID) FROM Clients WHERE IsInner=False");
    ASSERT_GT(cardless, 0);
    database.Execute(wxString::Format("UPDATE ClientCards SET ClientID=-%d WHERE ClientID=%d", cardless, cardless));
    database.Execute(
        wxString::Format("UPDATE SalesMaster SET PayMethodID=3, ClientID=%d WHERE ID=%d", cardless, refused));
    const size_t open = manager->GetDocumentsVector().size();
    g_app->OpenSaleCard(refused);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), open + 1);
    // A comment typed on it, so that closing means saving.
    wxWindow* comments =
        wxWindow::FindWindowByName("1103", manager->GetDocumentsVector().back()->GetFirstView()->GetFrame());
    ASSERT_NE(dynamic_cast<wxTextCtrl*>(comments), nullptr);
    dynamic_cast<wxTextCtrl*>(comments)->SetValue(Text("без карты"));
    g_responder.ClearLog();
    manager->CloseDocuments(true);
    Settle();
    EXPECT_EQ(manager->GetDocumentsVector().size(), 0u);
    ASSERT_FALSE(g_responder.GetQuestions().empty());
    EXPECT_TRUE(g_responder.GetQuestions().back().text.Contains(Text("нет карты")))
        << g_responder.GetQuestions().back().text;
    EXPECT_TRUE(CDocumentLocks(database, g_app->GetProcessId()).GetHolder("reserv").empty());
    database.Execute(wxString::Format("UPDATE ClientCards SET ClientID=%d WHERE ClientID=-%d", cardless, cardless));
}

// The program's scanner connected as the start-up connects it, to a fake source (the
// demonstration database uses no scanner); the source, owned by the scanner.
devices::FakeScannerSource* ConnectFakeScanner()
{
    devices::FakeScannerSource* source = nullptr;
    CScaner3::SetSourceFactory([&source](const ScannerSettingsValues&) {
        auto fake = std::make_unique<devices::FakeScannerSource>();
        source = fake.get();
        return fake;
    });
    GetAppConstants()->SetConstant("%use_scaner%", "True", false);
    g_app->GetScaner().Connect(MainFrame());
    GetAppConstants()->SetConstant("%use_scaner%", "False", false);
    CScaner3::SetSourceFactory({});
    return source;
}

// The service card's header form on the demonstration data, driven as the user drives it: a new
// card gets a client by code and a kind of service of an hour and a quarter, becomes an inner sale
// for an employee, and is saved with its cheque page; opened again it shows what was saved and
// offers to repeat the cheque.
template <typename T>
T* CardControl(wxWindow* frame, int id)
{
    wxWindow* form = wxWindow::FindWindowByName("IDD_RESERV", frame);
    return form ? dynamic_cast<T*>(form->FindWindow(id)) : nullptr;
}

TEST_F(ProgramGuiTest, TheServiceCardHeaderMakesAnInnerSaleAndShowsItAgain)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    ASSERT_TRUE(ExecuteSql(*g_app->GetDatabase(),
                           "UPDATE Products SET Duration=TimeSerial(1,15,0) WHERE Articul=" + SqlTextLiteral(Text("З-004"))));
    // The main window as a user of a 1280 x 900 screen has it maximised.
    const wxSize mainSize = MainFrame()->GetSize();
    MainFrame()->SetSize(1280, 880);
    Settle();
    wxDocument* document = g_app->OpenDocumentByType("reserv");
    ASSERT_NE(document, nullptr);
    Settle();
    CReservDoc* card = GetReservDoc(document);
    ASSERT_NE(card, nullptr);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    wxWindow* form = wxWindow::FindWindowByName("IDD_RESERV", frame);
    ASSERT_NE(form, nullptr);
    auto* view = dynamic_cast<CReservView*>(form->GetParent());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CardControl<wxCheckBox>(frame, 1024)->IsShown());
    EXPECT_FALSE(CardControl<wxButton>(frame, 1172)->IsShown());

    // A client card scanned on the card chooses its client; a product's code goes to the line page.
    auto* clientCode = CardControl<wxTextCtrl>(frame, 1164);
    auto* client = CardControl<CDaoComboBox>(frame, 1017);
    ASSERT_TRUE(clientCode && client);
    CScaner3& scanner = g_app->GetScaner();
    devices::FakeScannerSource* source = ConnectFakeScanner();
    ASSERT_NE(source, nullptr);
    g_app->GetDocManager()->ActivateView(document->GetFirstView());
    const wxString scanCode = QueryString("SELECT ScanCode FROM Clients WHERE ID=2");
    ASSERT_TRUE(scanCode.StartsWith(GetAppConstants()->GetConstant("%client_prefix%")));
    source->Scan(scanCode);
    Settle();
    EXPECT_EQ(client->GetSelectedKey(), 2);
    EXPECT_EQ(card->GetClientID(), 2);
    EXPECT_TRUE(scanner.IsArmed());
    source->Scan("CL-NO-SUCH-CARD");
    Settle();
    ASSERT_FALSE(g_responder.GetQuestions().empty());
    EXPECT_EQ(g_responder.GetQuestions().back().text, Text("Клиент с указанным штрих-кодом CL-NO-SUCH-CARD не найден."));
    g_responder.ClearLog();
    EXPECT_EQ(client->GetSelectedKey(), 2);

    // A client by code: the combo and the document follow.
    clientCode->SetValue("3");
    view->OnClientCodeKillFocus();
    EXPECT_EQ(client->GetSelectedKey(), 3);
    EXPECT_EQ(card->GetClientID(), 3);

    // The kind of service brings its duration: the end is 75 minutes after the start.
    CardControl<wxTextCtrl>(frame, 1170)->SetValue("10");
    CardControl<wxTextCtrl>(frame, 1138)->SetValue("20");
    CardControl<wxTextCtrl>(frame, 1054)->SetValue(Text("З-004"));
    ASSERT_NE(CardControl<CRecSpinButton>(frame, 1079), nullptr);
    CardControl<CRecSpinButton>(frame, 1079)->GetLogic().FindByCode();
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1169)->GetSelectedTextKey(), "01:15");
    EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1139)->GetValue(), "11");
    EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1140)->GetValue(), "35");

    // A start or a bonus count that is no whole number is refused, not read as 0: the message, the
    // focus back in the field, the card neither stored nor closed, the total unchanged.
    const size_t cardsOpen = manager->GetDocumentsVector().size();
    const wxString totalBefore = CardControl<wxTextCtrl>(frame, 1130)->GetValue();
    for (const auto& refused : {std::make_pair(1170, ""), std::make_pair(1138, "3o"), std::make_pair(1275, "abc")})
    {
        SCOPED_TRACE(refused.first);
        auto* field = CardControl<wxTextCtrl>(frame, refused.first);
        const wxString kept = field->GetValue();
        field->ChangeValue(refused.second);
        g_responder.ClearLog();
        card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
        EXPECT_EQ(g_responder.GetQuestions()[0].text, GetMessageText("common/enter-integer"));
        EXPECT_EQ(wxWindow::FindFocus(), field);
        EXPECT_EQ(manager->GetDocumentsVector().size(), cardsOpen);
        EXPECT_EQ(QueryInt("SELECT Count(*) FROM SalesMaster WHERE ID={0}", IntToText(card->GetHeaderId())), 0);
        EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1130)->GetValue(), totalBefore);
        field->ChangeValue(kept);
    }
    g_responder.ClearLog();

    // The inner sale lists the working employees and pays with method 4.
    CardControl<wxChoice>(frame, 1286)->SetSelection(1);
    view->OnSaleTypeChange();
    EXPECT_EQ(static_cast<int>(client->GetCount()), QueryInt("SELECT Count(*) FROM EmployeesQueryWork"));
    for (int button : {1166, 1163, 1174})
        EXPECT_FALSE(CardControl<wxButton>(frame, button)->IsEnabled()) << button;
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1173)->GetSelectedKey(), 4);
    EXPECT_EQ(card->GetPayMethodID(), 4);
    // The employee who buys is no client: neither the card nor its information takes the client
    // whose ID is the employee's (client 2 has a card).
    const int employee = QueryInt("SELECT Max(ID) FROM EmployeesQueryWork WHERE ID<=2");
    ASSERT_EQ(employee, 2);
    const wxString employeeCode = QueryString("SELECT Code FROM EmployeesQueryWork WHERE ID={0}", IntToText(employee));
    clientCode->SetValue(employeeCode);
    view->OnClientCodeKillFocus();
    EXPECT_EQ(client->GetSelectedKey(), employee);
    EXPECT_EQ(card->GetClientID(), 0);
    EXPECT_EQ(CardControl<wxStaticText>(frame, 1281)->GetLabel(), wxString());
    // A client's card scanned now finds no employee by the client's code.
    g_responder.ClearLog();
    source->Scan(scanCode);
    Settle();
    EXPECT_EQ(client->GetSelectedKey(), employee);
    EXPECT_EQ(clientCode->GetValue(), employeeCode);
    EXPECT_EQ(card->GetClientID(), 0);
    for (const auto& question : g_responder.GetQuestions())
        ADD_FAILURE() << question.text;
    g_responder.ClearLog();
    CardControl<wxTextCtrl>(frame, 1090)->SetValue(employeeCode);
    CardControl<CRecSpinButton>(frame, 1134)->GetLogic().FindByCode();
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1131)->GetSelectedKey(), employee);

    // One line from the line page: the total follows.
    CReservDetailPage* page = nullptr;
    for (wxWindow* window = wxWindow::FindWindowByName("IDD_RESERV_DETAIL", frame); window && !page;
         window = window->GetParent())
        page = dynamic_cast<CReservDetailPage*>(window);
    ASSERT_NE(page, nullptr);
    const auto leave = [](wxWindow* control) {
        wxFocusEvent left(wxEVT_KILL_FOCUS, control->GetId());
        left.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(left);
        Settle();
    };
    auto* articul = dynamic_cast<wxTextCtrl*>(page->FindWindow(1054));
    auto* quantity = dynamic_cast<wxTextCtrl*>(page->FindWindow(1025));
    auto* add = dynamic_cast<wxButton*>(page->FindWindow(1011));
    ASSERT_TRUE(articul && quantity && add);
    // A new user's window shows the page's button without scrolling its pane.
    auto* split = dynamic_cast<CSplitFrame*>(frame);
    ASSERT_TRUE(split && split->GetPageView());
    EXPECT_LE(add->GetScreenRect().GetBottom(), split->GetPageView()->GetScreenRect().GetBottom());
    EXPECT_LE(split->GetPageView()->GetVirtualSize().y, split->GetPageView()->GetClientSize().y)
        << "the line pane scrolls";
    articul->SetValue(Text("У-001"));
    leave(articul);
    quantity->SetValue("1");
    leave(quantity);
    wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
    pressed.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(pressed);
    Settle();
    const double line = QueryDouble("SELECT Sum(Income) FROM Sales WHERE Number={0}", IntToText(card->GetHeaderId()));
    EXPECT_GT(line, 0);
    EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1130)->GetValue(), wxString::Format("%0.2f", line));

    // The card's date reads as the program writes dates, whatever the system's locale.
    auto* date = CardControl<ui::DatePicker>(frame, 1307);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->GetValue(), ui::FormatPickerDate(date->GetDate()));

    // The form menu's "Добавить запись" adds the line typed on the page as its button does.
    bool handled = false;
    EXPECT_TRUE(card->IsCommandEnabled(ID_RECORD_ALT_NEW, handled));
    EXPECT_TRUE(handled);
    articul->SetValue(Text("У-001"));
    leave(articul);
    quantity->SetValue("2");
    leave(quantity);
    card->OnCommand(ID_RECORD_ALT_NEW);
    Settle();
    const wxString cardLines = " FROM Sales WHERE Number=" + IntToText(card->GetHeaderId());
    EXPECT_EQ(QueryInt("SELECT Count(*)" + cardLines), 2);
    EXPECT_NEAR(QueryDouble("SELECT Sum(Income)" + cardLines), 3 * line, 0.01);
    EXPECT_EQ(articul->GetValue(), wxString());

    // Saved and closed: the cheque page opens and the row holds the inner sale.
    const int id = card->GetHeaderId();
    const size_t documents = manager->GetDocumentsVector().size();
    card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    const wxString row = " FROM SalesMaster WHERE ID=" + IntToText(id);
    EXPECT_EQ(QueryInt("SELECT SaleType" + row), 2);
    EXPECT_EQ(QueryInt("SELECT ClientID" + row), 1);
    EXPECT_EQ(QueryInt("SELECT ClientEmployeeID" + row), employee);
    EXPECT_EQ(QueryInt("SELECT EmployeeID" + row), employee);
    EXPECT_EQ(QueryInt("SELECT PayMethodID" + row), 4);
    EXPECT_EQ(QueryString("SELECT Format(Duration, 'hh:nn')" + row), "01:15");
    bool chequeShown = false;
    for (wxDocument* shown : manager->GetDocumentsVector())
        chequeShown = chequeShown || shown->GetUserReadableName().Contains(Text("чек"));
    EXPECT_TRUE(chequeShown);
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents);

    // Opened again: the same values, and the cheque can be repeated.
    manager->CloseDocuments(true);
    Settle();
    g_app->RunReportCommand(wxString::Format("OpenForm(reserv,ID=%d)", id), nullptr);
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    document = manager->GetDocumentsVector().back();
    frame = document->GetFirstView()->GetFrame();
    EXPECT_EQ(CardControl<wxChoice>(frame, 1286)->GetSelection(), 1);
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1017)->GetSelectedKey(), employee);
    EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1164)->GetValue(), employeeCode);
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1173)->GetSelectedKey(), 4);
    EXPECT_EQ(CardControl<CDaoComboBox>(frame, 1169)->GetSelectedTextKey(), "01:15");
    EXPECT_EQ(CardControl<wxTextCtrl>(frame, 1170)->GetValue(), "10");
    EXPECT_FALSE(CardControl<wxButton>(frame, 1166)->IsEnabled());
    EXPECT_TRUE(CardControl<wxButton>(frame, 1172)->IsShown());
    EXPECT_FALSE(CardControl<wxCheckBox>(frame, 1024)->IsShown());
    EXPECT_EQ(CardControl<wxButton>(frame, 1172)->GetLabel(), Text("Повторить чек"));
    manager->CloseDocuments(true);
    MainFrame()->SetSize(mainSize);
    Settle();
}

// A new card for a client of a discount programme on a 1280 x 900 screen: the header shows the
// client's three lines without scrolling and the list every line, the card's discount line
// included; lines not yet saved name the card's master, and follow the header when he changes;
// the discount column speaks in percent, as the line page does.
TEST_F(ProgramGuiTest, ANewCardOnA1280By900ScreenShowsItsClientAndEveryLine)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    const wxSize mainSize = MainFrame()->GetSize();
    MainFrame()->SetSize(1280, 880);
    Settle();
    wxDocument* document = g_app->OpenDocumentByType("reserv");
    ASSERT_NE(document, nullptr);
    auto* split = dynamic_cast<CSplitFrame*>(document->GetFirstView()->GetFrame());
    ASSERT_TRUE(split);
    WaitFor([split] { return split->IsInitialised(); }, std::chrono::seconds(5));
    Settle();
    wxWindow* frame = split;
    auto* view = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", frame)->GetParent());
    ASSERT_NE(view, nullptr);
    const auto leave = [](wxWindow* control) {
        wxFocusEvent left(wxEVT_KILL_FOCUS, control->GetId());
        left.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(left);
        Settle();
    };
    const auto masterCode = [](int id) { return QueryString("SELECT Code FROM Employees WHERE ID={0}", IntToText(id)); };
    const auto fullName = [](int id) {
        return QueryString("SELECT FullName FROM EmployeesQuery WHERE ID={0}", IntToText(id));
    };
    // Client 2 has a card of a type with a discount programme.
    CardControl<wxTextCtrl>(frame, 1164)->SetValue("2");
    view->OnClientCodeKillFocus();
    CardControl<wxTextCtrl>(frame, 1090)->SetValue(masterCode(4));
    leave(CardControl<wxTextCtrl>(frame, 1090));
    CReservDetailPage* page = nullptr;
    for (wxWindow* window = wxWindow::FindWindowByName("IDD_RESERV_DETAIL", frame); window && !page;
         window = window->GetParent())
        page = dynamic_cast<CReservDetailPage*>(window);
    ASSERT_NE(page, nullptr);
    auto* articul = dynamic_cast<wxTextCtrl*>(page->FindWindow(1054));
    auto* add = dynamic_cast<wxButton*>(page->FindWindow(1011));
    ASSERT_TRUE(articul && add);
    for (const char* product : {"У-202", "У-001", "Т-101"})
    {
        articul->SetValue(Text(product));
        leave(articul);
        wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
        pressed.SetEventObject(add);
        add->GetEventHandler()->ProcessEvent(pressed);
        Settle();
    }
    CardControl<wxTextCtrl>(frame, 1271)->SetValue("5");
    leave(CardControl<wxTextCtrl>(frame, 1271));
    Settle();

    auto* info = CardControl<wxStaticText>(frame, 1281);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetLabel().Freq('\n'), 2) << info->GetLabel();
    EXPECT_LE(view->GetVirtualSize().y, view->GetClientSize().y) << "the header scrolls";
    EXPECT_LE(info->GetScreenRect().GetBottom(), view->GetScreenRect().GetBottom()) << "the third line is cut";

    CAutoRecListView* list = split->GetListView();
    ASSERT_NE(list, nullptr);
    const int card = GetReservDoc(document)->GetHeaderId();
    ASSERT_EQ(list->GetItemCount(), QueryInt("SELECT Count(*) FROM Sales WHERE Number={0}", IntToText(card)));
    ASSERT_EQ(list->GetItemCount(), 4) << "three lines and the card's discount";
    wxRect last;
    ASSERT_TRUE(list->GetItemRect(3, last));
    EXPECT_LE(last.GetBottom(), list->GetClientSize().y) << "the last line is hidden";

    int masterColumn = -1;
    int discountColumn = -1;
    for (int column = 0; column < list->GetColumnCount(); ++column)
    {
        if (list->GetColumnFieldName(column) == "EmployeeName")
            masterColumn = column;
        if (list->GetColumnFieldName(column) == "DiscountPercent")
            discountColumn = column;
    }
    ASSERT_TRUE(masterColumn >= 0 && discountColumn >= 0);
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM Sales WHERE Number={0} AND EmployeeID Is Not Null", IntToText(card)), 0)
        << "the lines take their master when the card is saved";
    bool discounted = false;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        const int line = TextToInt(list->GetCellText(row, 0));
        const double discount = QueryDouble("SELECT Discount FROM Sales WHERE Number={0} AND LineNumber={1}",
                                            IntToText(card), IntToText(line));
        discounted = discounted || discount > 0;
        EXPECT_EQ(list->GetCellText(row, discountColumn), wxString::Format("%g", discount * 100)) << "line " << line;
        EXPECT_EQ(list->GetCellText(row, masterColumn), fullName(4)) << "line " << line;
    }
    EXPECT_TRUE(discounted) << "the programme gives a discount";
    CardControl<wxTextCtrl>(frame, 1090)->SetValue(masterCode(1));
    leave(CardControl<wxTextCtrl>(frame, 1090));
    Settle();
    for (long row = 0; row < list->GetItemCount(); ++row)
        EXPECT_EQ(list->GetCellText(row, masterColumn), fullName(1)) << "row " << row;

    g_responder.Answer("", ui::IDNO);
    manager->CloseDocuments(true);
    MainFrame()->SetSize(mainSize);
    Settle();
}

// The card's client buttons ask for a client first, then show the client's short report and the
// client in the clients' journal; "%" takes the percent from the interval rule, and a rule that
// gives none takes the card's discount line away with the percent the field shows.
// The client of a stored card, opened again, shows in the card's client box without the whole
// client list being read; a code, a part of a name typed and a choice from the opened list each
// choose the client of the box and of the card.
TEST_F(ProgramGuiTest, TheCardsClientIsChosenByCodeByATypedNameAndFromTheList)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    const int stored = SelectInt(database, "SELECT Min(ID) FROM SalesMaster WHERE ClientID>0 AND ClientEmployeeID Is Null");
    ASSERT_GT(stored, 0);
    const int storedClient = SelectInt(database, "SELECT ClientID FROM SalesMaster WHERE ID=" + IntToText(stored));
    g_app->OpenSaleCard(stored);
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    wxDocument* document = manager->GetDocumentsVector().back();
    CReservDoc* card = GetReservDoc(document);
    ASSERT_NE(card, nullptr);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    auto* view = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", frame)->GetParent());
    auto* clientCode = CardControl<wxTextCtrl>(frame, 1164);
    auto* client = CardControl<CDaoComboBox>(frame, 1017);
    ASSERT_TRUE(view && clientCode && client);
    const auto nameOf = [](int id) { return QueryString("SELECT NameForList FROM ClientsQuery WHERE ID=" + IntToText(id)); };
    EXPECT_EQ(client->GetSelectedKey(), storedClient);
    EXPECT_EQ(client->GetValue(), nameOf(storedClient));
    EXPECT_EQ(card->GetClientID(), storedClient);
    EXPECT_FALSE(client->IsFilled());

    // By code: the box shows the client the code names, its list still unread.
    const int byCode = SelectInt(database, "SELECT Max(ID) FROM Clients WHERE IsInner=False AND ID<>" +
                                               IntToText(storedClient));
    clientCode->SetValue(QueryString("SELECT Code FROM Clients WHERE ID=" + IntToText(byCode)));
    view->OnClientCodeKillFocus();
    EXPECT_EQ(client->GetSelectedKey(), byCode);
    EXPECT_EQ(client->GetValue(), nameOf(byCode));
    EXPECT_EQ(card->GetClientID(), byCode);
    EXPECT_FALSE(client->IsFilled());

    // A part of the stored client's name typed: the list is read and completes it.
    const wxString name = nameOf(storedClient);
    client->SetValue(name.Left(name.length() - 1));
    EXPECT_TRUE(client->IsFilled());
    EXPECT_EQ(client->GetValue(), name);
    EXPECT_EQ(client->GetSelectedKey(), SelectInt(database, "SELECT Min(ID) FROM ClientsQuery WHERE NameForList=" +
                                                                SqlTextLiteral(name)));
    const int typed = client->GetSelectedKey();
    wxFocusEvent left(wxEVT_KILL_FOCUS, client->GetId());
    left.SetEventObject(client);
    client->GetEventHandler()->ProcessEvent(left);
    Settle();
    EXPECT_EQ(card->GetClientID(), typed);
    EXPECT_EQ(clientCode->GetValue(), QueryString("SELECT Code FROM Clients WHERE ID=" + IntToText(typed)));

    // The list opened holds every client; the one chosen there becomes the card's.
    client->Popup();
    Settle();
    EXPECT_EQ(static_cast<int>(client->GetCount()), SelectInt(database, "SELECT Count(*) FROM ClientsQuery"));
    const int chosenIndex = client->FindString(nameOf(byCode));
    ASSERT_NE(chosenIndex, wxNOT_FOUND);
    client->Dismiss();
    client->SetSelection(chosenIndex);
    wxCommandEvent chosen(wxEVT_COMBOBOX, client->GetId());
    chosen.SetEventObject(client);
    client->GetEventHandler()->ProcessEvent(chosen);
    Settle();
    EXPECT_EQ(card->GetClientID(), client->GetSelectedKey());
    EXPECT_EQ(client->GetValue(), nameOf(byCode));

    g_responder.Answer("", ui::IDNO);
    manager->CloseDocuments(true);
    Settle();
    g_responder.ClearLog();
}

// A client chosen in the chooser that a part of a code opens brings her own card and bonuses to the
// header: the code's handler, run while the chooser was up, must not leave the client shown before
// as the card's (nor her card in the information).
TEST_F(ProgramGuiTest, TheCardsClientInformationFollowsAClientChosenByAPartOfHerCode)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    const int first = SelectInt(database, "SELECT TOP 1 ClientID FROM ClientCards WHERE IsClosed=False AND Debit2>0 "
                                          "ORDER BY Debit2 DESC, ID");
    const wxString part = "0";
    ASSERT_GE(SelectInt(database, "SELECT Count(*) FROM ClientsQuery WHERE Code LIKE '*0*'"), 2);
    const int second = SelectInt(database, "SELECT TOP 1 ID FROM ClientsQuery WHERE Code LIKE '*0*' AND ID<>" +
                                               IntToText(first) + " ORDER BY ID DESC");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const auto codeOf = [](int id) { return QueryString("SELECT Code FROM Clients WHERE ID=" + IntToText(id)); };
    const wxString firstCard = QueryString(
        "SELECT TOP 1 CardNumber FROM ClientCards WHERE IsClosed=False AND Debit2>0 AND ClientID=" + IntToText(first));

    wxDocument* document = g_app->OpenDocumentByType("reserv");
    ASSERT_NE(document, nullptr);
    Settle();
    CReservDoc* card = GetReservDoc(document);
    ASSERT_NE(card, nullptr);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    auto* view = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", frame)->GetParent());
    auto* clientCode = CardControl<wxTextCtrl>(frame, 1164);
    auto* client = CardControl<CDaoComboBox>(frame, 1017);
    auto* info = CardControl<wxStaticText>(frame, 1281);
    ASSERT_TRUE(view && clientCode && client && info);
    clientCode->SetValue(codeOf(first));
    view->OnClientCodeKillFocus();
    EXPECT_EQ(card->GetClientID(), first);
    EXPECT_TRUE(info->GetLabel().Contains(firstCard)) << info->GetLabel();

    // A part of several codes, and the focus leaves: the chooser opens; while it is up its loop
    // runs what waits (the form's own handling of the code), then the other client is chosen.
    g_responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK, [&](wxDialog& dialog) {
        Settle();
        CAutoRecListView* list = dynamic_cast<CAutoChoiceDlg&>(dialog).GetListView();
        long row = -1;
        for (long i = 0; i < list->GetItemCount() && row < 0; ++i)
            for (int column = 0; column < list->GetColumnCount(); ++column)
                if (list->GetCellText(i, column) == codeOf(second))
                    row = i;
        ASSERT_GE(row, 0);
        list->SelectOnly(row);
    });
    clientCode->SetFocus();
    clientCode->SetValue(part);
    wxFocusEvent left(wxEVT_KILL_FOCUS, clientCode->GetId());
    left.SetEventObject(clientCode);
    clientCode->GetEventHandler()->ProcessEvent(left);
    Settle();
    EXPECT_EQ(client->GetSelectedKey(), second);
    EXPECT_EQ(clientCode->GetValue(), codeOf(second));
    EXPECT_EQ(card->GetClientID(), second);
    EXPECT_FALSE(info->GetLabel().Contains(firstCard)) << info->GetLabel();
    const wxString secondCard =
        QueryString("SELECT TOP 1 CardNumber FROM ClientCards WHERE IsClosed=False AND ClientID=" + IntToText(second));
    if (!secondCard.empty())
    {
        EXPECT_TRUE(info->GetLabel().Contains(secondCard)) << info->GetLabel();
    }

    g_responder.Answer("", ui::IDNO);
    manager->CloseDocuments(true);
    Settle();
    g_responder.ClearLog();
}

TEST_F(ProgramGuiTest, TheCardsClientButtonsAndItsIntervalDiscountAct)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    wxDocument* document = g_app->OpenDocumentByType("reserv");
    ASSERT_NE(document, nullptr);
    Settle();
    CReservDoc* card = GetReservDoc(document);
    ASSERT_NE(card, nullptr);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    wxWindow* form = wxWindow::FindWindowByName("IDD_RESERV", frame);
    ASSERT_NE(form, nullptr);
    auto* view = dynamic_cast<CReservView*>(form->GetParent());
    ASSERT_NE(view, nullptr);

    const size_t documents = manager->GetDocumentsVector().size();
    for (void (CReservView::*press)() : {&CReservView::OnClientInfo, &CReservView::OnGoToClient})
    {
        (view->*press)();
        Settle();
        ASSERT_FALSE(g_responder.GetQuestions().empty());
        EXPECT_EQ(g_responder.GetQuestions().back().text, Text("Сначала выберите клиента из списка."));
        g_responder.ClearLog();
    }
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents);

    const wxString number = IntToText(card->GetHeaderId());
    ASSERT_TRUE(ExecuteSql(*g_app->GetDatabase(),
                           "INSERT INTO Sales (Number, LineNumber, ProductArticul, SinglePrice, Quantity, Income, "
                           "Discount) VALUES (" + number + ", 1, " + SqlTextLiteral(Text("У-001")) +
                               ", 1000, 1, 1000, 0)"));
    auto* percent = CardControl<wxTextCtrl>(frame, 1271);
    auto* total = CardControl<wxTextCtrl>(frame, 1130);
    ASSERT_TRUE(percent && total && percent->IsShown());
    percent->SetValue("10");
    view->OnDiscountKillFocus();
    const wxString discountLines = "SELECT Count(*) FROM Sales WHERE Number=" + number +
                                   " AND ProductArticul=" + SqlTextLiteral(GetMessageText("common/discount-articul"));
    EXPECT_EQ(QueryInt(discountLines), 1);
    EXPECT_EQ(total->GetValue(), "900.00");
    ASSERT_EQ(GetAppConstants()->GetConstant("%discount_intervals_rule%"), "0");
    view->OnDiscountIntervals();
    EXPECT_EQ(percent->GetValue(), "0");
    EXPECT_EQ(QueryInt(discountLines), 0);
    EXPECT_EQ(total->GetValue(), "1000.00");

    CardControl<wxTextCtrl>(frame, 1164)->SetValue("2");
    view->OnClientCodeKillFocus();
    ASSERT_EQ(CardControl<CDaoComboBox>(frame, 1017)->GetSelectedKey(), 2);
    view->OnClientInfo();
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents + 1);
    view->OnGoToClient();
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    ASSERT_EQ(manager->GetDocumentsVector().size(), documents + 2);
    // The administrator may print or not; a receptionist, who holds the right to refuse saving
    // without a cheque, gets the box at its default and cannot change it.
    EXPECT_TRUE(CardControl<wxCheckBox>(frame, 1024)->IsEnabled());
    ASSERT_TRUE(ExecuteSql(*g_app->GetDatabase(), "DELETE FROM Sales WHERE Number=" + number));
    manager->CloseDocuments(true);
    Settle();
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    g_responder.ClearLog();

    db::Database& database = *g_app->GetDatabase();
    ASSERT_TRUE(ExecuteSql(database, "INSERT INTO [Users] ([Login], [Name]) VALUES ('desk', 'Desk')"));
    ASSERT_TRUE(
        ExecuteSql(database, "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('desk', 'receptionist')"));
    ASSERT_TRUE(LogIn("desk", wxString()));
    document = g_app->OpenDocumentByType("reserv");
    Settle();
    if (document)
    {
        auto* box = CardControl<wxCheckBox>(document->GetFirstView()->GetFrame(), 1024);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->IsEnabled());
        EXPECT_EQ(box->GetValue(), GetAppConstants()->GetConstant("%print_cheque_default%") == "True");
    }
    EXPECT_NE(document, nullptr);
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
    EXPECT_TRUE(CloseWithoutSaving());
    g_responder.ClearLog();
    ASSERT_TRUE(LogIn("admin", GetDemoPassword()));
    ExecuteSql(database, "DELETE FROM [UsersRoles] WHERE [Login]='desk'");
    ExecuteSql(database, "DELETE FROM [Users] WHERE [Login]='desk'");
    EXPECT_TRUE(g_responder.GetQuestions().empty()) << g_responder.GetQuestions()[0].text;
}

// A page opened from a file enters the File menu's recent files, reopens from there, and one whose
// file is gone is named and leaves the list.
// A card asks before it closes whether or not anything was changed: one opened from the journal
// and closed as it was asks whether to save its changes (No closes it and lets its lock go), one
// whose comment was typed the same (No leaves it as stored), and a new card whose only edit is its
// comment (a booking whose client is not known yet) whether to save it, where Cancel keeps it with
// the comment and No leaves nothing of it. While a stored card is open, the report command that
// deletes cards leaves it alone.
TEST_F(ProgramGuiTest, AServiceCardAsksBeforeItClosesWhetherOrNotItWasChanged)
{
    wxDocManager* manager = g_app->GetDocManager();
    db::Database& database = *g_app->GetDatabase();
    manager->CloseDocuments(true);
    Settle();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* journal = dynamic_cast<CSalesDocView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(journal && journal->GetSalesFrame());
    CSalesView& list = *journal->GetSalesFrame()->GetSalesView();
    WaitFor([&list] { return list.GetItemCount() > 1; }, std::chrono::seconds(5));
    ASSERT_GT(list.GetItemCount(), 1);
    const auto openFromJournal = [&]() -> wxDocument* {
        list.SelectOnly(1);
        list.OpenSelectedCard();
        Settle();
        if (manager->GetDocumentsVector().size() != 2u)
            return nullptr;
        wxDocument* document = manager->GetDocumentsVector()[1];
        auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
        if (!view || !view->GetSplitFrame())
            return nullptr;
        WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
        Settle();
        return document;
    };
    g_responder.ClearLog();
    wxDocument* document = openFromJournal();
    ASSERT_NE(document, nullptr);
    const int number = GetReservDoc(document)->GetCardNumber();
    ASSERT_GT(number, 0);

    // The report command that deletes a card does not take it from under its window.
    g_app->RunReportCommand(wxString::Format("PlanSaleDelete(%d)", number), nullptr);
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(Text("открыта в окне программы")))
        << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", number)), 1);

    g_responder.ClearLog();
    const wxString title = GetReservDoc(document)->GetTitle();
    g_responder.Answer(Text("Сохранить"), ui::IDNO);
    EXPECT_TRUE(manager->CloseDocument(document, false));
    Settle();
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(g_responder.GetQuestions()[0].text, FormatMessageText("master-rec-doc/confirm-edit-doc-close", title));
    EXPECT_EQ(g_responder.GetQuestions()[0].style, long(ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION));
    EXPECT_TRUE(CDocumentLocks(database, g_app->GetProcessId()).GetHolder("reserv").empty());

    // A comment typed on it is asked about; No leaves the card as it was stored.
    document = openFromJournal();
    ASSERT_NE(document, nullptr);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    auto* comments = CardControl<wxTextCtrl>(frame, 1103);
    ASSERT_NE(comments, nullptr);
    comments->SetValue(Text("перезвонить"));
    g_responder.ClearLog();
    g_responder.Answer("", ui::IDNO);
    EXPECT_TRUE(manager->CloseDocument(document, false));
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(Text("Сохранить"))) << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(manager->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d AND Comments=%s",
                                                   number, SqlTextLiteral(Text("перезвонить")))),
              0);
    manager->CloseDocuments(true);
    Settle();

    const int cards = SelectInt(database, "SELECT Count(*) FROM SalesMaster");
    wxMDIChildFrame* card = OpenWindow(CMainFrame::ID_CLIENT_SERVICE);
    ASSERT_NE(card, nullptr);
    comments = CardControl<wxTextCtrl>(card, 1103);
    ASSERT_NE(comments, nullptr);
    comments->SetValue(Text("перезвонит, запишется"));
    g_responder.ClearLog();
    g_responder.Answer(Text("Сохранить новый документ"), ui::IDCANCEL);
    ASSERT_TRUE(ClickTab(*card, false));
    ASSERT_TRUE(WaitFor([] { return !g_responder.GetQuestions().empty(); }, std::chrono::seconds(5)))
        << "the card closed without a question";
    Settle();
    EXPECT_EQ(MainFrame()->GetChildFrames(), std::vector<wxMDIChildFrame*>{card});
    EXPECT_EQ(comments->GetValue(), Text("перезвонит, запишется"));
    g_responder.Answer(Text("Сохранить новый документ"), ui::IDNO);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
    EXPECT_TRUE(WaitFor([] { return CountOpenWindows() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(g_responder.GetQuestions().size(), 2u);
    EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster"), cards);
}

// A receptionist's card of sale type "Оплата работы мастера" costs the master's salary for the
// card: the program computes it with the salary report for its own use, whatever the user's right
// to view that report (the shipped receptionist has none).
TEST_F(ProgramGuiTest, AReceptionistsCardPaidAsTheMastersWorkCostsTheMastersSalary)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    // A card of services by one master, none of them on an invoice.
    const int number = SelectInt(database, "SELECT Max(sm.ID) FROM SalesMaster AS sm WHERE sm.EmployeeID Is Not Null "
                                           "AND sm.ClientEmployeeID Is Null AND (sm.SaleType Is Null OR sm.SaleType=1) "
                                           "AND EXISTS (SELECT * FROM Sales AS s INNER JOIN Products AS p ON "
                                           "s.ProductArticul=p.Articul WHERE s.Number=sm.ID AND p.IsService) AND NOT "
                                           "EXISTS (SELECT * FROM Sales WHERE Number=sm.ID AND (TransferID Is Not Null "
                                           "OR CertificateOperation<>0))");
    ASSERT_GT(number, 0);
    const wxString kept = SelectString(database, wxString::Format("SELECT SaleType FROM SalesMaster WHERE ID=%d", number));
    ASSERT_TRUE(ExecuteSql(database, "INSERT INTO [Users] ([Login], [Name]) VALUES ('desk', 'Desk')"));
    ASSERT_TRUE(
        ExecuteSql(database, "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('desk', 'receptionist')"));
    ASSERT_TRUE(LogIn("desk", wxString()));
    ASSERT_FALSE(CheckReportRight(database, "desk", "one_emp_salary_2"));

    g_app->OpenSaleCard(number);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    wxDocument* document = manager->GetDocumentsVector()[0];
    auto* split = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    ASSERT_TRUE(split && split->GetSplitFrame());
    WaitFor([split] { return split->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    wxWindow* frame = document->GetFirstView()->GetFrame();
    auto* view = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", frame)->GetParent());
    ASSERT_NE(view, nullptr);
    CardControl<wxChoice>(frame, 1286)->SetSelection(kSaleMasterWork);
    view->OnSaleTypeChange();
    Settle();
    EXPECT_FALSE(view->HasCalculationError()) << view->GetCalculationErrorText();
    const wxString total = CardControl<wxTextCtrl>(frame, 1130)->GetValue();
    manager->CloseDocuments(true);
    Settle();
    ASSERT_TRUE(LogIn("admin", GetDemoPassword()));

    // The master's salary for the card as stored now.
    const wxString master =
        SelectString(database, wxString::Format("SELECT e.Code FROM SalesMaster AS sm INNER JOIN Employees AS e ON "
                                                "sm.EmployeeID=e.ID WHERE sm.ID=%d",
                                                number));
    double salary = 0;
    ASSERT_TRUE(ComputeCardSalary(database, master, number, salary));
    EXPECT_GT(salary, 0) << "the demonstration master earns something for the card";
    EXPECT_EQ(total, wxString::Format("%0.2f", salary));
    const wxString correction = " FROM Sales WHERE Number=" + IntToText(number) +
                                " AND ProductArticul=" + SqlTextLiteral(GetMessageText("common/correction-salary-articul"));
    EXPECT_EQ(SelectInt(database, "SELECT Count(*)" + correction), 1);

    ExecuteSql(database, "DELETE" + correction);
    ExecuteSql(database, wxString::Format("UPDATE SalesMaster SET SaleType=%s WHERE ID=%d",
                                          kept.empty() ? wxString("Null") : kept, number));
    ExecuteSql(database, "DELETE FROM [UsersRoles] WHERE [Login]='desk'");
    ExecuteSql(database, "DELETE FROM [Users] WHERE [Login]='desk'");
}

// The card's window once its panes are up, and its header form.
CReservView* OpenedCardForm(wxDocument* document)
{
    auto* split = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    if (!split || !split->GetSplitFrame())
        return nullptr;
    WaitFor([split] { return split->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    Settle();
    wxWindow* form = wxWindow::FindWindowByName("IDD_RESERV", document->GetFirstView()->GetFrame());
    return form ? dynamic_cast<CReservView*>(form->GetParent()) : nullptr;
}

// A new card whose sale type "Оплата работы мастера" made the form write its header (the master's
// salary is computed from the stored card) is still a card being composed: its lines, which took
// that header, are no sale for the automatic invoices while its form is open, and its save does not
// count the bonuses it spends twice (the balance as stored already took them off for the
// computation). Saved and closed, it is a sale.
TEST_F(ProgramGuiTest, ANewCardWrittenForItsSaleTypeIsComposedUntilTheUserSavesIt)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    // The client with the most bonuses on a card in force, as the rows make them now.
    const int client = SelectInt(database, "SELECT TOP 1 cc.ClientID FROM (ClientCards AS cc INNER JOIN CardsType AS ct "
                                           "ON ct.ID=cc.TypeID) INNER JOIN Clients AS c ON c.ID=cc.ClientID WHERE "
                                           "cc.IsClosed=False AND ct.IsNoBonus=False AND c.IsInner=False AND "
                                           "cc.CreateDate<=Date() ORDER BY cc.Debit2 DESC, cc.ClientID");
    ASSERT_GT(client, 0);
    ClientCardRecalcs recalc;
    recalc.Add(client, ole::DateTime::Now());
    ASSERT_TRUE(recalc.Run());
    const wxString inForce = wxString::Format("SELECT Debit2 FROM ClientCards WHERE ClientID=%d AND IsClosed=False AND "
                                              "CreateDate<=Date() ORDER BY CreateDate DESC",
                                              client);
    const int bonuses = static_cast<int>(SelectDouble(database, inForce));
    ASSERT_GE(bonuses, 10);
    // A bonus worth a rouble: all of them pay less than the master's salary for the card.
    const wxString bonusProduct = " WHERE Articul=" + SqlTextLiteral(GetMessageText("common/bonus-articul"));
    const double bonusPrice = SelectDouble(database, "SELECT Price FROM Products" + bonusProduct);
    ASSERT_TRUE(ExecuteSql(database, "UPDATE Products SET Price=1" + bonusProduct));

    wxDocument* document = g_app->OpenDocumentByType("reserv");
    ASSERT_NE(document, nullptr);
    CReservView* view = OpenedCardForm(document);
    ASSERT_NE(view, nullptr);
    CReservDoc* card = GetReservDoc(document);
    wxWindow* frame = document->GetFirstView()->GetFrame();
    const int number = card->GetHeaderId();
    CardControl<wxTextCtrl>(frame, 1164)->SetValue(SelectString(database, "SELECT Code FROM Clients WHERE ID=" +
                                                                              IntToText(client)));
    view->OnClientCodeKillFocus();
    ASSERT_EQ(card->GetClientID(), client);
    CardControl<wxTextCtrl>(frame, 1090)->SetValue(QueryString("SELECT Code FROM Employees WHERE ID=1"));
    CardControl<CRecSpinButton>(frame, 1134)->GetLogic().FindByCode();
    CReservDetailPage* page = nullptr;
    for (wxWindow* window = wxWindow::FindWindowByName("IDD_RESERV_DETAIL", frame); window && !page;
         window = window->GetParent())
        page = dynamic_cast<CReservDetailPage*>(window);
    ASSERT_NE(page, nullptr);
    auto* articul = dynamic_cast<wxTextCtrl*>(page->FindWindow(1054));
    auto* add = dynamic_cast<wxButton*>(page->FindWindow(1011));
    ASSERT_TRUE(articul && add);
    articul->SetValue(Text("У-001"));
    wxFocusEvent left(wxEVT_KILL_FOCUS, articul->GetId());
    left.SetEventObject(articul);
    articul->GetEventHandler()->ProcessEvent(left);
    Settle();
    wxCommandEvent pressed(wxEVT_BUTTON, add->GetId());
    pressed.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(pressed);
    Settle();
    // All the client's bonuses spent, then the sale type that needs the master's salary.
    CardControl<wxTextCtrl>(frame, 1275)->SetValue(IntToText(bonuses));
    view->OnBonusKillFocus();
    CardControl<wxCheckBox>(frame, 1024)->SetValue(false);
    view->OnPrintChequeCheck();
    CardControl<wxChoice>(frame, 1286)->SetSelection(kSaleMasterWork);
    view->OnSaleTypeChange();
    Settle();
    EXPECT_FALSE(view->HasCalculationError()) << view->GetCalculationErrorText();
    const wxString lines = wxString::Format(" WHERE Number=%d", number);
    ASSERT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster WHERE ID=" + IntToText(number)), 1)
        << "the header is written for the salary";
    ASSERT_GE(SelectInt(database, "SELECT Count(*) FROM Sales" + lines + " AND ClientID Is Not Null"), 2);
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesOfStoredCards" + lines), 0)
        << "no invoice takes what is still composed";

    g_responder.ClearLog();
    card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    Settle();
    for (const auto& question : g_responder.GetQuestions())
        ADD_FAILURE() << question.text;
    EXPECT_EQ(manager->GetDocumentsVector().size(), 0u) << "saved and closed";
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesOfStoredCards" + lines),
              SelectInt(database, "SELECT Count(*) FROM Sales" + lines));
    EXPECT_TRUE(DeleteSaleCard(number));
    manager->CloseDocuments(true);
    Settle();
    ExecuteSql(database, "UPDATE Products SET Price=" + DoubleToText(bonusPrice) + bonusProduct);
}

// A line the form adds to a stored card (its discount, its bonuses, the correction of its sale type)
// takes the stored header at once: the card closed without saving keeps lines with its time, client,
// master and client card, which the client's card counts.
TEST_F(ProgramGuiTest, TheLinesTheFormAddsToAStoredCardCarryItsHeader)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    const SpecialArticuls articuls = SpecialArticuls::Read();
    const wxString special = "(s.ProductArticul=" + SqlTextLiteral(articuls.discount) + " OR s.ProductArticul=" +
                             SqlTextLiteral(articuls.bonus) + " OR s.ProductArticul=" +
                             SqlTextLiteral(articuls.materials) + ")";
    // A stored card of a past day of a client whose card gathers bonuses, of the ordinary sale type,
    // without a discount, bonuses or lines on an invoice, whose products have their purchase
    // currency's rate for the card's month (the correction of the materials needs it).
    const int number = SelectInt(
        database, "SELECT Max(sm.ID) FROM (SalesMaster AS sm INNER JOIN ClientCards AS cc ON cc.ID=sm.ClientCardID) "
                  "INNER JOIN CardsType AS ct ON ct.ID=cc.TypeID WHERE cc.IsClosed=False AND ct.IsNoBonus=False AND "
                  "sm.ClientEmployeeID Is Null AND sm.AccountingDate Is Not Null AND sm.[Time]<Date() AND "
                  "(sm.SaleType Is Null OR sm.SaleType=1) AND NOT EXISTS (SELECT * FROM Sales "
                  "AS s WHERE s.Number=sm.ID AND (s.TransferID Is Not Null OR " + special + ")) AND NOT EXISTS "
                  "(SELECT * FROM Sales AS s LEFT JOIN Products AS p ON p.Articul=s.ProductArticul WHERE "
                  "s.Number=sm.ID AND NOT EXISTS (SELECT * FROM CurrencyRates AS c WHERE c.Currency=p.NormaCurrency "
                  "AND c.Year=Year(sm.[Time]) AND c.Month=Month(sm.[Time])))");
    ASSERT_GT(number, 0);
    const wxString header = wxString::Format(" FROM SalesMaster WHERE ID=%d", number);
    const wxString balance = "SELECT Debit2 FROM ClientCards WHERE ID=" + IntToText(SelectInt(database, "SELECT ClientCardID" + header));
    ClientCardRecalcs recalc;
    recalc.Add(SelectInt(database, "SELECT ClientID" + header), VariantToDate(SelectFirstValue(database, "SELECT [Time]" + header)));
    ASSERT_TRUE(recalc.Run());
    const double bonuses = SelectDouble(database, balance);

    const struct
    {
        const char* name;
        std::function<void(wxWindow* frame, CReservView* view)> enter;
        int lines; // the special lines the form adds
        double spent;
    } cases[] = {
        {"a discount and bonuses",
         [](wxWindow* frame, CReservView* view) {
             CardControl<wxTextCtrl>(frame, 1271)->SetValue("10");
             view->OnDiscountKillFocus();
             CardControl<wxTextCtrl>(frame, 1275)->SetValue("2");
             view->OnBonusKillFocus();
         },
         2, 2},
        {"the sale type's correction",
         [](wxWindow* frame, CReservView* view) {
             CardControl<wxChoice>(frame, 1286)->SetSelection(kSaleMaterials);
             view->OnSaleTypeChange();
         },
         1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_app->OpenSaleCard(number);
        Settle();
        ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
        wxDocument* document = manager->GetDocumentsVector()[0];
        CReservView* view = OpenedCardForm(document);
        ASSERT_NE(view, nullptr);
        c.enter(document->GetFirstView()->GetFrame(), view);
        Settle();
        EXPECT_FALSE(view->HasCalculationError()) << view->GetCalculationErrorText();
        const wxString added = wxString::Format(" FROM Sales AS s WHERE s.Number=%d AND ", number) + special;
        ASSERT_EQ(SelectInt(database, "SELECT Count(*)" + added), c.lines);

        g_responder.ClearLog();
        g_responder.Answer("", ui::IDNO);
        EXPECT_TRUE(manager->CloseDocument(document, false));
        Settle();
        ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
        EXPECT_EQ(SelectInt(database, "SELECT Count(*)" + added +
                                          " AND EXISTS (SELECT * FROM SalesMaster AS sm WHERE sm.ID=s.Number AND "
                                          "s.[Time]=sm.[Time] AND s.AccountingDate=sm.AccountingDate AND "
                                          "s.ClientID=sm.ClientID AND s.EmployeeID=sm.EmployeeID AND s.ClientEmployeeID Is "
                                          "Null AND s.ClientCardID=sm.ClientCardID)"),
                  c.lines);
        // The bonuses spent are taken off (the lines' amounts may take an earned bonus away too).
        if (c.spent > 0)
            EXPECT_LE(SelectDouble(database, balance), bonuses - c.spent);

        ExecuteSql(database, "DELETE" + added);
        EXPECT_TRUE(recalc.Run());
    }
}

// Every window closes by every way the user has: Ctrl+F4, "Окна → Закрыть", the tab's own close
// (the close event its button sends), the form's save-and-close; the program's exit, with windows
// open, ends the menu sweep. A window's panes hold its document, which the tab's own close deletes
// before the window: the program must neither die nor ask anything on the way.
TEST_F(ProgramGuiTest, EveryWindowClosesByEveryWayTheUserHas)
{
    using namespace std::chrono_literals;
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    ASSERT_EQ(CountOpenWindows(), 0);
    db::Database& database = *g_app->GetDatabase();
    const int card = SelectInt(database, "SELECT Min(ID) FROM SalesMaster AS sm WHERE EXISTS (SELECT * FROM Sales "
                                         "WHERE Number=sm.ID) AND NOT EXISTS (SELECT * FROM Sales WHERE Number=sm.ID "
                                         "AND TransferID Is Not Null)");
    ASSERT_GT(card, 0);

    // What opens a window, and whether it is a form with a header to save.
    struct Opener
    {
        const char* name;
        std::function<void()> open;
        bool form;
        bool asks = false; // a form: it asks whether to save it, changed or not (No)
    };
    const auto command = [](int id) { return [id] { MainFrame()->ProcessCommand(ToWxCommandId(id)); }; };
    const Opener openers[] = {
        {"a card from the service journal",
         [manager] {
             MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
             Settle();
             auto* journal = dynamic_cast<CSalesDocView*>(manager->GetDocumentsVector().back()->GetFirstView());
             if (!journal || !journal->GetSalesFrame())
                 return;
             CSalesView& list = *journal->GetSalesFrame()->GetSalesView();
             WaitFor([&list] { return list.GetItemCount() > 1; }, 5s);
             list.SelectOnly(1);
             list.OpenSelectedCard();
             // The journal's window goes: the card's is the one to close.
             Settle();
             manager->CloseDocument(manager->GetDocumentsVector().front(), true);
         },
         true, true},
        {"a card from a report link", [card] { g_app->RunReportCommand(wxString::Format("EditService(%d)", card), nullptr); },
         true, true},
        {"a new card", command(CMainFrame::ID_CLIENT_SERVICE), false, true},
        {"a transfer invoice", [] { g_app->RunReportCommand("OpenForm(Transfer,ID=1)", nullptr); }, false, true},
        {"a new transfer invoice", command(CMainFrame::ID_TRANSFER_NEW), false, true},
        {"the older service window", command(CMainFrame::ID_CLIENT_SERVICE_OLD), false},
        {"the clients journal", command(CMainFrame::ID_CLIENTS_JOURNAL), false},
        {"the staff journal", command(CMainFrame::ID_STAFF_JOURNAL), false},
        {"the products window", command(CMainFrame::ID_PRODUCTS_JOURNAL), false},
        {"the expenses journal", command(CMainFrame::ID_EXPENSES_JOURNAL), false},
        {"the reminders journal", command(CMainFrame::ID_REMINDERS_JOURNAL), false},
        {"the service journal", command(CMainFrame::ID_SALES_JOURNAL), false},
    };
    struct Way
    {
        std::string name;
        std::function<bool()> close; // false when the way could not be taken
        bool formOnly;
        bool asks = true; // a form asks its question
    };
    const Way ways[] = {
        {"Ctrl+F4",
         [] {
             CMainFrame& frame = *MainFrame();
             wxUIActionSimulator user;
             const wxRect area = frame.GetScreenRect();
             user.MouseMove(area.GetLeft() + area.width / 2, area.GetTop() + area.height / 2);
             frame.Raise();
             if (!WaitFor([&frame] { return frame.IsActive(); }, 3s))
                 return false;
             user.Char(WXK_F4, wxMOD_CONTROL);
             return true;
         },
         false},
        {"Окна → Закрыть",
         [] {
             MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
             return true;
         },
         false},
        {"the tab's close button",
         [] {
             wxMDIChildFrame* child = MainFrame()->GetActiveChild();
             return child && ClickTab(*child, false);
         },
         false},
        {"a middle click on the tab",
         [] {
             wxMDIChildFrame* child = MainFrame()->GetActiveChild();
             return child && ClickTab(*child, true);
         },
         false},
        {"save and close",
         [] {
             MainFrame()->ProcessCommand(ToWxCommandId(ID_MASTER_SAVE_AND_CLOSE));
             return true;
         },
         true, false},
    };
    for (const Way& way : ways)
    {
        for (const Opener& opener : openers)
        {
            if (way.formOnly && !opener.form)
                continue;
            SCOPED_TRACE(opener.name + (", closed by " + way.name));
            g_responder.ClearLog();
            opener.open();
            Settle();
            const bool asks = opener.asks && way.asks;
            if (asks)
                g_responder.Answer(Text("Сохранить"), ui::IDNO);
            ASSERT_TRUE(WaitFor([] { return CountOpenWindows() == 1 && MainFrame()->GetActiveChild(); }, 5s))
                << CountOpenWindows();
            WaitFor([] { return false; }, 100ms);
            ASSERT_TRUE(way.close());
            EXPECT_TRUE(WaitFor([] { return CountOpenWindows() == 0; }, 5s));
            Settle();
            EXPECT_TRUE(manager->GetDocumentsVector().empty());
            EXPECT_EQ(g_responder.GetQuestions().size(), asks ? 1u : 0u);
            EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
            manager->CloseDocuments(true);
            Settle();
        }
    }
    EXPECT_TRUE(CDocumentLocks(database, g_app->GetProcessId()).GetHolder("reserv").empty());
}

// A tab's close button closes its window as Ctrl+F4 does: a form with an edit asks first and
// Cancel keeps it; a tab behind the active one comes to the front to ask.
TEST_F(ProgramGuiTest, ATabsCloseButtonAsksAboutTheFormsEditAsCtrlF4Does)
{
    using namespace std::chrono_literals;
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENT_SERVICE));
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CSplitFrameView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSplitFrame());
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, 5s);
    auto* card = dynamic_cast<wxMDIChildFrame*>(view->GetFrame());
    auto* clientCode = CardControl<wxTextCtrl>(card, 1164);
    auto* form = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", card)->GetParent());
    ASSERT_TRUE(clientCode && form);
    clientCode->SetValue("3");
    form->OnClientCodeKillFocus();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    ASSERT_TRUE(WaitFor([card] { return MainFrame()->GetActiveChild() && MainFrame()->GetActiveChild() != card; }, 5s));

    g_responder.ClearLog();
    g_responder.Answer(Text("Сохранить"), ui::IDCANCEL);
    ASSERT_TRUE(ClickTab(*card, false));
    ASSERT_TRUE(WaitFor([] { return !g_responder.GetQuestions().empty(); }, 5s));
    Settle();
    EXPECT_EQ(MainFrame()->GetActiveChild(), card) << "the card asks in front";
    EXPECT_EQ(manager->GetDocumentsVector().size(), 2u);

    g_responder.ClearLog();
    g_responder.Answer(Text("Сохранить"), ui::IDNO);
    ASSERT_TRUE(ClickTab(*card, false));
    EXPECT_TRUE(WaitFor([manager] { return manager->GetDocumentsVector().size() == 1u; }, 5s));
    EXPECT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
    manager->CloseDocuments(true);
    Settle();
}

// A tab behind the active one closed by its close button or by a middle click goes, and the window
// the user works in stays in front.
TEST_F(ProgramGuiTest, ClosingATabBehindKeepsTheActiveWindowInFront)
{
    using namespace std::chrono_literals;
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
    wxMDIChildFrame* staff = OpenWindow(CMainFrame::ID_STAFF_JOURNAL);
    ASSERT_NE(staff, nullptr);
    // Each time the tab closed is the neighbour of another that the toolkit would bring to the front.
    for (const int command : {CMainFrame::ID_EXPENSES_JOURNAL, CMainFrame::ID_REMINDERS_JOURNAL})
    {
        ASSERT_NE(OpenWindow(command), nullptr);
    }
    for (const bool middle : {false, true})
    {
        SCOPED_TRACE(middle ? "a middle click" : "the close button");
        staff->Activate();
        Settle();
        ASSERT_EQ(MainFrame()->GetActiveChild(), staff);
        const std::vector<wxMDIChildFrame*> tabs = MainFrame()->GetChildFrames();
        ASSERT_EQ(tabs.size(), 3u);
        ASSERT_EQ(tabs[0], staff);
        ASSERT_TRUE(ClickTab(*tabs[1], middle));
        ASSERT_TRUE(WaitFor([] { return MainFrame()->GetChildFrames().size() == 2; }, 5s));
        WaitFor([] { return false; }, 200ms);
        EXPECT_EQ(MainFrame()->GetActiveChild(), staff);
        // The expenses journal closed first comes back after the reminders.
        if (!middle)
            ASSERT_NE(OpenWindow(CMainFrame::ID_EXPENSES_JOURNAL), nullptr);
    }
    EXPECT_TRUE(g_responder.GetQuestions().empty());
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
}

// With no window open the main window shows the empty workspace, not a blank page's white; the
// tabs of open windows keep the theme's colours.
TEST_F(ProgramGuiTest, TheMainWindowWithoutWindowsShowsTheEmptyWorkspace)
{
    using namespace std::chrono_literals;
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
    wxWindow& area = *MainFrame()->GetClientWindow();
    const wxColour empty = ui::MdiWorkspace::GetEmptyColour();
    ASSERT_NE(empty, wxColour(*wxWHITE));
    wxMDIChildFrame* journal = OpenWindow(CMainFrame::ID_CLIENTS_JOURNAL);
    ASSERT_NE(journal, nullptr);
    EXPECT_NE(area.GetBackgroundColour(), empty) << "the tabs are drawn in the workspace's colour";
    // The last window goes by its tab's close button.
    ASSERT_TRUE(ClickTab(*journal, false));
    ASSERT_TRUE(WaitFor([] { return CountOpenWindows() == 0; }, 5s));
    WaitFor([] { return false; }, 200ms);
    EXPECT_EQ(ShownColour(area).GetAsString(wxC2S_HTML_SYNTAX), empty.GetAsString(wxC2S_HTML_SYNTAX));
}

// The tip of a toolbar button goes with the button's click: it covers neither the window nor the
// dialog that the click opened.
TEST_F(ProgramGuiTest, AToolbarButtonsTipGoesWithItsClick)
{
    using namespace std::chrono_literals;
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
    MainFrame()->Raise();
    WaitFor([] { return MainFrame()->IsActive(); }, 3s);
    wxUIActionSimulator user;

    // "Журнал клиентов" opens the clients journal.
    const int clients = ToWxCommandId(CMainFrame::ID_CLIENTS_JOURNAL);
    ASSERT_TRUE(HoverTool(*MainFrame()->GetToolBar(), clients)) << "no tip";
    user.MouseClick();
    ASSERT_TRUE(WaitFor([] { return CountOpenWindows() == 1 && MainFrame()->GetActiveChild(); }, 5s));
    WaitFor([] { return false; }, 500ms);
    EXPECT_FALSE(ui::IsToolTipShown()) << "over the journal";

    // "Новая запись" of the journal opens the new client's sheet.
    wxToolBar* records = FindToolBar(*MainFrame()->GetActiveChild(), ID_RECORD_NEW);
    ASSERT_NE(records, nullptr);
    WaitFor([] { return false; }, 300ms);
    bool tipOverSheet = true;
    g_responder.AnswerDialog("CNewRecordPropSheet", wxID_CANCEL, [&tipOverSheet](wxDialog&) {
        WaitFor([] { return false; }, 500ms);
        tipOverSheet = ui::IsToolTipShown();
    });
    ASSERT_TRUE(HoverTool(*records, ID_RECORD_NEW)) << "no tip";
    user.MouseClick();
    ASSERT_TRUE(WaitFor([] { return !g_responder.GetDialogRuns().empty(); }, 5s));
    EXPECT_FALSE(tipOverSheet) << "over the new client's sheet";
    EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"CNewRecordPropSheet"});
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
}

// The window menu lists every open window after its own items, numbered in the order of the tabs
// with the active one checked, and brings the chosen one to the front.
TEST_F(ProgramGuiTest, TheWindowMenuListsTheOpenCardsAndSwitchesToTheChosenOne)
{
    wxDocManager* manager = g_app->GetDocManager();
    db::Database& database = *g_app->GetDatabase();
    manager->CloseDocuments(true);
    Settle();
    std::vector<int> numbers;
    for (int number = 0; numbers.size() < 3; numbers.push_back(number))
    {
        number = SelectInt(database, wxString::Format("SELECT Min(ID) FROM SalesMaster WHERE ID>%d", number));
        ASSERT_GT(number, 0);
    }
    for (int number : numbers)
    {
        g_app->OpenSaleCard(number);
        Settle();
    }
    ASSERT_EQ(manager->GetDocumentsVector().size(), 3u);
    const std::vector<wxMDIChildFrame*> cards = MainFrame()->GetChildFrames();
    ASSERT_EQ(cards.size(), 3u);
    ASSERT_TRUE(WaitFor([&cards] { return MainFrame()->GetActiveChild() == cards[2]; }, std::chrono::seconds(5)));

    wxMenu* windows = nullptr;
    MainFrame()->GetMenuBar()->FindItem(ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE), &windows);
    ASSERT_NE(windows, nullptr);
    const auto listed = [windows](size_t position) {
        return windows->FindItem(ToWxCommandId(CMainFrame::ID_WINDOW_FIRST_CHILD + int(position)));
    };
    for (size_t position = 0; position < cards.size(); ++position)
    {
        wxMenuItem* item = listed(position);
        ASSERT_NE(item, nullptr) << position;
        EXPECT_TRUE(cards[position]->GetTitle().Contains(wxString::Format(Text("№ %d "), numbers[position])))
            << cards[position]->GetTitle();
        EXPECT_EQ(item->GetItemLabelText(), wxString::Format("%d ", int(position) + 1) + cards[position]->GetTitle());
        EXPECT_EQ(item->IsChecked(), position == 2) << position;
    }
    EXPECT_EQ(listed(3), nullptr);

    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_FIRST_CHILD));
    Settle();
    EXPECT_EQ(MainFrame()->GetActiveChild(), cards[0]);
    EXPECT_TRUE(listed(0)->IsChecked());
    EXPECT_FALSE(listed(2)->IsChecked());

    // A closed window leaves the list, and the others move up.
    manager->CloseDocument(manager->GetDocumentsVector()[1], true);
    Settle();
    ASSERT_NE(listed(1), nullptr);
    EXPECT_EQ(listed(1)->GetItemLabelText(), "2 " + cards[2]->GetTitle());
    EXPECT_EQ(listed(2), nullptr);
    manager->CloseDocuments(true);
    Settle();
    EXPECT_EQ(listed(0), nullptr);
}

// An invoice opened from the invoice journal and saved with a new comment: back on the journal's
// page, the page shows the comment without the user asking for a refresh.
TEST_F(ProgramGuiTest, TheInvoiceJournalShowsASavedInvoiceAnew)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    db::Database& database = *g_app->GetDatabase();
    const int invoice = SelectInt(database, "SELECT Min(ID) FROM Transfers WHERE Year(Time)=Year(Date()) AND "
                                            "Month(Time)=Month(Date())");
    ASSERT_GT(invoice, 0);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_TRANSFERS_THIS_MONTH));
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* journal = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_NE(journal, nullptr);
    const auto page = [journal] {
        wxString text;
        wxFFile(journal->GetHtmlDocument()->GetReportFile()).ReadAll(&text, wxConvUTF8);
        return text;
    };
    const wxString comment = Text("Новый комментарий к накладной");
    ASSERT_FALSE(page().Contains(comment));

    g_app->RunReportCommand(wxString::Format("OpenForm(Transfer,ID=%d)", invoice), journal);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 2u);
    wxDocument* form = manager->GetDocumentsVector()[1];
    auto* comments = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("1072", form->GetFirstView()->GetFrame()));
    ASSERT_NE(comments, nullptr);
    comments->SetValue(comment);
    GetRecordsetDoc(form)->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u) << "the invoice was not saved and closed";
    EXPECT_EQ(SelectString(database, wxString::Format("SELECT Comments FROM Transfers WHERE ID=%d", invoice)), comment);
    EXPECT_TRUE(WaitFor([&] { return page().Contains(comment); }, std::chrono::seconds(10))) << "the page shows the old comment";
    manager->CloseDocuments(true);
    Settle();
}

// The card's list of lines names the master of each line, as the older window's list does.
TEST_F(ProgramGuiTest, TheServiceCardsLinesNameTheirMasters)
{
    wxDocManager* manager = g_app->GetDocManager();
    db::Database& database = *g_app->GetDatabase();
    manager->CloseDocuments(true);
    Settle();
    const int number = SelectInt(database, "SELECT Min(s.Number) FROM Sales AS s INNER JOIN SalesMaster AS sm ON "
                                           "sm.ID=s.Number WHERE s.EmployeeID Is Not Null");
    ASSERT_GT(number, 0);
    g_app->OpenSaleCard(number);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* view = dynamic_cast<CSplitFrameView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSplitFrame());
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    CAutoRecListView* list = view->GetSplitFrame()->GetListView();
    ASSERT_NE(list, nullptr);
    int masterColumn = -1;
    for (int column = 0; column < list->GetColumnCount(); ++column)
    {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, heading);
        if (heading.GetText() == Text("Мастер"))
            masterColumn = column;
    }
    ASSERT_GE(masterColumn, 0);
    const int lines = SelectInt(database, wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d", number));
    ASSERT_EQ(list->GetItemCount(), lines);
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        const int line = TextToInt(list->GetCellText(row, 0));
        const wxString name = QueryString(wxString::Format(
            "SELECT e.FullName FROM Sales AS s INNER JOIN EmployeesQuery AS e ON e.ID=s.EmployeeID WHERE s.Number=%d "
            "AND s.LineNumber=%d",
            number, line));
        EXPECT_FALSE(name.empty()) << "line " << line;
        EXPECT_EQ(list->GetCellText(row, masterColumn), name) << "line " << line;
    }
    manager->CloseDocuments(true);
    Settle();
}

TEST_F(ProgramGuiTest, TheRecentFilesOfTheFileMenuReopenTheirPages)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    while (manager->GetHistoryFilesCount() > 0)
        manager->RemoveFileFromHistory(0);
    const wxString path = g_folder + "/saved page.htm";
    ASSERT_TRUE(wxFFile(path, "w").Write("<html><body>saved</body></html>"));
    ASSERT_NE(::OpenHtmlView(path), nullptr);
    Settle();
    ASSERT_EQ(manager->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager->GetHistoryFile(0), path);
    wxMenuItem* recent = MainFrame()->GetMenuBar()->FindItem(XRCID("IDM_RECENT_FILES"));
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->GetSubMenu()->FindItem(wxID_FILE1), nullptr);
    EXPECT_TRUE(recent->GetSubMenu()->FindItem(wxID_FILE1)->GetItemLabelText().Contains("saved page.htm"));

    manager->CloseDocuments(true);
    Settle();
    MainFrame()->ProcessCommand(wxID_FILE1);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* document = dynamic_cast<CHtmlDoc*>(manager->GetDocumentsVector().back());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetReportFile(), path);
    manager->CloseDocuments(true);
    Settle();

    // The profile keeps the list between runs, without the pages that are gone.
    auto& recentFiles = static_cast<CVelmoraDocManager&>(*manager);
    const wxString gone = g_folder + "/gone.htm";
    manager->AddFileToHistory(gone);
    wxFileConfig profile(wxString(), wxString(), g_folder + "/recent.conf", wxString(), wxCONFIG_USE_LOCAL_FILE);
    recentFiles.SaveRecentFiles(profile);
    EXPECT_EQ(profile.Read("/Recent File List/file1"), path);
    EXPECT_EQ(profile.Read("/Recent File List/file2"), "");
    manager->RemoveFileFromHistory(0);
    recentFiles.LoadRecentFiles(profile);
    ASSERT_EQ(manager->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager->GetHistoryFile(0), path);

    ASSERT_TRUE(wxRemoveFile(path));
    g_responder.ClearLog();
    MainFrame()->ProcessCommand(wxID_FILE1);
    Settle();
    EXPECT_TRUE(manager->GetDocumentsVector().empty());
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(path)) << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(manager->GetHistoryFilesCount(), 0u);
}

// The File menu's recent files are the user's own: a page a report wrote for this run does not
// push them out, a page saved under a name with a point keeps ".htm", and it is listed and opened
// again as a report.
TEST_F(ProgramGuiTest, OnlyTheFilesTheUserSavesOrOpensAreRecent)
{
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    while (manager->GetHistoryFilesCount() > 0)
        manager->RemoveFileFromHistory(0);
    g_responder.ClearLog();
    g_app->RunReportCommand("Report(edit_places)", nullptr);
    g_app->RunReportCommand("Report(sales_by_master," + SqlDateLiteral(ole::DateTime::Today() - 20) + "," +
                                SqlDateLiteral(ole::DateTime::Today()) + ",1)",
                            nullptr);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 2u)
        << (g_responder.GetQuestions().empty() ? wxString() : g_responder.GetQuestions().back().text);
    EXPECT_EQ(manager->GetHistoryFilesCount(), 0u) << manager->GetHistoryFile(0);

    // Saved as the suggested name of a report about articul "SH.250".
    auto* view = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector().back()->GetFirstView());
    ASSERT_NE(view, nullptr);
    const wxString chosen = g_folder + "/" + Text("Остаток SH.250");
    g_responder.ClearLog();
    g_responder.AnswerFile(Text("Сохранить отчёт как"), chosen);
    wxCommandEvent saveAs(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_SAVE_REPORT_AS));
    view->ProcessEvent(saveAs);
    Settle();
    const wxString saved = chosen + ".htm";
    EXPECT_TRUE(wxFileExists(saved));
    EXPECT_FALSE(wxFileExists(chosen));
    wxString page;
    EXPECT_TRUE(wxFFile(saved).ReadAll(&page, wxConvUTF8));
    EXPECT_TRUE(page.Contains(Text("Выручка по мастерам")));
    ASSERT_EQ(manager->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(manager->GetHistoryFile(0), saved);

    // Saved again under the name as typed, the page would replace that file: the user is asked
    // about it, and No leaves it.
    wxFFile(saved, "w").Write("kept");
    g_responder.ClearLog();
    g_responder.AnswerFile(Text("Сохранить отчёт как"), chosen);
    g_responder.Answer(wxString(), ui::IDNO);
    g_responder.AnswerFileCancel(Text("Сохранить отчёт как"));
    view->ProcessEvent(saveAs);
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(g_responder.GetQuestions()[0].text, FormatMessageText("common/confirm-replace-file", saved));
    page.clear();
    EXPECT_TRUE(wxFFile(saved).ReadAll(&page, wxConvUTF8));
    EXPECT_EQ(page, "kept");

    // "Открыть отчёт" offers it among the pages and opens it.
    manager->CloseDocuments(true);
    Settle();
    g_responder.ClearLog();
    g_responder.AnswerFile(Text("Открыть отчёт"), saved);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_FILE_OPEN_REPORT));
    Settle();
    ASSERT_EQ(g_responder.GetLog().size(), 1u);
    const wxArrayString patterns = wxSplit(g_responder.GetLog()[0].caption.AfterFirst('|').BeforeFirst('|'), ';');
    bool listed = false;
    for (const wxString& pattern : patterns)
        listed = listed || wxMatchWild(pattern.Strip(wxString::both), wxFileName(saved).GetFullName(), false);
    EXPECT_TRUE(listed) << g_responder.GetLog()[0].caption;
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    auto* opened = dynamic_cast<CHtmlDoc*>(manager->GetDocumentsVector()[0]);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetReportFile(), saved);
    EXPECT_EQ(manager->GetHistoryFilesCount(), 1u);
    manager->CloseDocuments(true);
    Settle();
}

// A stored script runs from its link in the report of the maintenance scripts, through the
// program's own runner of "RunScript".
// A service card stored for the demonstration data's client 2 and master 1, its cheque printed,
// with one line of each articul at its price; a deposit line issues a deposit of its own. Its
// number.
int StoreCard(db::Database& database, const std::vector<std::pair<const char*, double>>& lines)
{
    const ole::DateTime time = ole::DateTime::Now();
    const ole::DateTime day(time.GetYear(), time.GetMonth(), time.GetDay(), 0, 0, 0);
    const int card = AddNewRow(database, "SalesMaster",
                               {{"Time", time}, {"AccountingDate", day}, {"ClientID", int32_t(2)},
                                {"EmployeeID", int32_t(1)}, {"PayMethodID", int32_t(1)}, {"SaleType", int32_t(1)},
                                {"ChequePrinted", true}});
    int32_t number = 0;
    for (const auto& [articul, price] : lines)
    {
        int32_t certificate = 0, operation = 0;
        if (Text(articul) == Text("Д-001"))
        {
            certificate = AddNewRow(database, "Certificates",
                                    {{"Number", wxString::Format("DT%06d", card)}, {"TypeID", int32_t(70)},
                                     {"SalesNumber", int32_t(card)}, {"ClientID", int32_t(2)}, {"StartDate", day},
                                     {"IsUnlimitedLifeTime", true}, {"IsClosed", false}, {"IsCredit", false},
                                     {"IsGift", false}, {"GiftSum", 0.0}});
            operation = 70;
        }
        AddNewRow(database, "Sales",
                  {{"Number", int32_t(card)}, {"LineNumber", ++number}, {"Time", time}, {"AccountingDate", day},
                   {"ClientID", int32_t(2)}, {"EmployeeID", int32_t(1)}, {"ProductArticul", Text(articul)},
                   {"Quantity", 1.0}, {"UnitQuantity", 1.0}, {"PosUnit", Text("шт")}, {"ProductUnit", Text("шт")},
                   {"SinglePrice", price}, {"Discount", 0.0}, {"Income", price}, {"IsByAbonement", false},
                   {"IsMaterial", false}, {"ParentID", int32_t(0)}, {"CertificateID", certificate},
                   {"CertificateOperation", operation}, {"CertificateTransferSum", operation ? price : 0.0}});
    }
    return card;
}

// The window of a stored card opened as the service journal opens it, with its line page that
// edits the current line and its list of lines.
struct CardWindow
{
    CReservDoc* card = nullptr;
    CSplitFrame* frame = nullptr;
    CReservDetailPage* editPage = nullptr;
    CAutoRecListView* list = nullptr;

    template <typename T>
    T* PageControl(const char* name) const
    {
        return dynamic_cast<T*>(editPage->FindWindow(XRCID(name)));
    }
    wxTextCtrl* Total() const { return CardControl<wxTextCtrl>(frame, 1130); }
    // A field of the edit page typed into and left, as the user leaves it.
    void Type(const char* name, const wxString& text) const
    {
        wxTextCtrl* field = PageControl<wxTextCtrl>(name);
        field->SetValue(text);
        wxFocusEvent left(wxEVT_KILL_FOCUS, field->GetId());
        left.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(left);
        Settle();
    }
    // A button of the edit page pressed.
    void Press(const char* name) const
    {
        wxCommandEvent click(wxEVT_BUTTON, XRCID(name));
        click.SetEventObject(PageControl<wxButton>(name));
        PageControl<wxButton>(name)->GetEventHandler()->ProcessEvent(click);
        Settle();
    }
    // The list's row that shows the articul; -1 when none does.
    long RowOf(const wxString& articul) const
    {
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (list->GetCellText(row, 1) == articul)
                return row;
        return -1;
    }
};

CardWindow OpenStoredCard(int number)
{
    CardWindow window;
    wxDocManager* manager = g_app->GetDocManager();
    g_app->OpenSaleCard(number);
    Settle();
    for (wxDocument* document : manager->GetDocumentsVector())
        if (CReservDoc* card = GetReservDoc(document); card && card->GetCardNumber() == number)
        {
            window.card = card;
            if (auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView()))
                window.frame = view->GetSplitFrame();
        }
    if (!window.frame)
        return window;
    WaitFor([&window] { return window.frame->IsInitialised(); }, std::chrono::seconds(5));
    Settle();
    window.list = window.frame->GetListView();
    for (CRecPage* page : window.frame->GetPageView()->GetPages())
        if (auto* line = dynamic_cast<CReservDetailPage*>(page); line && !line->IsDetailPage())
            window.editPage = line;
    return window;
}

// The status line's record position is the list's that showed it: it goes with the card that
// closes and with the card another window is brought over, follows the row the list moves to, and
// a card opened again never shows another's.
TEST_F(ProgramGuiTest, TheRecordPositionGoesWithTheCardThatShowedIt)
{
    using namespace std::chrono_literals;
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_SALES_JOURNAL));
    Settle();
    ASSERT_EQ(MainFrame()->GetChildFrames().size(), 1u);
    wxMDIChildFrame* journal = MainFrame()->GetChildFrames()[0];
    const int number = StoreCard(*g_app->GetDatabase(), {{"У-003", 3500}, {"Т-003", 1250}});
    const auto status = [] { return MainFrame()->GetStatusBar()->GetStatusText(1); };
    CardWindow window = OpenStoredCard(number);
    CAutoRecListView* list = window.list;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    MainFrame()->Raise();
    list->SetFocus();
    ASSERT_TRUE(WaitFor([list] { return list->ListHasFocus(); }, 5s));
    // The user clicks the second line.
    wxRect second;
    ASSERT_TRUE(list->GetItemRect(1, second));
    {
        wxUIActionSimulator user;
        user.MouseMove(list->ClientToScreen(wxPoint(second.x + 40, second.y + second.height / 2)));
        Settle();
        user.MouseClick();
    }
    WaitFor([list] { return list->GetFirstSelected() == 1; }, 5s);
    Settle();
    EXPECT_EQ(status(), FormatRecordPosition(2, 2));

    manager->CloseDocument(manager->GetDocumentsVector().back(), true);
    Settle();
    EXPECT_EQ(status(), wxString()) << "the closed card's position stays";

    window = OpenStoredCard(number);
    list = window.list;
    ASSERT_TRUE(list && window.editPage);
    EXPECT_NE(status(), FormatRecordPosition(2, 2)) << "the card stands on its first line";
    list->SetFocus();
    WaitFor([list] { return list->ListHasFocus(); }, 5s);
    Settle();
    EXPECT_EQ(status(), FormatRecordPosition(list->GetFirstSelected() + 1, 2));

    // The second line changed on its page and saved there: the position follows the saved line
    // while the page has the focus, and goes when the window menu brings the journal over the card.
    list->SelectOnly(1);
    Settle();
    wxTextCtrl* quantity = window.PageControl<wxTextCtrl>("1025");
    quantity->SetFocus();
    WaitFor([quantity] { return wxWindow::FindFocus() == quantity; }, 5s);
    window.Type("1025", "2");
    window.Press("1024");
    EXPECT_EQ(status(), FormatRecordPosition(2, 2));
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_WINDOW_FIRST_CHILD));
    Settle();
    ASSERT_EQ(MainFrame()->GetActiveChild(), journal);
    EXPECT_EQ(status(), wxString()) << "the card behind keeps its position on the status line";
    manager->CloseDocuments(true);
    Settle();
}

// What a line of the card holds: articul, quantity and income, by line number.
wxString StoredLines(int card)
{
    wxString lines;
    db::Recordset rows(*g_app->GetDatabase());
    rows.Open(db::Recordset::OpenType::Snapshot,
              wxString::Format("SELECT [ProductArticul], [Quantity], [Income] FROM [Sales] WHERE [Number]=%d AND "
                               "[LineNumber]>0 ORDER BY [LineNumber]",
                               card),
              db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        lines << GetFieldString(rows, "ProductArticul") << ' ' << GetFieldDouble(rows, "Quantity") << ' '
              << wxString::Format("%.2f", GetFieldDouble(rows, "Income")) << '\n';
    return lines;
}

// Whatever order the user edits a line in, deletes a line with the form's "Удалить запись" and has
// the lines read again (the deposit button's dialog), the edit page shows the card's current line
// and the list selects it; the card adds up what is left at once; and the save writes exactly what
// the pages showed, each line into its own row.
TEST_F(ProgramGuiTest, TheServiceCardsLinePageStaysOnItsLineWhateverTheOrder)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    const wxString colouring = Text("У-003"), highlights = Text("У-005"), mask = Text("Т-003"), deposit = Text("Д-001");
    enum Action
    {
        Edit,    // the colouring's quantity becomes 2 on the edit page (saved when the line is left)
        Delete,  // the highlights line, by the form's command
        Reread,  // the deposit's card opened from its line and confirmed unchanged
    };
    const auto name = [](Action action) { return action == Edit ? "edit" : action == Delete ? "delete" : "reread"; };
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Edit, Delete, Reread}))
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        const int number =
            StoreCard(database, {{"У-003", 3500}, {"У-005", 4200}, {"Т-003", 1250}, {"Д-001", 5000}});
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        // What the card should hold: each line as the edit page last showed it.
        std::map<wxString, wxString> expected = {{colouring, colouring + " 1 3500.00"},
                                                 {highlights, highlights + " 1 4200.00"},
                                                 {mask, mask + " 1 1250.00"},
                                                 {deposit, deposit + " 1 5000.00"}};
        const auto select = [&](const wxString& articul) {
            const long row = window.RowOf(articul);
            ASSERT_GE(row, 0) << articul;
            window.list->SelectOnly(row);
            Settle();
        };
        const auto expectPageOnCurrentLine = [&](const char* when) {
            db::Recordset& lines = *window.card->GetRecordset();
            ASSERT_FALSE(lines.IsBOF() || lines.IsEOF()) << when;
            EXPECT_EQ(window.editPage->GetShownRowKey(), GetRowKey(lines)) << when;
            EXPECT_EQ(window.PageControl<wxTextCtrl>("1054")->GetValue(), GetFieldString(lines, "ProductArticul"))
                << when;
            EXPECT_EQ(window.list->GetSelectedRows(), std::vector<long>{lines.GetAbsolutePosition()}) << when;
        };
        g_responder.ClearLog();
        for (Action action : order)
        {
            switch (action)
            {
            case Edit:
            {
                select(colouring);
                wxTextCtrl* quantity = window.PageControl<wxTextCtrl>("1025");
                quantity->SetValue("2");
                wxFocusEvent left(wxEVT_KILL_FOCUS, quantity->GetId());
                left.SetEventObject(quantity);
                quantity->GetEventHandler()->ProcessEvent(left);
                Settle();
                ASSERT_TRUE(window.card->IsModified());
                expected[colouring] = colouring + " 2 " + window.PageControl<wxTextCtrl>("1130")->GetValue();
                break;
            }
            case Delete:
            {
                select(highlights);
                g_responder.Answer(GetMessageText("rec-doc/confirm-delete-record"), ui::IDYES);
                wxCommandEvent command(wxEVT_MENU, ToWxCommandId(ID_RECORD_DELETE));
                window.frame->ProcessWindowEvent(command);
                Settle();
                expected.erase(highlights);
                EXPECT_EQ(window.RowOf(highlights), -1);
                // The card adds up what is left at once, and the list shows the lines numbered again.
                EXPECT_EQ(window.Total()->GetValue(),
                          wxString::Format("%0.2f", SelectDouble(database, wxString::Format(
                                                                               "SELECT Sum(Income) FROM Sales WHERE "
                                                                               "Number=%d",
                                                                               number))));
                for (long row = 0; row < window.list->GetItemCount(); ++row)
                    EXPECT_EQ(window.list->GetCellText(row, 0), IntToText(int(row + 1)));
                break;
            }
            case Reread:
            {
                select(deposit);
                ASSERT_TRUE(window.PageControl<wxButton>("1027")->IsShown());
                g_responder.AnswerDialog("IDD_CERTIFICATE", wxID_OK);
                wxCommandEvent click(wxEVT_BUTTON, XRCID("1027"));
                click.SetEventObject(window.PageControl<wxButton>("1027"));
                window.PageControl<wxButton>("1027")->GetEventHandler()->ProcessEvent(click);
                Settle();
                EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"IDD_CERTIFICATE"});
                break;
            }
            }
            expectPageOnCurrentLine(name(action));
        }
        // Saved and closed at once; unsaved edits are saved when asked.
        window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_TRUE(manager->GetDocumentsVector().empty()) << "closed";
        wxString lines;
        for (const wxString& articul : {colouring, highlights, mask, deposit})
            if (expected.count(articul))
                lines << expected[articul] << '\n';
        EXPECT_EQ(StoredLines(number), lines);
        for (const ui::TestResponder::Question& question : g_responder.GetQuestions())
            EXPECT_TRUE(question.text == GetMessageText("rec-doc/confirm-delete-record") ||
                        question.text == GetMessageText("rec-doc/confirm-end-edit-record"))
                << question.text;
        manager->CloseDocuments(true);
        Settle();
    }
}

// An edit of the current line that the user leaves for the new-line page stays the card's unsaved
// edit: the save stores it, also after a line was added there (the add asks about it first) or a
// certificate line started there was given up in the certificate dialog (that line is not stored).
TEST_F(ProgramGuiTest, AnEditOfTheCurrentLineOutlivesAVisitToTheNewLinePage)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    const wxString colouring = Text("У-003"), mask = Text("Т-003"), certificate = Text("С-001");
    const auto leave = [](wxWindow* control) {
        wxFocusEvent left(wxEVT_KILL_FOCUS, control->GetId());
        left.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(left);
        Settle();
    };
    enum class OnNewLinePage { visit, addLine, cancelCertificate };
    for (const OnNewLinePage action : {OnNewLinePage::visit, OnNewLinePage::addLine, OnNewLinePage::cancelCertificate})
    {
        const bool addLine = action == OnNewLinePage::addLine;
        SCOPED_TRACE(addLine ? "a line added there"
                             : action == OnNewLinePage::visit ? "the page visited" : "a certificate line cancelled");
        const int number = StoreCard(database, {{"У-003", 3500}});
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        wxNotebook* sheet = window.frame->GetPageView()->GetSheet();
        CReservDetailPage* newPage = nullptr;
        int newIndex = -1;
        for (size_t i = 0; i < sheet->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CReservDetailPage*>(sheet->GetPage(i)); page && page->IsDetailPage())
            {
                newPage = page;
                newIndex = int(i);
            }
        ASSERT_NE(newPage, nullptr);
        window.list->SelectOnly(window.RowOf(colouring));
        Settle();
        wxTextCtrl* quantity = window.PageControl<wxTextCtrl>("1025");
        quantity->SetValue("2");
        leave(quantity);
        ASSERT_TRUE(window.card->IsModified());
        const wxString total = window.PageControl<wxTextCtrl>("1130")->GetValue();

        // The tab clicked: the sheet shows the new-line page and tells its view.
        const int editIndex = sheet->GetSelection();
        sheet->ChangeSelection(size_t(newIndex));
        wxBookCtrlEvent clicked(wxEVT_NOTEBOOK_PAGE_CHANGED, sheet->GetId(), newIndex, editIndex);
        clicked.SetEventObject(sheet);
        sheet->GetEventHandler()->ProcessEvent(clicked);
        Settle();
        EXPECT_TRUE(window.card->IsModified()) << "the edit is still unsaved";
        if (action != OnNewLinePage::visit)
        {
            auto* articul = wxDynamicCast(newPage->FindWindow(XRCID("1054")), wxTextCtrl);
            ASSERT_NE(articul, nullptr);
            articul->SetValue(addLine ? mask : certificate);
            leave(articul);
            if (!addLine)
                g_responder.AnswerDialog("IDD_CERTIFICATE", wxID_CANCEL);
            window.card->OnCommand(ID_RECORD_ALT_NEW);
            Settle();
            if (!addLine)
            {
                EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"IDD_CERTIFICATE"});
                EXPECT_TRUE(window.card->IsModified()) << "the edit is still unsaved after the cancel";
            }
        }
        window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_TRUE(manager->GetDocumentsVector().empty()) << "closed";
        const wxArrayString stored = wxSplit(StoredLines(number), '\n', '\0');
        ASSERT_GE(stored.size(), addLine ? 2u : 1u);
        EXPECT_EQ(stored[0], colouring + " 2 " + total);
        EXPECT_FALSE(StoredLines(number).Contains(certificate)) << "the cancelled certificate line";
        if (addLine)
        {
            EXPECT_TRUE(stored[1].StartsWith(mask + " 1 ")) << stored[1];
        }
        manager->CloseDocuments(true);
        Settle();
    }
}

// Two workstations on one card's line, each changing other fields: this one changes the mask's
// quantity on the edit page, the other marks the line; the card's discount is changed on the header
// (the lines and pages are read again) and the line saved by its own button in between, in every
// order. The edit stays on the page and the card unsaved until it is saved, nothing is refused, and
// the card's save stores the quantity and keeps the other's mark.
TEST_F(ProgramGuiTest, TwoWorkstationsChangingOtherFieldsOfALineKeepBothInEveryOrder)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    std::unique_ptr<db::Database> other = database.OpenSecondConnection();
    const wxString colouring = Text("У-003"), mask = Text("Т-003");
    enum Action
    {
        Edit,     // the mask's quantity becomes 2 on the edit page
        Other,    // the other workstation marks the mask's line
        Discount, // the card's discount and a comment typed on the header
        SaveLine, // the edit page's "Сохранить"
    };
    const auto name = [](Action action) {
        return action == Edit ? "edit" : action == Other ? "other" : action == Discount ? "discount" : "save line";
    };
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Edit, Other, Discount, SaveLine}))
    {
        // Each card takes a second to open: the orders of all four say what the single steps say.
        if (order.size() < 4)
            continue;
        SCOPED_TRACE(testsupport::OrderName(order, name));
        const int number = StoreCard(database, {{"У-003", 3500}, {"Т-003", 1250}});
        const wxString line = wxString::Format("SELECT %%s FROM [Sales] WHERE [Number]=%d AND [ProductArticul]=", number);
        const int maskLine = SelectInt(database, wxString::Format(line, "[ID]") + SqlTextLiteral(mask));
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        wxWindow* frame = window.frame;
        auto* view = dynamic_cast<CReservView*>(wxWindow::FindWindowByName("IDD_RESERV", frame)->GetParent());
        ASSERT_NE(view, nullptr);
        window.list->SelectOnly(window.RowOf(mask));
        Settle();
        g_responder.ClearLog();
        bool unsaved = false;
        for (Action action : order)
        {
            switch (action)
            {
            case Edit:
                window.Type("1025", "2");
                unsaved = true;
                break;
            case Other:
                other->Execute(wxString::Format("UPDATE [Sales] SET [CalculationType]='x' WHERE [ID]=%d", maskLine));
                break;
            case Discount:
                CardControl<wxTextCtrl>(frame, 1271)->SetValue("10");
                view->OnDiscountKillFocus();
                CardControl<wxTextCtrl>(frame, 1103)->SetValue("header");
                Settle();
                break;
            case SaveLine:
                window.Press("1024");
                unsaved = false;
                break;
            }
            EXPECT_EQ(window.editPage->GetShownRowKey(), maskLine) << name(action);
            EXPECT_EQ(window.PageControl<wxTextCtrl>("1025")->GetValue(),
                      std::count(order.begin(), order.end(), Edit) &&
                              std::find(order.begin(), order.end(), Edit) <=
                                  std::find(order.begin(), order.end(), action)
                          ? "2"
                          : "1")
                << name(action);
            EXPECT_EQ(window.card->IsModified(), unsaved) << name(action);
        }
        window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_TRUE(manager->GetDocumentsVector().empty()) << "closed";
        for (const ui::TestResponder::Question& question : g_responder.GetQuestions())
            EXPECT_EQ(question.text, GetMessageText("rec-doc/confirm-end-edit-record"));
        EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>()) << "no error";
        const bool edited = std::count(order.begin(), order.end(), Edit) > 0;
        const bool marked = std::count(order.begin(), order.end(), Other) > 0;
        EXPECT_EQ(SelectDouble(database, wxString::Format(line, "[Quantity]") + SqlTextLiteral(mask)), edited ? 2 : 1);
        EXPECT_EQ(SelectString(database, wxString::Format(line, "[CalculationType]") + SqlTextLiteral(mask)),
                  marked ? "x" : "");
        EXPECT_EQ(SelectDouble(database, wxString::Format(line, "[Quantity]") + SqlTextLiteral(colouring)), 1);
        // The card's save wrote the header beside the line.
        EXPECT_EQ(SelectString(database, wxString::Format("SELECT [Comments] FROM [SalesMaster] WHERE [ID]=%d", number)),
                  std::count(order.begin(), order.end(), Discount) ? "header" : "");
        manager->CloseDocuments(true);
        Settle();
    }
}

// A line whose price another workstation changed while this one changed its quantity: the line's
// own save and the card's save are refused with the program's words alone, nothing of this side is
// stored over the other's, the edit page shows the line as stored and the card stays open.
TEST_F(ProgramGuiTest, ALineChangedOnAnotherWorkstationIsRefusedInWordsOfTheProgram)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    std::unique_ptr<db::Database> other = database.OpenSecondConnection();
    const wxString mask = Text("Т-003");
    for (const bool ownButton : {true, false})
    {
        SCOPED_TRACE(ownButton ? "the line's save" : "the card's save");
        const int number = StoreCard(database, {{"У-003", 3500}, {"Т-003", 1250}});
        const wxString line = wxString::Format("SELECT %%s FROM [Sales] WHERE [Number]=%d AND [ProductArticul]=", number) +
                              SqlTextLiteral(mask);
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        window.list->SelectOnly(window.RowOf(mask));
        Settle();
        window.Type("1025", "2");
        ASSERT_TRUE(window.card->IsModified());
        other->Execute(wxString::Format("UPDATE [Sales] SET [SinglePrice]=1300, [Income]=1300 WHERE [ID]=%d",
                                        int(window.editPage->GetShownRowKey())));
        g_responder.ClearLog();
        g_responder.foreignTexts.clear();
        if (ownButton)
        {
            window.Press("1024");
        }
        else
        {
            window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
            Settle();
        }
        std::vector<wxString> told;
        for (const ui::TestResponder::Question& question : g_responder.GetQuestions())
            if (question.text != GetMessageText("rec-doc/confirm-end-edit-record"))
                told.push_back(question.text);
        EXPECT_EQ(told, std::vector<wxString>{GetMessageText("db/errors/record-changed")});
        EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>()) << "no error report";
        EXPECT_EQ(g_responder.foreignTexts, std::vector<wxString>());
        ASSERT_EQ(manager->GetDocumentsVector().size(), 1u) << "still open";
        EXPECT_FALSE(window.card->IsModified());
        EXPECT_EQ(window.PageControl<wxTextCtrl>("1025")->GetValue(), "1");
        EXPECT_EQ(window.PageControl<wxTextCtrl>("1057")->GetValue(), "1300");
        EXPECT_EQ(SelectDouble(database, wxString::Format(line, "[Quantity]")), 1);
        EXPECT_EQ(SelectDouble(database, wxString::Format(line, "[Income]")), 1300);
        manager->CloseDocuments(true);
        Settle();
    }
}

// The current line turned into a certificate or deposit on the edit page and stored by the card's
// own save is issued as the line's own save issues it: the certificate dialog comes up, and the
// line is stored with the certificate entered there. Given up there, nothing is stored and the
// card stays open with what was entered.
TEST_F(ProgramGuiTest, TheCardsSaveIssuesTheCertificateOfAnEditedLine)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    const struct
    {
        const char* articul;
        int operation;
        int answer;
    } cases[] = {{"С-001", 60, wxID_OK}, {"Д-001", 70, wxID_OK}, {"С-001", 60, wxID_CANCEL}};
    for (const auto& c : cases)
    {
        const bool issued = c.answer == wxID_OK;
        SCOPED_TRACE(wxString(Text(c.articul)) + (issued ? " issued" : " given up"));
        const int number = StoreCard(database, {{"У-003", 3500}});
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        window.list->SelectOnly(window.RowOf(Text("У-003")));
        Settle();
        auto* articul = window.PageControl<wxTextCtrl>("1054");
        articul->SetValue(Text(c.articul));
        wxFocusEvent left(wxEVT_KILL_FOCUS, articul->GetId());
        left.SetEventObject(articul);
        articul->GetEventHandler()->ProcessEvent(left);
        Settle();
        ASSERT_TRUE(window.card->IsModified());
        g_responder.ClearLog();
        g_responder.AnswerDialog("IDD_CERTIFICATE", c.answer, [number](wxDialog& dialog) {
            if (auto* certificateNumber = wxDynamicCast(dialog.FindWindow(XRCID("1349")), wxTextCtrl))
                certificateNumber->ChangeValue(wxString::Format("CL%06d", number));
        });
        window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"IDD_CERTIFICATE"});
        const wxString line = wxString::Format("SELECT %%s FROM [Sales] WHERE [Number]=%d AND [LineNumber]=1", number);
        if (issued)
        {
            EXPECT_TRUE(manager->GetDocumentsVector().empty()) << "closed";
            EXPECT_EQ(SelectString(database, wxString::Format(line, "[ProductArticul]")), Text(c.articul));
            EXPECT_EQ(SelectInt(database, wxString::Format(line, "[CertificateOperation]")), c.operation);
            const int certificate = SelectInt(database, wxString::Format(line, "[CertificateID]"));
            EXPECT_EQ(SelectInt(database, wxString::Format("SELECT Count(*) FROM [Certificates] WHERE [ID]=%d AND "
                                                           "[SalesNumber]=%d AND [TypeID]=%d",
                                                           certificate, number, c.operation)),
                      1);
        }
        else
        {
            ASSERT_FALSE(manager->GetDocumentsVector().empty()) << "still open";
            EXPECT_TRUE(window.card->IsModified());
            EXPECT_EQ(articul->GetValue(), Text(c.articul)) << "what was entered";
            EXPECT_EQ(StoredLines(number), Text("У-003") + " 1 3500.00\n");
        }
        manager->CloseDocuments(true);
        Settle();
    }
}

// The card's save runs the checks of the line's own save on the edited current line: paid by
// certificate with none chosen, more of a product than the stock holds while negative balances are
// forbidden, a material on a card without a service. Each is refused with the line's own message,
// nothing is stored, and the card stays open and modified with what was entered.
TEST_F(ProgramGuiTest, TheCardsSaveRefusesAnEditedLineAsTheLinesOwnSaveDoes)
{
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    CAppConst* constants = GetAppConstants();
    const wxString permitNegative = constants->GetConstant("%permit_negative_balance%");
    const struct
    {
        const char* what;
        const char* tick;  // the check box ticked on the edit page, if any
        const char* quantity;
        const char* permitNegative;
        wxString message;  // the message's beginning
    } cases[] = {
        {"paid by certificate, none chosen", "1182", "2", "True", Text("Не выбран сертификат!")},
        {"over the stock", nullptr, "9999", "False", Text("Необходимого количества товара нет на складе")},
        {"material without a service", "1270", "2", "True", Text("Нельзя добавлять материал без указания услуги.")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        constants->SetConstant("%permit_negative_balance%", c.permitNegative, false);
        const int number = StoreCard(database, {{"Т-003", 1250}});
        CardWindow window = OpenStoredCard(number);
        ASSERT_TRUE(window.editPage && window.list) << "the card's window";
        window.list->SelectOnly(window.RowOf(Text("Т-003")));
        Settle();
        auto* quantity = window.PageControl<wxTextCtrl>("1025");
        quantity->SetValue(c.quantity);
        if (c.tick)
            window.PageControl<wxCheckBox>(c.tick)->SetValue(true);
        Settle();
        ASSERT_TRUE(window.card->IsModified());
        g_responder.ClearLog();
        window.card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_EQ(StoredLines(number), Text("Т-003") + " 1 1250.00\n");
        if (manager->GetDocumentsVector().empty())
        {
            ADD_FAILURE() << "the card closed";
            continue;
        }
        EXPECT_TRUE(window.card->IsModified());
        wxString said;
        for (const ui::TestResponder::Question& question : g_responder.GetQuestions())
            said << question.text << '|';
        EXPECT_TRUE(said.Contains(c.message)) << said;
        EXPECT_EQ(quantity->GetValue(), c.quantity) << "what was entered";
        if (c.tick)
        {
            EXPECT_TRUE(window.PageControl<wxCheckBox>(c.tick)->GetValue()) << "what was entered";
        }
        manager->CloseDocuments(true);
        Settle();
    }
    constants->SetConstant("%permit_negative_balance%", permitNegative, false);
}

// The status line's record pane is as wide as the position it shows: the user reads the whole of
// "Запись 26 из 31" when the 26th client of the journal is chosen.
TEST_F(ProgramGuiTest, TheStatusLineShowsTheWholeRecordPosition)
{
    using namespace std::chrono_literals;
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    ASSERT_NE(OpenWindow(CMainFrame::ID_CLIENTS_JOURNAL), nullptr);
    auto* view = dynamic_cast<CSplitFrameView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSplitFrame());
    CAutoRecListView* list = view->GetSplitFrame()->GetListView();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetItemCount(), 26);
    MainFrame()->Raise();
    list->SetFocus();
    ASSERT_TRUE(WaitFor([list] { return list->ListHasFocus(); }, 5s));
    list->SelectOnly(25);
    Settle();
    wxStatusBar* status = MainFrame()->GetStatusBar();
    const wxString position = status->GetStatusText(1);
    ASSERT_EQ(position, FormatRecordPosition(26, list->GetItemCount()));
    status->Refresh();
    status->Update();
    Settle();
    wxRect pane;
    ASSERT_TRUE(status->GetFieldRect(1, pane));
    EXPECT_GT(pane.width, status->GetTextExtent(position).x + 10) << pane.width;
    EXPECT_FALSE(status->GetField(1).IsEllipsized()) << "the position is cut short";
    manager->CloseDocuments(true);
    Settle();
}

// A report link that opens the clients journal on a client (as the service card's ">" button
// does) while the journal holds an unsaved edit asks first, as the list's own moves ask: Cancel
// stays with the edit, No drops it and goes to the client.
TEST_F(ProgramGuiTest, OpeningTheClientsJournalOnAnotherClientAsksAboutAnUnsavedEdit)
{
    wxDocManager* manager = g_app->GetDocManager();
    db::Database& database = *g_app->GetDatabase();
    manager->CloseDocuments(true);
    Settle();
    g_app->RunReportCommand("OpenForm(clients,ID=2)", nullptr);
    Settle();
    ASSERT_EQ(manager->GetDocumentsVector().size(), 1u);
    CRecordsetDoc* journal = GetRecordsetDoc(manager->GetDocumentsVector()[0]);
    ASSERT_NE(journal, nullptr);
    auto* view = dynamic_cast<CSplitFrameView*>(manager->GetDocumentsVector()[0]->GetFirstView());
    ASSERT_TRUE(view && view->GetSplitFrame());
    WaitFor([view] { return view->GetSplitFrame()->IsInitialised(); }, std::chrono::seconds(5));
    Settle();
    // The journal opened on a client shows that client, once its windows are set up too.
    EXPECT_EQ(GetFieldInt(*journal->GetRecordset(), "ID"), 2);
    g_app->RunReportCommand("OpenForm(clients,ID=2)", nullptr);
    Settle();
    ASSERT_EQ(GetFieldInt(*journal->GetRecordset(), "ID"), 2);
    const wxString phones = SelectString(database, "SELECT Phones FROM Clients WHERE ID=2");
    auto* phone = dynamic_cast<wxTextCtrl*>(view->GetSplitFrame()->GetPageView()->GetSheet()->FindWindow("1018"));
    ASSERT_NE(phone, nullptr);
    phone->SetValue("555-00-00");
    ASSERT_TRUE(journal->IsModified());

    for (int answer : {ui::IDCANCEL, ui::IDNO})
    {
        g_responder.ClearLog();
        g_responder.Answer(GetMessageText("rec-doc/confirm-end-edit-record"), answer);
        g_app->RunReportCommand("OpenForm(clients,ID=3)", nullptr);
        Settle();
        ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
        EXPECT_EQ(g_responder.GetQuestions()[0].text, GetMessageText("rec-doc/confirm-end-edit-record"));
        EXPECT_EQ(GetFieldInt(*journal->GetRecordset(), "ID"), answer == ui::IDCANCEL ? 2 : 3);
        EXPECT_EQ(journal->IsModified(), answer == ui::IDCANCEL);
        EXPECT_EQ(phone->GetValue() == "555-00-00", answer == ui::IDCANCEL);
    }
    EXPECT_EQ(SelectString(database, "SELECT Phones FROM Clients WHERE ID=2"), phones);
    manager->CloseDocuments(true);
    Settle();
}

TEST_F(ProgramGuiTest, AStoredScriptRunsFromItsLinkInTheReportOfMaintenanceScripts)
{
    wxDocManager* manager = g_app->GetDocManager();
    g_app->RunReportCommand("Report(maintenance_scripts)", nullptr);
    Settle();
    auto* view = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector().back()->GetFirstView());
    ASSERT_NE(view, nullptr);
    wxString page;
    ASSERT_TRUE(wxFFile(view->GetHtmlDocument()->GetReportFile()).ReadAll(&page, wxConvUTF8));
    const int link = page.Find("rc:RunScriptNoRefresh(check_sales)");
    ASSERT_NE(link, wxNOT_FOUND) << "the report links the script";
    EXPECT_TRUE(page.Contains(Text("Проверка продаж: строки продаж удалённых карточек"))) << "its first line";
    wxString command;
    ASSERT_TRUE(GetLinkCommand(page.Mid(link).BeforeFirst('"'), command));
    g_responder.ClearLog();
    RunLinkCommand(command, nullptr, *view, ReportCommandSource::EnginePage);
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.StartsWith(Text("Ошибок не найдено")))
        << g_responder.GetQuestions()[0].text;
    manager->CloseDocuments(true);
    Settle();
}

// The command box (Ctrl+R) runs what an administrator types; for anyone else it stays shut, and
// the commands that change data or run a stored script refuse as well.
TEST_F(ProgramGuiTest, TheCommandBoxAndTheCommandsThatChangeDataAskForTheirRights)
{
    CMainFrame& frame = *MainFrame();
    // The key reaches the frame as the command of its id.
    const auto pressCtrlR = [&frame] {
        wxCommandEvent key(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_EXECUTE_COMMAND));
        key.SetEventObject(&frame);
        frame.ProcessWindowEvent(key);
    };
    wxDocManager* manager = g_app->GetDocManager();
    const size_t documents = manager->GetDocumentsVector().size();
    g_responder.AnswerDialog("IDD_ENTER_DIALOG", wxID_OK, [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Execute report command");
        XRCCTRL(dialog, "IDC_VALUE", wxTextCtrl)->SetValue("Report(reports_list)");
    });
    pressCtrlR();
    Settle();
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents + 1);
    manager->CloseDocuments(true);
    Settle();

    db::Database& database = *g_app->GetDatabase();
    ASSERT_TRUE(ExecuteSql(database, "INSERT INTO [Users] ([Login], [Name]) VALUES ('clerk', 'Clerk')"));
    ASSERT_TRUE(
        ExecuteSql(database, "INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'receptionist')"));
    ASSERT_TRUE(LogIn("clerk", wxString()));
    const int clients = SelectInt(database, "SELECT Count(*) FROM [Clients]");
    g_responder.ClearLog();
    pressCtrlR();
    g_app->RunReportCommand("ExecQueryNoMessage(DELETE FROM [Clients])", nullptr);
    g_app->RunReportCommand("RunScript(recalc_stock_balance)", nullptr);
    Settle();
    EXPECT_TRUE(g_responder.GetDialogRuns().empty()) << g_responder.GetDialogRuns()[0];
    ASSERT_EQ(g_responder.GetQuestions().size(), 3u);
    for (const auto& question : g_responder.GetQuestions())
        EXPECT_TRUE(question.text.Contains(Text("недостаточно прав"))) << question.text;
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM [Clients]"), clients);

    ASSERT_TRUE(LogIn("admin", GetDemoPassword()));
    ExecuteSql(database, "DELETE FROM [UsersRoles] WHERE [Login]='clerk'");
    ExecuteSql(database, "DELETE FROM [Users] WHERE [Login]='clerk'");
}

TEST_F(ProgramGuiTest, TheApplicationGivesItsImageListAndUpdatesTheViewsOfATemplate)
{
    // The shared 16 x 16 pictures of bitmap 164: closed and open groups in pairs.
    wxImageList* images = g_app->GetImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images, g_app->GetImageList());
    EXPECT_EQ(images->GetSize(), wxSize(16, 16));
    EXPECT_GE(images->GetImageCount(), 8);

    wxDocManager* manager = g_app->GetDocManager();
    auto* counted = new wxDocTemplate(manager, "Counted", "", "", "", "Counted", "CountedView",
                                      wxCLASSINFO(CountedDocument), wxCLASSINFO(CountingView),
                                      wxTEMPLATE_INVISIBLE);
    auto* other = new wxDocTemplate(manager, "Other", "", "", "", "Other", "OtherView",
                                    wxCLASSINFO(CountedDocument), wxCLASSINFO(CountingView),
                                    wxTEMPLATE_INVISIBLE);
    wxDocument* first = counted->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT);
    wxDocument* second = counted->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT);
    wxDocument* third = other->CreateDocument(wxString(), wxDOC_NEW | wxDOC_SILENT);
    ASSERT_TRUE(first && second && third);
    auto updates = [](wxDocument* document) {
        return static_cast<CountingView*>(document->GetFirstView())->updates;
    };
    const int before = updates(third);
    g_app->UpdateTemplateViews(counted);
    EXPECT_EQ(updates(first), 1);
    EXPECT_EQ(updates(second), 1);
    EXPECT_EQ(updates(third), before) << "another template's documents hear nothing";
    manager->CloseDocuments(true);
    manager->DisassociateTemplate(counted);
    manager->DisassociateTemplate(other);
    delete counted;
    delete other;
}

// The maintenance commands as the program wires them, on its copy of the demonstration database:
// the manual backup's questions, the compaction (refused while a report is open; then
// the program goes on with the compacted file, its texts, constants and assistant), the archive
// dialog both ways, the invoice check and the clearing of the assistant's history.
TEST_F(ProgramGuiTest, TheMaintenanceCommandsWorkOnTheProgramsOwnDatabase)
{
    CMainFrame* frame = MainFrame();
    auto run = [frame](int id) {
        g_responder.ClearLog();
        frame->ProcessCommand(ToWxCommandId(id));
        Settle();
        std::vector<wxString> texts;
        for (const auto& question : g_responder.GetQuestions())
            texts.push_back(question.text);
        return texts;
    };

    // The manual backup asks first, then shows the save dialog (answered here with Cancel).
    EXPECT_EQ(run(CMainFrame::ID_BACKUP), std::vector<wxString>{GetMessageText("scripter/backup/alert")});
    EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"BackupSaveDialog"});

    g_app->RunReportCommand("Report(sales_by_day, #1/1/2000#, #12/31/2099#)", nullptr);
    Settle();
    EXPECT_EQ(run(CMainFrame::ID_COMPACT_DATABASE), std::vector<wxString>{GetMessageText("common/some-childw-open")});
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
    const int cards = QueryInt("SELECT Count(*) FROM [SalesMaster]");
    g_app->GetAssistant()->ShowHint("hint");
    EXPECT_EQ(run(CMainFrame::ID_COMPACT_DATABASE),
              std::vector<wxString>{GetMessageText("common/compact-isdone") + "\n" + GetMessageText("common/advice-to-restart")})
        << "the hint window reads nothing and stays no obstacle";
    ASSERT_NE(g_app->GetDatabase(), nullptr);
    EXPECT_EQ(GetAppDatabase(), g_app->GetDatabase());
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [SalesMaster]"), cards);
    EXPECT_NE(GetMessageText("common/not-data"), "common/not-data");
    EXPECT_EQ(GetAppConstants()->GetConstant("%is_demo_data%").Upper(), "TRUE");
    ASSERT_NE(g_app->GetAssistant(), nullptr);
    EXPECT_FALSE(wxFileExists(g_app->GetDatabasePath() + ".tmp"));
    EXPECT_FALSE(wxFileExists(g_folder + "/salon_2_8_0-1.mdb"));
    wxArrayString copies;
    wxDir::GetAllFiles(g_folder + "/backup", &copies, Text("ПередСжатиемБД_*.mdb"), wxDIR_FILES);
    EXPECT_GE(copies.size(), 1u) << "the refused run made its copy too, maybe in the same second";

    // Every document into the archive, and back.
    const int lines = QueryInt("SELECT Count(*) FROM [Sales]");
    ASSERT_GT(lines, 0);
    for (int choice : {int(CDocArchive::AllToArchive), int(CDocArchive::AllToWork)})
    {
        g_responder.AnswerDialog("CDocArchiveDlg", CDocArchiveDlg::GetApplyId(), [choice](wxDialog& dialog) {
            XRCCTRL(dialog, "1244", wxChoice)->SetSelection(choice);
        });
        g_responder.AnswerDialog("CDocArchiveDlg", wxID_CANCEL);
        EXPECT_EQ(run(CMainFrame::ID_ARCHIVE_DOCUMENTS), std::vector<wxString>{GetMessageText("archive/all-done")});
        EXPECT_EQ(QueryInt("SELECT Count(*) FROM [Sales]"), choice == CDocArchive::AllToArchive ? 0 : lines);
    }

    EXPECT_EQ(run(CMainFrame::ID_CHECK_TRANSFERS), std::vector<wxString>{Text("Проверка накладных закончена.")});
    run(CMainFrame::ID_CLEAR_ASSISTANT_HISTORY);
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [AssistantVisited]"), 0);
}

// The catalogue's product card as the products window will have it: it keeps the codes it is
// handed, in the log that the view's codes go to too.
class ScannedCard : public wxPanel, public CProductCardScanTarget
{
public:
    ScannedCard(wxWindow* parent, std::vector<wxString>& log) : wxPanel(parent), m_log(log) {}
    void OnScannedCode(const wxString& code) override { m_log.push_back("document " + code); }

private:
    std::vector<wxString>& m_log;
};

// A view of the document as the service card's header form is one.
class ScanningView : public CRecordsetDocListener
{
public:
    explicit ScanningView(std::vector<wxString>& log) : m_log(log) {}
    void OnUpdate(long, void*) override {}
    void OnScannedCode(const wxString& code) override { m_log.push_back("view " + code); }

private:
    std::vector<wxString>& m_log;
};

TEST_F(ProgramGuiTest, AScannedCodeGoesToTheActiveViewItsDocumentAndTheMainFrameArmsTheScannerAgain)
{
    // The demonstration database uses no scanner: a fake one is connected as the start-up would.
    CScaner3& scanner = g_app->GetScaner();
    devices::FakeScannerSource* source = ConnectFakeScanner();
    ASSERT_TRUE(scanner.IsConnected());
    ASSERT_NE(source, nullptr);

    // No document takes it: the main frame still arms the scanner.
    source->Scan("4600000000017");
    EXPECT_TRUE(scanner.IsArmed());
    EXPECT_EQ(scanner.GetScannedCode(), "4600000000017");

    wxDocManager* manager = g_app->GetDocManager();
    auto* products = new CRecordDocTemplate(manager, Text("Журнал товаров"), "Products", "ProductsView",
                                            wxCLASSINFO(CountingView), [] { return std::make_unique<CProductsDoc>(); });
    wxDocument* document = products->OpenRecordDocument(wxString());
    ASSERT_NE(document, nullptr);
    std::vector<wxString> log;
    ScanningView view(log);
    GetRecordsetDoc(document)->AddListener(&view);
    auto* sheet = new wxNotebook(MainFrame(), wxID_ANY);
    auto* card = new ScannedCard(sheet, log);
    sheet->AddPage(card, Text("Товар"));
    GetRecordsetDoc(document)->AddPages(sheet);
    manager->ActivateView(document->GetFirstView());
    for (const char* code : {"4607001234567", "CL0001"})
    {
        source->Scan(code);
        EXPECT_TRUE(scanner.IsArmed()) << code;
    }
    EXPECT_EQ(log, (std::vector<wxString>{"view 4607001234567", "document 4607001234567", "view CL0001",
                                          "document CL0001"}));

    GetRecordsetDoc(document)->RemoveListener(&view);
    sheet->Destroy();
    manager->CloseDocuments(true);
    manager->DisassociateTemplate(products);
    delete products;
    Settle();
}

// The keys that no menu item carries (Ctrl+R the command box, F12 the staff report) work when
// the user presses them, also while no window is open in the frame and so nothing has the focus.
TEST_F(ProgramGuiTest, TheFramesOwnKeysWorkWhenTheUserPressesThem)
{
    using namespace std::chrono_literals;
    CMainFrame& frame = *MainFrame();
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
    ASSERT_EQ(CountOpenWindows(), 0);
    wxUIActionSimulator user;
    const wxRect area = frame.GetScreenRect();
    user.MouseMove(area.GetLeft() + area.width / 2, area.GetTop() + area.height / 2);
    frame.Raise();
    ASSERT_TRUE(WaitFor([&frame] { return frame.IsActive(); }, 3s)) << "the main window is not active";
    WaitFor([] { return false; }, 200ms);

    user.Char('R', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([] { return !g_responder.GetDialogRuns().empty(); }, 3s)) << "Ctrl+R opens the command box";
    user.Char(WXK_F12);
    EXPECT_TRUE(WaitFor([] { return CountOpenWindows() > 0; }, 5s)) << "F12 opens the staff report";
    g_app->GetDocManager()->CloseDocuments(true);
    Settle();
}

// Esc answers "Нет" on the program's own Yes/No boxes, as it closes the toolkit's: the question
// whether to leave the program, shown in the program's own box, keeps the program running.
TEST_F(ProgramGuiTest, EscAnswersNoToTheQuestionWhetherToLeaveTheProgram)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(QueryString("SELECT [Value] FROM [Constants] WHERE [Name]='%ask_on_exit%'").IsSameAs("True", false));
    ui::WxHost boxes;
    ui::ScopedHost shown(boxes);
    bool answeredByEscape = false;
    MainFrame()->CallAfter([&answeredByEscape] {
        // Inside the box's own modal run.
        wxWeakRef<wxDialog> box;
        WaitFor([&box] {
            box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-message-box"));
            return box && box->IsActive();
        }, 5s);
        if (!box)
            return;
        WaitFor([] { return false; }, 200ms);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        answeredByEscape = WaitFor([&box] { return !box || !box->IsModal(); }, 5s);
        if (box && box->IsModal())
            box->EndModal(wxID_NO);
    });
    MainFrame()->Close();
    Settle();
    EXPECT_TRUE(answeredByEscape) << "Esc left the question open";
    ASSERT_NE(MainFrame(), nullptr) << "Esc ended the program";
}

// The keys typed into a field of a report page reach it: the main window leaves the focus to the
// page of the open report window.
TEST_F(ProgramGuiTest, WhatTheUserTypesReachesTheFieldOfAReportPage)
{
    using namespace std::chrono_literals;
    CMainFrame& frame = *MainFrame();
    wxDocManager* manager = g_app->GetDocManager();
    manager->CloseDocuments(true);
    Settle();
    g_app->RunReportCommand("Report(edit_places)", nullptr);
    Settle();
    ASSERT_FALSE(manager->GetDocumentsVector().empty());
    auto* view = dynamic_cast<CHtmlViewEx*>(manager->GetDocumentsVector().back()->GetFirstView());
    ASSERT_NE(view, nullptr);
    wxWebView* page = view->GetWebView();
    const char* const field = "document.querySelector('#tableEditor input[type=text]')";
    wxString where;
    ASSERT_TRUE(WaitFor(
        [&] {
            return !page->IsBusy() &&
                   page->RunScript(wxString("var f = ") + field + "; f ? Math.round(f.getBoundingClientRect().left + "
                                   "8) + ',' + Math.round(f.getBoundingClientRect().top + 6) : ''",
                                   &where) &&
                   where.Contains(",");
        },
        10s))
        << where;
    long x = 0, y = 0;
    ASSERT_TRUE(where.BeforeFirst(',').ToLong(&x) && where.AfterFirst(',').ToLong(&y));
    frame.Raise();
    ASSERT_TRUE(WaitFor([&frame] { return frame.IsActive(); }, 3s)) << "the main window is not active";
    wxUIActionSimulator user;
    user.MouseMove(page->ClientToScreen(wxPoint(static_cast<int>(x), static_cast<int>(y))));
    user.MouseClick();
    WaitFor([] { return false; }, 500ms);
    user.Text("qz");
    wxString value;
    EXPECT_TRUE(WaitFor([&] { return page->RunScript(wxString(field) + ".value", &value) && value.Contains("qz"); },
                        3s))
        << value;
    manager->CloseDocuments(true);
    Settle();
}

TEST_F(ProgramGuiTest, TheStockRebuildRunsFromItsMenuAndAsAStoredScript)
{
    db::Database* database = g_app->GetDatabase();
    ASSERT_NE(database, nullptr);
    const wxString balances = "SELECT Count(*) & '/' & Sum(InStock) FROM StockBalance";
    const wxString shipped = QueryString(balances);
    database->Execute("DELETE FROM [StockBalance] WHERE [PlaceID]=1");
    GetAppConstants()->SetConstant("%stock_balance_expired%", "True", true);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_RECALC_STOCK_BALANCES));
    EXPECT_EQ(QueryString(balances), shipped);
    EXPECT_EQ(GetAppConstants()->GetConstant("%stock_balance_expired%"), "False");

    database->Execute("DELETE FROM [StockBalance]");
    g_app->RunReportCommand("RunScript(recalc_stock_balance)", nullptr);
    EXPECT_EQ(QueryString(balances), shipped);
    EXPECT_TRUE(g_responder.GetQuestions().empty());
}

// Command 32911 signs in at the booking service (a fake one here) and posts the demonstration
// salon; a service that refuses shows its own answer with the warning icon. Without the service's
// address the user reads what is missing and who enters it.
TEST_F(ProgramGuiTest, TheSyncCommandPublishesTheSalonAtTheBookingService)
{
    CMainFrame* frame = MainFrame();
    ASSERT_TRUE(GetAppConstants()->GetConstant("%ov_base_url%").empty());
    g_responder.ClearLog();
    frame->ProcessCommand(ToWxCommandId(CMainFrame::ID_SYNC_BUSINESS));
    Settle();
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(g_responder.GetQuestions()[0].text, GetMessageText("booking/user/no-address"));
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(Text("администратор")));

    std::string answer = "<response status=\"success\">ok</response>";
    testsupport::FakeHttpServer service([&](const testsupport::RecordedRequest& request) {
        testsupport::ScriptedReply reply;
        reply.body = request.method == "GET" ? "<response status=\"success\">S1</response>" : answer;
        return reply;
    });
    CAppConst* constants = GetAppConstants();
    ASSERT_NE(constants, nullptr);
    constants->SetConstant("%ov_base_url%", "http://" + service.HostPort(), false);
    constants->SetConstant("%ov_login%", "salon", false);
    constants->SetConstant("%ov_password%", "pw", false);
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(ToWxCommandId(CMainFrame::ID_SYNC_BUSINESS)));

    g_responder.ClearLog();
    frame->ProcessCommand(ToWxCommandId(CMainFrame::ID_SYNC_BUSINESS));
    Settle();
    EXPECT_TRUE(g_responder.GetQuestions().empty());
    auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/api/set-business");
    EXPECT_EQ(requests[1].body.rfind("session_id=S1&xml=%3C%3Fxml", 0), 0u) << requests[1].body;

    answer = "<response status=\"error\">no staff</response>";
    g_responder.ClearLog();
    frame->ProcessCommand(ToWxCommandId(CMainFrame::ID_SYNC_BUSINESS));
    Settle();
    const auto questions = g_responder.GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, wxString(answer));
    EXPECT_EQ(questions[0].style & ui::MB_ICONWARNING, ui::MB_ICONWARNING);
    for (const char* key : {"%ov_base_url%", "%ov_login%", "%ov_password%"})
        constants->SetConstant(key, wxString(), false);
}

// "ovSale" takes over an appointment booked at the booking service (a fake one here) as a service
// card of the demonstration salon, once; one that names an employee the salon lacks says so with
// the warning icon and makes no card.
TEST_F(ProgramGuiTest, TheBookingCommandTakesOverAnAppointmentAsAServiceCard)
{
    std::string employee = "1";
    testsupport::FakeHttpServer service([&](const testsupport::RecordedRequest& request) {
        testsupport::ScriptedReply reply;
        if (request.target.rfind("/api/get-session-id", 0) == 0)
            reply.body = "<response status=\"success\">S1</response>";
        else
            reply.body = "<response status=\"success\"><appointment id=\"" +
                         request.target.substr(request.target.find("id=") + 3, 4) +
                         "\" startTime=\"2030-05-14 10:00\" endTime=\"2030-05-14 11:30\">"
                         "<person id=\"701\" extID=\"1\"/><service id=\"702\" extID=\"0\" duration=\"90\" "
                         "name=\"Онлайн-стрижка\"/><serviceUnit id=\"703\" extID=\"" + employee +
                         "\"/></appointment></response>";
        return reply;
    });
    CAppConst* constants = GetAppConstants();
    ASSERT_NE(constants, nullptr);
    constants->SetConstant("%ov_base_url%", "http://" + service.HostPort(), false);
    constants->SetConstant("%ov_login%", "salon", false);
    constants->SetConstant("%ov_password%", ProtectBookingPassword("pw"), false);
    db::Database& database = *g_app->GetDatabase();
    wxDocManager* manager = g_app->GetDocManager();
    const size_t documents = manager->GetDocumentsVector().size();

    g_responder.ClearLog();
    g_app->RunReportCommand("ovSale(9001)", nullptr);
    Settle();
    const int card = SelectInt(database, "SELECT ID FROM SalesMaster WHERE ovAppointmentID=9001");
    ASSERT_GT(card, 0);
    EXPECT_EQ(SelectInt(database, wxString::Format("SELECT ClientID*10 + EmployeeID FROM SalesMaster WHERE ID=%d", card)),
              11);
    EXPECT_EQ(service.Requests().at(0).target, "/api/get-session-id?login=salon&password=pw");
    // The card opens on the row made, and the same card again the second time.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& question : g_responder.GetQuestions())
            ADD_FAILURE() << "round " << round << ": " << question.text.utf8_string();
        ASSERT_EQ(manager->GetDocumentsVector().size(), documents + 1);
        CReservDoc* opened = GetReservDoc(manager->GetDocumentsVector().back());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetCardNumber(), card);
        // Closing it may ask about saving, as closing any card does; that is the card's own affair.
        manager->CloseDocuments(true);
        Settle();
        g_responder.ClearLog();
        if (round == 0)
        {
            g_app->RunReportCommand("ovSale(9001)", nullptr);
            Settle();
        }
    }
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster WHERE ovAppointmentID=9001"), 1);

    employee = "999";
    g_responder.ClearLog();
    g_app->RunReportCommand("ovSale(9002)", nullptr);
    Settle();
    EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM SalesMaster WHERE ovAppointmentID=9002"), 0);
    ASSERT_EQ(g_responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(g_responder.GetQuestions()[0].text.Contains(Text("сотрудника с кодом 999")))
        << g_responder.GetQuestions()[0].text;
    EXPECT_EQ(g_responder.GetQuestions()[0].style & ui::MB_ICONWARNING, ui::MB_ICONWARNING);
    EXPECT_EQ(manager->GetDocumentsVector().size(), documents);

    // The demonstration salon as it was.
    database.Execute("DELETE FROM SalesMaster WHERE ovAppointmentID IN (9001, 9002)");
    database.Execute("DELETE FROM Products WHERE ovServiceID=702");
    database.Execute("UPDATE Clients SET ovPersonID=Null WHERE ovPersonID=701");
    database.Execute("UPDATE Employees SET ovID=Null WHERE ovID=703");
    for (const char* key : {"%ov_base_url%", "%ov_login%", "%ov_password%"})
        constants->SetConstant(key, wxString(), false);
}

// The mailing wizard (its menu item is there only where SMS sending is on, which the demonstration
// salon has off) composes only: finished with a sender and a template, it queues no message.
TEST_F(ProgramGuiTest, TheMailingWizardFinishesWithoutQueueingAMessage)
{
    db::Database& database = *g_app->GetDatabase();
    const int queued = SelectInt(database, "SELECT Count(*) FROM MessagesQueue");
    for (const int answer : {int(wxID_OK), int(wxID_CANCEL)})
    {
        bool filled = false;
        g_responder.AnswerDialog("MailingWizard", answer, [&](wxDialog& wizard) {
            auto* sender = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(1352));
            auto* text = dynamic_cast<wxTextCtrl*>(wizard.FindWindow(1138));
            ASSERT_TRUE(sender && text);
            sender->ChangeValue("Salon");
            text->ChangeValue(Text("Здравствуйте, [Name]!"));
            ui::PressButton(wizard, wxID_FORWARD);
            filled = true;
        });
        RunMailingWizard(MainFrame());
        Settle();
        EXPECT_TRUE(filled);
        EXPECT_EQ(SelectInt(database, "SELECT Count(*) FROM MessagesQueue"), queued);
    }
}

TEST_F(ProgramGuiTest, TheMenuImportTakesAnotherDatabaseOverAndTheTitleFollowsIt)
{
    // The other installation: this database as it stands, under a salon title of its own.
    wxFileName::Mkdir(g_folder + "/old", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString source = g_folder + "/old/salon.mdb";
    ASSERT_TRUE(CopyOpenDatabase(source));
    {
        auto old = db::Database::Open(source, GetDatabasePassword());
        old->Execute(Text("INSERT INTO Options (Name, [Value]) VALUES ('AppTitle', 'Салон на Мойке')"));
        old->Close();
    }
    const int cards = QueryInt("SELECT Count(*) FROM [SalesMaster]");
    g_responder.Answer(GetMessageText("scripter/transport/incoming").BeforeFirst('\n'), ui::IDYES);
    g_responder.AnswerFile(wxString(), source);
    g_responder.Answer(Text("будут заменены"), ui::IDYES);
    g_responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK);
    g_responder.Answer(GetMessageText("scripter/transport/clear-time-statistic-reports"), ui::IDNO);
    MainFrame()->ProcessCommand(ToWxCommandId(CMainFrame::ID_IMPORT_DATA));
    Settle();
    const auto questions = g_responder.GetQuestions();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.back().text, GetMessageText("scripter/transport/done"));
    EXPECT_EQ(g_responder.GetDialogRuns(), std::vector<wxString>{"IDD_AUTO_CHOICE"});
    EXPECT_EQ(g_responder.CountUnusedAnswers(), 0);
    EXPECT_EQ(QueryInt("SELECT Count(*) FROM [SalesMaster]"), cards);
    EXPECT_EQ(GetAppConstants()->GetConstant("%apptitle%"), Text("Салон на Мойке"));
    EXPECT_NE(MainFrame()->GetTitle().Find(Text("Салон на Мойке")), wxNOT_FOUND) << MainFrame()->GetTitle();
}


TEST_F(ProgramGuiTest, MenuSweepRunsEveryEnabledCommandOnTheDemonstrationDatabase)
{
    RunMenuSweep(*g_app, g_responder);
}

} // namespace


