// Kelvane, the chart viewer: draws the chart data file named on its command line.
#include "chartviewer/KelvaneAboutDlg.h"
#include "chartviewer/KelvaneShell.h"
#include "chartviewer/MainFrame.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/wx.h>

#include <memory>

class CKelvaneApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    void OnAppAbout(wxCommandEvent& event);

    std::unique_ptr<CKelvaneDocManager> m_docManager;
    wxString m_file;
};

wxIMPLEMENT_APP(CKelvaneApp);

void CKelvaneApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(wxS("chart data file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CKelvaneApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.GetParamCount() > 0)
        m_file = parser.GetParam(0);
    return wxApp::OnCmdLineParsed(parser);
}

bool CKelvaneApp::OnInit()
{
    SetAppName(wxS("Kelvane"));
    SetVendorName(wxS("Local AppWizard-Generated Applications"));
    SetAppDisplayName(wxS("Велмора"));

    // Errors go to the terminal as well as to the message box, so that a start from a
    // script says why it ended.
    delete wxLog::SetActiveTarget(new CKelvaneLog);
    new wxLogChain(new wxLogStderr);

    if (!wxApp::OnInit())
        return false;

    m_docManager = std::make_unique<CKelvaneDocManager>();
    m_docManager->FileHistoryLoad(*wxConfig::Get());
    RegisterKelvaneTemplate(*m_docManager);

    CMainFrame* frame = CreateKelvaneFrame(*m_docManager);
    if (!frame)
    {
        wxLogError(wxString::FromUTF8("Не удалось создать главное окно программы."));
        wxLog::FlushActive();
        return false;
    }
    Bind(wxEVT_MENU, &CKelvaneApp::OnAppAbout, this, wxID_ABOUT);

    if (!OpenKelvaneDocument(*m_docManager, m_file))
    {
        wxLog::FlushActive();
        frame->Destroy();
        return false;
    }

    frame->Show();
    return true;
}

int CKelvaneApp::OnExit()
{
    if (m_docManager)
    {
        m_docManager->FileHistorySave(*wxConfig::Get());
        m_docManager.reset();
    }
    return wxApp::OnExit();
}

void CKelvaneApp::OnAppAbout(wxCommandEvent&)
{
    CKelvaneAboutDlg dialog(GetTopWindow());
    dialog.ShowModal();
}
