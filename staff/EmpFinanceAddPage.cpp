#include "staff/EmpFinanceAddPage.h"

#include <wx/dateevt.h>
#include <wx/textctrl.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/MessageText.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"

CEmpFinanceAddPage::CEmpFinanceAddPage() : CSheetPage("IDD_EMP_FINANCE_ADD") {}

wxString CEmpFinanceAddPage::GetCaption()
{
    // The first letter is a Latin C, as the page has always been titled.
    return wxString::FromUTF8("Cумма");
}

void CEmpFinanceAddPage::OnInitDialog()
{
    m_type = dynamic_cast<CDaoComboBox*>(FindWindow("1096"));
    m_payDay = dynamic_cast<ui::DatePicker*>(FindWindow("1235"));
    m_from = dynamic_cast<ui::DatePicker*>(FindWindow("1032"));
    m_to = dynamic_cast<ui::DatePicker*>(FindWindow("1033"));
    m_sum = dynamic_cast<wxTextCtrl*>(FindWindow("1236"));
    m_accrued = dynamic_cast<wxTextCtrl*>(FindWindow("1293"));

    m_type->Init(GetAppDatabase(), true);
    m_type->Fill("SELECT [ID], [Name] FROM [EmpPaymentsTypes]");
    if (m_payment.IsNew())
        m_payment.payDay = ole::DateTime::Now();
    else
        m_payment.Load();

    m_type->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTypeChange(); });
    // The period follows the pay day as soon as it changes, and again when the picker is left.
    m_payDay->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        OnPayDayKillFocus();
        event.Skip();
    });
    m_payDay->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        OnPayDayKillFocus();
        event.Skip();
    });
    TransferDataToWindow();
    m_sum->SetFocus();
    m_sum->SelectAll();
}

bool CEmpFinanceAddPage::TransferDataToWindow()
{
    m_type->SelectByKey(m_payment.type);
    m_payDay->SetDate(ui::ToWxDateTime(m_payment.payDay));
    m_from->SetDate(ui::ToWxDateTime(m_payment.fromDate));
    m_to->SetDate(ui::ToWxDateTime(m_payment.toDate));
    m_sum->ChangeValue(DoubleToText(m_payment.sum));
    m_accrued->ChangeValue(FormatNumberText("%0.2f", m_payment.accrued));
    ApplyTypeRule();
    return true;
}

bool CEmpFinanceAddPage::TransferDataFromWindow()
{
    double sum = 0;
    if (!ParseNumberText(m_sum->GetValue(), sum))
    {
        ui::MessageBox(GetMessageText("common/enter-number"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        m_sum->SetFocus();
        m_sum->SelectAll();
        return false;
    }
    m_payment.sum = sum;
    m_payment.type = m_type->GetSelectedKey();
    m_payment.payDay = ui::FromWxDate(m_payDay->GetDate());
    m_payment.fromDate = ui::FromWxDate(m_from->GetDate());
    m_payment.toDate = ui::FromWxDate(m_to->GetDate());
    return true;
}

void CEmpFinanceAddPage::ApplyTypeRule()
{
    const bool period = m_payment.IsPeriodChosen();
    m_from->Enable(period);
    m_to->Enable(period);
}

void CEmpFinanceAddPage::OnTypeChange()
{
    m_payment.type = m_type->GetSelectedKey();
    ApplyTypeRule();
}

void CEmpFinanceAddPage::OnPayDayKillFocus()
{
    if (!m_payDay)
        return;
    m_payment.type = m_type->GetSelectedKey();
    m_payment.payDay = ui::FromWxDate(m_payDay->GetDate());
    if (m_payment.IsPeriodChosen())
        return;
    m_payment.FollowPayDay();
    m_from->SetDate(ui::ToWxDateTime(m_payment.fromDate));
    m_to->SetDate(ui::ToWxDateTime(m_payment.toDate));
}

bool CEmpFinanceAddPage::OnKillActive()
{
    return TransferDataFromWindow() && m_payment.Save();
}
