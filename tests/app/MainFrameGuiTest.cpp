// The main frame on a real display (Xvfb): its menus with their ids and texts and the items the
// settings add, commands disabled until a feature registers them, the login in the status bar,
// the reminder timer, the balloon tip, and the question before closing answered by the responder.
#include <algorithm>

#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "CoreDatabase.h"
#include "app/AppConst.h"
#include "app/BalloonTip.h"
#include "app/CommandIds.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "app/StartupChoice.h"
#include "app/StartupDlg.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/WxTestApp.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

const auto* const g_app =
    testsupport::AddWxTestApp("app_mainframe_gui_test", testsupport::Resources::all);

// A journal of the least kind: a document whose one view is a tab of the main frame.
class TabDocument : public wxDocument
{
    // The run-time class information lets wxDocTemplate create the document from wxCLASSINFO,
    // without the test calling a constructor.
    wxDECLARE_DYNAMIC_CLASS(TabDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(TabDocument, wxDocument);

// The view shared by both document classes here. It supplies the tab that the main frame counts,
// activates and closes.
class TabView : public wxView
{
public:
    bool OnCreate(wxDocument* document, long) override
    {
        // The tab needs the main frame as its parent, so a test has to call SetTopWindow(frame)
        // before it opens a document. With another top window the cast would be wrong.
        auto* parent = wxStaticCast(wxTheApp->GetTopWindow(), wxDocMDIParentFrame);
        auto* child = new wxDocMDIChildFrame(document, this, parent, wxID_ANY, "tab");
        // Ties the tab to the view, so that GetFrame returns it. The tests compare that pointer
        // with the frame's active child.
        SetFrame(child);
        child->Show();
        // Returning false would make the document template give up creating the document.
        return true;
    }
    // Pure virtual in wxView, so it has to be defined even though the tab has nothing to draw.
    void OnDraw(wxDC*) override {}

private:
    wxDECLARE_DYNAMIC_CLASS(TabView);
};
wxIMPLEMENT_DYNAMIC_CLASS(TabView, wxView);

// A form that answers the question about its edits as told, and notes that it was asked.
std::vector<wxString> g_closeLog;
// The log and the answer are globals because the documents are created by the template and the
// tests have no constructor through which to pass them. They outlive a test, so each test that
// uses them sets the answer and clears the log first.
bool g_saveAnswer = true;

// Stands for a form with unsaved edits. Returning false from OnSaveModified is how a wxDocument
// refuses to be closed, which in turn keeps its window and the main frame open.
class SavingDocument : public wxDocument
{
public:
    bool OnSaveModified() override
    {
        g_closeLog.push_back("asked");
        return g_saveAnswer;
    }
    wxDECLARE_DYNAMIC_CLASS(SavingDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(SavingDocument, wxDocument);

// Each test gets its own database, settings and document manager, but makes the frame itself with
// MakeFrame. That leaves room to change settings first, since the frame reads them while it is
// being built.
class MainFrameGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready());
        constants = std::make_unique<CAppConst>(&database.Get(), "SELECT [Name], [Value] FROM [Constants]");
        SetAppConstants(constants.get());
        // Set directly, so that the status bar has a login to show without a login dialog being
        // run.
        constants->SetConstant("%cur_login%", "anna", false);
    }
    void TearDown() override
    {
        // The reference is already null when the test has closed the window, and then there is
        // nothing left to destroy.
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window only schedules the deletion, and the idle pass carries it
        // out. This has to happen while the constants and the manager still exist, because the
        // frame uses both.
        wxTheApp->ProcessIdle();
        SetAppConstants(nullptr);
        // A test may have fixed the clock, which is global, so it is set running again for the
        // next one.
        ole::Clock::Reset();
    }

    // Call this after the settings are in place. The frame belongs to wxWidgets, and the fixture
    // keeps just a weak reference to it.
    CMainFrame* MakeFrame()
    {
        frame = new CMainFrame(&manager);
        frame->Show();
        return frame;
    }

    // Gives null if no menu holds the command, which the tests use to check that an item is
    // absent.
    wxMenuItem* Item(int command) { return frame->GetMenuBar()->FindItem(ToWxCommandId(command)); }

    // The enabled state of an item is normally refreshed when its menu opens. Here each menu is
    // asked to send its update events first, so the answer reflects the present state. The item
    // must exist, as it is dereferenced.
    bool IsEnabled(int command)
    {
        for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
            frame->GetMenuBar()->GetMenu(i)->UpdateUI(frame);
        return Item(command)->IsEnabled();
    }

    // Declared before the constants, which keep a pointer to it, so that it is destroyed after
    // them.
    CoreDatabase database;
    std::unique_ptr<CAppConst> constants;
    wxDocManager manager;
    // Becomes null by itself when the window is deleted, so the tests can use it to see whether
    // the frame has really gone.
    wxWeakRef<CMainFrame> frame;
    ui::TestResponder responder;
    ui::ScopedHost host{responder};
};

TEST_F(MainFrameGuiTest, MenusCarryTheirCommandsTextsAndKeys)
{
    MakeFrame();
    ASSERT_TRUE(frame->IsCreated());
    wxMenuBar* menuBar = frame->GetMenuBar();
    const char* titles[] = {"&Файл", "&Вид", "&Журналы", "&Формы", "Сцен&арии", "О&тчёты",
                            "&Окна", "&Справка"};
    // An assertion, not an expectation, because the menus are indexed by position from here on.
    ASSERT_EQ(menuBar->GetMenuCount(), WXSIZEOF(titles));
    for (size_t i = 0; i < WXSIZEOF(titles); ++i)
        EXPECT_EQ(menuBar->GetMenuLabel(i), Text(titles[i]));

    struct Expected
    {
        int menu;
        int command;
        const char* label;
    };
    const Expected items[] = {
        {CMainFrame::MENU_FILE, 32825, "&Открыть отчёт..."},
        {CMainFrame::MENU_FILE, 32860, "Войти в систему под другим именем..."},
        {CMainFrame::MENU_VIEW, 59393, "&Строка состояния"},
        {CMainFrame::MENU_JOURNALS, 32745, "Журнал &клиентов\tF2"},
        {CMainFrame::MENU_JOURNALS, 32794, "Журнал о&бслуживания\tF7"},
        {CMainFrame::MENU_JOURNALS, 32905, "Активные напоминания"},
        {CMainFrame::MENU_JOURNALS, 32868, "За прошлый месяц"},
        {CMainFrame::MENU_FORMS, 32810, "&Обслуживание клиента\tF5"},
        {CMainFrame::MENU_FORMS, 32846, "&Накладная перемещения товаров\tF10"},
        {CMainFrame::MENU_FORMS, 32869, "Создать накладную по расходу &материалов..."},
        {CMainFrame::MENU_SCENARIOS, 32912, "Снять все блокировки"},
        {CMainFrame::MENU_SCENARIOS, 32897, "Резервное копирование"},
        {CMainFrame::MENU_SCENARIOS, 32998, "Проверка накладных"},
        {CMainFrame::MENU_REPORTS, 32780, "&Список отчётов...\tF9"},
        {CMainFrame::MENU_REPORTS, 32845, "&Путеводитель\tF11"},
        {CMainFrame::MENU_WINDOWS, 32853, "&Закрыть\tCtrl+F4"},
        {CMainFrame::MENU_HELP, 57664, "&О программе..."},
        {CMainFrame::MENU_HELP, 34493, "Руководство пользователя"},
    };
    for (const Expected& expected : items)
    {
        wxMenu* inMenu = nullptr;
        // FindItem also searches submenus, so an item need not lie at the top level of the menu it
        // is listed under.
        wxMenuItem* item = menuBar->GetMenu(expected.menu)->FindItem(ToWxCommandId(expected.command), &inMenu);
        ASSERT_NE(item, nullptr) << expected.command;
        // GetItemLabel keeps the & marks and the part after the tab, so the comparison covers the
        // mnemonics and the shortcut keys as well.
        EXPECT_EQ(item->GetItemLabel(), Text(expected.label)) << expected.command;
    }
    // GetAccel returns a new object that the caller must delete, or null if the label names no
    // key.
    const std::unique_ptr<wxAcceleratorEntry> userKey(menuBar->FindItem(ToWxCommandId(32745))->GetAccel());
    ASSERT_NE(userKey, nullptr);
    EXPECT_EQ(userKey->GetKeyCode(), WXK_F2);

    // The reports of the database are a submenu of the Reports menu.
    wxMenu* reports = menuBar->GetMenu(CMainFrame::MENU_REPORTS);
    wxMenuItem* last = reports->FindItemByPosition(reports->GetMenuItemCount() - 1);
    EXPECT_TRUE(last->IsSubMenu());
    EXPECT_EQ(last->GetItemLabelText(), Text("Вывести отчёт"));

    // Nothing in the settings asks for devices or mailings.
    for (int command : {32999, 33000, 33001, 33002, int(CMainFrame::ID_CREATE_MAILING)})
        EXPECT_EQ(Item(command), nullptr) << command;
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);
    // Fields count from zero, so the login is in the third of the four.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "anna");
    EXPECT_EQ(frame->GetTitle(), Text("Велмора"));
}

