#include "app/MainFrame.h"

#include <wx/statusbr.h>

#include "app/AppConst.h"
#include "app/StatusLine.h"
#include "app/Users.h"
#include "platform/ui/StringTable.h"

namespace {

const unsigned kProgramName = 100;

} // namespace

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, ui::LoadString(kProgramName),
                          wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE, "MainFrame")
{
    // Pane 0 the framework's messages, 1 the status text, 2 the login, 3 the rest.
    wxStatusBar* status = CreateStatusBar(4);
    const int widths[] = {-1, 120, 80, -1};
    status->SetStatusWidths(4, widths);
    status->SetMinHeight(5);

    UpdateAppTitle();
    SetStatusLineHandler([this](int pane, const wxString& text) { ShowInPane(pane, text); });
    SetLoginShownHandler([this](const wxString& login) { ShowInPane(2, login); });
    // The login happened before the frame existed.
    ShowInPane(2, GetCurrentLogin());
}

CMainFrame::~CMainFrame()
{
    SetStatusLineHandler({});
    SetLoginShownHandler({});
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
    const CAppConst* constants = GetAppConstants();
    SetFrameTitle(MakeAppTitle(constants ? constants->GetConstant("%apptitle%") : wxString()));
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
        status->Update();
    }
}
