#pragma once
// The Mercury register's connection settings (dialog 118, "Настройки соединения ККМ"): the port
// COM1 to COM4, the speed 9600 to 115200 and the device password of at most 4 characters, kept in
// the profile's section "KKM" as "PortNum" and "BaudRate" (the list positions as decimal text) and
// "Password".

#include <wx/dialog.h>
#include <wx/string.h>

class wxChoice;
class wxTextCtrl;

struct MercurySettingsValues
{
    int portIndex = 0;
    int speedIndex = 0;
    wxString password;
    // Both "PortNum" and "BaudRate" are in the profile.
    bool complete = false;
};

// The values as the profile has them (a missing one reads 0 or empty).
MercurySettingsValues ReadMercurySettings();
void WriteMercurySettings(const MercurySettingsValues& values);

// The longest device password.
inline constexpr size_t kMercuryPasswordLength = 4;

class CMercurySettings : public wxDialog
{
public:
    explicit CMercurySettings(wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnOK(wxCommandEvent& event);

    wxChoice* m_port = nullptr;
    wxChoice* m_speed = nullptr;
    wxTextCtrl* m_password = nullptr;
    MercurySettingsValues m_values;
};
