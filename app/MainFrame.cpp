#include "app/MainFrame.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/BalloonTip.h"
#include "app/CommandIds.h"
#include "app/MainFrameLogic.h"
#include "app/PageSetupDlg.h"
#include "app/ProgressDlg.h"
#include "app/MessageText.h"
#include "app/ScannerEvent.h"
#include "app/StatusLine.h"
#include "app/Users.h"
#include "app/WindowLayout.h"
#include "platform/ole/Clock.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MdiTabs.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/WxHost.h"

namespace {

const unsigned kProgramName = 100;
const unsigned kReportsMenuTitle = 34482;
const unsigned kCreateMailingText = 50006;

wxString Constant(const wxString& key)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

struct ToolButton
{
    int id;                 // 0: a separator
    unsigned labelString;   // 0: no text beside the image
};

// The toolbar as the program has always had it; bitmap 182 holds the pictures of the buttons in
// this order, separators left out.
const ToolButton kToolButtons[] = {
    {CMainFrame::ID_CLIENT_SERVICE, 0},
    {0, 0},
    {CMainFrame::ID_CLIENTS_JOURNAL, 34478},
    {CMainFrame::ID_STAFF_JOURNAL, 34479},
    {CMainFrame::ID_PRODUCTS_JOURNAL, 34480},
    {CMainFrame::ID_SALES_JOURNAL, 0},
    {0, 0},
    {CMainFrame::ID_ACTIVE_REMINDERS, 34491},
    {0, 0},
    {CMainFrame::ID_TRANSFER_NEW, 0},
    {0, 0},
    {CMainFrame::ID_REPORT_LIST, 0},
    {CMainFrame::ID_GUIDE, 0},
    {CMainFrame::ID_STAFF_REPORT, 0},
    {0, 0},
    {CMainFrame::ID_REFRESH_REPORT, 0},
    {CMainFrame::ID_CHANGE_REPORT_PARAMETERS, 0},
    {CMainFrame::ID_COMPATIBLE_REPORTS, 0},
    {CMainFrame::ID_RECENT_REPORTS, 0},
};
const unsigned kToolbarBitmap = 182;
const wxSize kToolImageSize(16, 15);

// Tips of the buttons whose commands have no item in the main menu (the report window's menu
// and the staff report key).
wxString ToolTipWithoutMenuItem(int id)
{
    switch (id)
    {
    case CMainFrame::ID_STAFF_REPORT:
        return wxString::FromUTF8("Отчёт по персоналу");
    case CMainFrame::ID_REFRESH_REPORT:
        return wxString::FromUTF8("Обновить отчёт");
    case CMainFrame::ID_CHANGE_REPORT_PARAMETERS:
        return wxString::FromUTF8("Изменить параметры отчёта...");
    case CMainFrame::ID_COMPATIBLE_REPORTS:
        return wxString::FromUTF8("Совместимые отчёты...");
    default:
        return wxString();
    }
}

void CollectMenuCommands(wxMenu* menu, std::map<int, bool>& commands)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu())
            CollectMenuCommands(item->GetSubMenu(), commands);
        else if (!item->IsSeparator())
            commands[FromWxCommandId(item->GetId())] = true;
    }
}

