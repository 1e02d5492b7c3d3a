#pragma once
// The application object of Velmora: it runs the start-up and the shut-down and owns what every
// part of the program reaches through it. Only the program itself includes this header, since the
// object holds the subsystems built on top of the core; the libraries reach the database, the
// constants and the login through the core's own accessors (GetAppDatabase, GetAppConstants,
// GetCurrentLogin).

#include <memory>

#include <wx/app.h>
#include <wx/weakref.h>

#include "app/MainFrame.h"
#include "app/StartupSequence.h"
#include "devices/KKM.h"

class CAssistant;
class CAssistantCmd;
class CBookingSync;
class CMessager;
class wxDocManager;

namespace db {
class Database;
}

namespace ui {
class WxPlatform;
}

class CVelmoraApp : public wxApp, private CStartupWindows, private CStartupSubsystems
{
public:
    CVelmoraApp();
    ~CVelmoraApp() override;

    bool OnInit() override;
    int OnExit() override;

    db::Database* GetDatabase() const;
    CAppConst* GetConstants() const;
    bool IsAdmin() const;
    const wxString& GetProcessId() const;
    const wxString& GetDatabasePath() const;
    const wxString& GetProgramFolder() const;
    bool HasActiveReminders() const;

    bool OpenDatabase(const wxString& path);
    void CloseDatabase();

    void AddAssistantCmd(std::unique_ptr<CAssistantCmd> command);
    CKKM& GetKKM() { return m_kkm; }
    CScaner3& GetScaner() { return m_scaner; }
    CBookingSync* GetBookingSync() const { return m_bookingSync.get(); }

private:
    class TraceHost;

    void ShutDown();
    void TraceStarted();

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
    void EnsureCurrencyRate() override;
    bool CreateAssistant() override;
    void DeleteAssistant() override;
    void ConnectDevices(wxWindow* mainWindow) override;
    void DisconnectCashRegister() override;
    void StartMessager() override;
    void StopMessager() override;
    void CreateBookingClient() override;

    std::unique_ptr<ui::WxPlatform> m_platform;
    std::unique_ptr<TraceHost> m_traceHost;
    std::unique_ptr<wxDocManager> m_docManager;
    std::unique_ptr<CStartupSequence> m_sequence;
    // Gone once the user closed it; wx deletes it then.
    wxWeakRef<CMainFrame> m_mainFrame;
    std::unique_ptr<CAssistant> m_assistant;
    std::unique_ptr<CBookingSync> m_bookingSync;
    std::unique_ptr<CMessager> m_messager;
    CKKM m_kkm;
    CScaner3 m_scaner;
};

wxDECLARE_APP(CVelmoraApp);
