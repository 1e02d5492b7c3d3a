#include "app/PageSetupDlg.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"

CPageSetupDlg::CPageSetupDlg(wxWindow* parent, const print::PageSetup& setup) : m_setup(setup)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "PageSetup");
    m_paper = XRCCTRL(*this, "IDC_PAPER", wxChoice);
    m_portrait = XRCCTRL(*this, "IDC_PORTRAIT", wxRadioButton);
    m_landscape = XRCCTRL(*this, "IDC_LANDSCAPE", wxRadioButton);
    m_top = XRCCTRL(*this, "IDC_MARGIN_TOP", wxSpinCtrl);
    m_bottom = XRCCTRL(*this, "IDC_MARGIN_BOTTOM", wxSpinCtrl);
    m_left = XRCCTRL(*this, "IDC_MARGIN_LEFT", wxSpinCtrl);
    m_right = XRCCTRL(*this, "IDC_MARGIN_RIGHT", wxSpinCtrl);
    m_scale = XRCCTRL(*this, "IDC_SCALE", wxSpinCtrl);
    for (const print::Paper& paper : print::GetPapers())
        m_paper->Append(FormatMessageText("app/page-setup-paper", wxString(paper.display), paper.widthMm, paper.heightMm));
    for (wxSpinCtrl* margin : {m_top, m_bottom, m_left, m_right})
        margin->SetRange(0, print::kMaxMargin);
    m_scale->SetRange(print::kMinScale, print::kMaxScale);
    Bind(wxEVT_BUTTON, &CPageSetupDlg::OnOK, this, wxID_OK);
    Fit();
    CentreOnParent();
}

bool CPageSetupDlg::TransferDataToWindow()
{
    const std::vector<print::Paper>& papers = print::GetPapers();
    for (size_t i = 0; i < papers.size(); ++i)
    {
        if (&papers[i] == &print::FindPaper(m_setup.paper))
            m_paper->SetSelection(int(i));
    }
    (m_setup.landscape ? m_landscape : m_portrait)->SetValue(true);
    m_top->SetValue(m_setup.topMargin);
    m_bottom->SetValue(m_setup.bottomMargin);
    m_left->SetValue(m_setup.leftMargin);
    m_right->SetValue(m_setup.rightMargin);
    m_scale->SetValue(m_setup.scale);
    return true;
}

bool CPageSetupDlg::TransferDataFromWindow()
{
    const std::vector<print::Paper>& papers = print::GetPapers();
    const int paper = m_paper->GetSelection();
    if (paper >= 0 && size_t(paper) < papers.size())
        m_setup.paper = papers[size_t(paper)].name;
    m_setup.landscape = m_landscape->GetValue();
    m_setup.topMargin = m_top->GetValue();
    m_setup.bottomMargin = m_bottom->GetValue();
    m_setup.leftMargin = m_left->GetValue();
    m_setup.rightMargin = m_right->GetValue();
    m_setup.scale = m_scale->GetValue();
    return true;
}

void CPageSetupDlg::OnOK(wxCommandEvent&)
{
    TransferDataFromWindow();
    wxString refusal;
    switch (print::CheckPageSetup(m_setup))
    {
    case print::PageSetupFault::Margins:
        refusal = FormatMessageText("app/page-setup-margins", print::kMaxMargin, print::kMinPrintedArea);
        break;
    case print::PageSetupFault::Scale:
        refusal = FormatMessageText("app/page-setup-scale", print::kMinScale, print::kMaxScale);
        break;
    case print::PageSetupFault::None:
        EndModal(wxID_OK);
        return;
    }
    ui::MessageBox(refusal, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

bool RunPageSetupCommand(wxWindow* parent)
{
    ui::Profile& profile = ui::GetProfile();
    CPageSetupDlg dialog(parent, print::LoadPageSetup(profile));
    if (ui::RunModal(dialog) != wxID_OK)
        return false;
    print::SavePageSetup(profile, dialog.GetPageSetup());
    return true;
}
