// The core's small windows on a real display (Xvfb): the error dialog with its tabs, answered by
// the responder; the splash window going on its timer or at the first key press or click; the
// start-up choice, the About box, the query-filled combo box and the Enter-moving edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/sstream.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/dir.h>
#include <wx/stattext.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/AboutDlg.h"
#include "app/DbFunctions.h"
#include "app/DaoComboBox.h"
#include "app/EditEx.h"
#include "app/ErrorDlg.h"
#include "app/ErrorReport.h"
#include "app/SplashWnd.h"
#include "app/StartupChoice.h"
#include "app/StartupDlg.h"
#include "app/Version.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WxHost.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Xrc.h"
#include "tests/support/ShownText.h"
#include "tests/support/WxTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

// The literals in this file are UTF-8. The plain wxString constructor would decode them by the
// current locale, so every Cyrillic text is decoded here explicitly. FromUTF8 gives an empty
// string for bytes that are not valid UTF-8.
wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Called for its effect: the initialiser runs during static initialisation, so the registration is
// made before any test starts. The pointer itself is not read in this file.
const auto* const g_app =
    testsupport::AddWxTestApp("app_dialogs_gui_test", testsupport::Resources::all);

// gtest makes a new fixture object for each test, but the frame, the splash window, the error
// report sink and the start-up services outlive it. A test that changes one of them has to put it
// back, or the next test starts from its leftovers.
class DialogsGuiTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs without a display or
    // with a null m_frame. TearDown still runs in that case.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_frame = testsupport::MainTestFrame();
    }
    // Takes down a splash that a test left behind, for instance when an ASSERT returned early, and
    // then lets the deferred work of closing it finish before the next test.
    void TearDown() override
    {
        HideSplashScreen();
        Settle();
    }

    // One pass over work that is already queued: first posted events and CallAfter calls, then an
    // idle pass, in which wxWidgets also deletes the objects scheduled for destruction. It does
    // not fetch new input from the display; WaitFor does that through Yield.
    static void Settle()
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }

    // Runs the event loop's work until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
    {
        // The argument true makes Yield return quietly when a yield is already in progress instead
        // of asserting. That matters because WaitFor is also called from inside dialog handlers.
        // The result is whether the condition came true within the limit.
        return testsupport::WaitFor(condition, limit, [] {
            wxTheApp->Yield(true);
            Settle();
        });
    }

    // A picture of the window for a person to look at, when VELMORA_SCREENSHOT_DIR names a folder.
    static void SaveScreenshot(wxWindow& window, const wxString& name)
    {
        // The callback is a plain pause: its condition is always false, so WaitFor handles events
        // for the full 300 ms, which gives the window time to paint itself.
        testsupport::SaveScreenshot(
            window, name, [] { WaitFor([] { return false; }, std::chrono::milliseconds(300)); });
    }

    // Borrowed from the test support code and not destroyed by the fixture. Tests that create
    // children on it destroy them themselves, otherwise the controls would stay on the frame for
    // later tests.
    wxFrame* m_frame = nullptr;
};

