#include "devices/MercurySettings.h"

#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/Conversions.h"
#include "devices/KkmCommon.h"
#include "platform/ui/Profile.h"

MercurySettingsValues ReadMercurySettings()
{
    MercurySettingsValues values;
    const wxString port = GetKkmSetting("PortNum");
    const wxString speed = GetKkmSetting("BaudRate");
    values.complete = !port.empty() && !speed.empty();
    values.portIndex = TextToInt(port);
    values.speedIndex = TextToInt(speed);
    values.password = GetKkmSetting("Password");
    return values;
}

void WriteMercurySettings(const MercurySettingsValues& values)
{
    ui::Profile& profile = ui::GetProfile();
    profile.SetString(kKkmProfileSection, "PortNum", IntToText(values.portIndex));
    profile.SetString(kKkmProfileSection, "BaudRate", IntToText(values.speedIndex));
    profile.SetString(kKkmProfileSection, "Password", values.password);
}

CMercurySettings::CMercurySettings(wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_MERCURY_SETTINGS");
    m_port = XRCCTRL(*this, "IDC_PORT_NUM", wxChoice);
    m_speed = XRCCTRL(*this, "IDC_BAUD_RATE", wxChoice);
    m_password = XRCCTRL(*this, "IDC_KKM_PASSWORD", wxTextCtrl);
    m_password->SetMaxLength(kMercuryPasswordLength);
    m_values = ReadMercurySettings();
    Bind(wxEVT_BUTTON, &CMercurySettings::OnOK, this, wxID_OK);
    Fit();
    CentreOnParent();
}

bool CMercurySettings::TransferDataToWindow()
{
    // A position the list does not have selects its first item.
    const auto select = [](wxChoice* list, int index) {
        list->SetSelection(index >= 0 && index < int(list->GetCount()) ? index : 0);
    };
    select(m_port, m_values.portIndex);
    select(m_speed, m_values.speedIndex);
    m_password->ChangeValue(m_values.password.Left(kMercuryPasswordLength));
    return true;
}

bool CMercurySettings::TransferDataFromWindow()
{
    m_values.portIndex = m_port->GetSelection();
    m_values.speedIndex = m_speed->GetSelection();
    m_values.password = m_password->GetValue().Left(kMercuryPasswordLength);
    return true;
}

void CMercurySettings::OnOK(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    WriteMercurySettings(m_values);
    EndModal(wxID_OK);
}
