#include "devices/Scaner3.h"

#include "app/ScannerEvent.h"

void CScaner3::Connect(wxWindow* parent)
{
    // No scanner is configured until the devices subsystem brings its control; the codes it
    // reads will go to the main window all the same.
    m_target = parent;
}

void CScaner3::OnCodeRead(const wxString& code)
{
    m_code = code;
    m_armed = false;
    if (!m_target)
        return;
    wxCommandEvent event(EVT_SCANNER_CODE_READ, kScannerControlId);
    event.SetString(GetScannedCode());
    event.SetEventObject(m_target);
    m_target->GetEventHandler()->ProcessEvent(event);
}
