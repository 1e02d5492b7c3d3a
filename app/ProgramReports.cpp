// The application's side of the report windows and the report command language: the windows'
// templates, the services the command executor reaches through the program, and the menu commands
// of the reports (F9 is registered with the reports menu, RegisterReportCommands).
#include "app/Velmora.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/xrc/xmlres.h>

#include "app/AppConst.h"
#include "app/DocTemplates.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "booking_sync/BookingSync.h"
#include "platform/ole/DateTime.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"
#include "records/EnterDialog.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportMenuCommands.h"
#include "reports/ReportPages.h"
#include "reports/ReportRunner.h"
#include "reports/ReportWindows.h"
#include "stock/StockPages.h"

namespace {

// Kelvane lies beside this program.
wxString ChartViewerPath()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/kelvane";
}

// The menu commands that run a report command are the frame's own.
static_assert(report_menu::kStaffReport == CMainFrame::ID_STAFF_REPORT && report_menu::kGuide == CMainFrame::ID_GUIDE &&
              report_menu::kCurrencyJournal == CMainFrame::ID_CURRENCY_JOURNAL &&
              report_menu::kPlacesJournal == CMainFrame::ID_PLACES_JOURNAL &&
              report_menu::kTransfersToday == CMainFrame::ID_TRANSFERS_TODAY &&
              report_menu::kTransfersThisMonth == CMainFrame::ID_TRANSFERS_THIS_MONTH &&
              report_menu::kTransfersLastMonth == CMainFrame::ID_TRANSFERS_LAST_MONTH &&
              report_menu::kQualificationsJournal == CMainFrame::ID_QUALIFICATIONS_JOURNAL &&
              report_menu::kBookingJournalToday == CMainFrame::ID_BOOKING_JOURNAL_TODAY &&
              report_menu::kActiveReminders == CMainFrame::ID_ACTIVE_REMINDERS &&
              report_menu::kOnlineBookingJournal == CMainFrame::ID_ONLINE_BOOKING_JOURNAL);

// The document types the program's journals and forms are known by.
bool IsDocumentTypeOfTheProgram(const wxString& type)
{
    for (const char* known : {"clients", "employees", "Products", "reserv", "sales", "Transfer", "transfer_ro",
                              "Expenses", "remind", "Cervice", "Html"})
        if (type.IsSameAs(known, false))
            return true;
    return false;
}

// A page from a file has no engine, so it cannot be rerun; it runs no commands either.
void OpenReportFile(const wxString& path)
{
    if (CHtmlViewEx* view = ::OpenHtmlView(path))
        view->MarkOpenedByUser();
}

} // namespace

