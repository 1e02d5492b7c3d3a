#pragma once
// The client of the online booking service, made at the end of start-up and kept for the
// program's life. The booking-sync subsystem replaces this file with the client that talks to
// the service.

#include <wx/string.h>

class CBookingSync
{
public:
    CBookingSync() = default;

    // Signs in to the service with the account of the settings; true when the service gave a
    // session, kept then as the session identifier. False with the reason in the last error. Until
    // the client talks to the service it has no session to give.
    bool GetSessionId();
    // The service's base address (empty while no service is set up).
    const wxString& GetBaseAddress() const { return m_baseAddress; }

    // Empty until a sign-in succeeds.
    const wxString& GetSessionIdText() const { return m_sessionId; }
    const wxString& GetLastError() const { return m_lastError; }

private:
    wxString m_baseAddress;
    wxString m_sessionId;
    wxString m_lastError;
};

// The program's client, for the pages and commands that use the service; null before start-up
// made it and after shut-down.
CBookingSync* GetAppBookingSync();
void SetAppBookingSync(CBookingSync* client);
