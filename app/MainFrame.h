#pragma once
// The program's MDI main window: the menu of resources/xrc/mainframe.xrc completed from the
// settings, the toolbar, the status bar (the status text in pane 1, the current login in pane 2),
// the title with the salon's name, the question before closing and the reminder timer. The
// commands of the menus belong to the features behind them, which register here; a command
// nobody registered is shown disabled.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/docmdi.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxMenu;
namespace ui {
class MdiTabCloser;
class MdiWorkspace;
}

// What the frame calls of the subsystems built above the core; the program fills them in.
struct MainFrameHooks
{
    std::function<void()> runAutoBackup;                // on closing, with "%backup_on_exit%"
    std::function<void(const wxString& text)> showHint;  // the assistant's hint page
    std::function<void()> rearmScanner;                 // after a code read went its way
};

class CMainFrame : public wxDocMDIParentFrame
{
public:
    // The command ids of the frame and its menus, as the menu resource names them.
    enum Command : int
    {
        ID_FILE_OPEN_REPORT = 32825,
        ID_RELOGIN = 32860,
        ID_CHANGE_PASSWORD = 32871,
        ID_FILE_PRINT_SETUP = 57606,
        ID_APP_EXIT = 57665,
        ID_VIEW_TOOLBAR = 59392,
        ID_VIEW_STATUS_BAR = 59393,
        ID_CLIENTS_JOURNAL = 32745,
        ID_STAFF_JOURNAL = 32792,
        ID_PRODUCTS_JOURNAL = 32793,
        ID_SALES_JOURNAL = 32794,
        ID_EXPENSES_JOURNAL = 32859,
        ID_REMINDERS_JOURNAL = 32892,
        ID_ACTIVE_REMINDERS = 32905,
        ID_BOOKING_JOURNAL_TODAY = 32873,
        ID_ONLINE_BOOKING_JOURNAL = 32913,
        ID_TRANSFERS_TODAY = 32864,
        ID_TRANSFERS_THIS_MONTH = 32865,
        ID_TRANSFERS_LAST_MONTH = 32868,
        ID_CURRENCY_JOURNAL = 32861,
        ID_PLACES_JOURNAL = 32862,
        ID_QUALIFICATIONS_JOURNAL = 32867,
        ID_CLIENT_SERVICE = 32810,
        ID_CLIENT_SERVICE_OLD = 32882,
        ID_TRANSFER_NEW = 32846,
        ID_TRANSFER_FROM_SALES = 32854,
        ID_TRANSFER_FROM_MATERIALS = 32869,
        ID_RECALC_STOCK_BALANCES = 32852,
        ID_CLEAR_ALL_LOCKS = 32912,
        ID_SYNC_BUSINESS = 32911,
        ID_BACKUP = 32897,
        ID_IMPORT_DATA = 32893,
        ID_DELETE_SALES_DATA = 32894,
        ID_COMPACT_DATABASE = 32752,
        ID_ARCHIVE_DOCUMENTS = 32997,
        ID_CLEAR_ASSISTANT_HISTORY = 32898,
        ID_CHECK_TRANSFERS = 32998,
        ID_ACTUALIZE_DEMO_DATA = 32896,
        ID_KKM_SETTINGS = 32999,
        ID_KKM_X_REPORT = 33001,
        ID_KKM_Z_REPORT = 33002,
        ID_SCANER_SETTINGS = 33000,
        // Its text is string 50006, but 50000-50999 belong to the reports menu.
        ID_CREATE_MAILING = 32914,
        ID_REPORT_LIST = 32780,
        ID_GUIDE = 32845,
        ID_RECENT_REPORTS = 32890,
        ID_STAFF_REPORT = 32829,
        ID_EXECUTE_COMMAND = 32889,
        ID_TEST_DIALOG = 32777,
        ID_REFRESH_REPORT = 32831,
        ID_CHANGE_REPORT_PARAMETERS = 32891,
        ID_COMPATIBLE_REPORTS = 32888,
        ID_SAVE_REPORT_SIZE = 32849,
        ID_SAVE_REPORT_AS = 32863,
        ID_FILE_PRINT = 57607,
        ID_FILE_PRINT_PREVIEW = 57609,
        ID_FILE_PAGE_SETUP = 57605,
        ID_WINDOW_CLOSE = 32853,
        ID_APP_ABOUT = 57664,
        ID_QUICK_START_MANUAL = 34492,
        ID_USER_MANUAL = 34493,
        // The open windows in the window menu, the first window first.
        ID_WINDOW_FIRST_CHILD = 65280,
        ID_WINDOW_LAST_CHILD = 65535,
    };
    // The top-level menus by position.
    enum MenuPosition
    {
        MENU_FILE,
        MENU_VIEW,
        MENU_JOURNALS,
        MENU_FORMS,
        MENU_SCENARIOS,
        MENU_REPORTS,
        MENU_WINDOWS,
        MENU_HELP,
    };
    static constexpr int kReminderTimer = 2;

    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    // False when a part of the window could not be made (the start-up then stops).
    bool IsCreated() const { return m_created; }