TEST_F(MainFrameGuiTest, SettingsAddTheDeviceAndMailingItemsAndTheTimer)
{
    // The settings must precede MakeFrame, because the run-time items are added while the menus
    // are built. The flags are written as True and TRUE on purpose: both count as set.
    constants->SetConstant("%use_kkm%", "True", false);
    constants->SetConstant("%kkm_drv_model%", "mercury", false);
    constants->SetConstant("%use_messager%", "TRUE", false);
    constants->SetConstant("%reminder_period%", "2.9", false);
    constants->SetConstant("%apptitle%", Text("Салон «Проба»"), false);
    MakeFrame();
    for (int command : {32999, 33001, 33002, int(CMainFrame::ID_CREATE_MAILING)})
        ASSERT_NE(Item(command), nullptr) << command;
    EXPECT_EQ(Item(33001)->GetItemLabel(), Text("ККМ: снять Х-отчет"));
    // The mailing item keeps its text but not an id of the reports menu's range.
    EXPECT_EQ(Item(CMainFrame::ID_CREATE_MAILING)->GetItemLabel(), Text("Создать рассылку"));
    // The two checks keep the id out of 50000 to 50999 and 45000 to 45999, where a handler for the
    // whole range would take the command.
    EXPECT_TRUE(CMainFrame::ID_CREATE_MAILING < 50000 || CMainFrame::ID_CREATE_MAILING > 50999);
    EXPECT_TRUE(CMainFrame::ID_CREATE_MAILING < 45000 || CMainFrame::ID_CREATE_MAILING > 45999);
    EXPECT_EQ(Item(33000), nullptr);
    // The fraction is cut off, not rounded: 2.9 gives 2 minutes, which is 120000 ms.
    EXPECT_EQ(frame->GetReminderInterval(), 2 * 60000);
    EXPECT_EQ(frame->GetTitle(), Text("Велмора - Салон «Проба»"));
    // A second call must build the title afresh and not append the salon's name again.
    frame->UpdateAppTitle();
    EXPECT_EQ(frame->GetTitle(), Text("Велмора - Салон «Проба»"));

    // Each tick reads the period again; 0 stops the timer.
    constants->SetConstant("%reminder_period%", "0", false);
    // Called directly in place of a timer tick, so the test need not wait for one.
    frame->CheckReminders();
    EXPECT_EQ(frame->GetReminderInterval(), 0);
}

