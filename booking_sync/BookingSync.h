#pragma once
// The client of the online booking service, made at the end of start-up and kept for the
// program's life. The booking-sync subsystem replaces this file with the client that talks to
// the service.

#include <wx/string.h>

class CBookingSync
{
public:
    CBookingSync() = default;

    // Empty until a sign-in succeeds.
    const wxString& GetSessionIdText() const { return m_sessionId; }
    const wxString& GetLastError() const { return m_lastError; }

private:
    wxString m_sessionId;
    wxString m_lastError;
};
