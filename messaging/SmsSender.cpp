/*
 * Works through the SMS rows of MessagesQueue against an HTTP gateway, one step per RunCycle call.
 * A cycle writes the answer kept in m_pending, loads the reply texts into m_codes if needed,
 * settles rows left taken, and then either sends one queued row or asks for the status of one.
 * Both paths go through Request to the injected transport, and ReplyText and MatchGatewayReply
 * turn the answer into the code stored in the row. Database failures are caught here and end up in
 * m_lastError, which each cycle clears at its start, while m_pending and m_outcomesUnknown outlive
 * a cycle.
 */
#include "messaging/SmsSender.h"

#include <wx/log.h>
#include <wx/strconv.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

namespace {

// Takes the place of the reply text when a request failed, so that PollSmsStatus matches it like a
// real reply. If MessagesCodes holds this text its code is used, otherwise the result is
// kSmsUnknownReply.
const char kConnectionFailure[] = "Error: Connection exception";

// The statements select only rows of the SMS channel (TransportType 0).
const char kQueuedSql[] = "SELECT * FROM MessagesQueue WHERE StatusCode={0} AND TransportType={1}";
// A row awaiting its status without an identifier cannot be asked about: it is left out, so the
// rows after it are still polled.
const char kAwaitingSql[] =
    "SELECT * FROM MessagesQueue WHERE (StatusCode={0} OR StatusCode={1}) AND TransportType={2} "
    "AND MessageID Is Not Null AND MessageID<>''";

wxCSConv& Cp1251()
{
    static wxCSConv conv(wxFONTENCODING_CP1251);
    return conv;
}

std::string ToCp1251(const wxString& text)
{
    const wxCharBuffer whole = text.mb_str(Cp1251());
    // An empty buffer for a text that is not empty means the conversion failed as a whole. An
    // empty text is a proper result and returns here too.
    if (whole.length() > 0 || text.empty())
        return std::string(whole.data(), whole.length());
    // A character the code page lacks spoils the whole conversion: take it character by
    // character, with "?" for those.
    std::string out;
    // For "A" followed by a character outside the code page the result is the two bytes "A?", so
    // one odd character costs itself and not the message.
    for (const wxUniChar c : text)
    {
        const wxCharBuffer one = wxString(c).mb_str(Cp1251());
        out += one.length() > 0 ? std::string(one.data(), one.length()) : std::string("?");
    }
    return out;
}

wxString FromCp1251(const std::string& bytes)
{
    wxString text(bytes.data(), Cp1251(), bytes.size());
    // If the conversion yields nothing for a body that has bytes, each byte becomes the character
    // of the same number. The ASCII parts of the reply can then still be matched against the known
    // texts.
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    return text;
}

} // namespace

// Keeps a reference to the database, which must outlive this object.
CSmsSender::CSmsSender(db::Database& database, Transport transport)
    : m_database(database), m_transport(std::move(transport))
{
}

// Overwrites what was recorded before, so after several failures in one cycle GetLastError tells
// the last one.
void CSmsSender::Fail(const wxString& what, const wxString& message)
{
    m_lastError = what + ": " + message;
}

bool CSmsSender::LoadCodes()
{
    // Both are cleared before the read, so a reload that fails leaves the sender without codes and
    // the next cycle tries again.
    m_codes.clear();
    m_codesLoaded = false;
    try
    {
        db::Recordset codes(m_database);
        codes.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM MessagesCodes",
                   db::ForwardOnlyOption);
        for (; !codes.IsEOF(); codes.MoveNext())
            m_codes[VariantToText(codes.GetFieldValue("Message"))] =
                VariantToInt(codes.GetFieldValue("Code"));
    }
    catch (const db::Exception& error)
    {
        // Rows read before the failure are dropped: with half of the table, a known reply would
        // pass for an unknown one.
        m_codes.clear();
        Fail("cannot read the gateway's reply codes", wxString::FromUTF8(error.what()));
        return false;
    }
    if (m_codes.empty())
    {
        m_lastError = "the gateway's reply codes ([MessagesCodes]) are missing";
        return false;
    }
    m_codesLoaded = true;
    return true;
}

