/*
 * Shows the archive's periods in controls loaded from an XRC resource and passes the user's choice
 * to CDocArchive, which does the move. Texts and selection travel between m_archive and the
 * controls through the two Transfer methods, with m_chosen holding the list index in between.
 * RunDocumentArchive is the way in: it checks the rights and then the safety copy before the
 * dialog is built.
 */
#include "maintenance/DocArchiveDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "scripting/Backup.h"

int CDocArchiveDlg::GetApplyId()
{
    return XRCID("IDC_APPLY");
}

CDocArchiveDlg::CDocArchiveDlg(wxWindow* parent)
{
    // The base class is default-constructed, so this call creates the window inside the existing
    // object; the control lookups below need it done.
    wxXmlResource::Get()->LoadDialog(this, parent, "CDocArchiveDlg");
    m_list = XRCCTRL(*this, "1244", wxChoice);
    m_workFrom = XRCCTRL(*this, "1245", wxTextCtrl);
    m_workTo = XRCCTRL(*this, "1246", wxTextCtrl);
    m_archiveFrom = XRCCTRL(*this, "1247", wxTextCtrl);
    m_archiveTo = XRCCTRL(*this, "1248", wxTextCtrl);
    Bind(wxEVT_BUTTON, &CDocArchiveDlg::OnApply, this, GetApplyId());
    m_list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateApply(); });
    RefreshPeriods();
    Fit();
    CentreOnScreen();
}

void CDocArchiveDlg::RefreshPeriods()
{
    m_archive.RefreshPeriods();
    m_chosen = m_archive.GetChosenIndex();
    TransferDataToWindow();
}

bool CDocArchiveDlg::TransferDataToWindow()
{
    m_workFrom->ChangeValue(m_archive.GetWorkFrom());
    m_workTo->ChangeValue(m_archive.GetWorkTo());
    m_archiveFrom->ChangeValue(m_archive.GetArchiveFrom());
    m_archiveTo->ChangeValue(m_archive.GetArchiveTo());
    // An index of -1 clears the selection. SetSelection sends no wxEVT_CHOICE, so UpdateApply has
    // to be called by hand below.
    m_list->SetSelection(m_chosen);
    m_list->Enable(m_archive.CanApply());
    UpdateApply();
    return true;
}

bool CDocArchiveDlg::TransferDataFromWindow()
{
    m_chosen = m_list->GetSelection();
    return true;
}

void CDocArchiveDlg::UpdateApply()
{
    // A move needs one of the eight choices.
    FindWindow(GetApplyId())->Enable(m_archive.CanApply() && m_list->GetSelection() != wxNOT_FOUND);
}

void CDocArchiveDlg::OnApply(wxCommandEvent&)
{
    TransferDataFromWindow();
    m_archive.Apply(m_chosen);
    // Apply has already refreshed the periods, so the new guess may differ from the item just
    // used.
    m_chosen = m_archive.GetChosenIndex();
    TransferDataToWindow();
}

void RunDocumentArchive(wxWindow* parent)
{
    // Every workstation's documents move: the administrator's decision.
    if (!IsCurrentUserAdmin())
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (!EnsureSafetyCopy(wxString::FromUTF8(kCopyBeforeArchive)))
        return;
    CDocArchiveDlg dialog(parent);
    ui::RunModal(dialog);
}
