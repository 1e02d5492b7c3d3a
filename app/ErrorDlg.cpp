#include "app/ErrorDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/xrc/xmlres.h>

#include "app/ErrorReport.h"
#include "app/MailClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"

CExceptionDlg::CExceptionDlg(const wxString& description, const wxString& errorCode,
                             const wxString& additional, const wxString& systemInfo,
                             wxWindow* parent)
    : m_content(ComposeErrorDlgContent(description, errorCode, additional, systemInfo))
{
    m_loaded = wxXmlResource::Get()->LoadDialog(this, parent, "CExceptionDlg");
    if (!m_loaded)
        return;
    m_tabs = XRCCTRL(*this, "1106", wxNotebook);
    for (const ErrorDlgTab& tab : m_content.tabs)
    {
        auto* edit = new wxTextCtrl(m_tabs, wxID_ANY, tab.text, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
        edit->SetMargins(6, 4);
        // The technical details line their values up with tabs, which only a fixed-width font
        // keeps in columns.
        if (tab.text.Contains("\t"))
            edit->SetFont(wxFont(wxFontInfo(edit->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
        m_tabs->AddPage(edit, tab.title);
    }
    m_tabs->SetSelection(0);
    FindWindow(wxID_HELP)->Disable();
    Bind(wxEVT_BUTTON, &CExceptionDlg::OnSendMail, this, IDC_SEND_MAIL);
    SetAffirmativeId(wxID_OK);
    SetEscapeId(wxID_CANCEL);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
}

wxString CExceptionDlg::GetEditText() const
{
    if (!m_tabs || m_tabs->GetSelection() == wxNOT_FOUND)
        return wxString();
    auto* edit = wxDynamicCast(m_tabs->GetCurrentPage(), wxTextCtrl);
    return edit ? edit->GetValue() : wxString();
}

void CExceptionDlg::OnSendMail(wxCommandEvent&)
{
    // The dialog stays open: the user may still want to copy the texts.
    OpenMailClient(ComposeErrorMailAddress(m_content.summary, GetSupportMailAddress()));
}

void ShowErrorDialog(const ErrorReportInfo& report)
{
    if (!wxIsMainThread())
    {
        if (wxTheApp)
            wxTheApp->CallAfter([report] { ShowErrorDialog(report); });
        return;
    }
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    CExceptionDlg dialog(report.description, report.errorCode, report.additional,
                         report.systemInfo, top && top->IsShown() ? top : nullptr);
    if (dialog.IsLoaded())
    {
        ui::RunModal(dialog);
        return;
    }
    // Without its resource the report still reaches the user, as a plain box.
    ui::MessageBox(dialog.GetContent().summary, wxString(), ui::MB_ICONERROR);
}

void InstallErrorDialogSink()
{
    SetErrorReportSink([](const ErrorReportInfo& report) { ShowErrorDialog(report); });
}