TEST_F(DialogsGuiTest, ErrorDialogShowsItsTabsAndClosesThroughTheResponder)
{
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    ui::RecordingLauncher launcher;
    ui::ScopedLauncher scopedLauncher(launcher);

    // Set at the very end of the handler. An ASSERT in a lambda leaves only the lambda, and the
    // handler might not be called at all, so the check after the report needs this flag to know
    // that every step was reached.
    bool checked = false;
    // The handler runs while the dialog is modal, so it can switch tabs and press buttons as a
    // user would. Only afterwards does the responder's wxID_OK answer close the dialog.
    responder.AnswerDialog("CExceptionDlg", wxID_OK, [&](wxDialog& dialog) {
        auto& error = dynamic_cast<CExceptionDlg&>(dialog);
        EXPECT_EQ(error.GetTitle(), Text("Ошибка..."));
        auto* tabs = dynamic_cast<wxNotebook*>(error.FindWindow(CExceptionDlg::IDC_TAB));
        ASSERT_NE(tabs, nullptr);
        // This report has both a database error and an SQL statement, which gives four pages. The
        // plain report in the next test gives three. The ASSERT also keeps the loop below from
        // asking for a page that does not exist.
        ASSERT_EQ(tabs->GetPageCount(), 4u);
        // String table ids in page order, which is not their numeric order: 34466 comes before
        // 34465.
        const unsigned titles[] = {34464, 34466, 34465, 34490};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(tabs->GetPageText(i), ui::LoadString(titles[i]));
        // Read before any tab is selected, so this is the page the dialog opens with: the message,
        // an empty line, then the hint.
        EXPECT_TRUE(error.GetEditText().StartsWith(Text("Не удаётся сохранить запись.\n\nЕсли")));
        // SetSelection sends the page-change events, unlike ChangeSelection, so the dialog can put
        // the new page's text into the edit that GetEditText reads. Page 2 holds the SQL statement
        // and page 1 the database error with its code.
        tabs->SetSelection(2);
        EXPECT_EQ(error.GetEditText(), "UPDATE Clients SET Name = 'A&B' WHERE ID = 5");
        tabs->SetSelection(1);
        EXPECT_TRUE(error.GetEditText().StartsWith("DAO Message:\tdisk I/O error\nError code:\t10"));

        EXPECT_FALSE(error.FindWindow(wxID_HELP)->IsEnabled());
        EXPECT_FALSE(error.FindWindow(wxID_CANCEL)->IsShown());
        SaveScreenshot(error, "error-dialog");

        // The mail button hands the report over and leaves the dialog open.
        ui::PressButton(error, CExceptionDlg::IDC_SEND_MAIL);
        EXPECT_TRUE(error.IsModal());
        ASSERT_EQ(launcher.GetCalls().size(), 1u);
        const wxString mail = launcher.GetCalls()[0].args[0];
        EXPECT_TRUE(mail.StartsWith("mailto:")) << mail;
        // An ampersand separates the fields of a mailto address, so the one in the statement must
        // not arrive as it is. 'A&B' becomes A<AMP>B, and percent-encoding turns < into %3C and >
        // into %3E, which gives A%3CAMP%3EB.
        EXPECT_TRUE(mail.Contains("A%3CAMP%3EB")) << mail;
        checked = true;
    });

    // The sink is global, so it is installed just before the report and removed straight after.
    // The report returns only when the dialog has been answered, which is why the results can be
    // checked on the following lines.
    InstallErrorDialogSink();
    ReportDaoException(db::Exception(10, "disk I/O error"), Text("Не удаётся сохранить запись."),
                       "UPDATE Clients SET Name = 'A&B' WHERE ID = 5", __FILE__, __LINE__);
    SetErrorReportSink(nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(responder.GetDialogRuns(), std::vector<wxString>{"CExceptionDlg"});
}

TEST_F(DialogsGuiTest, ErrorDialogClosesWithEscapeAndHidesTheSplashFirst)
{
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    EnableSplashScreen(true);
    // The second argument false means no timer: the splash would stay up by itself, so its absence
    // inside the dialog's handler can only come from the report.
    ShowSplashScreen(nullptr, false);
    ASSERT_NE(GetSplashWnd(), nullptr);

    bool splashGone = false;
    bool closedByEscape = false;
    // The answer's button is the disabled Help: only the user's Esc key can close the dialog.
    responder.SetDefaultDialogAnswer(wxID_HELP);
    responder.AnswerDialog("CExceptionDlg", wxID_HELP, [&](wxDialog& dialog) {
        // Taken as the first step in the handler, before any key is sent, so the Esc press further
        // down cannot be what removed the splash.
        splashGone = GetSplashWnd() == nullptr;
        auto* tabs = dynamic_cast<wxNotebook*>(dialog.FindWindow(CExceptionDlg::IDC_TAB));
        // A key without text stands for its description, which carries the hint.
        ASSERT_EQ(tabs->GetPageCount(), 3u);
        EXPECT_TRUE(dynamic_cast<CExceptionDlg&>(dialog).GetEditText().StartsWith(
            Text("app/errors/no-such-key\n\nЕсли")));
        // The simulator sends a real key press to whichever window has the keyboard focus. The
        // dialog is therefore raised, a control in it is focused, and 200 ms of events are handled
        // before the key is sent.
        dialog.Raise();
        dialog.FindWindow(wxID_OK)->SetFocus();
        WaitFor([] { return false; }, std::chrono::milliseconds(200));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        // Char only hands the key to the display; the dialog sees it when events are handled,
        // which WaitFor does. The 60 seconds are an upper bound for a slow machine, as the wait
        // ends as soon as the dialog is no longer modal.
        closedByEscape = WaitFor([&] { return !dialog.IsModal(); }, std::chrono::seconds(60));
    });
    // The program's own way to the dialog: the report hides the splash before the dialog shows.
    InstallErrorDialogSink();
    ReportError("app/errors/no-such-key", __FILE__, __LINE__);
    SetErrorReportSink(nullptr);
    EXPECT_EQ(responder.GetDialogRuns(), std::vector<wxString>{"CExceptionDlg"});
    EXPECT_TRUE(splashGone);
    EXPECT_TRUE(closedByEscape);
}

// What the program's own dialogs show the user is Russian: no English word and no message key on
// a button, a label or a title of any dialog the resources hold (the developer dialog keeps its
// English names), nor on the standard buttons of an input box. The texts a dialog gets when the
// program runs it (a title, a prompt) are checked by the menu sweep, which runs them.
TEST_F(DialogsGuiTest, TheProgramsDialogsSpeakRussian)
{
    std::vector<wxString> dialogs;
    wxArrayString files;
    wxDir::GetAllFiles(ui::GetXrcFolder(), &files, "*.xrc", wxDIR_FILES);
    ASSERT_FALSE(files.empty());
    for (const wxString& file : files)
    {
        wxXmlDocument document(file);
        // Only the direct children of the root are read, since that is where a resource file keeps
        // its dialogs. A document without a root gives null and the loop does not run.
        for (wxXmlNode* node = document.GetRoot() ? document.GetRoot()->GetChildren() : nullptr; node;
             node = node->GetNext())
            if (node->GetAttribute("class") == "wxDialog" && node->GetAttribute("name") != "CDialog1")
                dialogs.push_back(node->GetAttribute("name"));
    }
    // Guards against an empty success: with no dialogs collected, the list of foreign texts below
    // would be empty too and the test would pass without looking at anything.
    ASSERT_GT(dialogs.size(), 10u);
    std::vector<wxString> foreign;
    for (const wxString& name : dialogs)
    {
        // Default-constructed on purpose: LoadDialog creates the window inside this object. A new
        // one is needed in each round because a wxDialog can be created only once.
        wxDialog dialog;
        if (!wxXmlResource::Get()->LoadDialog(&dialog, nullptr, name))
            continue;
        for (const wxString& text : testsupport::FindForeignTexts(dialog))
            foreign.push_back(name + ": " + text);
    }
    // Compared with an empty list rather than tested with empty(), so that a failure prints every
    // foreign text together with its dialog's name.
    EXPECT_EQ(foreign, std::vector<wxString>());

    ui::WxHost host;
    ui::ScopedHost scoped(host);
    wxString labels;
    // Has to be queued before InputBox, which blocks in its own modal loop. The call runs inside
    // that loop, finds the box by its window name, reads the button labels while the box still
    // exists, and then ends it so that InputBox can return.
    wxTheApp->CallAfter([&] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-inputbox"));
        ASSERT_NE(box, nullptr);
        labels = box->FindWindow(wxID_OK)->GetLabel() + "|" + box->FindWindow(wxID_CANCEL)->GetLabel();
        box->EndModal(wxID_CANCEL);
    });
    ui::InputBox("?");
    EXPECT_EQ(labels, Text("ОК|Отмена"));
}

