#include "reports/WxReportDialogs.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/CommandIds.h"
#include "app/MessageText.h"
#include "reports/ReportPage.h"
#include "platform/ui/ModalRun.h"
#include "reports/ReportChoice.h"
#include "reports/ReportChoiceDlg.h"
#include "reports/ReportParamPages.h"
#include "reports/ReportViewLogic.h"

namespace {

wxWindow* DialogParent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

bool WxReportDialogs::ChooseReport(db::Database& database, int& reportId, bool& saveToFile)
{
    CReportChoiceDlg dialog(DialogParent(), database);
    if (ui::RunModal(dialog) != wxID_OK)
        return false;
    reportId = dialog.GetReportId();
    saveToFile = dialog.IsSaveToFile();
    return reportId != -1;
}

bool WxReportDialogs::AskParameters(CReportParamSheet& sheet)
{
    // Centred on the program's window, above it.
    CReportParamSheetDlg dialog(DialogParent(), sheet);
    return ui::RunModal(dialog) == wxID_OK;
}

bool WxReportDialogs::AskSavePath(const wxString& suggestedName, wxString& path)
{
    const std::optional<wxString> chosen = ChooseReportSavePath(GetMessageText("dlg/save-report"), suggestedName);
    if (!chosen)
        return false;
    path = *chosen;
    return true;
}

void WxReportDialogs::BeginBusy()
{
    wxBeginBusyCursor();
}

void WxReportDialogs::EndBusy()
{
    wxEndBusyCursor();
}

wxMenu* CreateReportsMenu(const std::vector<ReportMenuGroup>& groups)
{
    auto* menu = new wxMenu;
    for (const ReportMenuGroup& group : groups)
    {
        auto* submenu = new wxMenu;
        for (const ReportMenuItem& item : group.items)
            submenu->Append(ToWxCommandId(kReportMenuFirstCommand + item.reportId), item.name);
        menu->AppendSubMenu(submenu, group.name);
    }
    return menu;
}
