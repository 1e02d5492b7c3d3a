#include "app/Velmora.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/radiobut.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/tokenzr.h>
#include <wx/webview.h>

#include "app/AboutDlg.h"
#include "app/AppConst.h"
#include "app/BalloonTip.h"
#include "app/ChangePasswordDlg.h"
#include "app/DocTemplates.h"
#include "app/DocumentLocks.h"
#include "app/ErrorDlg.h"
#include "app/ErrorReport.h"
#include "app/FormOpener.h"
#include "app/LoginDlg.h"
#include "app/MainFrame.h"
#include "app/ManualWindow.h"
#include "app/SplashWnd.h"
#include "app/MainFrameLogic.h"
#include "app/MessageText.h"
#include "app/ShippedDefinitions.h"
#include "app/StartupChoice.h"
#include "app/StartupDlg.h"
#include "app/Users.h"
#include "app/WindowLayout.h"
#include "assistant/Assistant.h"
#include "booking_sync/BookingPassword.h"
#include "booking_sync/BookingSync.h"
#include "clients/LoyaltyCommands.h"
#include "clients/ClientsProgram.h"
#include "expenses/ExpensePage.h"
#include "messaging/MailingWizard.h"
#include "messaging/Messager.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Launcher.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecordDocument.h"
#include "reports/ReportChoice.h"
#include "reports/ReportPage.h"
#include "reports/ReportRunner.h"
#include "reports/ReportWindows.h"
#include "reports/WxReportDialogs.h"
#include "platform/ui/Profile.h"
#include "platform/ui/WxHost.h"
#include "platform/ui/Xrc.h"
#include "scripting/BackgroundBackup.h"
#include "scripting/BackgroundStartupWork.h"
#include "scripting/Import.h"
#include "scripting/Scripter.h"
#include "service/Reminders.h"
#include "service/SaleCardDelete.h"
#include "service/SalesFrame.h"
#include "service/SalesJournal.h"
#include "service/ServiceProgram.h"
#include "service/ReservProgram.h"
#include "service/ReservView.h"
#include "service/ServiceFrame.h"
#include "staff/StaffProgram.h"
#include "products/ProductsProgram.h"
#include "stock/TransferProgram.h"
#include "stock/StockBalance.h"
#include "stock/TransferDoc.h"

namespace {

const unsigned kGroupTreeBitmap = 164;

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

// While it lives, a modal dialog over the main window comes to the front once it is up and again
// whenever the main window is activated under it.
class KeepDialogInFront : public wxEvtHandler
{
public:
    KeepDialogInFront(wxDialog& dialog, wxWindow* mainWindow) : m_dialog(dialog), m_main(mainWindow)
    {
        m_dialog.CallAfter([this] { ToFront(); });
        if (m_main)
            m_main->Bind(wxEVT_ACTIVATE, &KeepDialogInFront::OnActivate, this);
    }
    ~KeepDialogInFront() override
    {
        if (m_main)
            m_main->Unbind(wxEVT_ACTIVATE, &KeepDialogInFront::OnActivate, this);
    }

private:
    void ToFront()
    {
        if (!m_dialog.IsShown())
            return;
        m_dialog.Raise();
        m_dialog.SetFocus();
    }
    void OnActivate(wxActivateEvent& event)
    {
        event.Skip();
        if (event.GetActive() && m_dialog.IsModal())
            CallAfter([this] { ToFront(); });
    }

    wxDialog& m_dialog;
    wxWeakRef<wxWindow> m_main;
};

// The report engine's chooser, parameter sheet and save dialog.
WxReportDialogs g_reportDialogs;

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
        // "Name=id" accepts the dialog with its radio button id chosen first.
        ui::DialogAnswer answer;
        answer.id = wxID_CANCEL;
        for (const wxString& accepted : m_accepted)
            if (accepted.BeforeFirst('=') == dialogName)
            {
                answer.id = wxID_OK;
                const wxString radio = accepted.AfterFirst('=');
                if (!radio.empty())
                    answer.fill = [radio](wxDialog& dialog) {
                        if (auto* button = dynamic_cast<wxRadioButton*>(dialog.FindWindow(radio)))
                            button->SetValue(true);
                    };
            }
        return answer;
    }