TEST_F(DialogsGuiTest, AFieldThatCannotBeWrittenPutsTheFocusOnItsControl)
{
    // The program's host (ui::WxPlatform installs it at start-up) moves the focus.
    ui::WxHost host;
    ui::ScopedHost scoped(host);
    testsupport::TempFolder folder("focus");
    auto database = db::Database::Create(folder.File("focus.mdb"), "secret");
    database->Execute("CREATE TABLE Items (ID LONG CONSTRAINT PK PRIMARY KEY, Qty LONG)");
    database->Execute("INSERT INTO Items (ID, Qty) VALUES (1, 2)");
    db::Recordset items(*database);
    items.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM Items");
    // The row is put into edit mode first, so that the write below fails because of the field name
    // and not because no edit is open. CancelUpdate at the end drops the edit.
    items.Edit();

    auto* dialog = new wxDialog(m_frame, wxID_ANY, "focus");
    auto* first = new wxTextCtrl(dialog, 1016, "first", wxPoint(5, 5));
    auto* quantity = new wxTextCtrl(dialog, 1017, "12 pieces", wxPoint(5, 40));
    dialog->Show();
    first->SetFocus();
    // The focus has to be on the other control before the write, otherwise finding it on the
    // quantity field afterwards would prove nothing.
    WaitFor([&] { return wxWindow::FindFocus() == first; }, std::chrono::seconds(60));

    // This sink takes the report and does nothing with it, so no error dialog opens that the test
    // would have to answer.
    SetErrorReportSink([](const ErrorReportInfo&) {});
    // Items has no field called Missing, so the write fails and ends in CUserException. The last
    // two arguments name the dialog and the control the value came from, here 1017, the quantity
    // field.
    EXPECT_THROW(SetFieldInt(items, "Missing", 12, dialog, 1017), CUserException);
    SetErrorReportSink(nullptr);
    // A focus change reaches the program as an event from the display, so it is waited for. The
    // whole text must then be selected, from 0 to 9 for "12 pieces", so that typing replaces the
    // wrong value.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == quantity; }, std::chrono::seconds(60)));
    long from = 0, to = 0;
    quantity->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, quantity->GetLastPosition());
    items.CancelUpdate();
    dialog->Destroy();
}

TEST_F(DialogsGuiTest, SplashGoesOnItsTimer)
{
    EnableSplashScreen(true);
    // Taken before the splash is shown, so the measured time cannot be shorter than the splash's
    // real life and the lower bound below holds even on a slow machine.
    const auto start = std::chrono::steady_clock::now();
    ShowSplashScreen(nullptr, true);
    CSplashWnd* splash = GetSplashWnd();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetSize(), MakeSplashBitmap().GetSize());
    EXPECT_TRUE(splash->IsHidingAutomatically());
    SaveScreenshot(*splash, "splash");
    // The second call must leave the existing window in place, which the pointer comparison
    // checks.
    ShowSplashScreen(nullptr, true);  // one at a time
    EXPECT_EQ(GetSplashWnd(), splash);

    ASSERT_TRUE(WaitFor([] { return GetSplashWnd() == nullptr; }, std::chrono::seconds(60)));
    // Only the lower bound is tight. How long the splash may overstay is limited just by the 60
    // seconds of the wait, because a busy machine can deliver the timer late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2400));
}

