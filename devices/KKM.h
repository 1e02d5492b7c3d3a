#pragma once
// The cash register and the barcode scanner as the application holds them. The devices subsystem
// replaces this file with the real facade and scanner wrapper.

class wxWindow;

// The cash-register facade.
class CKKM
{
public:
    // Opens the driver "%kkm_drv_model%" names when "%use_kkm%" is "True"; no driver exists yet,
    // so no cash register is ever connected.
    void Connect(wxWindow* parent);
    void Disconnect();
    bool IsConnected() const { return m_connected; }

private:
    bool m_connected = false;
};

// The barcode scanner's control wrapper.
class CScaner3
{
public:
    // Would make the scanner's control when "%use_scaner%" is "True"; there is none yet.
    void Connect(wxWindow* parent);
    bool IsConnected() const { return m_connected; }

private:
    bool m_connected = false;
};