TEST_F(MainFrameGuiTest, CommandsAreDisabledUntilTheirFeatureRegisters)
{
    MakeFrame();
    EXPECT_FALSE(IsEnabled(32780));
    EXPECT_FALSE(IsEnabled(32745));
    int opened = 0;
    bool allowed = false;
    // The second function is asked again at each update. It captures allowed by reference, so
    // changing the variable below enables the item without registering the command anew.
    frame->SetCommand(32745, [&] { ++opened; }, [&] { return allowed; });
    EXPECT_FALSE(IsEnabled(32745));
    allowed = true;
    EXPECT_TRUE(IsEnabled(32745));

    // The event is handled before ProcessWindowEvent returns, so the counter can be checked on the
    // next line.
    wxCommandEvent command(wxEVT_MENU, ToWxCommandId(32745));
    frame->ProcessWindowEvent(command);
    EXPECT_EQ(opened, 1);

    // The toolbar's buttons follow the same rule.
    wxToolBar* toolBar = frame->GetToolBar();
    // Sends the toolbar's update events now and does not wait for an idle moment.
    toolBar->UpdateWindowUI();
    EXPECT_TRUE(toolBar->GetToolEnabled(ToWxCommandId(32745)));
    EXPECT_FALSE(toolBar->GetToolEnabled(ToWxCommandId(32780)));
    // The tooltip is the menu text without the & and the key after the tab.
    EXPECT_EQ(toolBar->GetToolShortHelp(ToWxCommandId(32745)), Text("Журнал клиентов"));
}