TEST_F(DialogsGuiTest, ASplashOverAModalDialogGoesOnAClick)
{
    // The About box shows the splash over itself: a modal dialog takes the clicks of the
    // program's other windows, and the splash still goes when the user clicks it.
    CAboutDlg dialog(m_frame);
    ASSERT_TRUE(dialog.IsLoaded());
    // Pressing the button blocks inside this timer's Notify until the splash closes. The click
    // therefore has to come from a second timer, which goes on ticking in the nested event loop.
    struct Opener : wxTimer
    {
        wxDialog* dialog = nullptr;
        // Returns once the splash is gone.
        void Notify() override { ui::PressButton(*dialog, CAboutDlg::IDC_SPLASH); }
    } opener;
    struct User : wxTimer
    {
        wxDialog* dialog = nullptr;
        int ticks = 0;
        bool clicked = false;
        bool gone = false;
        void Notify() override
        {
            ++ticks;
            CSplashWnd* splash = GetSplashWnd();
            if (splash && !clicked && splash->IsShown())
            {
                const wxRect area = splash->GetScreenRect();
                wxUIActionSimulator user;
                // The middle of the splash in screen coordinates: an area starting at 100 and 400
                // wide gives x = 100 + 200 = 300.
                user.MouseMove(area.GetLeft() + area.width / 2, area.GetTop() + area.height / 2);
                user.MouseClick();
                clicked = true;
                // The click is handled only after Notify returns to the event loop, so whether the
                // splash has gone is judged on a later tick with a freshly read pointer.
                return;
            }
            // Finishes when the splash is gone after the click, or after more than 60 ticks of 100
            // ms, about six seconds. Without that limit a splash that ignored the click would
            // leave ShowModal waiting for good.
            if ((clicked && !splash) || ticks > 60)
            {
                // Recorded before HideSplashScreen below, which would otherwise remove the splash
                // itself and hide the failure.
                gone = clicked && !splash;
                Stop();
                HideSplashScreen();
                dialog->EndModal(wxID_OK);
            }
        }
    } user;
    opener.dialog = &dialog;
    user.dialog = &dialog;
    // Both timers are started before ShowModal because that call does not return until the dialog
    // ends. Their ticks are delivered by the dialog's event loop.
    opener.StartOnce(100);
    user.Start(100);
    dialog.ShowModal();
    EXPECT_TRUE(user.clicked);
    EXPECT_TRUE(user.gone) << "the click did not hide the splash";
    EXPECT_EQ(GetSplashWnd(), nullptr);
}

TEST_F(DialogsGuiTest, SplashSwallowsTheFirstKeyPressOrClickAndGoes)
{
    auto* panel = new wxPanel(m_frame);
    // Counts the presses and clicks that get through to the panel. It must stay 0 while the splash
    // takes them and become 1 with the last key, which also proves that the handlers were bound
    // properly.
    int reached = 0;
    panel->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++reached; });
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++reached; });

    EnableSplashScreen(false);
    ShowSplashScreen(nullptr, false);
    EXPECT_EQ(GetSplashWnd(), nullptr);  // not allowed
    EnableSplashScreen(true);

    for (const wxEventType type : std::vector<wxEventType>{wxEVT_KEY_DOWN, wxEVT_LEFT_DOWN})
    {
        ShowSplashScreen(nullptr, false);
        ASSERT_NE(GetSplashWnd(), nullptr);
        EXPECT_FALSE(GetSplashWnd()->IsHidingAutomatically());
        // Held through the base class because the two kinds of input are different event classes,
        // while ProcessEvent needs only a wxEvent reference.
        std::unique_ptr<wxEvent> event;
        if (type == wxEVT_KEY_DOWN)
            event = std::make_unique<wxKeyEvent>(type);
        else
            event = std::make_unique<wxMouseEvent>(type);
        event->SetEventObject(panel);
        // A mouse move is no reason to go.
        wxMouseEvent move(wxEVT_MOTION);
        panel->GetEventHandler()->ProcessEvent(move);
        EXPECT_NE(GetSplashWnd(), nullptr);

        // The event goes straight to the panel's handler without the display or the focus. The
        // splash must still catch it before the panel's own handlers: it disappears and the
        // counter stays at 0.
        panel->GetEventHandler()->ProcessEvent(*event);
        EXPECT_EQ(GetSplashWnd(), nullptr);
        EXPECT_EQ(reached, 0);
        // Finishes the closing of this splash before the next round shows another one.
        Settle();
    }
    // With the splash gone, input reaches the program again.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    panel->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(reached, 1);
    panel->Destroy();
}

TEST_F(DialogsGuiTest, StartupChoicePreselectsTheFirstOtherDatabase)
{
    const testsupport::TempFolder temp("startupgui");
    const wxString& folder = temp.GetPath();
    // One byte of content is enough, because the dialog is only expected to list the files by
    // name. "old2.mdb" is written before "old1.mdb", so a selection that followed the order of
    // creation would be noticed.
    for (const char* name : {"salon.mdb", "old2.mdb", "old1.mdb"})
        wxFFile(folder + "/" + name, "w").Write("x");
    wxString imported;
    // Only the second service is supplied: it records the path and reports success. It refers to a
    // local variable, so the services have to be cleared before the test ends.
    SetStartupChoiceServices({{}, [&](const wxString& path) {
                                  imported = path;
                                  return true;
                              }});

    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    responder.AnswerDialog("CStartupDlg", wxID_OK, [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), Text("Начало работы..."));
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog.FindWindow(CStartupDlg::IDC_IMPORT))->GetValue());
        auto* files = dynamic_cast<wxListBox*>(dialog.FindWindow(CStartupDlg::IDC_FILES));
        ASSERT_EQ(files->GetCount(), 3u);
        // The open salon.mdb is listed as well, which makes three entries, but it is not offered
        // for import. The preselected entry, index 1, is old1.mdb, and OK then passes its full
        // path to the import service.
        EXPECT_EQ(files->GetSelection(), 1);
        EXPECT_EQ(files->GetString(1), "old1.mdb");
    });
    CStartupDlg dialog(nullptr, folder, folder + "/salon.mdb");
    ASSERT_TRUE(dialog.IsLoaded());
    EXPECT_EQ(ui::RunModal(dialog), wxID_OK);
    EXPECT_EQ(imported, folder + "/old1.mdb");

    // With only the open database in the folder, keeping the demonstration data stays chosen.
    wxRemoveFile(folder + "/old1.mdb");
    wxRemoveFile(folder + "/old2.mdb");
    // This dialog is not run: the choice is already made when it is constructed, so its controls
    // can be read directly.
    CStartupDlg alone(nullptr, folder, folder + "/salon.mdb");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(alone.FindWindow(CStartupDlg::IDC_KEEP_DEMO))->GetValue());
    EXPECT_EQ(dynamic_cast<wxListBox*>(alone.FindWindow(CStartupDlg::IDC_FILES))->GetCount(), 1u);
    SetStartupChoiceServices({});
}

