#include "records/CheckTimePeriod.h"

#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/DatePicker.h"
#include "platform/ui/WxDates.h"

CCheckTimePeriod::CCheckTimePeriod(wxWindow* parent)
    : m_dateFrom(ole::DateTime::Now()), m_dateTo(ole::DateTime::Now())
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_CHECK_TIME_PERIOD");
    m_allTimeButton = XRCCTRL(*this, "IDC_ALL_TIME", wxRadioButton);
    m_periodButton = XRCCTRL(*this, "IDC_PERIOD", wxRadioButton);
    m_fromPicker = XRCCTRL(*this, "IDC_DATE_FROM", ui::DatePicker);
    m_toPicker = XRCCTRL(*this, "IDC_DATE_TO", ui::DatePicker);
    m_allTimeButton->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAllTime(true); });
    m_periodButton->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetAllTime(false); });
    Fit();
    CentreOnParent();
}

bool CCheckTimePeriod::TransferDataToWindow()
{
    m_fromPicker->SetDate(ui::ToWxDateTime(m_dateFrom));
    m_toPicker->SetDate(ui::ToWxDateTime(m_dateTo));
    m_allTimeButton->SetValue(true);
    SetAllTime(true);
    return wxDialog::TransferDataToWindow();
}

bool CCheckTimePeriod::TransferDataFromWindow()
{
    m_dateFrom = ui::FromWxDate(m_fromPicker->GetDate(), m_dateFrom);
    m_dateTo = ui::FromWxDate(m_toPicker->GetDate(), m_dateTo);
    return wxDialog::TransferDataFromWindow();
}

void CCheckTimePeriod::SetAllTime(bool allTime)
{
    m_allTime = allTime;
    m_fromPicker->Enable(!allTime);
    m_toPicker->Enable(!allTime);
}