TEST_F(MainFrameGuiTest, TheReminderTickShowsTheHintOnlyForUndoneRemindersOfToday)
{
    database.Execute("CREATE TABLE [Reminders] ([ID] COUNTER PRIMARY KEY, [Time] DATETIME, "
                     "[IsDone] YESNO)");
    database.Execute("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES (#3/5/2011 10:00:00#, False)");
    MakeFrame();
    wxString hint;
    MainFrameHooks hooks;
    // The hook puts the text into a local variable in place of showing a balloon, so the frame
    // must not call it after the test body ends.
    hooks.showHint = [&](const wxString& text) { hint = text; };
    frame->SetHooks(hooks);

    // The dates in the SQL are month first, so the reminder is for 5 March. On 6 March it is no
    // longer of today and gives no hint.
    ole::Clock::SetFixed(ole::DateTime(2011, 3, 6, 9, 0, 0));
    frame->CheckReminders();
    EXPECT_EQ(hint, "");
    // At 9:00 the reminder for 10:00 is still ahead, yet the hint appears: the day decides, not
    // the hour.
    ole::Clock::SetFixed(ole::DateTime(2011, 3, 5, 9, 0, 0));
    frame->CheckReminders();
    EXPECT_TRUE(hint.Contains("rc:Report(reminders_for_period,#03/05/2011#,#03/05/2011#)")) << hint;
}

TEST_F(MainFrameGuiTest, ASecondBalloonReplacesTheFirstAndAClickOrTheLayoutHidesIt)
{
    MakeFrame();
    ASSERT_TRUE(ShowBalloonTip("", "first", 0, 5, 100, 100, frame));
    // The weak reference shows whether the first window is really deleted, where a plain pointer
    // would be left dangling.
    wxWeakRef<wxWindow> first = GetBalloonTipWindow();
    ASSERT_TRUE(ShowBalloonTip("", "second", 0, 5, 120, 120, frame));
    // The replaced balloon is deleted in the idle pass, so the check of the first window has to
    // follow it.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(first);
    EXPECT_NE(GetBalloonTipWindow(), nullptr);

    frame->SetSize(frame->GetSize() + wxSize(10, 10));
    // The size event is sent by hand because the one caused by SetSize may arrive later, depending
    // on the display.
    wxSizeEvent size(frame->GetSize(), frame->GetId());
    frame->ProcessWindowEvent(size);
    EXPECT_EQ(GetBalloonTipWindow(), nullptr);
    EXPECT_FALSE(ShowBalloonTip("", "no parent", 0, 5, 0, 0, nullptr));

    // A mouse button released over it closes it, and so do its seconds.
    ASSERT_TRUE(ShowBalloonTip("", "click me", 0, 5, 100, 100, frame));
    wxMouseEvent release(wxEVT_LEFT_UP);
    GetBalloonTipWindow()->ProcessWindowEvent(release);
    // Lets pending events run, so that the balloon has finished closing before the check.
    wxYield();
    EXPECT_EQ(GetBalloonTipWindow(), nullptr);
    ASSERT_TRUE(ShowBalloonTip("", "brief", 0, 1, 100, 100, frame));
    const wxLongLong start = wxGetLocalTimeMillis();
    // Waits for the balloon's own timer, set to one second. wxYield is what lets the timer event
    // be delivered, and the limit of 5000 ms turns a balloon that never closes into a failed test,
    // not a hang.
    while (GetBalloonTipWindow() && wxGetLocalTimeMillis() - start < 5000)
    {
        wxMilliSleep(20);
        wxYield();
    }
    EXPECT_EQ(GetBalloonTipWindow(), nullptr);
}

