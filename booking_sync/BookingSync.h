#pragma once
// The client of the online booking service, made at the end of start-up and kept for the
// program's life. Every operation signs in anew (get-session-id) and then makes its request;
// replies are XML whose root `response` carries `status` = "success" when the service agreed.
// Requests run on the calling thread with connect and transfer time-outs. The account's password
// travels only in the sign-in query, as the service demands; no address, login or password ever
// goes into the last-error text.

#include <functional>

#include <wx/string.h>

#include "platform/net/Http.h"

class CBookingSync
{
public:
    // Reads a named constant ("%ov_base_url%", ...) at the moment of each request.
    using ConstantReader = std::function<wxString(const wxString& name)>;

    // Reads the settings from the application's constants.
    CBookingSync();
    explicit CBookingSync(ConstantReader constants);

    // Signs in with the account of the settings; true when the service gave a session, kept then
    // as the session identifier. False with the reason in the last error.
    bool GetSessionId();
    // The success test of a reply; always sets the last error (the reply's whole text, or why the
    // reply is not one).
    bool IsResponseSuccess(const wxString& reply);
    // The XML text of an appointment booked at the service; empty when the exchange failed or the
    // service answered with a status other than 200.
    wxString GetAppointment(const wxString& appointmentId);
    // Signs in, builds the business document from the application's database and posts it;
    // true when the service accepted it. The last error is the service's reply then.
    bool ExportBusiness();
    // Posts a business document (its XML text) with a fresh session; true when the service
    // accepted it; the last error is the service's reply then.
    bool PostBusiness(const wxString& xml);

    // The service's base address ("%ov_base_url%").
    wxString GetBaseAddress() const;
    // Empty until a sign-in succeeds.
    const wxString& GetSessionIdText() const { return m_sessionId; }
    const wxString& GetLastError() const { return m_lastError; }

    void SetTimeouts(long connectMs, long transferMs);

private:
    bool PostDocument(const wxString& xml);
    net::HttpResponse Send(const char* method, const wxString& pathAndQuery,
                           const std::string& body = std::string(),
                           const std::vector<std::pair<std::string, std::string>>& headers = {});

    ConstantReader m_constants;
    wxString m_sessionId;
    wxString m_lastError;
    long m_connectMs;
    long m_transferMs;
};

// The program's client, for the pages and commands that use the service; null before start-up
// made it and after shut-down.
CBookingSync* GetAppBookingSync();
void SetAppBookingSync(CBookingSync* client);