// The menu's items carry the program's command ids as names; wx gets each as its menu id.
void RegisterMenuIds(const wxXmlNode* node)
{
    for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child;
         child = child->GetNext())
    {
        long id = 0;
        if (child->GetName() == "object" && child->GetAttribute("name").ToLong(&id) &&
            ToWxCommandId(id) != id)
            wxXmlResource::GetXRCID(child->GetAttribute("name"), ToWxCommandId(id));
        RegisterMenuIds(child);
    }
}

} // namespace

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, ui::LoadString(kProgramName),
                          wxDefaultPosition, wxSize(1024, 768),
                          wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU, "MainFrame"),
      m_reminderTimer(this, kReminderTimer)
{
    RestartReminderTimer();
    m_created = CreateToolBarWithButtons();
    CreateStatusPanes();
    UpdateAppTitle();
    LoadMenus();
    SetUpFrameCommands();
    // The tabs close as Ctrl+F4 closes the active window; the button's tip is that command's name.
    const wxString closeText =
        GetMenuBar() ? wxStripMenuCodes(GetMenuBar()->GetLabel(ToWxCommandId(ID_WINDOW_CLOSE)), wxStrip_All)
                     : wxString();
    m_tabCloser = std::make_unique<ui::MdiTabCloser>(*this, [this](wxMDIChildFrame& child) { CloseChild(child); },
                                                     closeText);
    m_workspace = std::make_unique<ui::MdiWorkspace>(*this);

    // Keys of commands that have no menu item.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F12, ToWxCommandId(ID_STAFF_REPORT)},
        {wxACCEL_CTRL, 'D', ToWxCommandId(ID_TEST_DIALOG)},
        {wxACCEL_CTRL, 'R', ToWxCommandId(ID_EXECUTE_COMMAND)},
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    for (const wxAcceleratorEntry& key : keys)
    {
        m_knownCommands[FromWxCommandId(key.GetCommand())] = true;
        m_keyCommands.push_back(FromWxCommandId(key.GetCommand()));
    }

    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this, kReminderTimer);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    // The keys above reach the frame only through a focused window inside it; with no child open
    // nothing has the focus, so the client area takes it. An open child keeps it: the field of a
    // report page has the focus without wx knowing of it.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (IsActive() && !GetActiveChild() && !wxWindow::FindFocus() && GetClientWindow())
            GetClientWindow()->SetFocus();
        UpdateWindowList();
    });
    // Last in the scanner event's way: the code went to the active document already.
    Bind(EVT_SCANNER_CODE_READ, [this](wxCommandEvent&) {
        if (m_hooks.rearmScanner)
            m_hooks.rearmScanner();
    }, kScannerControlId);

    SetStatusLineHandler([this](int pane, const wxString& text) { ShowInPane(pane, text); });
    SetLoginShownHandler([this](const wxString& login) { ShowInPane(2, login); });
    // The login happened before the frame existed.
    ShowInPane(2, GetCurrentLogin());
}

CMainFrame::~CMainFrame()
{
    m_tabCloser.reset();
    m_workspace.reset();
    HideBalloonTip();
    SetStatusLineHandler({});
    // A bar in the status bar goes with the frame: work that still runs aside shows its progress
    // anew, in the progress window.
    if (const CProgressDlg* progress = GetProgressDlg(); progress && progress->GetMode() == CProgressDlg::Mode::StatusBar)
        EndProgress();
    SetLoginShownHandler({});
}

bool CMainFrame::CreateToolBarWithButtons()
{
    wxToolBar* toolBar =
        CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_HORZ_TEXT | wxTB_NODIVIDER, wxID_ANY,
                      "MainToolBar");
    if (!toolBar)
        return false;
    toolBar->SetToolBitmapSize(kToolImageSize);
    const wxBitmap strip = ui::LoadBitmapResource(kToolbarBitmap);
    int image = 0;
    for (const ToolButton& button : kToolButtons)
    {
        if (button.id == 0)
        {
            toolBar->AddSeparator();
            continue;
        }
        const wxString label = button.labelString ? ui::LoadString(button.labelString) : wxString();
        wxBitmap picture = ui::GetStripImage(strip, kToolImageSize, image++);
        if (!picture.IsOk())
            picture = wxBitmap(kToolImageSize.x, kToolImageSize.y);
        // A command that cannot run now is drawn grey and faint, whatever the theme does.
        toolBar->AddTool(ToWxCommandId(button.id), label, picture, ui::MakeDisabledBitmap(picture),
                         wxITEM_NORMAL);
        m_knownCommands[button.id] = true;
    }
    return toolBar->Realize();
}

namespace {

// Pane 0 the framework's messages, 1 the status text, 2 the login, 3 the rest.
const int kStatusTextPane = 1;
const int kStatusTextLeastWidth = 120;

void SetStatusPaneWidths(wxStatusBar& status, int statusTextWidth)
{
    const int widths[] = {-1, statusTextWidth, 80, -1};
    status.SetStatusWidths(WXSIZEOF(widths), widths);
}

} // namespace

void CMainFrame::CreateStatusPanes()
{
    wxStatusBar* status = CreateStatusBar(4);
    SetStatusPaneWidths(*status, kStatusTextLeastWidth);
    status->SetMinHeight(5);
}

