/*
 * Shows one sales plan in edit controls and saves it when the page is left. The caller prepares
 * the plan through GetPlan before the sheet runs; OnInitDialog then loads it and fills the
 * controls. OnKillActive copies the controls back into the plan and lets CEmpPlan::Save decide
 * whether the page may close.
 */
#include "staff/EmpPlansAddPage.h"

#include <wx/textctrl.h>

#include "app/Conversions.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxDates.h"

namespace {

// Control numbers run on from these by row: bounds 1350 to 1354, percentages 1355 to 1359. More
// than five rows would make the two ranges overlap.
const int kFirstBound = 1350;
const int kFirstPercent = 1355;

// Text that is not a number counts as 0.
double NumberOrZero(const wxString& text)
{
    double value = 0;
    // At most the first 100 characters are parsed.
    return ParseNumberText(text.Left(100), value) ? value : 0;
}

} // namespace

CEmpPlansAddPage::CEmpPlansAddPage() : CSheetPage("IDD_EMP_PLANS_ADD") {}

wxString CEmpPlansAddPage::GetCaption()
{
    return wxString::FromUTF8("План");
}

wxTextCtrl* CEmpPlansAddPage::Edit(int id) const
{
    // Controls carry their resource number as window name; the result is null if there is none or
    // it is not a text control.
    return dynamic_cast<wxTextCtrl*>(FindWindow(wxString::Format("%d", id)));
}

void CEmpPlansAddPage::OnInitDialog()
{
    m_startDay = dynamic_cast<ui::DatePicker*>(FindWindow("1292"));
    // Loading comes first, because the transfer below copies whatever m_plan holds.
    m_plan.Load();
    TransferDataToWindow();
}

void CEmpPlansAddPage::ExchangeIntervals(bool fromControls)
{
    for (int i = 0; i < kPlanIntervalRows; ++i)
    {
        EmpPlanInterval& row = m_plan.rows[size_t(i)];
        wxTextCtrl* bound = Edit(kFirstBound + i);
        wxTextCtrl* percent = Edit(kFirstPercent + i);
        if (fromControls)
        {
            row.bound = NumberOrZero(bound->GetValue());
            row.percent = NumberOrZero(percent->GetValue());
        }
        else
        {
            bound->ChangeValue(FormatNumberText("%0.2f", row.bound));
            percent->ChangeValue(FormatNumberText("%0.1f", row.percent));
        }
    }
}

bool CEmpPlansAddPage::TransferDataToWindow()
{
    ExchangeIntervals(false);
    m_startDay->SetDate(ui::ToWxDateTime(m_plan.startDay));
    return true;
}

bool CEmpPlansAddPage::TransferDataFromWindow()
{
    m_plan.startDay = ui::FromWxDate(m_startDay->GetDate());
    ExchangeIntervals(true);
    return true;
}

bool CEmpPlansAddPage::OnKillActive()
{
    // Save sees only m_plan, so the typed values must be copied into it first.
    TransferDataFromWindow();
    switch (m_plan.Save())
    {
    case CEmpPlan::SaveResult::Saved:
        return true;
    case CEmpPlan::SaveResult::DuplicateDay:
        ui::MessageBox(wxString::FromUTF8("Этому сотруднику уже установлен план с указанной датой."), wxString(),
                       ui::MB_OK);
        return false;
    // Save has already told the user, so no second message follows.
    case CEmpPlan::SaveResult::Failed:
        break;
    }
    return false;
}
