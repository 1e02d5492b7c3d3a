#pragma once
// The work of the SMS sender, one cycle at a time, on a database connection of its own: sends the
// oldest queued message of [MessagesQueue] to the SMS gateway, or else asks the gateway for the
// delivery status of the message that has waited longest, and writes the code of the reply
// (through the texts of [MessagesCodes]) back into the row. No window is touched: the sender runs
// on its own thread.
//
// A message is sent once at most. Its row is taken (kSmsSending) before the request leaves; an
// answer that cannot be written at once is kept and written before anything else is done; a
// message the gateway may have received without its answer coming back is marked kSmsOutcomeUnknown
// for the user to check and is not sent again. Nothing is sent before the reply codes are read:
// without them no answer, "accepted" included, could be understood.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
// Taken for sending: written before the request leaves.
constexpr int kSmsSending = 1100;
// The request left but no answer that could be read came back (too late, a dropped connection, a
// text none of the codes knows): the gateway may have sent it. It is not sent again.
constexpr int kSmsOutcomeUnknown = 1200;

// A message marked kSmsOutcomeUnknown: the user is to check whether it reached its recipient.
struct SmsOutcomeUnknown
{
    int id;
    wxString phone;
};

class CSmsSender
{
public:
    // Makes one POST request of the gateway: the path ("sms.cgi") and the form body's bytes.
    using Transport = std::function<net::HttpResponse(const std::string& path, const std::string& body)>;

    CSmsSender(db::Database& database, Transport transport);

    // Reads [MessagesCodes] into the map of reply texts (a later row of the same text wins); false
    // (and the reason in the last error) when the table could not be read or holds no code.
    bool LoadCodes();

    // One cycle: an answer still to be written first, the codes read when they are not yet, rows
    // that a sender which ended during its request left taken settled; then a send when anything
    // is queued, else one status query. The status code obtained (negative when the gateway or
    // the database failed, or the gateway answered nothing known); 0 when no request was made.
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
    // The messages marked of unknown outcome since the last call, to be told to the user.
    std::vector<SmsOutcomeUnknown> TakeOutcomesUnknown();

    // How long a row may stay taken before it counts as left by a sender that ended during its
    // request (longer than any request lasts).
    static constexpr double kSendingAbandonedDays = 10.0 / 24 / 60;

private:
    net::HttpResponse Request(const std::string& path, const std::string& fields);
    static wxString ReplyText(const net::HttpResponse& response);
    bool Exists(const wxString& sql);
    bool Execute(const wxString& sql);
    // Writes what the gateway answered for the row; kept for the next cycle when the file is busy.
    void Settle(const wxString& sql);
    bool WritePending();
    void SettleAbandoned();
    void Fail(const wxString& what, const wxString& message);

    db::Database& m_database;
    Transport m_transport;
    std::map<wxString, int> m_codes;
    bool m_codesLoaded = false;
    std::optional<wxString> m_pending;
    wxString m_lastError;
    std::vector<SmsOutcomeUnknown> m_outcomesUnknown;
};
