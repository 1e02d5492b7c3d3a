#pragma once
// The work of the SMS sender, one cycle at a time, on a database connection of its own: sends the
// oldest queued message of [MessagesQueue] to the SMS gateway, or else asks the gateway for the
// delivery status of the message that has waited longest, and writes the code of the reply
// (through the texts of [MessagesCodes]) back into the row. No window is touched: the sender runs
// on its own thread.

#include <functional>
#include <map>
#include <string>

#include <wx/string.h>

#include "platform/net/Http.h"

namespace db {
class Database;
}

// The code of a reply that holds no known text, and of a gateway that could not be reached.
constexpr int kSmsUnknownReply = -2;
// Row states the sender itself relies on.
constexpr int kSmsQueued = 0;
constexpr int kSmsAccepted = 100;
constexpr int kSmsOnItsWay = 1000;

class CSmsSender
{
public:
    // Makes one POST request of the gateway: the path ("sms.cgi") and the form body's bytes.
    using Transport = std::function<net::HttpResponse(const std::string& path, const std::string& body)>;

    CSmsSender(db::Database& database, Transport transport);

    // Reads [MessagesCodes] into the map of reply texts (a later row of the same text wins).
    void LoadCodes();

    // One cycle: a send when anything is queued, else one status query. The status code
    // obtained (negative when the gateway failed or answered nothing known); 0 when no request
    // was made.
    int RunCycle();

    bool HasQueuedSms();
    bool HasSmsAwaitingStatus();
    int SendQueuedSms();
    int PollSmsStatus();

    // The code of the first known text found in the reply; kSmsUnknownReply when none is there.
    int MatchGatewayReply(const wxString& reply) const;
    // The text after the first "=" up to the next line feed, trimmed; empty when no line feed
    // follows.
    static wxString ParseReplyValue(const wxString& reply);
    // The account fields every request body begins with (both empty).
    static std::string BuildGatewayCredentials();
    // The path of a gateway setting ("SMSSendCGI", "SMSStatusCGI", "SMSCreditInfoCGI"); empty
    // for any other name.
    static std::string GetGatewaySetting(const wxString& name);
    // A field value form-encoded from its Windows-1251 bytes ("&" can never start a new field).
    static std::string EncodeField(const wxString& value);

    // What failed in the last cycle, the database or the gateway (empty when nothing did).
    const wxString& GetLastError() const { return m_lastError; }

private:
    wxString Request(const std::string& path, const std::string& fields);
    bool Exists(const wxString& sql);
    bool Execute(const wxString& sql);
    void Fail(const wxString& what, const wxString& message);

    db::Database& m_database;
    Transport m_transport;
    std::map<wxString, int> m_codes;
    wxString m_lastError;
};
