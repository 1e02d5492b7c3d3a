#pragma once
// The application object of Velmora: it runs the start-up and the shut-down and owns what every
// part of the program reaches through it. Only the program itself includes this header, since the
// object holds the subsystems built on top of the core; the libraries reach the database, the
// constants and the login through the core's own accessors (GetAppDatabase, GetAppConstants,
// GetCurrentLogin).

#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

#include "app/MainFrame.h"
#include "app/StartupSequence.h"
#include "devices/KKM.h"
#include "devices/Scaner3.h"

class CAssistant;
class CAssistantCmd;
class CFormOpener;
class CBackgroundBackup;
class CBackgroundStartupWork;
class CBookingSync;
class CHtmlViewEx;
class CReportCommandView;
class CMessager;
class wxDocManager;
class wxDocTemplate;
class wxDocument;

namespace db {
class Database;
}

class wxImageList;

namespace ui {
class Host;
class Launcher;
class WxPlatform;
}

// What a test puts where the user and the desktop are: a host that answers the questions and a
// launcher that starts nothing. The program passes none and gets the wx windows.
struct VelmoraStandIns
{
    ui::Host* host = nullptr;
    ui::Launcher* launcher = nullptr;
};

class CVelmoraApp : public wxApp, private CStartupWindows, private CStartupSubsystems
{
public:
    explicit CVelmoraApp(VelmoraStandIns standIns = {});
    ~CVelmoraApp() override;

    bool OnInit() override;
    int OnExit() override;
    // A failure an event handler let out is reported, and the window in use (an open dialog with
    // what was entered in it, too) stays as it was, instead of the dialog closing unasked.
    bool OnExceptionInMainLoop() override;

    db::Database* GetDatabase() const;
    CAppConst* GetConstants() const;
    bool IsAdmin() const;
    const wxString& GetProcessId() const;
    const wxString& GetDatabasePath() const;
    const wxString& GetProgramFolder() const;
    bool HasActiveReminders() const;
    // The shared 16 x 16 image list of bitmap 164 (the product-group tree's pictures); made on
    // first use, owned by the application.
    wxImageList* GetImageList();
    // Every open document of the template hears hint 0 (the service journal after a card of the
    // older form changed).
    void UpdateTemplateViews(wxDocTemplate* docTemplate);

    bool OpenDatabase(const wxString& path);
    // Waits for the start's work on the data first.
    void CloseDatabase();
    // Whether the start's work on the data (the automatic reminders, the orphan sale lines) is
    // still being done aside while the program is used.
    bool IsStartupWorkRunning() const;
    // Waits for that work and tells what it met: before what replaces or deletes the data.
    void FinishStartupWork();

    void AddAssistantCmd(std::unique_ptr<CAssistantCmd> command);
    void AssistantEvent(const wxString& kind, const wxString& text);

    // Document-type locks of this instance ("reserv", "transfer").
    bool LockDocumentType(const wxString& lockName);
    void UnlockDocumentType(const wxString& lockName);
    // Only with the right "ClearAllLocks" (administrators have it); false when refused or failed.
    bool ClearAllLocks();

    // Journals and forms by their type name; null when nothing opened (the user was told why).
    wxDocument* OpenDocumentByType(const wxString& typeName, const wxString& filter = wxString(),
                                   bool activateExisting = false);
    wxDocument* OpenOrActivateDocument(wxDocTemplate* docTemplate);
    void OpenSaleCard(int cardNumber);
    bool OpenFormByCommand(bool asDocument, const std::vector<wxString>& arguments);

    bool ShowBalloonTip(const wxString& title, const wxString& text, int number, int seconds,
                        int x, int y, wxWindow* parent);
    void HideBalloonTip();

    // Report windows and the report command language (ProgramReports.cpp). A command runs in the
    // context of the report window that sent it, or of none.
    void RunReportCommand(const wxString& command, CReportCommandView* view);
    bool RunScript(const wxString& commandName, const wxString& arguments, CReportCommandView* view);
    CHtmlViewEx* OpenReportWindow(const wxString& pathOrAddress);
    CHtmlViewEx* OpenHtmlView(const wxString& path);
    bool MarkOpenReportForRefresh(const wxString& sysName, const wxString& name1 = wxString(),
                                  const wxString& value1 = wxString(), const wxString& name2 = wxString(),
                                  const wxString& value2 = wxString(), const wxString& name3 = wxString(),
                                  const wxString& value3 = wxString());
    // Rebuilds the stock balances of every place (menu 32852 and "RunScript(recalc_stock_balance)").
    void OnRecalcStockBalances();
    // Command 32911: publishes the salon at the online booking service.
    void OnSyncBusiness();
    void ShowCommandMenu(const std::vector<wxString>& labels, const std::vector<wxString>& commands);
    void OnCommandMenuItem(int id);
    // The developer dialog (command 32777, Ctrl+D), for administrators (ProgramScripting.cpp).
    void OnTestDialog();

