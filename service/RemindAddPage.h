#pragma once
// The page "Напоминание" (dialog 204): one reminder in a sheet of its own without Apply. When to
// remind (the date; the time of day stays the reminder's), what about, the comments, the client and
// the employee concerned, and whether it is done. What it offers and writes is CReminder's; the
// page writes the row itself on OK and then recomputes the flag of due reminders.

#include <functional>

#include "records/PageSheet.h"
#include "service/Reminder.h"

class CDaoComboBox;
class CEditEx;
class CRecSpinButton;
class wxCheckBox;
namespace ui {
class DatePicker;
}
class wxTextCtrl;

class CRemindAddPage : public CSheetPage
{
public:
    CRemindAddPage();
    ~CRemindAddPage() override;

    void SetNewReminder() { m_reminder.SetNewReminder(); }
    void SetReminderId(int reminderId) { m_reminder.SetReminderId(reminderId); }
    bool IsNewReminder() const { return m_reminder.IsNewReminder(); }
    CReminder& GetReminder() { return m_reminder; }

    // CSheetPage
    void OnInitDialog() override;
    // The sheet's OK: checks, saves and recomputes the due flag; false keeps the sheet open (a
    // missing client or employee, a failed save).
    bool OnKillActive() override;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The type combo's choice enables the client and employee rows.
    void ApplyReminderType();

private:
    CRecSpinButton* MakeCodeSpin(CEditEx* code, int spinId, CDaoComboBox* combo, const wxString& spinSql,
                                 const wxString& choiceSql, const wxString& choiceName, const wxString& notFoundKey);
    void ShowPerson(CRecSpinButton* spin, CEditEx* code, CDaoComboBox* combo, int id);
    static int ChosenKey(CDaoComboBox* combo);
    void Refuse(const wxString& key, wxWindow* control);

    CReminder m_reminder;
    CDaoComboBox* m_type = nullptr;
    CDaoComboBox* m_employee = nullptr;
    CRecSpinButton* m_employeeSpin = nullptr;
    CEditEx* m_employeeCode = nullptr;
    CDaoComboBox* m_client = nullptr;
    CRecSpinButton* m_clientSpin = nullptr;
    CEditEx* m_clientCode = nullptr;
    wxTextCtrl* m_comments = nullptr;
    ui::DatePicker* m_date = nullptr;
    wxCheckBox* m_done = nullptr;
};

// The sheet "Создание напоминания..." (reminderId 0) or "Редактирование напоминания..." with the
// page: true when it ended with OK (the reminder was saved).
bool RunReminderSheet(int reminderId);