TEST_F(DialogsGuiTest, AboutBoxShowsTheVersionAndTheSplashStaysUntilAClick)
{
    ui::TestResponder responder;
    ui::ScopedHost host(responder);
    responder.AnswerDialog("CAboutDlg", wxID_OK, [](wxDialog& dialog) {
        auto* version = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CAboutDlg::IDC_VERSION));
        EXPECT_EQ(version->GetValue(), GetVersionLine());
        auto* credits = dynamic_cast<wxTreeCtrl*>(dialog.FindWindow(CAboutDlg::IDC_CREDITS));
        EXPECT_GT(credits->GetCount(), 3u);
        // The splash shows over the box until a click; the button returns once it is gone.
        dialog.CallAfter([] {
            CSplashWnd* splash = GetSplashWnd();
            ASSERT_NE(splash, nullptr);
            EXPECT_TRUE(splash->IsModal());
            EXPECT_FALSE(splash->IsHidingAutomatically());
            wxMouseEvent click(wxEVT_LEFT_DOWN);
            splash->GetEventHandler()->ProcessEvent(click);
        });
        ui::PressButton(dialog, CAboutDlg::IDC_SPLASH);
        EXPECT_EQ(GetSplashWnd(), nullptr);
    });
    // With the switch off, ShowSplashScreen shows nothing, yet the box's button must still bring
    // up the splash. The switch does not apply to a splash the user asks for.
    EnableSplashScreen(false);
    ShowAboutBox(m_frame);
    EXPECT_EQ(responder.GetDialogRuns(), std::vector<wxString>{"CAboutDlg"});
    EXPECT_EQ(GetSplashWnd(), nullptr);
}

TEST_F(DialogsGuiTest, ComboBoxCompletesTypedTextAndFindsItemsByKey)
{
    const testsupport::TempFolder temp("combogui");
    const wxString& folder = temp.GetPath();
    auto database = db::Database::Create(folder + "/combo.mdb", "secret");
    database->Execute("CREATE TABLE Staff (ID LONG, Name TEXT(50))");
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (3, 'Иванов')"));
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (7, 'Петров')"));

    auto* combo = new CDaoComboBox(m_frame, wxID_ANY);
    combo->SetDatabase(database.get());
    // The first column is the key and the second the text. The flag adds a null item at the top
    // with the given text, so two rows make three items and the null item is selected, which does
    // not count as a choice.
    combo->Fill("SELECT ID, Name FROM Staff ORDER BY Name", true, Text("<нет>"));
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_FALSE(combo->IsItemChosen());
    EXPECT_TRUE(combo->SelectByKey(0));  // the null item
    EXPECT_FALSE(combo->IsItemChosen());

    // Imitates typing: ChangeValue sets the text without an event, the cursor goes to its end, and
    // exactly one text event is then sent by hand, so the completion runs once per step.
    const auto type = [combo](const wxString& text) {
        combo->ChangeValue(text);
        combo->SetInsertionPointEnd();
        wxCommandEvent changed(wxEVT_TEXT, combo->GetId());
        changed.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(changed);
        Settle();
    };
    combo->SetSelection(wxNOT_FOUND);
    type(Text("И"));
    type(Text("Ив"));
    EXPECT_EQ(combo->GetValue(), Text("Иванов"));
    long from = 0, to = 0;
    combo->GetSelection(&from, &to);
    // Two letters were typed and "Иванов" has six, so the added part, from 2 to 6, is selected and
    // the next key typed replaces it.
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 6);
    EXPECT_EQ(combo->GetSelectedKey(), 3);
    type(Text("Ив"));  // backspace over the completion: nothing completes again
    EXPECT_EQ(combo->GetValue(), Text("Ив"));

    combo->SetSelection(wxNOT_FOUND);
    // No list item is selected and no event is sent, so the index and key must come from the text
    // alone, compared without regard to case: "петров" finds item 2 with key 7.
    combo->ChangeValue(Text("петров"));
    EXPECT_EQ(combo->GetCurrentIndex(), 2);
    EXPECT_EQ(combo->GetSelectedKey(), 7);
    EXPECT_TRUE(combo->SelectByKey(3));
    EXPECT_EQ(combo->GetValue(), Text("Иванов"));
    // An unknown key returns false and also clears the earlier choice, so a caller cannot go on
    // with the previous item's key.
    EXPECT_FALSE(combo->SelectByKey(99));
    EXPECT_EQ(combo->GetCurrentIndex(), -1);

    // Selection from a field: Null is the null item.
    database->Execute("CREATE TABLE Visits (ID LONG, StaffID LONG)");
    database->Execute("INSERT INTO Visits (ID, StaffID) VALUES (1, 7)");
    database->Execute("INSERT INTO Visits (ID, StaffID) VALUES (2, Null)");
    db::Recordset visits(*database);
    visits.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM Visits ORDER BY ID");
    combo->SelectFromField(visits, "StaffID");
    EXPECT_EQ(combo->GetSelectedKey(), 7);
    visits.MoveNext();
    combo->SelectFromField(visits, "StaffID");
    EXPECT_EQ(combo->GetCurrentIndex(), 0);
    EXPECT_FALSE(combo->IsItemChosen());

    // A refill reads the query again and keeps the null item.
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (9, 'Андреев')"));
    // The new row sorts first among the names, so it lands at index 1 below the null item: one
    // null item and three rows make four.
    combo->Refill();
    ASSERT_EQ(combo->GetCount(), 4u);
    EXPECT_EQ(combo->GetString(0), Text("<нет>"));
    EXPECT_EQ(combo->GetString(1), Text("Андреев"));
    EXPECT_EQ(combo->GetSelection(), 0);
    visits.Close();

    // The recordset is closed and the combo box destroyed before the database goes, because the
    // combo box was given only a raw pointer to it.
    combo->Destroy();
    database.reset();
}