// Closes the same frame twice, first answered No and then Yes. The backup must not run on the
// refused attempt and must run once on the accepted one.
TEST_F(MainFrameGuiTest, ClosingAsksWhenTheSettingsSaySoAndNoKeepsTheWindow)
{
    constants->SetConstant("%ask_on_exit%", "TRUE", false);
    constants->SetConstant("%backup_on_exit%", "True", false);
    MakeFrame();
    int backups = 0;
    MainFrameHooks hooks;
    hooks.runAutoBackup = [&] { ++backups; };
    frame->SetHooks(hooks);

    // The answer must be queued before Close, which asks its question and needs the reply before
    // it returns.
    responder.Answer("", ui::IDNO);
    EXPECT_FALSE(frame->Close());
    wxTheApp->ProcessIdle();
    // The weak reference would be null if the window had gone in spite of the refusal, and the
    // test could not go on to the second attempt.
    ASSERT_TRUE(frame);
    EXPECT_EQ(backups, 0);
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_EQ(responder.GetQuestions()[0].text, GetMessageText("app/confirm-exit"));
    EXPECT_EQ(responder.GetQuestions()[0].style, ui::MB_YESNO | ui::MB_ICONQUESTION);

    responder.Answer("", ui::IDYES);
    EXPECT_TRUE(frame->Close());
    // Close has only scheduled the deletion. The reference turns null once the idle pass has run.
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame);
    EXPECT_EQ(backups, 1);
}

TEST_F(MainFrameGuiTest, TheExitBackupComesAfterTheFormsSavedTheirEdits)
{
    constants->SetConstant("%backup_on_exit%", "True", false);
    MakeFrame();
    // TabView::OnCreate takes its parent from the application's top window, so this has to precede
    // OpenNew.
    wxTheApp->SetTopWindow(frame);
    MainFrameHooks hooks;
    hooks.runAutoBackup = [] { g_closeLog.push_back("backup"); };
    frame->SetHooks(hooks);
    // The template registers itself with the manager, which then owns and deletes it. That is why
    // the result of new is not kept.
    new wxDocTemplate(&manager, "Form", "", "", "", "Form", "View", wxCLASSINFO(SavingDocument),
                      wxCLASSINFO(TabView));
    CDocManagerTemplates templates(manager);
    // The 0 is the index of the template just registered, the first in this manager.
    ASSERT_NE(templates.OpenNew(0, wxString()), nullptr);

    // A form that keeps the window open keeps the program running: there is nothing to back up.
    g_closeLog.clear();
    g_saveAnswer = false;
    EXPECT_FALSE(frame->Close());
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(frame);
    // The log holds the question and no backup, so a refusal by a document stops the exit before
    // the backup starts.
    EXPECT_EQ(g_closeLog, std::vector<wxString>{"asked"});

    // The edits saved on the way out belong in the backup.
    g_closeLog.clear();
    g_saveAnswer = true;
    EXPECT_TRUE(frame->Close());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame);
    // The question may be noted more than once while the frame closes, so the test fixes the first
    // entry, the last entry and the number of backups, and not the whole log.
    ASSERT_GE(g_closeLog.size(), 2u);
    EXPECT_EQ(g_closeLog.front(), "asked");
    EXPECT_EQ(g_closeLog.back(), "backup");
    EXPECT_EQ(std::count(g_closeLog.begin(), g_closeLog.end(), "backup"), 1);
}

