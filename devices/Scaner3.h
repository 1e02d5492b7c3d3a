#pragma once
// The barcode scanner's control as the application holds it. The scanner's reader comes with the
// service card; until then a code reaches the program only through OnCodeRead (the reader's entry,
// and the tests'). A code read is sent to the main window as the scanner event, which the active
// document hears first and the main frame last; the main frame arms the scanner again.

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

class CScaner3
{
public:
    // Would make the scanner's control when "%use_scaner%" is "True"; there is none yet. The
    // window is where read codes go.
    void Connect(wxWindow* parent);
    bool IsConnected() const { return m_connected; }

    // The text last read; empty before any.
    wxString GetScannedCode() const { return m_code; }
    // A code was read: it becomes the scanned code, the scanner waits to be armed again, and the
    // event goes to the window given at Connect.
    void OnCodeRead(const wxString& code);
    // Ready for the next code.
    void Rearm() { m_armed = true; }
    bool IsArmed() const { return m_armed; }

private:
    bool m_connected = false;
    bool m_armed = true;
    wxString m_code;
    wxWeakRef<wxWindow> m_target;
};