void CMainFrame::LoadMenus()
{
    RegisterMenuIds(wxXmlResource::Get()->GetResourceNode("IDR_MAINFRAME"));
    wxMenuBar* menuBar = wxXmlResource::Get()->LoadMenuBar("IDR_MAINFRAME");
    if (!menuBar)
    {
        m_created = false;
        return;
    }
    SetMenuBar(menuBar);
    AddRunTimeMenuItems();
    for (wxMenu* menu : {menuBar->GetMenu(MENU_FILE), menuBar->GetMenu(MENU_VIEW),
                         menuBar->GetMenu(MENU_JOURNALS), menuBar->GetMenu(MENU_FORMS),
                         menuBar->GetMenu(MENU_SCENARIOS), menuBar->GetMenu(MENU_REPORTS),
                         menuBar->GetMenu(MENU_WINDOWS), menuBar->GetMenu(MENU_HELP)})
        CollectMenuCommands(menu, m_knownCommands);

    // The toolbar's tips are the texts of the menu items.
    if (wxToolBar* toolBar = GetToolBar())
    {
        for (const ToolButton& button : kToolButtons)
        {
            if (button.id == 0)
                continue;
            wxString tip = ToolTipWithoutMenuItem(button.id);
            if (tip.empty())
                tip = wxStripMenuCodes(menuBar->GetLabel(ToWxCommandId(button.id)), wxStrip_All);
            toolBar->SetToolShortHelp(ToWxCommandId(button.id), tip);
        }
    }
}

void CMainFrame::AddRunTimeMenuItems()
{
    wxMenuBar* menuBar = GetMenuBar();
    wxMenu* scenarios = menuBar->GetMenu(MENU_SCENARIOS);

    // The reports of the database, until the report engine hands its list over: empty.
    auto* reports = new wxMenu;
    menuBar->GetMenu(MENU_REPORTS)
        ->AppendSubMenu(reports, ui::LoadString(kReportsMenuTitle))
        ->Enable(false);

    // The move of demonstration dates comes last: the older menu had no item for it.
    for (int id : {ID_BACKUP, ID_IMPORT_DATA, ID_DELETE_SALES_DATA, ID_COMPACT_DATABASE,
                   ID_ARCHIVE_DOCUMENTS, ID_CLEAR_ASSISTANT_HISTORY, ID_CHECK_TRANSFERS, ID_ACTUALIZE_DEMO_DATA})
        scenarios->Append(ToWxCommandId(id), ui::LoadString(id));

    wxMenu* help = menuBar->GetMenu(MENU_HELP);
    help->Append(ToWxCommandId(ID_QUICK_START_MANUAL), ui::LoadString(ID_QUICK_START_MANUAL));
    help->Append(ToWxCommandId(ID_USER_MANUAL), ui::LoadString(ID_USER_MANUAL));

    const RunTimeMenuItems items = GetRunTimeMenuItems(Constant);
    if (items.cashRegister)
    {
        scenarios->AppendSeparator();
        for (int id : {ID_KKM_SETTINGS, ID_KKM_X_REPORT, ID_KKM_Z_REPORT})
            scenarios->Append(ToWxCommandId(id), ui::LoadString(id));
    }
    if (items.scanner)
        scenarios->Append(ToWxCommandId(ID_SCANER_SETTINGS), ui::LoadString(ID_SCANER_SETTINGS));
    if (items.mailing)
    {
        scenarios->AppendSeparator();
        scenarios->Append(ToWxCommandId(ID_CREATE_MAILING), ui::LoadString(kCreateMailingText));
    }
}

void CMainFrame::SetReportsMenu(wxMenu* reports)
{
    wxMenu* menu = GetMenuBar()->GetMenu(MENU_REPORTS);
    const wxString title = ui::LoadString(kReportsMenuTitle);
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSubMenu() && item->GetItemLabelText() == title)
        {
            menu->Destroy(item);
            break;
        }
    }
    menu->AppendSubMenu(reports, title);
    CollectMenuCommands(reports, m_knownCommands);
}

void CMainFrame::SetUpFrameCommands()
{
    SetCommand(ID_APP_EXIT, [this] { Close(); });
    SetCommand(ID_WINDOW_CLOSE, [this] { CloseActiveChild(); },
               [this] { return GetActiveChild() != nullptr; });
    SetCommand(wxID_MDI_WINDOW_NEXT, [this] { ActivateNeighbour(+1); },
               [this] { return GetActiveChild() != nullptr; });
    SetCommand(wxID_MDI_WINDOW_PREV, [this] { ActivateNeighbour(-1); },
               [this] { return GetActiveChild() != nullptr; });
    SetCommand(ID_FILE_PRINT_SETUP, [this] { RunPageSetupCommand(this); });
    SetCommand(ID_VIEW_TOOLBAR, [this] {
        if (wxToolBar* toolBar = GetToolBar())
        {
            toolBar->Show(!toolBar->IsShown());
            SendSizeEvent();
        }
    });
    SetCommand(ID_VIEW_STATUS_BAR, [this] {
        if (wxStatusBar* status = GetStatusBar())
        {
            status->Show(!status->IsShown());
            SendSizeEvent();
        }
    });
}

void CMainFrame::SetCommand(int id, std::function<void()> run, std::function<bool()> enabled)
{
    m_commands[id] = FrameCommand{std::move(run), std::move(enabled)};
    m_knownCommands[id] = true;
}

