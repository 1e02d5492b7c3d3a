#include "staff/CheckedDate.h"

#include <wx/checkbox.h>
#include <wx/dateevt.h>

#include "platform/ui/DatePicker.h"
#include "platform/ui/WxDates.h"

void CCheckedDate::Attach(wxWindow* parent, const wxString& pickerName)
{
    m_picker = dynamic_cast<ui::DatePicker*>(parent->FindWindow(pickerName));
    m_check = dynamic_cast<wxCheckBox*>(parent->FindWindow(pickerName + "_set"));
    if (m_check && m_picker)
        m_check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
            m_picker->Enable(m_check->GetValue());
            event.Skip();
        });
}

void CCheckedDate::OnChange(std::function<void()> changed)
{
    if (m_picker)
        m_picker->Bind(wxEVT_DATE_CHANGED, [changed](wxDateEvent& event) {
            changed();
            event.Skip();
        });
    if (m_check)
        m_check->Bind(wxEVT_CHECKBOX, [changed](wxCommandEvent& event) {
            changed();
            event.Skip();
        });
}

void CCheckedDate::Show(const ole::DateTime& date)
{
    const bool present = date.IsValid();
    if (m_picker)
    {
        m_picker->SetDate(ui::ToWxDateTime(present ? date : ole::DateTime::Now()));
        m_picker->Enable(present);
    }
    if (m_check)
        m_check->SetValue(present);
}

ole::DateTime CCheckedDate::Read() const
{
    if (!m_picker || (m_check && !m_check->GetValue()))
        return ole::DateTime::Null();
    return ui::FromWxDate(m_picker->GetDate());
}