// False means either no row or a failed query; only the last error tells the two apart.
bool CSmsSender::Exists(const wxString& sql)
{
    try
    {
        db::Recordset recordset(m_database);
        recordset.Open(db::Recordset::OpenType::Snapshot, sql, db::ForwardOnlyOption);
        return !recordset.IsEOF();
    }
    catch (const db::Exception& error)
    {
        Fail(sql, wxString::FromUTF8(error.what()));
        return false;
    }
}

// True means that the statement ran, not that it changed a row. SendQueuedSms therefore looks at
// GetRecordsAffected after taking its row.
bool CSmsSender::Execute(const wxString& sql)
{
    try
    {
        m_database.Execute(sql);
        return true;
    }
    catch (const db::Exception& error)
    {
        Fail(sql, wxString::FromUTF8(error.what()));
        return false;
    }
}

// There is room for one kept statement. Within RunCycle that is enough: WritePending has emptied
// the slot before a send starts, and each path through SendQueuedSms settles once at most.
void CSmsSender::Settle(const wxString& sql)
{
    if (!Execute(sql))
        m_pending = sql;
}

bool CSmsSender::WritePending()
{
    if (!m_pending)
        return true;
    // A statement that fails again stays kept, and RunCycle ends there, before anything new is
    // sent.
    if (!Execute(*m_pending))
        return false;
    m_pending.reset();
    return true;
}

void CSmsSender::SettleAbandoned()
{
    // Taken long before any request could still run: the sender that took it ended during its
    // request, and whether the gateway got the message is unknown.
    const ole::DateTime before(ole::DateTime::Now().GetValue() - kSendingAbandonedDays);
    // The limit is ten minutes: at 12:00 a row taken at 11:49 counts as abandoned and one taken at
    // 11:55 does not. A taken row without a SendTime counts as abandoned as well.
    const wxString abandoned = MakeSql("StatusCode={0} AND TransportType=0 AND (SendTime Is Null OR SendTime<{1})",
                                       IntToText(kSmsSending), SqlDateTimeLiteral(before));
    // Looked for first: the file is written only when there is something to settle.
    std::vector<SmsOutcomeUnknown> found;
    try
    {
        db::Recordset rows(m_database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, Phone FROM MessagesQueue WHERE " + abandoned,
                  db::ForwardOnlyOption);
        for (; !rows.IsEOF(); rows.MoveNext())
            found.push_back({VariantToInt(rows.GetFieldValue("ID")), VariantToText(rows.GetFieldValue("Phone"))});
    }
    catch (const db::Exception& error)
    {
        Fail("cannot read the messages left taken", wxString::FromUTF8(error.what()));
        return;
    }
    if (found.empty())
        return;
    // Rows 7 and 12 give "7,12". The list keeps the update to the rows just read, so a row that
    // passes the limit between the two statements is not marked without being reported.
    wxString ids;
    for (const SmsOutcomeUnknown& message : found)
        ids += (ids.empty() ? "" : ",") + IntToText(message.id);
    // The condition is repeated in the update, so a row settled by another sender since the read
    // keeps its new state. When the update fails nothing is reported, and the next cycle finds the
    // same rows again.
    if (!Execute(MakeSql("UPDATE MessagesQueue SET StatusCode={0} WHERE {1} AND ID IN ({2})",
                         IntToText(kSmsOutcomeUnknown), abandoned, ids)))
        return;
    m_outcomesUnknown.insert(m_outcomesUnknown.end(), found.begin(), found.end());
    m_lastError = wxString::Format("%zu message(s) left taken by a sender that ended while sending them: whether "
                                   "the gateway got them is unknown, they are marked %d and not sent again",
                                   found.size(), kSmsOutcomeUnknown);
}

// The swap leaves the member empty, so each message is handed out once.
std::vector<SmsOutcomeUnknown> CSmsSender::TakeOutcomesUnknown()
{
    std::vector<SmsOutcomeUnknown> taken;
    taken.swap(m_outcomesUnknown);
    return taken;
}

bool CSmsSender::HasQueuedSms()
{
    return Exists(MakeSql(kQueuedSql, "0", "0"));
}

bool CSmsSender::HasSmsAwaitingStatus()
{
    return Exists(MakeSql(kAwaitingSql, "1000", "100", "0"));
}