    CMainFrame* GetMainFrame() const { return m_mainFrame; }
    wxDocManager* GetDocManager() const { return m_docManager.get(); }
    CAssistant* GetAssistant() const { return m_assistant.get(); }
    CKKM& GetKKM() { return m_kkm; }
    CScaner3& GetScaner() { return m_scaner; }
    CBookingSync* GetBookingSync() const { return m_bookingSync.get(); }

    // The maintenance commands (Maintenance.cpp).
    void OnBackup();
    void OnClearAssistantHistory();
    void OnCompactDatabase();
    void OnArchiveDocuments();
    void OnMacrosCheckTransfers();
    void OnActualizeDemoData();
    void ActualizeDemoData();

private:
    class TraceHost;
    class CompactionSite;

    void ShutDown();
    void TraceStarted();
    void RegisterFrameCommands(CMainFrame& frame);
    void RegisterMaintenanceCommands(CMainFrame& frame);
    void InstallReportEngine();
    void RegisterReportCommands(CMainFrame& frame);
    void InstallReportWindows();
    void RegisterReportWindowCommands(CMainFrame& frame);
    void InstallScripting(CMainFrame& frame);
    void OnOpenReport();
    void OnExecuteCommand();
    void OnRecentReports();
    void OpenManual(const wxString& fileName);
    // Whether the form opener finds a template for the type: its commands work only then.
    bool HasTemplate(const wxString& typeName) const;
    void ShowReminderHint(const wxString& text);
    void OnRelogin();
    void OnChangePassword();
    template <typename Action>
    auto WithFormOpener(Action action);

    // The user's screen at start-up.
    bool CanCreateHtmlView() override;
    bool RunLoginDialog(wxString& login, wxString& password) override;
    void EnableSplash(bool allow) override;
    void ShowSplash() override;
    void HideSplash() override;
    bool CreateMainFrame() override;
    wxWindow* GetMainWindow() override;
    bool RunStartupChoice() override;
    void RunReportCommand(const wxString& command) override;

    // The subsystems built on top of the core.
    void CreateAutoReminders() override;
    bool CheckActiveReminders() override;
    void RunAutoBackup() override;
    void DeleteOrphanSales() override;
    bool BeginDataWork() override;
    void EnsureCurrencyRate() override;
    void RecoverInterruptedRuns() override;
    bool CreateAssistant() override;
    void DeleteAssistant() override;
    void ConnectDevices(wxWindow* mainWindow) override;
    void DisconnectCashRegister() override;
    void StartMessager() override;
    void StopMessager() override;
    void CreateBookingClient() override;

    VelmoraStandIns m_standIns;
    ui::Host* m_hostBeforeStandIn = nullptr;
    ui::Launcher* m_launcherBeforeStandIn = nullptr;
    std::unique_ptr<wxImageList> m_imageList;
    std::unique_ptr<ui::WxPlatform> m_platform;
    std::unique_ptr<TraceHost> m_traceHost;
    std::unique_ptr<wxDocManager> m_docManager;
    std::unique_ptr<CStartupSequence> m_sequence;
    // Gone once the user closed it; wx deletes it then.
    wxWeakRef<CMainFrame> m_mainFrame;
    std::unique_ptr<CAssistant> m_assistant;
    std::unique_ptr<CBookingSync> m_bookingSync;
    std::unique_ptr<CMessager> m_messager;
    // The automatic backups of the start and of the end, made while the user works or after the
    // main window went; the end waits for them before the database closes.
    std::unique_ptr<CBackgroundBackup> m_autoBackup;
    bool m_backupAtStart = false;
    // The start's work on the data, done aside; the backup of the start waits for it.
    std::unique_ptr<CBackgroundStartupWork> m_startupWork;
    bool m_backupAtExit = false;
    CKKM m_kkm;
    CScaner3 m_scaner;
};

wxDECLARE_APP(CVelmoraApp);
