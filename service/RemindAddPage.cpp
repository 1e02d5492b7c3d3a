/*
 * Moves one CReminder between the database and the dialog's controls. OnInitDialog loads it, fills
 * the combos, builds the code spins and shows the result through TransferDataToWindow;
 * OnKillActive goes the other way, reading the controls into m_reminder, then checking and saving
 * it. ApplyReminderType takes its rules from m_reminder and not from the type combo, so a new type
 * has to be stored there first. RunReminderSheet decides between a new and an existing reminder
 * before the sheet runs the page.
 */
#include "service/RemindAddPage.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/DaoComboBox.h"
#include "app/EditEx.h"
#include "app/MessageText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"
#include "records/RecSpinButton.h"
#include "reports/ReportCommandExecuter.h"

CRemindAddPage::CRemindAddPage() : CSheetPage("IDD_REMIND_ADD") {}

CRemindAddPage::~CRemindAddPage() = default;

// Ties a person's code edit, spin and combo to one recordset. spinSql must select both [Code] and
// [ID]: the find options search by the first, the combo's link and ShowPerson by the second.
CRecSpinButton* CRemindAddPage::MakeCodeSpin(CEditEx* code, int spinId, CDaoComboBox* combo, const wxString& spinSql,
                                             const wxString& choiceSql, const wxString& choiceName,
                                             const wxString& notFoundKey)
{
    // The spin button steps through the people beside their code.
    auto* spin = new CRecSpinButton(code->GetParent(), spinId);
    // Index 1 is the place right after the sizer's first item, so the order of the row in the
    // dialog's resource decides where the spin lands.
    code->GetContainingSizer()->Insert(1, spin, 0, wxALIGN_CENTER_VERTICAL);
    spin->SetBuddy(code);
    CRecSpinCtrl& logic = spin->GetLogic();
    logic.Open(GetAppDatabase(), spinSql);
    // ChangeValue, unlike SetValue, sends no text event, so the clearing does not pass for a code
    // typed by the user.
    code->ChangeValue(wxString());
    logic.SetFindOptions("[Code]={0}", "[Code] LIKE {1}", choiceSql, choiceName, GetMessageText(notFoundKey), true);
    logic.BindField(1, combo->GetId(), wxString());
    combo->LinkSpinCtrl(spin, "ID=%s");
    return spin;
}

void CRemindAddPage::OnInitDialog()
{
    m_done = XRCCTRL(*this, "1227", wxCheckBox);
    m_date = XRCCTRL(*this, "1031", ui::DatePicker);
    m_type = XRCCTRL(*this, "1224", CDaoComboBox);
    m_comments = XRCCTRL(*this, "1072", wxTextCtrl);
    m_clientCode = XRCCTRL(*this, "1164", CEditEx);
    m_client = XRCCTRL(*this, "1017", CDaoComboBox);
    m_employeeCode = XRCCTRL(*this, "1090", CEditEx);
    m_employee = XRCCTRL(*this, "1131", CDaoComboBox);
    m_comments->SetMaxLength(CReminder::kMaxComments);

    // Loaded before the combos are filled, because the query for the types is asked of the
    // reminder itself.
    m_reminder.Load();
    m_type->Init(GetAppDatabase(), true);
    m_type->Fill(m_reminder.GetTypesQuery());
    m_client->Init(GetAppDatabase(), true);
    m_client->Fill("SELECT [ID], [NameForList] FROM [ClientsQuery]");
    m_clientSpin = MakeCodeSpin(m_clientCode, XRCID("1165"), m_client,
                                "SELECT [Code], [NameForList], [ID], [Discount] FROM [ClientsQuery]",
                                "SELECT * FROM ClientsQuery WHERE ([Code] LIKE {1})", "ClientChoice",
                                "common/errors/invalid-client-code");
    m_employee->Init(GetAppDatabase(), true);
    m_employee->Fill("SELECT [ID], [NameForList] FROM [EmployeesQuery]");
    m_employeeSpin = MakeCodeSpin(m_employeeCode, XRCID("1134"), m_employee,
                                  "SELECT [Code], [NameForList], [ID] FROM [EmployeesQuery]",
                                  "SELECT * FROM EmployeesQuery WHERE ([Code] LIKE {1})", "EmpChoice",
                                  "common/errors/invalid-worker-code");
    // The two spins joined their sizers after the dialog was built, so the rows have to be
    // arranged again.
    Layout();
    m_type->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        m_reminder.typeId = ChosenKey(m_type);
        ApplyReminderType();
    });
    // Comes last: it selects keys in the filled combos and searches through both spins, which are
    // null until MakeCodeSpin has run.
    TransferDataToWindow();
}