int CSmsSender::RunCycle()
{
    m_lastError.clear();
    // An answer of the gateway not yet written comes first: until it is, nothing else is sent.
    if (!WritePending())
        return kSmsUnknownReply;
    // The codes are read once and then kept. Ending the cycle here comes before a row is taken, so
    // without codes the queue stays as it was.
    if (!m_codesLoaded && !LoadCodes())
        return kSmsUnknownReply;
    SettleAbandoned();
    int status = 0;
    // Sending comes first: a status is asked for only in a cycle that finds nothing queued.
    if (HasQueuedSms())
        status = SendQueuedSms();
    else if (HasSmsAwaitingStatus())
        status = PollSmsStatus();
    // A known reply may carry a negative code without any failure having been recorded; a code of
    // -5, say, gives the text "gateway reply code -5".
    if (status < 0 && m_lastError.empty())
        m_lastError = wxString::Format("gateway reply code %d", status);
    return status;
}

int CSmsSender::SendQueuedSms()
{
    if (!m_codesLoaded)
        return 0;
    int id = 0;
    wxString phone, message, from;
    try
    {
        db::Recordset row(m_database);
        // The oldest message goes first, and ID decides between rows created at the same time.
        row.Open(db::Recordset::OpenType::Snapshot,
                 MakeSql("SELECT TOP 1 * FROM MessagesQueue WHERE StatusCode={0} AND "
                         "TransportType={1} ORDER BY CreateTime, ID",
                         "0", "0"),
                 db::ForwardOnlyOption);
        if (row.IsEOF())
            return 0;
        id = VariantToInt(row.GetFieldValue("ID"));
        phone = VariantToText(row.GetFieldValue("Phone"));
        message = VariantToText(row.GetFieldValue("Message"));
        from = VariantToText(row.GetFieldValue("From"));
    }
    catch (const db::Exception& error)
    {
        Fail("cannot read the queued message", wxString::FromUTF8(error.what()));
        return 0;
    }

    // Taken before the request leaves, the row still queued being the condition: a message whose
    // row cannot be taken is not sent.
    const wxString row = IntToText(id);
    if (!Execute(MakeSql("UPDATE MessagesQueue SET StatusCode={0}, SendTime={1} WHERE ID={2} AND StatusCode={3}",
                         IntToText(kSmsSending), SqlDateTimeLiteral(ole::DateTime::Now()), row,
                         IntToText(kSmsQueued))))
        return kSmsUnknownReply;
    // No row changed means that the row left the queued state between the read and the update,
    // through another sender for instance. That is no failure, so the cycle reports 0.
    if (m_database.GetRecordsAffected() == 0)
        return 0;
    // Written only over the states this sender's own take left: another sender may have settled
    // a row it took too long over as of unknown outcome, which a real answer still corrects.
    const auto settle = [&](const wxString& set, const wxString& states) {
        Settle(MakeSql("UPDATE MessagesQueue SET {0} WHERE ID={1} AND StatusCode IN ({2})", set, row, states));
    };
    const wxString taken = IntToText(kSmsSending);
    const wxString takenOrUnknown = taken + "," + IntToText(kSmsOutcomeUnknown);
    // Returns the code that the callers below pass on. The notice for the user is added even when
    // the row's new state could not be written and waits in m_pending, since the outcome is
    // unknown either way.
    const auto unknown = [&](const wxString& why) {
        settle("StatusCode=" + IntToText(kSmsOutcomeUnknown), taken);
        m_outcomesUnknown.push_back({id, phone});
        m_lastError = wxString::Format("message %d to %s: %s, so whether the gateway sent it is unknown; it is "
                                       "marked %d and not sent again",
                                       id, phone, why, kSmsOutcomeUnknown);
        return kSmsUnknownReply;
    };

    const net::HttpResponse response =
        Request(GetGatewaySetting("SMSSendCGI"), "&phone=" + EncodeField(phone) + "&message=" +
                                                     EncodeField(message) + "&from=" + EncodeField(from));
    if (!response.ok)
    {
        if (response.sent)
            return unknown("the request left but no answer came (" + wxString::FromUTF8(response.error) + ")");
        // The gateway never saw it: queued again.
        settle("StatusCode=" + IntToText(kSmsQueued), taken);
        return kSmsUnknownReply;
    }
    const wxString reply = ReplyText(response);
    const int status = MatchGatewayReply(reply);
    // An accepting reply such as "id=12345" with a line feed stores 12345 as the MessageID.
    // Without a line feed the identifier is empty, and the status queries leave such a row out.
    if (status == kSmsAccepted)
        settle(MakeSql("MessageID={0},SendTime={1},StatusCode={2}", SqlTextLiteral(ParseReplyValue(reply)),
                       SqlDateTimeLiteral(ole::DateTime::Now()), IntToText(kSmsAccepted)),
               takenOrUnknown);
    else if (status >= 0)
        settle("StatusCode=" + IntToText(status), takenOrUnknown);
    else if (status == kSmsUnknownReply)
        return unknown("the gateway's answer holds none of the texts of the reply codes");
    else
        // The gateway said why it did not take it: queued again, and the sender pauses.
        settle("StatusCode=" + IntToText(kSmsQueued), taken);
    return status;
}