TEST_F(DialogsGuiTest, ComboBoxKeyFollowsTheTextTypedOverAChosenItem)
{
    const testsupport::TempFolder temp("combotext");
    auto database = db::Database::Create(temp.GetPath() + "/combo.mdb", "secret");
    database->Execute("CREATE TABLE Staff (ID LONG, Name TEXT(50))");
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (3, 'Иванов')"));
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (7, 'Петров')"));
    database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (8, 'Петров')"));
    auto* combo = new CDaoComboBox(m_frame, wxID_ANY);
    combo->SetDatabase(database.get());
    // Ordering by ID as well fixes the order of the namesakes: Иванов 3, Петров 7, Петров 8.
    combo->Fill("SELECT ID, Name FROM Staff ORDER BY Name, ID");

    // Text put over the chosen second "Петров": the key is that of the item the text names.
    const struct
    {
        const char* text;
        bool withEvent;
        // The key expected after the text change, or -1 when the text names no item. "Петро" shows
        // the difference an event makes: without one it stays an incomplete name and gives -1.
        int key;
    } cases[] = {
        {"Петров", false, 8},   // the chosen item's own text keeps the choice of the namesake
        {"иванов", true, 3},    // another item's name, in other case
        {"Иванова", true, -1},  // no item's name
        {"Иванов", false, 3},   // changed without an event, as the program itself does
        {"Петро", false, -1},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(combo->SelectByKey(8));
        // SetValue sends a text event as typing does, while ChangeValue sends none, so the two
        // branches cover both ways the text can change.
        if (c.withEvent)
            combo->SetValue(Text(c.text));
        else
            combo->ChangeValue(Text(c.text));
        EXPECT_EQ(combo->GetSelectedKey(), c.key) << c.text;
        if (!c.withEvent) // typed text is completed to the item it begins
        {
            EXPECT_EQ(combo->GetValue(), Text(c.text)) << c.text;
        }
    }
    combo->Destroy();
    database.reset();
}

TEST_F(DialogsGuiTest, ComboBoxCompletesWhatTheUserTypes)
{
    const testsupport::TempFolder temp("combotype");
    const wxString& folder = temp.GetPath();
    auto database = db::Database::Create(folder + "/combo.mdb", "secret");
    database->Execute("CREATE TABLE Staff (ID LONG, Name TEXT(50))");
    database->Execute("INSERT INTO Staff (ID, Name) VALUES (3, 'Ivanov')");
    database->Execute("INSERT INTO Staff (ID, Name) VALUES (7, 'Petrov')");
    auto* combo = new CDaoComboBox(m_frame, wxID_ANY, wxPoint(10, 10), wxSize(200, -1));
    combo->SetDatabase(database.get());
    combo->Fill("SELECT ID, Name FROM Staff ORDER BY Name");
    m_frame->Raise();
    combo->SetFocus();
    // Sends one real key and handles events for 150 ms, so the completion of one letter is
    // finished before the next arrives.
    const auto keyPress = [](int key) {
        wxUIActionSimulator().Char(key);
        WaitFor([] { return false; }, std::chrono::milliseconds(150));
    };
    WaitFor([] { return false; }, std::chrono::milliseconds(200));
    wxWindow* focus = wxWindow::FindFocus();
    // The combo box is made of several windows, and the focus may sit on the text field inside it,
    // so a focused child counts as well.
    if (focus != combo && (!focus || focus->GetParent() != combo))
    {
        // GTEST_SKIP returns from the test, so the combo box has to be destroyed first.
        combo->Destroy();
        GTEST_SKIP() << "the display gives no keyboard focus";
    }
    long from = 0, to = 0;
    keyPress('i');
    keyPress('v');
    EXPECT_EQ(combo->GetValue(), "Ivanov");
    combo->GetSelection(&from, &to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 6);
    EXPECT_EQ(combo->GetSelectedKey(), 3);
    // The completed "anov" is still selected, so backspace removes just that part and leaves "Iv",
    // which must not be completed again at once.
    keyPress(WXK_BACK);
    EXPECT_EQ(combo->GetValue(), "Iv");
    combo->Destroy();
    database.reset();
}