TEST_F(MainFrameGuiTest, TheWindowCommandKeepsAFormWhoseQuestionIsCancelled)
{
    MakeFrame();
    wxTheApp->SetTopWindow(frame);
    // Pairs the document that may refuse with the tab view. The manager takes ownership of the
    // template.
    new wxDocTemplate(&manager, "Form", "", "", "", "Form", "View", wxCLASSINFO(SavingDocument),
                      wxCLASSINFO(TabView));
    CDocManagerTemplates templates(manager);
    wxDocument* form = templates.OpenNew(0, wxString());
    ASSERT_NE(form, nullptr);
    // The close command acts on the active tab, so the activation events of the new window are let
    // through first.
    wxYield();

    // Cancel, twice: the form, its window and its document stay as they were.
    g_closeLog.clear();
    g_saveAnswer = false;
    // The second round shows that a refused close leaves nothing half undone: the command still
    // finds the tab and asks again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        wxCommandEvent close(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
        frame->ProcessWindowEvent(close);
        wxTheApp->ProcessIdle();
        EXPECT_EQ(CountOpenWindows(), 1) << attempt;
        ASSERT_EQ(manager.GetDocuments().GetCount(), 1u);
        // The document must keep its view, and the view its frame. Either pointer would be null if
        // the refusal came after part of the closing was done.
        ASSERT_NE(form->GetFirstView(), nullptr);
        EXPECT_NE(form->GetFirstView()->GetFrame(), nullptr);
    }
    EXPECT_EQ(g_closeLog, (std::vector<wxString>{"asked", "asked"}));

    // An answer that lets it go closes window and document together.
    g_saveAnswer = true;
    wxCommandEvent close(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
    frame->ProcessWindowEvent(close);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CountOpenWindows(), 0);
    EXPECT_EQ(manager.GetDocuments().GetCount(), 0u);
}

// Neither %ask_on_exit% nor %backup_on_exit% is set by this test, so the frame closes at the first
// attempt with no question recorded.
TEST_F(MainFrameGuiTest, WithoutTheSettingClosingAsksNothing)
{
    MakeFrame();
    EXPECT_TRUE(frame->Close());
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(frame);
    EXPECT_TRUE(responder.GetQuestions().empty());
}

