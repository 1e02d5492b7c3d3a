#pragma once
// The page "Cумма" (dialog 212): one payment to an employee in a sheet of its own. The type, the
// pay day, the period (a salary's only), the sum and the accrued sum shown read-only; the payment
// itself, its reading and its saving are CEmpPayment's.

#include "records/PageSheet.h"
#include "staff/EmpPayment.h"

class CDaoComboBox;
namespace ui {
class DatePicker;
}
class wxTextCtrl;

class CEmpFinanceAddPage : public CSheetPage
{
public:
    CEmpFinanceAddPage();

    static wxString GetCaption();
    CEmpPayment& GetPayment() { return m_payment; }

    void OnInitDialog() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    // Saves the payment; false keeps the sheet open (a sum that is not a number, a failed save).
    bool OnKillActive() override;

    void OnTypeChange();
    void OnPayDayKillFocus();

private:
    void ApplyTypeRule();

    CEmpPayment m_payment;
    CDaoComboBox* m_type = nullptr;
    ui::DatePicker* m_payDay = nullptr;
    ui::DatePicker* m_from = nullptr;
    ui::DatePicker* m_to = nullptr;
    wxTextCtrl* m_sum = nullptr;
    wxTextCtrl* m_accrued = nullptr;
};