// A list too long to read with its page holds the chosen item alone, read by its key, until the
// user needs the list: opening it, a key that steps through it or a name typed into the box reads
// it once, and the choice (of a namesake too) or the typed text stays; Tab reads nothing.
TEST_F(DialogsGuiTest, ComboBoxFilledOnDemandReadsItsListWhenTheUserNeedsIt)
{
    const testsupport::TempFolder temp("combodemand");
    auto database = db::Database::Create(temp.GetPath() + "/combo.mdb", "secret");
    database->Execute("CREATE TABLE Staff (ID LONG, Name TEXT(50))");
    for (const char* row : {"3, 'Иванов'", "7, 'Петров'", "8, 'Петров'", "9, 'Андреев'"})
        database->Execute(Text("INSERT INTO Staff (ID, Name) VALUES (") + Text(row) + ")");
    // Sends the key event directly to the combo box, so this case does not depend on the keyboard
    // focus.
    const auto stepDown = [](CDaoComboBox* combo) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = WXK_DOWN;
        down.SetId(combo->GetId());
        down.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(down);
    };
    const struct
    {
        const char* need;
        int chosen;
        std::function<void(CDaoComboBox*)> act;
        // Whether the action should make the combo box read its whole list; key and text are what
        // it must show afterwards.
        bool read;
        int key;
        const char* text;
    } cases[] = {
        {"the list opened", 3,
         [](CDaoComboBox* combo) {
             combo->Popup();
             Settle();
             combo->Dismiss();
             Settle();
         },
         true, 3, "Иванов"},
        {"the list opened on the second of two namesakes", 8,
         [](CDaoComboBox* combo) {
             combo->Popup();
             Settle();
             combo->Dismiss();
             Settle();
         },
         true, 8, "Петров"},
        {"the second of two namesakes taken from the opened list", 3,
         [](CDaoComboBox* combo) {
             combo->Popup();
             Settle();
             // Андреев, Иванов, Петров 7, Петров 8: the user marks the last
             static_cast<wxVListBoxComboPopup*>(combo->GetPopupControl())->SetSelection(3);
             combo->Dismiss();
             Settle();
         },
         true, 8, "Петров"},
        {"a step down", 3, stepDown, true, 7, "Петров"},
        {"a name typed", 3, [](CDaoComboBox* combo) { combo->SetValue(Text("Анд")); }, true, 9, "Андреев"},
        {"Tab", 3,
         [](CDaoComboBox* combo) {
             wxKeyEvent tab(wxEVT_KEY_DOWN);
             tab.m_keyCode = WXK_TAB;
             tab.SetEventObject(combo);
             combo->GetEventHandler()->ProcessEvent(tab);
         },
         false, 3, "Иванов"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.need);
        // A new combo box for every case, because the list is read only once and a box that is
        // already filled could not show what triggers the reading.
        auto* combo = new CDaoComboBox(m_frame, wxID_ANY, wxPoint(10, 10), wxSize(200, -1), wxCB_DROPDOWN);
        combo->SetDatabase(database.get());
        // The second query reads a single row, with the key put in place of {0}. That is how key
        // 99 can be refused and the chosen key found while the list is still unread.
        combo->FillOnDemand("SELECT ID, Name FROM Staff ORDER BY Name, ID", "SELECT ID, Name FROM Staff WHERE ID={0}");
        EXPECT_EQ(combo->GetCount(), 0u);
        EXPECT_EQ(combo->GetSelectedKey(), -1);
        EXPECT_FALSE(combo->SelectByKey(99));
        ASSERT_TRUE(combo->SelectByKey(c.chosen));
        EXPECT_EQ(combo->GetCount(), 1u);
        EXPECT_EQ(combo->GetSelectedKey(), c.chosen);
        EXPECT_FALSE(combo->IsFilled());
        c.act(combo);
        EXPECT_EQ(combo->IsFilled(), c.read);
        EXPECT_EQ(combo->GetCount(), c.read ? 4u : 1u);
        EXPECT_EQ(combo->GetSelectedKey(), c.key);
        EXPECT_EQ(combo->GetValue(), Text(c.text));
        combo->Destroy();
    }

    // A row a linked spin control found is shown from its own text, the list still unread.
    auto* combo = new CDaoComboBox(m_frame, wxID_ANY);
    combo->SetDatabase(database.get());
    combo->FillOnDemand("SELECT ID, Name FROM Staff ORDER BY Name, ID", "SELECT ID, Name FROM Staff WHERE ID={0}");
    ASSERT_TRUE(combo->SelectKnownItem(8, Text("Петров")));
    EXPECT_EQ(combo->GetSelectedKey(), 8);
    EXPECT_EQ(combo->GetValue(), Text("Петров"));
    EXPECT_FALSE(combo->IsFilled());
    combo->EnsureFilled();
    EXPECT_EQ(combo->GetSelectedKey(), 8);
    // Now the list is filled and holds two items with this text. The key decides, so the choice
    // moves from 8 to its namesake 7.
    EXPECT_TRUE(combo->SelectKnownItem(7, Text("Петров")));
    EXPECT_EQ(combo->GetSelectedKey(), 7);
    combo->Destroy();
    database.reset();
}

