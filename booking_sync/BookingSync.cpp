#include "booking_sync/BookingSync.h"

#include <wx/log.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/MessageText.h"
#include "booking_sync/BookingPassword.h"
#include "booking_sync/BusinessExport.h"
#include "platform/db/Exception.h"
#include "app/TextUtils.h"
#include "platform/ui/Profile.h"
#include "platform/xml/Xml.h"

namespace {

CBookingSync* g_client = nullptr;

} // namespace

CBookingSync::CBookingSync()
    : CBookingSync([](const wxString& name) {
          CAppConst* constants = GetAppConstants();
          if (!constants)
              return wxString();
          // A password put into the table in the clear is protected at its first use.
          if (name == "%ov_password%")
              ProtectStoredBookingPassword(*constants);
          return constants->GetConstant(name);
      })
{
    // Time-outs of the service's requests, in milliseconds, from the profile.
    m_connectMs = ui::GetProfile().GetInt("Settings", "BookingConnectTimeout", m_connectMs);
    m_transferMs = ui::GetProfile().GetInt("Settings", "BookingTransferTimeout", m_transferMs);
}

CBookingSync::CBookingSync(ConstantReader constants)
    : m_constants(std::move(constants)), m_connectMs(10000), m_transferMs(60000)
{
}

void CBookingSync::SetTimeouts(long connectMs, long transferMs)
{
    m_connectMs = connectMs;
    m_transferMs = transferMs;
}

wxString CBookingSync::GetBaseAddress() const
{
    return m_constants("%ov_base_url%");
}

net::HttpResponse CBookingSync::Send(const char* method, const wxString& pathAndQuery,
                                     const std::string& body,
                                     const std::vector<std::pair<std::string, std::string>>& headers)
{
    net::HttpRequest request;
    request.method = method;
    request.url = (GetBaseAddress() + pathAndQuery).utf8_string();
    request.body = body;
    request.headers = headers;
    request.connectTimeoutMs = m_connectMs;
    request.transferTimeoutMs = m_transferMs;
    request.maxReplyBytes = 16 * 1024 * 1024;
    return net::Perform(request);
}

bool CBookingSync::GetSessionId()
{
    m_sessionId.clear();
    m_settingsFault = SettingsFault::None;
    if (GetBaseAddress().empty())
    {
        m_settingsFault = SettingsFault::NoAddress;
        m_lastError = "get-session-id exception: " + GetMessageText("booking/no-address");
        return false;
    }
    wxString password;
    if (!RevealBookingPassword(m_constants("%ov_password%"), password))
    {
        m_settingsFault = SettingsFault::UnreadablePassword;
        m_lastError = "get-session-id exception: " + GetMessageText("booking/password-unreadable");
        return false;
    }
    const net::HttpResponse response =
        Send("GET", "/api/get-session-id?login=" + UrlEncodeForm(m_constants("%ov_login%")) +
                        "&password=" + UrlEncodeForm(password));
    if (!response.ok)
    {
        m_lastError = "get-session-id exception: " + wxString::FromUTF8(response.error);
        return false;
    }
    if (response.status != 200)
    {
        m_lastError = "get-session-id POST unsuccessfull";
        return false;
    }
    const bool success = IsResponseSuccess(wxString::FromUTF8(response.body));
    // The session is the reply's whole text, blanks and line breaks included.
    m_sessionId = success ? m_lastError : wxString();
    return success;
}

bool CBookingSync::IsResponseSuccess(const wxString& reply)
{
    xml::Document document;
    document.Load(reply.utf8_string(), true);
    std::string status;
    if (!document.SelectNode("response").GetAttribute("status", status))
    {
        m_lastError = wxString("IsResponseSuccess() COM exception: ") + kInvalidPointer;
        return false;
    }
    m_lastError = wxString::FromUTF8(document.GetText());
    return status == "success";
}

wxString CBookingSync::GetAppointment(const wxString& appointmentId)
{
    if (!GetSessionId())
        return wxString();
    const net::HttpResponse response =
        Send("GET", "/api/get-appointment?id=" + UrlEncodeForm(appointmentId) +
                        "&session_id=" + UrlEncodeForm(m_sessionId));
    if (!response.ok)
    {
        m_lastError = "get-appointment COM exception: " + wxString::FromUTF8(response.error);
        return wxString();
    }
    if (response.status != 200)
    {
        // Said rather than leaving the session's text as the last error: the take-over shows it.
        m_lastError = wxString::Format("get-appointment request unsuccessful: status %ld", response.status);
        return wxString();
    }
    return wxString::FromUTF8(response.body);
}

bool CBookingSync::ExportBusiness()
{
    if (!GetSessionId())
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
    {
        m_lastError = "export business exception";
        return false;
    }
    wxString xml;
    try
    {
        xml = BuildBusinessDocument(*database, m_constants, ole::DateTime::Now());
    }
    catch (const db::Exception& error)
    {
        m_lastError = "export business exception";
        wxLogError("%s", wxString::FromUTF8(error.what()));
        return false;
    }
    return PostDocument(xml);
}

bool CBookingSync::PostBusiness(const wxString& xml)
{
    return GetSessionId() && PostDocument(xml);
}

bool CBookingSync::PostDocument(const wxString& xml)
{
    const std::string body = ("session_id=" + UrlEncodeForm(m_sessionId) + "&xml=" +
                              UrlEncodeForm(xml)).utf8_string();
    const net::HttpResponse response =
        Send("POST", "/api/set-business", body,
             {{"Content-Type", "application/x-www-form-urlencoded"},
              {"Content-Length", std::to_string(body.size())}});
    if (!response.ok)
    {
        m_lastError = "export business COM exception: " + wxString::FromUTF8(response.error);
        return false;
    }
    if (response.status != 200)
    {
        m_lastError = wxString::Format("set-business request unsuccessful: status %ld",
                                       response.status);
        return false;
    }
    const wxString reply = wxString::FromUTF8(response.body);
    const bool success = IsResponseSuccess(reply);
    m_lastError = reply;
    return success;
}

CBookingSync* GetAppBookingSync()
{
    return g_client;
}

void SetAppBookingSync(CBookingSync* client)
{
    g_client = client;
}

wxString GetUserFailureText(const CBookingSync& client)
{
    switch (client.GetSettingsFault())
    {
    case CBookingSync::SettingsFault::NoAddress:
        return GetMessageText("booking/user/no-address");
    case CBookingSync::SettingsFault::UnreadablePassword:
        return GetMessageText("booking/user/password-unreadable");
    case CBookingSync::SettingsFault::None:
        break;
    }
    return client.GetLastError();
}