private:
    wxArrayString m_accepted;
    ui::Host* m_previous = nullptr;
};

CVelmoraApp::CVelmoraApp(VelmoraStandIns standIns) : m_standIns(standIns) {}

CVelmoraApp::~CVelmoraApp() = default;

bool CVelmoraApp::OnInit()
{
    // Numbers are read and written in the C locale, whatever GTK chose.
    std::setlocale(LC_NUMERIC, "C");

    SetVendorName("Tarnel Software");
    SetAppName("Velmora");

    m_platform = std::make_unique<ui::WxPlatform>();
    if (m_standIns.host)
        m_hostBeforeStandIn = ui::SetHost(m_standIns.host);
    if (m_standIns.launcher)
        m_launcherBeforeStandIn = ui::SetLauncher(m_standIns.launcher);
    if (IsTracing())
        m_traceHost = std::make_unique<TraceHost>();
    InstallErrorDialogSink();
    InstallReportEngine();
    InstallShippedDefinitions();
    // The pages of runs that were killed or crashed would stay for ever.
    RemovePageFoldersOfEndedRuns(wxFileName::GetTempDir());
    wxInitAllImageHandlers();
    ui::LoadXrcResources();

    m_docManager = std::make_unique<CVelmoraDocManager>();
    m_autoBackup = std::make_unique<CBackgroundBackup>();
    m_startupWork = std::make_unique<CBackgroundStartupWork>();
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
    // The backup of the start is made once the main window can be used, out of the user's way,
    // and after the start's work on the data, which would otherwise wait for its copy to write.
    if (m_backupAtStart && !m_startupWork->IsRunning())
        CallAfter([this] { m_autoBackup->Start(); });
    if (m_traceHost)
        TraceStarted();
    return true;
}

bool CVelmoraApp::OnExceptionInMainLoop()
{
    if (ReportEscapedException())
        return true;
    return wxApp::OnExceptionInMainLoop();
}

int CVelmoraApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

