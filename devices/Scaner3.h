#pragma once
// The barcode scanner's control wrapper as the application holds it. The scanner's issue replaces
// this stand-in with the real control.

class wxWindow;

class CScaner3
{
public:
    // Would make the scanner's control when "%use_scaner%" is "True"; there is none yet.
    void Connect(wxWindow* parent);
    bool IsConnected() const { return m_connected; }

private:
    bool m_connected = false;
};
