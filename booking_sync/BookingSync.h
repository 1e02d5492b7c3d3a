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

namespace xml {
class Document;
}

class CBookingSync
{
public:
    // Reads a named constant ("%ov_base_url%", ...) at the moment of each request.
    using ConstantReader = std::function<wxString(const wxString& name)>;

    // Reads the settings from the application's constants.
    CBookingSync();
    explicit CBookingSync(ConstantReader constants);

    // A setting that kept the last sign-in from being tried.
    enum class SettingsFault
    {
        None,
        NoAddress,           // "%ov_base_url%" is empty
        UnreadablePassword,  // "%ov_password%" was protected with another database's key
    };

    // Signs in with the account of the settings; true when the service gave a session, kept then
    // as the session identifier. False with the reason in the last error.
    bool GetSessionId();
    // The success test of a reply; always sets the last error (the reply's whole text, or why the
    // reply is not one).
    bool IsResponseSuccess(const wxString& reply);
    // The XML text of an appointment booked at the service; empty when the exchange failed or the
    // service answered with a status other than 200.
    wxString GetAppointment(const wxString& appointmentId);
    // Takes over an appointment that GetAppointment fetched: the ID of its service card (a
    // [SalesMaster] row made the first time, found again after that); -1, writing no card, when
    // the reply cannot be read or a client, kind of visit or employee it names cannot be linked;
    // 0 when writing the card failed. The last error tells why whenever the answer is not a card.
    int CreateAppointment(const wxString& appointmentXml);
    // The links of the appointment's person, service and staff member to the salon's client, kind
    // of visit and employee, each made or found; -1 (or 0 after a failed statement) when none.
    int GetPerson(const xml::Document& document);
    int GetService(const xml::Document& document);
    int GetServiceUnit(const xml::Document& document);
    // Fetches the booked appointment and takes it over, as the report command "ovSale" does: the
    // card's ID, or 0 or -1 with the reason in the last error.
    int TakeOverAppointment(const wxString& appointmentId);

    // Signs in, builds the business document from the application's database and posts it;
    // true when the service accepted it. The last error is the service's reply then.
    bool ExportBusiness();
    // Posts a business document (its XML text) with a fresh session; true when the service
    // accepted it; the last error is the service's reply then.
    bool PostBusiness(const wxString& xml);

    // The service's base address ("%ov_base_url%").
    wxString GetBaseAddress() const;
    // Empty until a sign-in succeeds.
    const wxString& GetCurrentSessionId() const { return m_sessionId; }
    const wxString& GetLastError() const { return m_lastError; }
    SettingsFault GetSettingsFault() const { return m_settingsFault; }

    void SetTimeouts(long connectMs, long transferMs);

    // The description of a reply that lacks a node or an attribute that is read.
    static constexpr const char* kInvalidPointer = "Invalid pointer";

private:
    bool PostDocument(const wxString& xml);
    net::HttpResponse Send(const char* method, const wxString& pathAndQuery,
                           const std::string& body = std::string(),
                           const std::vector<std::pair<std::string, std::string>>& headers = {});

    ConstantReader m_constants;
    wxString m_sessionId;
    wxString m_lastError;
    SettingsFault m_settingsFault = SettingsFault::None;
    long m_connectMs;
    long m_transferMs;
};

// What the user who ran an operation is told when it failed: for a missing setting, what is
// missing and who enters it (the last error keeps the technical form); otherwise the last error,
// which is then the service's own answer or the failure of the request.
wxString GetUserFailureText(const CBookingSync& client);

// The program's client, for the pages and commands that use the service; null before start-up
// made it and after shut-down.
CBookingSync* GetAppBookingSync();
void SetAppBookingSync(CBookingSync* client);
