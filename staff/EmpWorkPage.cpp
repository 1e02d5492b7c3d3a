/*
 * Edits an employee's position, qualification, hiring day and dismissal day, and lets the user add
 * or delete positions on the spot. LoadRecord refills both combo boxes before selecting the
 * record's keys in them, and SaveRecord writes the selected keys and the dates back. Adding or
 * deleting a position changes the shared list at once, while the employee's own choice reaches the
 * record only through SaveRecord.
 */
#include "staff/EmpWorkPage.h"

#include <wx/button.h>
#include <wx/dateevt.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WxDates.h"
#include "records/AutoChoiceDlg.h"
#include "records/EnterDialog.h"
#include "staff/EmpJobs.h"

CEmpWorkPage::CEmpWorkPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_EMP_WORK")
{
    m_jobs = dynamic_cast<CDaoComboBox*>(FindWindow("1109"));
    m_qualifications = dynamic_cast<CDaoComboBox*>(FindWindow("1044"));
    m_hireDate = dynamic_cast<ui::DatePicker*>(FindWindow("1110"));
    m_dismissDate.Attach(this, "1111");

    // The boxes get their database here, before the Fill calls that query it.
    m_jobs->Init(GetAppDatabase(), true);
    m_qualifications->Init(GetAppDatabase(), true);
    FillJobs();
    m_qualifications->Fill("SELECT [ID], [Name] FROM Qualifications");
    m_hireDate->SetDate(wxDateTime::Now());
    m_dismissDate.Show(ole::DateTime::Null());

    // The handlers are bound after the initial filling, so the starting values do not mark the
    // page as changed. Skip passes the event on to other handlers.
    const auto modified = [this](wxEvent& event) {
        SetModified(true);
        event.Skip();
    };
    m_jobs->Bind(wxEVT_COMBOBOX, modified);
    m_qualifications->Bind(wxEVT_COMBOBOX, modified);
    m_hireDate->Bind(wxEVT_DATE_CHANGED, modified);
    m_dismissDate.OnChange([this] { SetModified(true); });
    FindWindow("1107")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddJob(); });
    FindWindow("1182")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteJob(); });
}

void CEmpWorkPage::FillJobs()
{
    m_jobs->Fill("SELECT [ID], [Name] FROM [JobsQuery]");
}

void CEmpWorkPage::LoadRecord(db::Recordset& recordset)
{
    CRecPage::LoadRecord(recordset);
    const ole::DateTime hired = GetFieldDate(recordset, "HireDate");
    // An employee without a hiring day is shown with today's date.
    m_hireDate->SetDate(ui::ToWxDateTime(hired.IsValid() ? hired : ole::DateTime::Now()));
    m_dismissDate.Show(GetFieldDate(recordset, "DismissDate"));
    // Positions and qualifications added meanwhile (another sheet, the qualifications page, another
    // workstation) are offered, and an employee who has one of them shows it.
    FillJobs();
    m_qualifications->Refill();
    // Selecting comes after the refilling, since a key can be shown only if its item is in the
    // list.
    m_jobs->SelectFromField(recordset, "JobID");
    m_qualifications->SelectFromField(recordset, "QualificationID");
}

bool CEmpWorkPage::Validate(db::Recordset&)
{
    // A negative key means that no position is chosen.
    if (m_jobs->GetSelectedKey() < 0)
    {
        ui::MessageBox(GetMessageText("emp/missing-position"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        FocusDlgItem(m_jobs, true);
        return false;
    }
    return true;
}

void CEmpWorkPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    const ole::DateTime hired = ui::FromWxDate(m_hireDate->GetDate());
    // A date that is not valid is stored as Null; the dismissal day below follows the same rule,
    // so an employee still working has none.
    SetFieldDateOrNull(recordset, "HireDate", hired, !hired.IsValid());
    const ole::DateTime dismissed = m_dismissDate.Read();
    SetFieldDateOrNull(recordset, "DismissDate", dismissed, !dismissed.IsValid());
    m_jobs->StoreToField(recordset, "JobID");
    m_qualifications->StoreToField(recordset, "QualificationID");
}

void CEmpWorkPage::OnAddJob()
{
    CEnterDialog dialog(GetMessageText("dlg/new-position"), GetMessageText("dlg/new-position-prompt"),
                        wxString(), this, false);
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    // Trim changes the string itself, so the test below also strips the name that FindOrAddJob
    // gets: " Cook " is looked up and added as "Cook".
    wxString name = dialog.GetValue();
    // A position without a name is no position.
    if (name.Trim(true).Trim(false).empty())
        return;
    const JobAddResult job = FindOrAddJob(name);
    // A negative number means there is no position to select, so the list and the choice stay as
    // they are.
    if (job.id < 0)
        return;
    // A name that already exists is no failure: the user is told, and the existing position is
    // selected below. Only a new one needs the list filled again, or its key would not be found.
    if (job.existed)
        ui::MessageBox(GetMessageText("common/name-already-exists"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    else
        FillJobs();
    m_jobs->SelectByKey(job.id);
    // The choice was made by code and not in the box, so the page is marked as changed explicitly.
    SetModified(true);
}

void CEmpWorkPage::OnDeleteJob()
{
    // Remembered before the dialog, because refilling the list after the delete may lose the
    // selection.
    const int chosenBefore = m_jobs->GetSelectedKey();
    CAutoChoiceDlg dialog("JobChoice", wxString(), this);
    dialog.SetTitle(GetMessageText("dlg/delete-position"));
    // -1 and 0 name no position. With position 12 chosen, the dialog gets the criterion ID=12 and
    // can start from it.
    if (chosenBefore != -1 && chosenBefore != 0)
        dialog.SetFindCriteria(wxString::Format("ID=%d", chosenBefore));
    // Confirming without a selected row ends here as a cancel does.
    if (ui::RunModal(dialog) != wxID_OK || dialog.GetSelectedKey().empty())
        return;
    const int job = TextToInt(dialog.GetSelectedKey());
    if (!DeleteJob(job))
        return;
    m_jobs->Refill();
    // With position 3 chosen and 5 deleted, 3 is selected again; if 3 itself was deleted, there is
    // nothing to return to.
    if (chosenBefore != job)
        m_jobs->SelectByKey(chosenBefore);
}