int CSmsSender::PollSmsStatus()
{
    if (!m_codesLoaded)
        return 0;
    wxString messageId;
    try
    {
        db::Recordset row(m_database);
        row.Open(db::Recordset::OpenType::Snapshot,
                 MakeSql("SELECT TOP 1 MessageID FROM MessagesQueue WHERE (StatusCode={0} OR "
                         "StatusCode={1}) AND TransportType={2} AND MessageID Is Not Null AND "
                         "MessageID<>'' ORDER BY SendTime, ID",
                         "1000", "100", "0"),
                 db::ForwardOnlyOption);
        if (!row.IsEOF())
            messageId = VariantToText(row.GetFieldValue("MessageID"));
    }
    catch (const db::Exception& error)
    {
        Fail("cannot read the message awaiting its status", wxString::FromUTF8(error.what()));
        return 0;
    }
    if (messageId.empty())
        return 0;

    const wxString reply = ReplyText(Request(GetGatewaySetting("SMSStatusCGI"), "&mess_id=" + EncodeField(messageId)));
    const int status = MatchGatewayReply(reply);
    // A negative code leaves the row as it is, to be asked about again. The write is not kept on
    // failure, unlike that of a send: asking the gateway a second time sends no message.
    if (status >= 0)
        Execute(MakeSql("Update MessagesQueue SET StatusCode={0} WHERE MessageID={1}",
                        IntToText(status), SqlTextLiteral(messageId)));
    return status;
}

// The fields are appended to the account fields, so each caller begins its own with "&".
net::HttpResponse CSmsSender::Request(const std::string& path, const std::string& fields)
{
    net::HttpResponse response = m_transport(path, BuildGatewayCredentials() + fields);
    if (!response.ok)
        m_lastError = "gateway: " + wxString::FromUTF8(response.error);
    return response;
}

wxString CSmsSender::ReplyText(const net::HttpResponse& response)
{
    return response.ok ? FromCp1251(response.body) : wxString(kConnectionFailure);
}

// Looks for each known text anywhere in the reply. When several occur, the first in the map's
// order decides, and a text that is the beginning of another sorts before it. Empty texts are
// skipped because they would be found in every reply.
int CSmsSender::MatchGatewayReply(const wxString& reply) const
{
    for (const auto& [text, code] : m_codes)
        if (!text.empty() && reply.find(text) != wxString::npos)
            return code;
    return kSmsUnknownReply;
}

// In "id = 42" with a line feed the value runs from behind the "=" to the line feed and is trimmed
// to "42". Without an "=" the whole first line is the value.
wxString CSmsSender::ParseReplyValue(const wxString& reply)
{
    const size_t equals = reply.find('=');
    const size_t start = equals == wxString::npos ? 0 : equals + 1;
    const size_t end = reply.find('\n', start);
    if (end == wxString::npos)
        return wxString();
    wxString value = reply.substr(start, end - start);
    value.Trim(true).Trim(false);
    return value;
}

std::string CSmsSender::BuildGatewayCredentials()
{
    return "user=&pass=";
}

std::string CSmsSender::GetGatewaySetting(const wxString& name)
{
    if (name == "SMSSendCGI")
        return "sms.cgi";
    if (name == "SMSCreditInfoCGI")
        return "get_credit_info.cgi";
    if (name == "SMSStatusCGI")
        return "sms_status2.cgi";
    return std::string();
}

std::string CSmsSender::EncodeField(const wxString& value)
{
    return net::UrlEncodeForm(ToCp1251(value));
}
