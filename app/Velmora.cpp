#include "app/Velmora.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/docview.h>
#include <wx/statusbr.h>
#include <wx/tokenzr.h>
#include <wx/webview.h>

#include "app/AppConst.h"
#include "app/ErrorDlg.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/SplashWnd.h"
#include "app/StartupDlg.h"
#include "app/Users.h"
#include "assistant/Assistant.h"
#include "booking_sync/BookingSync.h"
#include "messaging/Messager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"
#include "platform/ui/WxHost.h"
#include "platform/ui/Xrc.h"
#include "scripting/Scripter.h"
#include "service/Reminders.h"

namespace {

bool IsUtf8Locale(const char* name)
{
    if (!name)
        return false;
    const wxString text = wxString::FromAscii(name).Lower();
    return text.Contains("utf-8") || text.Contains("utf8");
}

// Narrow texts of the program are UTF-8 and wx reads them through the character type of the
// C library; GTK sets the locale from the environment when it starts, so the environment is
// made to name a UTF-8 character type before that. The other categories stay as the user set them.
void EnsureUtf8CharacterType()
{
    if (IsUtf8Locale(std::setlocale(LC_CTYPE, "")))
        return;
    if (const char* all = std::getenv("LC_ALL"); all && *all)
    {
        // LC_ALL overrides every category: hand its value on to LANG so the rest keep it.
        const std::string value = all;
        unsetenv("LC_ALL");
        setenv("LANG", value.c_str(), 1);
    }
    setenv("LC_CTYPE", "C.UTF-8", 1);
    std::setlocale(LC_CTYPE, "");
}

// Under VELMORA_TEST_TRACE the program writes what it asks the user and how far it got, answers
// message boxes with their default button, and closes itself once started, so a test can run it.
bool IsTracing()
{
    wxString value;
    return wxGetEnv("VELMORA_TEST_TRACE", &value) && !value.empty();
}

void Trace(const wxString& line)
{
    std::fputs(line.utf8_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// Answers OK to the dialogs that VELMORA_TEST_ACCEPT_DIALOGS names (comma-separated XRC names)
// and cancels every other.
class CVelmoraApp::TraceHost : public ui::WxHost
{
public:
    TraceHost()
    {
        wxString names;
        wxGetEnv("VELMORA_TEST_ACCEPT_DIALOGS", &names);
        m_accepted = wxStringTokenize(names, ",");
        m_previous = ui::SetHost(this);
    }
    ~TraceHost() override { ui::SetHost(m_previous); }

    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        Trace("message: " + text);
        return ui::GetMessageBoxDefault(style);
    }

    std::optional<ui::DialogAnswer> AnswerDialog(const wxString& dialogName) override
    {
        Trace("dialog: " + dialogName);
        ui::DialogAnswer answer;
        answer.id = m_accepted.Index(dialogName) != wxNOT_FOUND ? wxID_OK : wxID_CANCEL;
        return answer;
    }

private:
    wxArrayString m_accepted;
    ui::Host* m_previous = nullptr;
};

CVelmoraApp::CVelmoraApp() = default;

CVelmoraApp::~CVelmoraApp() = default;

bool CVelmoraApp::OnInit()
{
    // Numbers are read and written in the C locale, whatever GTK chose.
    std::setlocale(LC_NUMERIC, "C");

    SetVendorName("Tarnel Software");
    SetAppName("Velmora");

    m_platform = std::make_unique<ui::WxPlatform>();
    if (IsTracing())
        m_traceHost = std::make_unique<TraceHost>();
    InstallErrorDialogSink();
    wxInitAllImageHandlers();
    ui::LoadXrcResources();

    m_docManager = std::make_unique<wxDocManager>();
    CStartupWindows& windows = *this;
    CStartupSubsystems& subsystems = *this;
    m_sequence = std::make_unique<CStartupSequence>(windows, subsystems, ui::GetProfile());

    StartupOptions options;
    for (int i = 1; i < argc; ++i)
        options.commandLine += (i > 1 ? " " : "") + argv[i];
    if (!m_sequence->InitInstance(options))
    {
        if (m_traceHost)
            Trace("stopped");
        ShutDown();
        return false;
    }
    if (m_traceHost)
        TraceStarted();
    return true;
}

int CVelmoraApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

void CVelmoraApp::ShutDown()
{
    if (m_sequence)
        m_sequence->ExitInstance();
    // After a start that stopped half-way the frame has no more use.
    if (m_mainFrame)
        m_mainFrame->Destroy();
    ui::GetProfile().Flush();
    m_traceHost.reset();
    m_platform.reset();
}

void CVelmoraApp::TraceStarted()
{
    wxString login;
    if (const wxStatusBar* status = m_mainFrame->GetStatusBar())
        login = status->GetStatusText(2);
    Trace("started: " + m_mainFrame->GetTitle() + " | login: " + login);
    CallAfter([this] {
        if (m_mainFrame)
            m_mainFrame->Close();
    });
}

db::Database* CVelmoraApp::GetDatabase() const
{
    return m_sequence ? m_sequence->GetDatabase() : nullptr;
}

CAppConst* CVelmoraApp::GetConstants() const
{
    return m_sequence ? m_sequence->GetConstants() : nullptr;
}

bool CVelmoraApp::IsAdmin() const
{
    return IsCurrentUserAdmin();
}

const wxString& CVelmoraApp::GetProcessId() const
{
    return m_sequence->GetProcessId();
}

const wxString& CVelmoraApp::GetDatabasePath() const
{
    return m_sequence->GetDatabasePath();
}

const wxString& CVelmoraApp::GetProgramFolder() const
{
    return m_sequence->GetProgramFolder();
}

bool CVelmoraApp::HasActiveReminders() const
{
    return m_sequence && m_sequence->HasActiveReminders();
}

bool CVelmoraApp::OpenDatabase(const wxString& path)
{
    return m_sequence->OpenDatabase(path);
}

void CVelmoraApp::CloseDatabase()
{
    m_sequence->CloseDatabase();
}

void CVelmoraApp::AddAssistantCmd(std::unique_ptr<CAssistantCmd> command)
{
    if (m_assistant)
        m_assistant->Add(std::move(command));
}

bool CVelmoraApp::CanCreateHtmlView()
{
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return false;
    // Only making one proves the engine's libraries are all there.
    auto* probe = new wxFrame(nullptr, wxID_ANY, wxString());
    const bool made = wxWebView::New(probe, wxID_ANY) != nullptr;
    probe->Destroy();
    return made;
}

bool CVelmoraApp::RunLoginDialog(wxString& login, wxString& password)
{
    CLoginDlg dialog(m_mainFrame);
    if (ui::RunModal(dialog) != wxID_OK)
        return false;
    login = dialog.GetLogin();
    password = dialog.GetPassword();
    return true;
}

void CVelmoraApp::EnableSplash(bool allow)
{
    EnableSplashScreen(allow);
}

void CVelmoraApp::ShowSplash()
{
    ShowSplashScreen(nullptr);
}

void CVelmoraApp::HideSplash()
{
    HideSplashScreen();
}

bool CVelmoraApp::CreateMainFrame()
{
    m_mainFrame = new CMainFrame(m_docManager.get());
    SetTopWindow(m_mainFrame);
    m_mainFrame->Maximize();
    m_mainFrame->Show();
    m_mainFrame->Update();
    return true;
}

wxWindow* CVelmoraApp::GetMainWindow()
{
    return m_mainFrame;
}

bool CVelmoraApp::RunStartupChoice()
{
    CStartupDlg dialog(nullptr, m_sequence->GetProgramFolder(), m_sequence->GetDatabasePath());
    return ui::RunModal(dialog) == wxID_OK;
}

void CVelmoraApp::RunReportCommand(const wxString&)
{
    // The report list opens once the report engine exists.
}

void CVelmoraApp::CreateAutoReminders()
{
    ::CreateAutoReminders();
}

bool CVelmoraApp::CheckActiveReminders()
{
    return ::CheckActiveReminders();
}

void CVelmoraApp::RunAutoBackup()
{
    CScripter().RunAutoBackup();
}

void CVelmoraApp::DeleteOrphanSales()
{
    CScripter().DeleteOrphanSales();
}

void CVelmoraApp::EnsureCurrencyRate()
{
    CScripter().EnsureCurrencyRate();
}

bool CVelmoraApp::CreateAssistant()
{
    m_assistant = std::make_unique<CAssistant>();
    return m_assistant->Load("resources/assistant.xml");
}

void CVelmoraApp::DeleteAssistant()
{
    m_assistant.reset();
}

void CVelmoraApp::ConnectDevices(wxWindow* mainWindow)
{
    m_kkm.Connect(mainWindow);
    m_scaner.Connect(mainWindow);
}

void CVelmoraApp::DisconnectCashRegister()
{
    m_kkm.Disconnect();
}

void CVelmoraApp::StartMessager()
{
    m_messager = std::make_unique<CMessager>();
    m_messager->Start();
}

void CVelmoraApp::StopMessager()
{
    if (m_messager)
        m_messager->Stop();
    m_messager.reset();
}

void CVelmoraApp::CreateBookingClient()
{
    m_bookingSync = std::make_unique<CBookingSync>();
}

wxIMPLEMENT_APP_NO_MAIN(CVelmoraApp);

int main(int argc, char** argv)
{
    EnsureUtf8CharacterType();
    return wxEntry(argc, argv);
}
