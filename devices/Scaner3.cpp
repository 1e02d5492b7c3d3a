#include "devices/Scaner3.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/xrc/xmlres.h>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/ScannerEvent.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Profile.h"

namespace {

CScaner3::SourceFactory& Factory()
{
    static CScaner3::SourceFactory factory;
    return factory;
}

std::unique_ptr<devices::ScannerSource> MakeSource(const ScannerSettingsValues& settings)
{
    if (Factory())
        return Factory()(settings);
    return std::make_unique<devices::SerialScannerSource>(settings.device, settings.baudRate);
}

wxString ConnectionFailure()
{
    return wxString::FromUTF8("Ошибка подключения сканера штрихкодов");
}

// The scanner's settings: the serial line and its speed.
class CScannerSettingsDlg : public wxDialog
{
public:
    CScannerSettingsDlg(wxWindow* parent, const ScannerSettingsValues& values) : m_values(values)
    {
        wxXmlResource::Get()->LoadDialog(this, parent, "IDD_SCANNER_SETTINGS");
        m_device = XRCCTRL(*this, "IDC_SCANNER_DEVICE", wxComboBox);
        m_speed = XRCCTRL(*this, "IDC_SCANNER_BAUD_RATE", wxChoice);
        if (m_device)
            for (const wxString& device : devices::ListSerialDevices())
                m_device->Append(device);
        if (m_speed)
            for (int rate : devices::ScannerBaudRates())
                m_speed->Append(IntToText(rate));
        Fit();
        CentreOnParent();
    }

    bool TransferDataToWindow() override
    {
        if (!m_device || !m_speed)
            return false;
        m_device->SetValue(m_values.device);
        const std::vector<int>& rates = devices::ScannerBaudRates();
        const auto found = std::find(rates.begin(), rates.end(), m_values.baudRate);
        m_speed->SetSelection(found == rates.end() ? 0 : static_cast<int>(found - rates.begin()));
        return true;
    }

    bool TransferDataFromWindow() override
    {
        if (!m_device || !m_speed)
            return false;
        m_values.device = m_device->GetValue().Trim(true).Trim(false);
        const int speed = m_speed->GetSelection();
        m_values.baudRate = devices::ScannerBaudRates()[speed >= 0 ? speed : 0];
        return true;
    }

    const ScannerSettingsValues& GetValues() const { return m_values; }

private:
    ScannerSettingsValues m_values;
    wxComboBox* m_device = nullptr;
    wxChoice* m_speed = nullptr;
};

} // namespace

ScannerSettingsValues ReadScannerSettings()
{
    ui::Profile& profile = ui::GetProfile();
    ScannerSettingsValues values;
    values.device = profile.GetString(kScannerProfileSection, "Device");
    values.baudRate = static_cast<int>(profile.GetInt(kScannerProfileSection, "BaudRate", 9600));
    return values;
}

void WriteScannerSettings(const ScannerSettingsValues& values)
{
    ui::Profile& profile = ui::GetProfile();
    profile.SetString(kScannerProfileSection, "Device", values.device);
    profile.SetInt(kScannerProfileSection, "BaudRate", values.baudRate);
}

void CScaner3::SetSourceFactory(SourceFactory factory)
{
    Factory() = std::move(factory);
}

CScaner3::CScaner3() = default;

CScaner3::~CScaner3()
{
    if (m_source)
        m_source->Close();
}

bool CScaner3::OpenSource(const ScannerSettingsValues& settings, wxString& error)
{
    if (m_source)
        m_source->Close();
    m_source = MakeSource(settings);
    if (!m_source)
        return false;
    return m_source->Open([this](const wxString& code) { OnCodeRead(code); }, error);
}

void CScaner3::Connect(wxWindow* parent)
{
    const CAppConst* constants = GetAppConstants();
    if (!constants || !constants->GetConstant("%use_scaner%").IsSameAs("True", false))
        return;
    m_target = parent;
    m_armed = true;
    m_waiting.clear();
    const ScannerSettingsValues settings = ReadScannerSettings();
    // Nothing chosen yet: the settings are where the device gets named.
    if (settings.device.empty() && !Factory())
    {
        m_connected = true;
        return;
    }
    wxString error;
    m_connected = OpenSource(settings, error);
    if (!m_connected)
    {
        m_source.reset();
        ui::MessageBox(ConnectionFailure(), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
    }
}

void CScaner3::ShowSettings()
{
    if (!m_connected)
        return;
    CScannerSettingsDlg dialog(m_target.get(), ReadScannerSettings());
    if (ui::RunModal(dialog) != wxID_OK)
        return;
    const ScannerSettingsValues values = dialog.GetValues();
    WriteScannerSettings(values);
    wxString error;
    if (!OpenSource(values, error))
    {
        m_source.reset();
        ui::MessageBox(ConnectionFailure() + "!\n" + error, wxString(), ui::MB_OK | ui::MB_ICONSTOP);
    }
}

wxString CScaner3::GetScannedCode() const
{
    return m_connected ? m_code : wxString();
}

void CScaner3::ReArm()
{
    if (!m_connected)
        return;
    m_armed = true;
    if (m_waiting.empty() || !m_target)
        return;
    // The next code goes its way after this one's event has ended.
    const wxString next = m_waiting.front();
    m_waiting.pop_front();
    m_armed = false;
    m_target->CallAfter([this, next] { Send(next); });
}

void CScaner3::OnCodeRead(const wxString& code)
{
    if (!m_connected)
        return;
    if (!m_armed)
    {
        m_waiting.push_back(code);
        return;
    }
    m_armed = false;
    Send(code);
}

void CScaner3::Send(const wxString& code)
{
    m_code = code;
    if (!m_target)
    {
        m_armed = true;
        return;
    }
    wxCommandEvent event(EVT_SCANNER_CODE_READ, kScannerControlId);
    event.SetString(code);
    event.SetEventObject(m_target);
    m_target->GetEventHandler()->ProcessEvent(event);
}