void CVelmoraApp::InstallReportWindows()
{
    if (!m_docManager)
        return;
    ::InstallReportWindows(*m_docManager);
    RegisterReportPages();
    RegisterStockPages();
    ReportCommandServices& services = GetReportCommandServices();
    services.openFormByCommand = [this](bool asDocument, const std::vector<wxString>& arguments) {
        // A journal or form of a later subsystem says so until its template is registered; a
        // name the program never had is the form opener's to refuse.
        const wxString type = arguments.empty() ? wxString() : arguments[0];
        if (IsDocumentTypeOfTheProgram(type) && !HasTemplate(type) &&
            !(type.Lower().StartsWith("transfer") && HasTemplate("transfer_ro")))
        {
            ui::MessageBox(FormatMessageText("app/rc/form-not-available", type), wxString(),
                           ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return false;
        }
        return OpenFormByCommand(asDocument, arguments);
    };
    // The service card comes with its document: until its template is registered the commands
    // that open one say they are not available.
    if (HasTemplate("reserv"))
        services.openSaleCard = [this](int cardNumber) { OpenSaleCard(cardNumber); };
    services.reloadConstants = [] {
        if (CAppConst* constants = GetAppConstants())
            constants->LoadConstants();
    };
    // A booking at the online booking service becomes a service card; why it did not is told
    // here, so that the command never opens a card of nobody.
    services.takeOnlineBooking = [this](const wxString& appointmentId) {
        if (!m_bookingSync)
            return -1;
        wxBusyCursor wait;
        const int card = m_bookingSync->TakeOverAppointment(appointmentId);
        if (card <= 0)
            ui::MessageBox(m_bookingSync->GetLastError(), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return card;
    };
    services.recalcStockBalances = [this] { OnRecalcStockBalances(); };
    services.checkActiveReminders = [this] {
        if (m_sequence)
            m_sequence->RecheckActiveReminders();
    };
    // An argument list, not a command line: no shell reads the file's name.
    services.startChartViewer = [](const wxString& chartFile) {
        return ui::GetLauncher().StartProgram({ChartViewerPath(), chartFile});
    };
}

void CVelmoraApp::RegisterReportWindowCommands(CMainFrame& frame)
{
    const auto shown = [] { return HasReportPageShower(); };
    for (const int id : GetMenuReportCommandIds())
    {
        std::function<bool()> enabled = shown;
        if (id == report_menu::kActiveReminders)
            enabled = [this] { return HasReportPageShower() && HasActiveReminders(); };
        frame.SetCommand(id, [this, id] {
            if (id == report_menu::kGuide)
                AssistantEvent("command", "id_reports_report_list");
            RunReportCommand(MakeMenuReportCommand(id, ole::DateTime::Today()), nullptr);
        }, enabled);
    }
    frame.SetCommand(CMainFrame::ID_FILE_OPEN_REPORT, [this] { OnOpenReport(); }, shown);
    // The File menu's recent pages open as a page the user chooses does.
    if (m_docManager)
    {
        auto& manager = static_cast<CVelmoraDocManager&>(*m_docManager);
        manager.SetRecentFileOpener([](const wxString& path) { OpenReportFile(path); });
        wxMenuItem* recent = frame.GetMenuBar() ? frame.GetMenuBar()->FindItem(XRCID("IDM_RECENT_FILES")) : nullptr;
        if (recent && recent->GetSubMenu())
        {
            manager.FileHistoryUseMenu(recent->GetSubMenu());
            frame.Bind(wxEVT_UPDATE_UI, [&manager](wxUpdateUIEvent& event) {
                event.Enable(manager.GetHistoryFilesCount() > 0);
            }, recent->GetId());
        }
        manager.LoadRecentFiles(ui::GetProfile().GetConfig());
    }
    frame.SetCommand(CMainFrame::ID_EXECUTE_COMMAND, [this] { OnExecuteCommand(); });
    frame.SetCommand(CMainFrame::ID_RECENT_REPORTS, [this] { OnRecentReports(); });
}

void CVelmoraApp::RunReportCommand(const wxString& command, CReportCommandView* view)
{
    RunProgramReportCommand(command, view);
}

bool CVelmoraApp::RunScript(const wxString& commandName, const wxString& arguments, CReportCommandView* view)
{
    return RunStoredScript(commandName, arguments, view);
}

CHtmlViewEx* CVelmoraApp::OpenReportWindow(const wxString& pathOrAddress)
{
    return ::OpenReportWindow(pathOrAddress);
}

CHtmlViewEx* CVelmoraApp::OpenHtmlView(const wxString& path)
{
    return ::OpenHtmlView(path);
}

bool CVelmoraApp::MarkOpenReportForRefresh(const wxString& sysName, const wxString& name1, const wxString& value1,
                                           const wxString& name2, const wxString& value2, const wxString& name3,
                                           const wxString& value3)
{
    return ::MarkOpenReportForRefresh(sysName, name1, value1, name2, value2, name3, value3);
}

void CVelmoraApp::ShowCommandMenu(const std::vector<wxString>& labels, const std::vector<wxString>& commands)
{
    ::ShowCommandMenu(m_mainFrame, labels, commands);
}

void CVelmoraApp::OnCommandMenuItem(int id)
{
    ::OnCommandMenuItem(id);
}

void CVelmoraApp::OnOpenReport()
{
    ui::FileChoice choice;
    choice.title = GetMessageText("dlg/open-report");
    choice.filter = GetMessageText("file-templates/html");
    if (const std::optional<wxString> chosen = ui::ChooseFile(choice))
        OpenReportFile(*chosen);
}

void CVelmoraApp::OnExecuteCommand()
{
    // Any command at all: only for whom the right allows it.
    if (!HasRight("ExecuteCommand"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    CEnterDialog dialog("Execute report command", "Command:", wxString(), m_mainFrame);
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    RunReportCommand(dialog.GetValue(), nullptr);
}

void CVelmoraApp::OnRecentReports()
{
    db::Database* database = GetDatabase();
    if (!database)
        return;
    std::vector<wxString> labels, commands;
    ReadRecentReports(*database, GetCurrentLogin(), labels, commands);
    ShowCommandMenu(labels, commands);
}