TEST_F(DialogsGuiTest, ComboBoxMovesALinkedSpinControl)
{
    // Stands in for the linked control and records what it is told, so the order of the calls can
    // be compared at the end.
    struct Spin : ComboSpinTarget
    {
        std::vector<wxString> calls;
        void GoToAndShow(const wxString& criterion, wxWindow*) override { calls.push_back(criterion); }
        void ClearBoundControls() override { calls.push_back("clear"); }
    } spin;

    const testsupport::TempFolder temp("combospin");
    const wxString& folder = temp.GetPath();
    auto database = db::Database::Create(folder + "/combo.mdb", "secret");
    database->Execute("CREATE TABLE Cards (Code TEXT(10), Name TEXT(50))");
    database->Execute("INSERT INTO Cards (Code, Name) VALUES ('G1', 'Gold')");
    database->Execute("INSERT INTO Cards (Code, Name) VALUES ('S1', 'Silver')");

    auto* combo = new CDaoComboBox(m_frame, wxID_ANY);
    combo->Init(database.get(), false);
    combo->Fill("SELECT Code, Name FROM Cards ORDER BY Name");
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    // The chosen item's key replaces %s as a quoted text, so the key S1 gives the criterion
    // Code='S1'.
    combo->LinkSpinCtrl(&spin, "Code=%s");
    ASSERT_TRUE(combo->SelectByTextKey("S1"));
    EXPECT_EQ(combo->GetSelectedTextKey(), "S1");
    // Text keys are compared with regard to case, unlike the names typed into the box.
    EXPECT_FALSE(combo->SelectByTextKey("s1"));

    combo->SetSelection(1);
    // Selecting an item from code sends no event, so the one a user's choice would cause is sent
    // by hand. The recorded calls show that neither SelectByTextKey nor SetSelection moves the
    // linked control.
    wxCommandEvent selected(wxEVT_COMBOBOX, combo->GetId());
    selected.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(selected);
    wxFocusEvent left(wxEVT_KILL_FOCUS, combo->GetId());
    left.SetEventObject(combo);
    combo->SetSelection(wxNOT_FOUND);
    combo->ChangeValue("Bronze");
    // Leaving the box is when typed text takes effect. "Bronze" names no item, so the bound
    // controls are cleared; "gold" matches Gold despite its case and moves the control to G1.
    combo->GetEventHandler()->ProcessEvent(left);
    combo->ChangeValue("gold");
    combo->GetEventHandler()->ProcessEvent(left);
    EXPECT_EQ(spin.calls, (std::vector<wxString>{"Code='S1'", "clear", "Code='G1'"}));

    combo->Destroy();
    database.reset();
}

TEST_F(DialogsGuiTest, DialogResourcesMakeTheControlsBySubclass)
{
    const char* const xrc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">"
        "<object class=\"wxDialog\" name=\"SubclassTestDlg\"><object class=\"wxBoxSizer\">"
        "<orient>wxVERTICAL</orient>"
        "<object class=\"sizeritem\"><object class=\"wxOwnerDrawnComboBox\" name=\"1001\" subclass=\"CDaoComboBox\">"
        "<style>wxCB_DROPDOWN</style></object></object>"
        "<object class=\"sizeritem\"><object class=\"wxTextCtrl\" name=\"1002\" subclass=\"CEditEx\"/></object>"
        "</object></object></resource>";
    wxStringInputStream input(wxString::FromUTF8(xrc));
    auto* document = new wxXmlDocument(input);
    ASSERT_TRUE(document->IsOk());
    // The resource system takes ownership of the document, so it is not deleted here. The name
    // given is the one Unload uses at the end, without which the test dialog would remain in the
    // global resources.
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(document, "subclass-test"));
    wxDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, m_frame, "SubclassTestDlg"));
    // XRC uses a numeric name as the window id itself, so "1001" is found as 1001. The casts
    // succeed only if the subclass attribute really produced the program's own classes.
    EXPECT_NE(dynamic_cast<CDaoComboBox*>(dialog.FindWindow(1001)), nullptr);
    EXPECT_NE(dynamic_cast<CEditEx*>(dialog.FindWindow(1002)), nullptr);
    wxXmlResource::Get()->Unload("subclass-test");
}

TEST_F(DialogsGuiTest, EnterMovesToTheNextEnterMovingEditRoundTheGroup)
{
    auto* panel = new wxPanel(m_frame);
    auto* first = new CEditEx(panel, wxID_ANY);
    auto* plain = new wxTextCtrl(panel, wxID_ANY);
    auto* second = new CEditEx(panel, wxID_ANY);
    auto* disabled = new CEditEx(panel, wxID_ANY);
    disabled->Disable();
    auto* last = new CEditEx(panel, wxID_ANY);
    (void)plain;

    // The search passes over the plain text control and the disabled edit, and after the last edit
    // it starts again from the first.
    EXPECT_EQ(first->FindNextEditEx(), second);
    EXPECT_EQ(second->FindNextEditEx(), last);
    EXPECT_EQ(last->FindNextEditEx(), first);

    // A separate panel, because the search stays among the edits of one parent. An edit with no
    // other to go to gets itself back, not null.
    auto* lonelyPanel = new wxPanel(m_frame);
    auto* lonely = new CEditEx(lonelyPanel, wxID_ANY);
    EXPECT_EQ(lonely->FindNextEditEx(), lonely);

    // Enter stops at the edit: the dialog's default button is not pressed by it.
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(first);
    first->GetEventHandler()->ProcessEvent(enter);
    // An event that is not skipped counts as handled, and that is what keeps Enter from going on
    // to the default button.
    EXPECT_FALSE(enter.GetSkipped());
    panel->Destroy();
    lonelyPanel->Destroy();
}

} // namespace