// An id of 7 searches for "ID=7" and, when found, leaves the code and the combo to the spin's
// links. An id of 0 skips the search; then, as for a person the query does not return, both
// controls are emptied.
void CRemindAddPage::ShowPerson(CRecSpinButton* spin, CEditEx* code, CDaoComboBox* combo, int id)
{
    if (id > 0 && spin->GetLogic().GoTo(wxString::Format("ID=%d", id), true))
        return;
    code->ChangeValue(wxString());
    combo->SetSelection(wxNOT_FOUND);
}

bool CRemindAddPage::TransferDataToWindow()
{
    // A type the list does not hold shows as no choice, the same as type 0.
    if (m_reminder.typeId == 0 || !m_type->SelectByKey(m_reminder.typeId))
        m_type->SetSelection(wxNOT_FOUND);
    m_date->SetDate(ui::ToWxDateTime(m_reminder.time));
    m_comments->ChangeValue(m_reminder.comments);
    m_done->SetValue(m_reminder.done);
    ShowPerson(m_clientSpin, m_clientCode, m_client, m_reminder.clientId);
    ShowPerson(m_employeeSpin, m_employeeCode, m_employee, m_reminder.employeeId);
    // What the program made keeps its type and date.
    m_type->Enable(!m_reminder.IsAutomatic());
    m_date->Enable(!m_reminder.IsAutomatic());
    ApplyReminderType();
    return true;
}

// No selection gives 0, the value m_reminder uses for "none", so an empty combo is never asked for
// its key.
int CRemindAddPage::ChosenKey(CDaoComboBox* combo)
{
    return combo->GetCurrentIndex() >= 0 ? combo->GetSelectedKey() : 0;
}

bool CRemindAddPage::TransferDataFromWindow()
{
    m_reminder.SetDate(ui::FromWxDate(m_date->GetDate()));
    // The combo of an automatic reminder may show no choice when its list lacks the type; reading
    // it would then replace the type with 0.
    if (!m_reminder.IsAutomatic())
        m_reminder.typeId = ChosenKey(m_type);
    m_reminder.comments = m_comments->GetValue();
    m_reminder.done = m_done->GetValue();
    m_reminder.clientId = ChosenKey(m_client);
    m_reminder.employeeId = ChosenKey(m_employee);
    return true;
}

// Rows are disabled but not cleared: a choice made under one type is there again when the user
// returns to it, and TransferDataFromWindow reads it even while the row is disabled.
void CRemindAddPage::ApplyReminderType()
{
    const ReminderTypeRules rules = m_reminder.GetRowRules();
    for (wxWindow* window : {static_cast<wxWindow*>(m_employeeCode), static_cast<wxWindow*>(m_employeeSpin),
                             static_cast<wxWindow*>(m_employee)})
        window->Enable(rules.employee);
    for (wxWindow* window : {static_cast<wxWindow*>(m_clientCode), static_cast<wxWindow*>(m_clientSpin),
                             static_cast<wxWindow*>(m_client)})
        window->Enable(rules.client);
}

void CRemindAddPage::Refuse(const wxString& key, wxWindow* control)
{
    ui::MessageBox(GetMessageText(key), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    // Focus moves after the message box has closed. For a code edit the text is also selected, so
    // typing replaces it; for the type combo the cast gives null and the focus is all.
    control->SetFocus();
    if (auto* code = dynamic_cast<CEditEx*>(control))
        code->SelectAll();
}

// Check judges m_reminder and not the controls, so the transfer comes first. A refusal returns
// before Save: nothing is written and the sheet stays open with the input.
bool CRemindAddPage::OnKillActive()
{
    TransferDataFromWindow();
    switch (m_reminder.Check())
    {
    case CReminder::Refusal::NoType:
        Refuse("remind-add/errors/no-type", m_type);
        return false;
    case CReminder::Refusal::NoEmployee:
        Refuse("remind-add/errors/no-employee-code", m_employeeCode);
        return false;
    case CReminder::Refusal::NoClient:
        Refuse("remind-add/errors/no-client-code", m_clientCode);
        return false;
    case CReminder::Refusal::None:
        break;
    }
    // A failed save was reported; the input stays for another try.
    if (!m_reminder.Save())
        return false;
    // The flag of due reminders follows what was saved.
    if (const auto& check = GetReportCommandServices().checkActiveReminders)
        check();
    return true;
}

bool RunReminderSheet(int reminderId)
{
    // The unique_ptr frees the page when preparing the edit fails; release() gives it up to the
    // sheet. The reminder must be chosen before Run, since OnInitDialog loads it.
    auto page = std::make_unique<CRemindAddPage>();
    if (reminderId == 0)
        page->SetNewReminder();
    else if (!PrepareEditReminder(page->GetReminder(), reminderId))
        return false;
    CPageSheet sheet(GetSheetParent(), wxString::FromUTF8(reminderId == 0 ? "Создание напоминания..."
                                                                          : "Редактирование напоминания..."));
    return sheet.AddPage(page.release(), wxString::FromUTF8("Напоминание")) && sheet.Run();
}