    void SetHooks(MainFrameHooks hooks) { m_hooks = std::move(hooks); }
    // The feature behind a command: run on the command, enabled while enabled() says so (always
    // when it is empty).
    void SetCommand(int id, std::function<void()> run, std::function<bool()> enabled = {});
    // Replaces the reports list of the Reports menu (the menu passes to the frame).
    void SetReportsMenu(wxMenu* reports);

    // The program's name followed, when "%apptitle%" is set, by " - " and the salon's title.
    void UpdateAppTitle();
    void SetFrameTitle(const wxString& title);

    static wxString MakeAppTitle(const wxString& salonTitle);

    // The commands of the frame's own keys, which no menu item carries (F12, Ctrl+D, Ctrl+R).
    const std::vector<int>& GetKeyCommands() const { return m_keyCommands; }

    // The windows open in the frame (its tabs), in the order of their tabs.
    std::vector<wxMDIChildFrame*> GetChildFrames() const;
    // Closes the child as Ctrl+F4 closes the active one: it comes to the front, and its document
    // asks about unsaved edits (Cancel keeps it open); once it has gone, the window that was active
    // is so again. Each tab's close button and a middle click on the tab do this.
    void CloseChild(wxMDIChildFrame& child);
    // The close buttons of the tabs; null where the toolkit shows no tabs.
    const ui::MdiTabCloser* GetTabCloser() const { return m_tabCloser.get(); }

    // The reminder timer's period in milliseconds; 0 while it does not run.
    int GetReminderInterval() const;
    // One tick of the reminder timer, as the timer runs it.
    void CheckReminders();

private:
    struct FrameCommand
    {
        std::function<void()> run;
        std::function<bool()> enabled;
    };

    bool CreateToolBarWithButtons();
    void CreateStatusPanes();
    void LoadMenus();
    void AddRunTimeMenuItems();
    void SetUpFrameCommands();
    void RestartReminderTimer();
    void ShowInPane(int pane, const wxString& text);
    // The tab step places after the active one (before it, when negative), going round.
    void ActivateNeighbour(int step);
    void CloseActiveChild();
    // The window menu lists the open windows after its own items, the active one checked.
    void UpdateWindowList();

    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);

    MainFrameHooks m_hooks;
    std::map<int, FrameCommand> m_commands;
    // Every command the menus, the toolbar and the keys send: those nobody registered are disabled.
    std::map<int, bool> m_knownCommands;
    std::vector<int> m_keyCommands;
    // The page set-up the user chose in this run.
    wxTimer m_reminderTimer;
    std::unique_ptr<ui::MdiTabCloser> m_tabCloser;
    std::unique_ptr<ui::MdiWorkspace> m_workspace;
    // The windows the window menu lists, by position, with the titles it shows for them.
    std::vector<wxWeakRef<wxMDIChildFrame>> m_windowList;
    std::vector<wxString> m_windowListTitles;
    wxMenuItem* m_windowListSeparator = nullptr;
    bool m_created = false;
};

// The keyboard focus to the dialog's control; the whole text of an edit control is selected.
void FocusDlgItem(wxWindow* dialog, int controlId);

// The windows open in the main frame (MDI children), for the commands that need them all closed.
int CountOpenWindows();