void CMainFrame::OnCommand(wxCommandEvent& event)
{
    const auto found = m_commands.find(FromWxCommandId(event.GetId()));
    if (found == m_commands.end() || !found->second.run)
    {
        event.Skip();
        return;
    }
    if (found->second.enabled && !found->second.enabled())
        return;
    found->second.run();
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = FromWxCommandId(event.GetId());
    if (m_knownCommands.find(id) == m_knownCommands.end())
    {
        event.Skip();
        return;
    }
    const auto found = m_commands.find(id);
    const bool registered = found != m_commands.end() && found->second.run;
    event.Enable(registered && (!found->second.enabled || found->second.enabled()));
    if (id >= ID_WINDOW_FIRST_CHILD && id <= ID_WINDOW_LAST_CHILD)
    {
        const size_t position = size_t(id - ID_WINDOW_FIRST_CHILD);
        event.Check(position < m_windowList.size() && m_windowList[position] &&
                    m_windowList[position] == GetActiveChild());
    }
    else if (id == ID_VIEW_TOOLBAR)
        event.Check(GetToolBar() && GetToolBar()->IsShown());
    else if (id == ID_VIEW_STATUS_BAR)
        event.Check(GetStatusBar() && GetStatusBar()->IsShown());
}

std::vector<wxMDIChildFrame*> CMainFrame::GetChildFrames() const
{
    std::vector<wxMDIChildFrame*> tabs;
    if (wxWindow* area = GetClientWindow())
        for (wxWindow* child : area->GetChildren())
            if (auto* tab = dynamic_cast<wxMDIChildFrame*>(child);
                tab && !tab->IsBeingDeleted() && !(wxTheApp && wxTheApp->IsScheduledForDestruction(tab)))
                tabs.push_back(tab);
    return tabs;
}

void CMainFrame::ActivateNeighbour(int step)
{
    // The toolkit's own next and previous stop at either end, where the user expects them to go
    // round.
    const std::vector<wxMDIChildFrame*> tabs = GetChildFrames();
    const auto active = std::find(tabs.begin(), tabs.end(), GetActiveChild());
    if (tabs.size() < 2 || active == tabs.end())
        return;
    const long count = long(tabs.size());
    const long next = ((active - tabs.begin()) + step % count + count) % count;
    tabs[size_t(next)]->Activate();
}

void CMainFrame::CloseActiveChild()
{
    // Not forced: the document asks about unsaved edits, and Cancel keeps the window (and the
    // document's lock) as it was.
    if (wxMDIChildFrame* child = GetActiveChild())
        child->Close();
}

void CMainFrame::CloseChild(wxMDIChildFrame& child)
{
    wxWeakRef<wxMDIChildFrame> active(GetActiveChild());
    if (active == &child)
    {
        CloseActiveChild();
        return;
    }
    // The user sees the window that asks about its edits.
    wxWeakRef<wxMDIChildFrame> closing(&child);
    child.Activate();
    if (GetActiveChild() == &child)
        CloseActiveChild();
    else
        child.Close();
    // Gone or going, it gives the front back to the window the user was in; kept (Cancel), it
    // stays in front with the edits it asked about.
    const bool gone = !closing || closing->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(closing.get());
    if (gone && active)
        active->Activate();
}

