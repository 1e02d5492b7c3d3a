#include "devices/KKM.h"

void CKKM::Connect(wxWindow*)
{
    // No device is configured until the devices subsystem brings its drivers.
}

void CKKM::Disconnect()
{
    m_connected = false;
}

void CScaner3::Connect(wxWindow*)
{
    // No scanner is configured until the devices subsystem brings its control.
}