TEST_F(MainFrameGuiTest, AnOpenJournalIsBroughtToTheFrontAndTheWindowCommandClosesIt)
{
    MakeFrame();
    wxTheApp->SetTopWindow(frame);
    new wxDocTemplate(&manager, "Journal", "", "", "", "Clients", "View",
                      wxCLASSINFO(TabDocument), wxCLASSINFO(TabView));
    CDocManagerTemplates templates(manager);
    // The lookup ignores case, as clients finds Clients, and returns the index of the template or
    // -1.
    EXPECT_EQ(templates.FindTemplate("clients"), 0);
    EXPECT_EQ(templates.FindTemplate("Expenses"), -1);
    // With no tab open there is nothing for the command to close.
    EXPECT_FALSE(IsEnabled(CMainFrame::ID_WINDOW_CLOSE));
    // Ctrl+F4 closes the active tab, as it closes a child window anywhere else.
    const std::unique_ptr<wxAcceleratorEntry> closeKey(Item(CMainFrame::ID_WINDOW_CLOSE)->GetAccel());
    ASSERT_TRUE(closeKey);
    EXPECT_EQ(closeKey->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(closeKey->GetKeyCode(), WXK_F4);

    // Nothing is open yet, so this call creates the document. The same call further down finds it
    // and returns the same pointer.
    wxDocument* first = templates.OpenOrActivate(0);
    ASSERT_NE(first, nullptr);
    // OpenNew adds another document of the same template even though one is already open.
    wxDocument* second = templates.OpenNew(0, wxString());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountOpenWindows(), 2);
    wxYield();
    EXPECT_EQ(frame->GetActiveChild(), second->GetFirstView()->GetFrame());

    // The journal already open comes to the front instead of a third one.
    EXPECT_EQ(templates.OpenOrActivate(0), first);
    EXPECT_EQ(CountOpenWindows(), 2);
    wxYield();
    EXPECT_EQ(frame->GetActiveChild(), first->GetFirstView()->GetFrame());

    // Next and previous window go round the tabs, past either end.
    const auto step = [&](int command) {
        EXPECT_TRUE(IsEnabled(command));
        wxCommandEvent choose(wxEVT_MENU, command);
        frame->ProcessWindowEvent(choose);
        wxYield();
        return frame->GetActiveChild();
    };
    // With the tabs in the order first, second and the first active, going back wraps to the
    // second. The three steps forward then give first, second, first, so both ends are passed.
    EXPECT_EQ(step(wxID_MDI_WINDOW_PREV), second->GetFirstView()->GetFrame());
    EXPECT_EQ(step(wxID_MDI_WINDOW_NEXT), first->GetFirstView()->GetFrame());
    EXPECT_EQ(step(wxID_MDI_WINDOW_NEXT), second->GetFirstView()->GetFrame());
    EXPECT_EQ(step(wxID_MDI_WINDOW_NEXT), first->GetFirstView()->GetFrame());

    EXPECT_TRUE(IsEnabled(CMainFrame::ID_WINDOW_CLOSE));
    wxCommandEvent close(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_WINDOW_CLOSE));
    // The first tab is active at this point, so it is the one closed, and the second stays open
    // with its document.
    frame->ProcessWindowEvent(close);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CountOpenWindows(), 1);
    EXPECT_EQ(manager.GetDocuments().GetCount(), 1u);
    EXPECT_NE(Item(wxID_MDI_WINDOW_NEXT), nullptr);
    // True forces the documents to close, so none of them can refuse.
    manager.CloseDocuments(true);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(CountOpenWindows(), 0);
}

TEST_F(MainFrameGuiTest, StartupChoicesWithoutTheirOperationCannotBeChosen)
{
    // The empty set of services must be in place before the dialog is built. Keeping the demo data
    // needs no service, so it stays available and is the choice already made.
    SetStartupChoiceServices({});
    CStartupDlg dialog(nullptr, CoreDatabase::SourceDir(), database.Get().GetPath());
    ASSERT_TRUE(dialog.IsLoaded());
    // Gives null if the id is absent or belongs to another kind of control.
    auto radio = [&](int id) { return dynamic_cast<wxRadioButton*>(dialog.FindWindow(id)); };
    EXPECT_TRUE(radio(CStartupDlg::IDC_KEEP_DEMO)->GetValue());
    EXPECT_TRUE(radio(CStartupDlg::IDC_KEEP_DEMO)->IsEnabled());
    EXPECT_FALSE(radio(CStartupDlg::IDC_DELETE_DEMO)->IsEnabled());
    EXPECT_FALSE(radio(CStartupDlg::IDC_IMPORT)->IsEnabled());
}

TEST_F(MainFrameGuiTest, FocusGoesToTheControlWithTheWholeTextOfAnEditSelected)
{
    wxDialog dialog(nullptr, wxID_ANY, "focus");
    auto* edit = new wxTextCtrl(&dialog, 1157, "secret");
    new wxButton(&dialog, 1158, "button");
    dialog.Show();
    FocusDlgItem(&dialog, 1157);
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    // The selection runs from 0 to 6, the whole length of the six-letter text.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 6);
    // An unknown id and, below, a null dialog must both be tolerated. The test passes if neither
    // call crashes.
    FocusDlgItem(&dialog, 4242);  // no such control: nothing happens
    FocusDlgItem(nullptr, 1157);
}

} // namespace