void CMainFrame::UpdateWindowList()
{
    // By its command: a form's own menu stands before it while the form is active.
    wxMenu* menu = nullptr;
    if (wxMenuBar* menuBar = GetMenuBar())
        menuBar->FindItem(ToWxCommandId(ID_WINDOW_CLOSE), &menu);
    if (!menu)
        return;
    const std::vector<wxMDIChildFrame*> children = GetChildFrames();
    std::vector<wxString> titles;
    for (const wxMDIChildFrame* child : children)
        titles.push_back(child->GetTitle());
    bool unchanged = children.size() == m_windowList.size() && titles == m_windowListTitles;
    for (size_t position = 0; unchanged && position < children.size(); ++position)
        unchanged = m_windowList[position] == children[position];
    const wxMDIChildFrame* active = GetActiveChild();
    if (unchanged)
    {
        // Only the check mark may have moved.
        for (size_t position = 0; position < m_windowList.size(); ++position)
            if (wxMenuItem* item = menu->FindItem(ToWxCommandId(ID_WINDOW_FIRST_CHILD + int(position)));
                item && item->IsChecked() != (m_windowList[position] == active))
                item->Check(m_windowList[position] == active);
        return;
    }

    for (size_t position = 0; position < m_windowList.size(); ++position)
    {
        const int id = ID_WINDOW_FIRST_CHILD + int(position);
        menu->Destroy(ToWxCommandId(id));
        m_commands.erase(id);
        m_knownCommands.erase(id);
    }
    if (m_windowListSeparator)
        menu->Destroy(m_windowListSeparator);
    m_windowListSeparator = nullptr;
    m_windowList.clear();
    m_windowListTitles = titles;
    if (children.empty())
        return;
    m_windowListSeparator = menu->AppendSeparator();
    for (size_t position = 0; position < children.size(); ++position)
    {
        const int id = ID_WINDOW_FIRST_CHILD + int(position);
        if (id > ID_WINDOW_LAST_CHILD)
            break;
        m_windowList.emplace_back(children[position]);
        menu->AppendCheckItem(ToWxCommandId(id), MakeWindowMenuLabel(int(position) + 1, titles[position]))
            ->Check(children[position] == active);
        SetCommand(id, [this, position] {
            if (position < m_windowList.size() && m_windowList[position])
                m_windowList[position]->Activate();
        }, [this, position] { return position < m_windowList.size() && m_windowList[position]; });
    }
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && Constant("%ask_on_exit%").IsSameAs("True", false) &&
        ui::MessageBox(GetMessageText("app/confirm-exit"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    {
        event.Veto();
        return;
    }
    // The forms ask about their edits before the backup: what they save on the way out belongs
    // in it, and a form that stays open keeps the program running.
    if (wxDocManager* manager = GetDocumentManager();
        manager && !manager->CloseDocuments(!event.CanVeto()))
    {
        event.Veto();
        return;
    }
    if (Constant("%backup_on_exit%").IsSameAs("True", false) && m_hooks.runAutoBackup)
        m_hooks.runAutoBackup();
    HideBalloonTip();
    // Only a normal window's placement is worth keeping: the start maximises it anyway.
    if (GetAppDatabase() && !IsMaximized() && !IsIconized())
        SaveWindowPlacement(this, "MainFrame");
    // The framework closes the frame.
    event.Skip();
}

int CMainFrame::GetReminderInterval() const
{
    return m_reminderTimer.IsRunning() ? m_reminderTimer.GetInterval() : 0;
}

void CMainFrame::RestartReminderTimer()
{
    const int minutes = ParseReminderPeriod(Constant("%reminder_period%"));
    if (minutes == 0)
        m_reminderTimer.Stop();
    else
        m_reminderTimer.Start(ReminderIntervalMs(minutes));
}

void CMainFrame::CheckReminders()
{
    RestartReminderTimer();
    const ole::DateTime now = ole::Clock::Now();
    if (HasUndoneRemindersToday(now) && m_hooks.showHint)
        m_hooks.showHint(MakeReminderHintText(now));
}

void CMainFrame::OnTimer(wxTimerEvent& event)
{
    CheckReminders();
    event.Skip();
}

void CMainFrame::OnSize(wxSizeEvent& event)
{
    // The balloon points at a place in the old layout.
    HideBalloonTip();
    event.Skip();
}

wxString CMainFrame::MakeAppTitle(const wxString& salonTitle)
{
    wxString title = ui::LoadString(kProgramName);
    if (!salonTitle.empty())
        title += " - " + salonTitle;
    return title;
}

void CMainFrame::UpdateAppTitle()
{
    SetFrameTitle(MakeAppTitle(Constant("%apptitle%")));
}

void CMainFrame::SetFrameTitle(const wxString& title)
{
    SetTitle(title);
}

void CMainFrame::ShowInPane(int pane, const wxString& text)
{
    if (wxStatusBar* status = GetStatusBar(); status && pane < status->GetFieldsCount())
    {
        status->SetStatusText(text, pane);
        // The status text ("Запись 26 из 3140") is read whole: its pane grows to it, with the
        // pane's margins.
        if (pane == kStatusTextPane)
            SetStatusPaneWidths(*status, std::max(kStatusTextLeastWidth,
                                                  status->GetTextExtent(text).x + status->FromDIP(20)));
        status->Update();
    }
}

void FocusDlgItem(wxWindow* dialog, int controlId)
{
    ui::FocusDialogControl(dialog, controlId);
}

int CountOpenWindows()
{
    auto* frame = dynamic_cast<wxMDIParentFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!frame || !frame->GetClientWindow())
        return 0;
    int count = 0;
    for (wxWindow* child : frame->GetClientWindow()->GetChildren())
        if (dynamic_cast<wxMDIChildFrame*>(child))
            ++count;
    return count;
}
