#include "records/CheckTimePeriod.h"

#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/DatePicker.h"
#include "platform/ui/WxDates.h"

namespace {

// The picker gives the day; the time of day the member had stays, as the old picker kept it.
ole::DateTime FromWx(const wxDateTime& day, const ole::DateTime& before)
{
    const bool hadTime = before.IsValid();
    return ole::DateTime(day.GetYear(), day.GetMonth() + 1, day.GetDay(),
                         hadTime ? before.GetHour() : 0, hadTime ? before.GetMinute() : 0,
                         hadTime ? before.GetSecond() : 0);
}

} // namespace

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
    m_dateFrom = FromWx(m_fromPicker->GetDate(), m_dateFrom);
    m_dateTo = FromWx(m_toPicker->GetDate(), m_dateTo);
    return wxDialog::TransferDataFromWindow();
}

void CCheckTimePeriod::SetAllTime(bool allTime)
{
    m_allTime = allTime;
    m_fromPicker->Enable(!allTime);
    m_toPicker->Enable(!allTime);
}