void CVelmoraApp::ShutDown()
{
    SetAppBookingSync(nullptr);
    FinishStartupWork();
    // The main window has gone: the backup of the end is made now, after the one of the start
    // if that is still being made, and both before the database closes.
    if (m_autoBackup)
    {
        m_autoBackup->Wait();
        if (m_backupAtExit && m_autoBackup->Start())
            m_autoBackup->Wait();
    }
    m_backupAtExit = false;
    if (m_sequence)
        m_sequence->ExitInstance();
    // The report pages went with the temporary files; their folder goes now.
    RemoveReportPageFolder();
    // After a start that stopped half-way the frame has no more use.
    if (m_mainFrame)
        m_mainFrame->Destroy();
    if (m_docManager)
        static_cast<CVelmoraDocManager&>(*m_docManager).SaveRecentFiles(ui::GetProfile().GetConfig());
    ui::GetProfile().Flush();
    m_traceHost.reset();
    if (m_standIns.host)
        ui::SetHost(m_hostBeforeStandIn);
    if (m_standIns.launcher)
        ui::SetLauncher(m_launcherBeforeStandIn);
    m_standIns = {};
    m_imageList.reset();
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

wxImageList* CVelmoraApp::GetImageList()
{
    if (!m_imageList)
        m_imageList = ui::LoadImageList(kGroupTreeBitmap, wxSize(16, 16));
    return m_imageList.get();
}

void CVelmoraApp::UpdateTemplateViews(wxDocTemplate* docTemplate)
{
    if (!docTemplate || !m_docManager)
        return;
    for (wxDocument* document : m_docManager->GetDocumentsVector())
    {
        if (document->GetDocumentTemplate() != docTemplate)
            continue;
        if (CRecordsetDoc* record = GetRecordsetDoc(document))
            record->UpdateViews(nullptr, 0);
        else
            document->UpdateAllViews(nullptr, nullptr);
    }
}

bool CVelmoraApp::OpenDatabase(const wxString& path)
{
    return m_sequence->OpenDatabase(path);
}

void CVelmoraApp::CloseDatabase()
{
    // The backup of the start follows that work: it is over too before the file closes.
    FinishStartupWork();
    if (m_autoBackup)
        m_autoBackup->Wait();
    m_sequence->CloseDatabase();
}

bool CVelmoraApp::IsStartupWorkRunning() const
{
    return m_startupWork && m_startupWork->IsRunning();
}

void CVelmoraApp::FinishStartupWork()
{
    if (m_startupWork)
        m_startupWork->Wait();
}

void CVelmoraApp::AddAssistantCmd(std::unique_ptr<CAssistantCmd> command)
{
    if (m_assistant)
        m_assistant->Add(std::move(command));
}

void CVelmoraApp::AssistantEvent(const wxString& kind, const wxString& text)
{
    AddAssistantCmd(std::make_unique<CAssistantCmd>(kind, text));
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
    return AskLoginWithDialog(m_mainFrame, login, password);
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

template <typename Action>
auto CVelmoraApp::WithFormOpener(Action action)
{
    using Result = decltype(action(std::declval<CFormOpener&>()));
    db::Database* database = GetDatabase();
    if (!database)
        return Result{};
    CDocumentLocks locks(*database, GetProcessId());
    CDocManagerTemplates templates(*m_docManager, [](wxDocument* document, const wxString& criterion) {
        CRecordsetDoc* record = GetRecordsetDoc(document);
        return record && record->FindRecord(criterion);
    });
    FormOpenerServices services;
    services.hasRight = [](const wxString& objectName) { return HasRight(objectName); };
    services.assistantEvent = [this](const wxString& kind, const wxString& text) {
        AssistantEvent(kind, text);
    };
    CFormOpener opener(*database, locks, templates, std::move(services));
    return action(opener);
}

bool CVelmoraApp::CreateMainFrame()
{
    // The journals of the staff and of the additional expenses.
    RegisterStaffTemplates(*m_docManager);
    RegisterExpensesTemplates(*m_docManager);
    // The clients journal.
    RegisterClientsTemplates(*m_docManager);
    // The reminders journal.
    RegisterRemindTemplates(*m_docManager);
    // The service journal: it opens cards through the form opener and deletes them under this
    // instance's lock.
    SalesJournalServices salesJournal;
    salesJournal.openSaleCard = [this](int cardNumber) { OpenSaleCard(cardNumber); };
    salesJournal.processId = [this] { return GetProcessId(); };
    RegisterSalesTemplates(*m_docManager, std::move(salesJournal));
    // The older single-form client-service window.
    RegisterServiceTemplate(*m_docManager);
    // The products window with its group tree and editor pages.
    RegisterProductsTemplates(*m_docManager, [this] { return GetImageList(); },
                              [this]() -> wxWindow* { return m_mainFrame; });
    // The transfer invoice's editable and read-only forms.
    RegisterTransferTemplates(*m_docManager);
    // An invoice saved or deleted: the invoice journals show it when next shown.
    CTransferDoc::SetEditFinishedNotice([] { MarkOpenReportWindowsForRefresh("stock_transfers"); });
    // The service card, with the cash register for its cheque.
    ReservDocServices reservServices;
    reservServices.printReceipt = [this](db::Recordset& lines, int payMethodId) {
        return m_kkm.PrintReceipt(&lines, payMethodId);
    };
    // An edit of a card ended or a card was deleted: the plan of sales reruns when next shown and
    // an open service journal reads its rows again.
    reservServices.refreshPlanSales = [this] {
        MarkOpenReportForRefresh("plan_sales");
        NotifySaleCardsChanged();
    };
    RegisterReservTemplates(*m_docManager, std::move(reservServices));
    InstallReservHeaderForm();

    auto* frame = new CMainFrame(m_docManager.get());
    if (!frame->IsCreated())
    {
        frame->Destroy();
        return false;
    }
    m_mainFrame = frame;
    SetTopWindow(frame);
    MainFrameHooks hooks;
    hooks.runAutoBackup = [this] { m_backupAtExit = true; };
    hooks.showHint = [this](const wxString& text) { ShowReminderHint(text); };
    hooks.rearmScanner = [this] { m_scaner.ReArm(); };
    frame->SetHooks(std::move(hooks));
    RegisterFrameCommands(*frame);
    RegisterMaintenanceCommands(*frame);
    InstallReportWindows();
    InstallStaffReportCommands([this]() -> wxWindow* { return m_mainFrame; });
    InstallLoyaltyCommands();
    InstallReminderCommands();
    InstallServiceCardCommands([this] { return OpenDocumentByType("reserv"); },
                               [this]() -> std::unique_ptr<CDocumentLocks> {
                                   db::Database* database = GetDatabase();
                                   if (!database)
                                       return nullptr;
                                   return std::make_unique<CDocumentLocks>(*database, GetProcessId());
                               });
    RegisterReportCommands(*frame);
    RegisterReportWindowCommands(*frame);
    InstallScripting(*frame);
    // The normal size the user gave it last time, under the maximised window of the start.
    RestoreWindowPlacement(frame, "MainFrame");
    frame->Maximize();
    frame->Show();
    frame->Update();

    StartupChoiceServices services;
    services.setConstant = [](const wxString& key, const wxString& value) {
        if (CAppConst* constants = GetAppConstants())
            constants->SetConstant(key, value, true);
    };
    services.reloadConstants = [] {
        if (CAppConst* constants = GetAppConstants())
            constants->LoadConstants();
    };
    services.setFrameTitle = [this](const wxString& title) {
        if (m_mainFrame)
            m_mainFrame->SetFrameTitle(title);
    };
    services.updateAppTitle = [this] {
        if (m_mainFrame)
            m_mainFrame->UpdateAppTitle();
    };
    services.importDatabase = [](const wxString& path) { return CScripter().ImportDatabase(path, true); };
    services.deleteDemoData = [] { return CScripter().DeleteDemoData(); };
    SetStartupChoiceServices(std::move(services));

    // Record documents ask the application for their forms and give their type's lock back.
    InstallRecordViewHooks();
    RecordDocHooks recordHooks = GetRecordDocHooks();
    recordHooks.openDocumentByType = [this](const wxString& typeName) { OpenDocumentByType(typeName); };
    recordHooks.unlockDocumentType = [this](const wxString& typeName) { UnlockDocumentType(typeName); };
    recordHooks.markNewDocument = [this](const wxString& typeName, long id, bool mark) {
        if (db::Database* database = GetDatabase())
            CDocumentLocks(*database, GetProcessId()).MarkNewDocument(typeName, id, mark);
    };
    SetRecordDocHooks(std::move(recordHooks));
    return true;
}

void CVelmoraApp::RegisterFrameCommands(CMainFrame& frame)
{
    using Id = CMainFrame::Command;
    const std::pair<int, const char*> journals[] = {
        {Id::ID_CLIENTS_JOURNAL, "clients"},    {Id::ID_STAFF_JOURNAL, "employees"},
        {Id::ID_PRODUCTS_JOURNAL, "Products"},  {Id::ID_SALES_JOURNAL, "sales"},
        {Id::ID_EXPENSES_JOURNAL, "Expenses"},  {Id::ID_REMINDERS_JOURNAL, "remind"},
    };
    // A journal or form works once its document template is registered; until then its command
    // stays disabled rather than answer with the unknown-form message.
    for (const auto& [id, type] : journals)
        frame.SetCommand(id, [this, type = wxString(type)] { OpenDocumentByType(type, wxString(), true); },
                         [this, type = wxString(type)] { return HasTemplate(type); });
    const std::pair<int, const char*> newForms[] = {
        {Id::ID_CLIENT_SERVICE, "reserv"},
        {Id::ID_TRANSFER_NEW, "Transfer"},
        {Id::ID_CLIENT_SERVICE_OLD, "Cervice"},
    };
    for (const auto& [id, type] : newForms)
        frame.SetCommand(id, [this, type = wxString(type)] { OpenDocumentByType(type); },
                         [this, type = wxString(type)] { return HasTemplate(type); });
    // The invoices filled from the sales or the materials: the editable form for those who may
    // edit automatic invoices, the read-only one for the others.
    const std::pair<int, int> automaticInvoices[] = {
        {Id::ID_TRANSFER_FROM_SALES, 0},
        {Id::ID_TRANSFER_FROM_MATERIALS, 1},
    };
    for (const auto& [id, kind] : automaticInvoices)
        frame.SetCommand(id, [this, kind = kind] {
            // Refused before the form opens: nothing of an invoice is shown to whom may not make it.
            if (!MayCreateAutomaticTransfer(kind))
                return;
            const wxString type = HasRight("TransferEditAuto") ? "transfer" : "transfer_ro";
            FillAutomaticTransfer(OpenDocumentByType(type), kind);
        }, [this] { return HasTemplate("transfer") && HasTemplate("transfer_ro"); });
    frame.SetCommand(Id::ID_CLEAR_ALL_LOCKS, [this] { ClearAllLocks(); });
    frame.SetCommand(Id::ID_RECALC_STOCK_BALANCES, [this] { OnRecalcStockBalances(); });
    frame.SetCommand(Id::ID_USER_MANUAL,
                     [this] { OpenManual(wxString::FromUTF8("Руководство пользователя.html")); });
    frame.SetCommand(Id::ID_QUICK_START_MANUAL,
                     [this] { OpenManual(wxString::FromUTF8("Быстрый Старт!.html")); });
    frame.SetCommand(Id::ID_APP_ABOUT, [this] { ShowAboutBox(m_mainFrame); });
    frame.SetCommand(Id::ID_RELOGIN, [this] { RunReloginCommand(m_mainFrame); });
    frame.SetCommand(Id::ID_CHANGE_PASSWORD, [this] { RunChangePasswordCommand(m_mainFrame); });
    // The cash register's commands; the frame lists them only for a model that has them.
    frame.SetCommand(Id::ID_KKM_SETTINGS, [this] { m_kkm.ShowSettings(); },
                     [this] { return m_kkm.CanShowSettings() && HasRight("KKM"); });
    frame.SetCommand(Id::ID_KKM_X_REPORT, [this] { m_kkm.PrintXReport(); },
                     [this] { return m_kkm.CanPrintReports() && HasRight("KKM"); });
    frame.SetCommand(Id::ID_KKM_Z_REPORT, [this] { m_kkm.PrintZReport(); },
                     [this] { return m_kkm.CanPrintReports() && HasRight("KKM"); });
    // The frame lists the scanner's settings only where a scanner is in use; they do nothing
    // while it is not connected.
    frame.SetCommand(Id::ID_SCANER_SETTINGS, [this] { m_scaner.ShowSettings(); },
                     [this] { return m_scaner.IsConnected(); });
    // The frame lists the mailing wizard only where SMS sending is switched on.
    frame.SetCommand(Id::ID_CREATE_MAILING, [this] { RunMailingWizard(m_mainFrame); });
    frame.SetCommand(Id::ID_SYNC_BUSINESS, [this] { OnSyncBusiness(); },
                     [this] { return m_bookingSync != nullptr; });
}

void CVelmoraApp::OnSyncBusiness()
{
    wxBusyCursor wait;
    if (m_bookingSync->ExportBusiness())
        return;
    const wxString shown = GetUserFailureText(*m_bookingSync);
    // The technical reason is kept in the program's error output for whoever looks into it.
    if (shown != m_bookingSync->GetLastError())
        std::fprintf(stderr, "%s\n", static_cast<const char*>(m_bookingSync->GetLastError().utf8_str()));
    ui::MessageBox(shown, wxString(), ui::MB_OK | ui::MB_ICONWARNING);
}

void CVelmoraApp::OnRecalcStockBalances()
{
    wxBusyCursor wait;
    RecalcAllStockBalances();
}

bool CVelmoraApp::HasTemplate(const wxString& typeName) const
{
    return m_docManager && CDocManagerTemplates(*m_docManager).FindTemplate(typeName) >= 0;
}

void CVelmoraApp::InstallReportEngine()
{
    SetReportDialogs(&g_reportDialogs);
    ReportEngineHooks hooks;
    hooks.runReportCommand = [this](const wxString& command) { RunReportCommand(command, nullptr); };
    hooks.assistantEvent = [this](const wxString& kind, const wxString& text,
                                  const std::vector<std::pair<wxString, wxString>>& variables) {
        auto command = std::make_unique<CAssistantCmd>(kind, text);
        for (const auto& [name, value] : variables)
            command->AddParam(name, value);
        AddAssistantCmd(std::move(command));
    };
    SetReportEngineHooks(std::move(hooks));
}

void CVelmoraApp::RegisterReportCommands(CMainFrame& frame)
{
    db::Database* database = GetDatabase();
    if (!database)
        return;
    // A page is shown by the report window; until it exists the commands are offered disabled.
    const auto shown = [] { return HasReportPageShower(); };
    frame.SetCommand(CMainFrame::ID_REPORT_LIST, [this] {
        if (db::Database* open = GetDatabase())
            RunReportList(*open);
    }, shown);
    frame.SetReportsMenu(CreateReportsMenu(ReadReportsMenu(*database)));
    for (const int command : ReadReportMenuCommands(*database))
        frame.SetCommand(command, [this, id = command - kReportMenuFirstCommand] {
            if (db::Database* open = GetDatabase())
                RunReportMenuItem(*open, id);
        }, shown);
}

void CVelmoraApp::OpenManual(const wxString& fileName)
{
    // Beside the database, as the manuals always were; else where the program installed them.
    const wxString path = FindManual(GetDatabasePath(), ui::GetProgramFolder(), fileName);
    if (path.empty())
    {
        ui::MessageBox(FormatMessageText("app/manual-not-found", fileName), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    // A desktop without a program for web pages: the program's own window shows it.
    if (!ui::GetLauncher().OpenDocument(path))
        new CManualWindow(m_mainFrame, path, wxFileName(path).GetName());
}

wxDocument* CVelmoraApp::OpenDocumentByType(const wxString& typeName, const wxString& filter,
                                            bool activateExisting)
{
    return WithFormOpener([&](CFormOpener& opener) {
        return opener.OpenDocumentByType(typeName, filter, activateExisting);
    });
}

wxDocument* CVelmoraApp::OpenOrActivateDocument(wxDocTemplate* docTemplate)
{
    if (!docTemplate || !m_docManager)
        return nullptr;
    CDocManagerTemplates templates(*m_docManager);
    const int index = m_docManager->GetTemplates().IndexOf(docTemplate);
    return index < 0 ? nullptr : templates.OpenOrActivate(index);
}

void CVelmoraApp::OpenSaleCard(int cardNumber)
{
    WithFormOpener([&](CFormOpener& opener) { return opener.OpenSaleCard(cardNumber); });
}

bool CVelmoraApp::OpenFormByCommand(bool asDocument, const std::vector<wxString>& arguments)
{
    return WithFormOpener(
        [&](CFormOpener& opener) { return opener.OpenFormByCommand(asDocument, arguments); });
}

bool CVelmoraApp::LockDocumentType(const wxString& lockName)
{
    db::Database* database = GetDatabase();
    return database && CDocumentLocks(*database, GetProcessId()).LockDocumentType(lockName);
}

void CVelmoraApp::UnlockDocumentType(const wxString& lockName)
{
    if (db::Database* database = GetDatabase())
        CDocumentLocks(*database, GetProcessId()).UnlockDocumentType(lockName);
}

bool CVelmoraApp::ClearAllLocks()
{
    db::Database* database = GetDatabase();
    if (!database)
        return false;
    CDocumentLocks locks(*database, GetProcessId());
    CDocumentLocks::ClearedLocks cleared;
    // The new cards that ended workstations wrote only for a computation go with their marks.
    if (!locks.ClearAllLocks(HasRight("ClearAllLocks"), &cleared, DropCardsOfRemovedMarks))
        return false;
    // Once the transaction is over: the user learns what was released.
    ui::MessageBox(locks.MakeClearedText(cleared), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}

bool CVelmoraApp::ShowBalloonTip(const wxString& title, const wxString& text, int number,
                                 int seconds, int x, int y, wxWindow* parent)
{
    return ::ShowBalloonTip(title, text, number, seconds, x, y, parent);
}

void CVelmoraApp::HideBalloonTip()
{
    ::HideBalloonTip();
}

wxWindow* CVelmoraApp::GetMainWindow()
{
    return m_mainFrame;
}

bool CVelmoraApp::RunStartupChoice()
{
    // Over the main window, which is up and maximised by now: a dialog of its own would open
    // behind it under a window manager, and the program would seem to hang.
    CStartupDlg dialog(m_mainFrame, m_sequence->GetProgramFolder(), m_sequence->GetDatabasePath());
    dialog.CentreOnParent();
    // The window manager may still be placing the maximised main window, which it then raises
    // and activates: the dialog comes to the front once it is up and whenever that happens.
    KeepDialogInFront inFront(dialog, m_mainFrame);
    return ui::RunModal(dialog) == wxID_OK;
}

void CVelmoraApp::ShowReminderHint(const wxString& text)
{
    if (m_assistant)
        m_assistant->ShowHint(text);
}

void CVelmoraApp::RunReportCommand(const wxString& command)
{
    RunReportCommand(command, nullptr);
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
    // Started once the start is over (OnInit).
    m_backupAtStart = true;
}

void CVelmoraApp::DeleteOrphanSales()
{
    CScripter().DeleteOrphanSales();
}

bool CVelmoraApp::BeginDataWork()
{
    return m_startupWork->Start([this] {
        if (m_sequence)
            m_sequence->RecheckActiveReminders();
        // Also when the work was waited for because the program ends: the backup of the start is
        // still made, before the database closes.
        if (m_backupAtStart)
            m_autoBackup->Start();
    });
}

void CVelmoraApp::EnsureCurrencyRate()
{
    CScripter().EnsureCurrencyRate();
}

void CVelmoraApp::RecoverInterruptedRuns()
{
    import::RecoverInterruptedRuns();
}

bool CVelmoraApp::CreateAssistant()
{
    // The hint page's links run report commands.
    m_assistant = std::make_unique<CAssistant>();
    // Beside the program, as its other resources, whatever the current folder is.
    return m_assistant->Load(ui::GetResourceFolder() + "/assistant.xml");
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
    // A password typed into [Constants] in the clear is stored protected from now on.
    if (CAppConst* constants = GetAppConstants())
        ProtectStoredBookingPassword(*constants);
    m_bookingSync = std::make_unique<CBookingSync>();
    SetAppBookingSync(m_bookingSync.get());
}

CVelmoraApp& wxGetApp()
{
    return *static_cast<CVelmoraApp*>(wxApp::GetInstance());
}
