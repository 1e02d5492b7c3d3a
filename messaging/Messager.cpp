#include "messaging/Messager.h"

#include <wx/app.h>

#include "app/AppDatabase.h"
#include "app/MessageText.h"
#include "app/StatusLine.h"
#include "messaging/SmsSender.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"

namespace {

// A gateway reply longer than this is cut; the gateway's replies are a few lines.
constexpr std::size_t kReplyLimit = 64 * 1024;

} // namespace

CMessager::~CMessager()
{
    Stop();
}

void CMessager::SetTimeouts(long connectMs, long transferMs)
{
    m_connectMs = connectMs;
    m_transferMs = transferMs;
}

void CMessager::Start()
{
    if (IsRunning())
        return;
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    std::unique_ptr<db::Database> connection;
    try
    {
        connection = database->OpenSecondConnection();
    }
    catch (const db::Exception& error)
    {
        ui::MessageBox(FormatMessageText("sms/no-connection", wxString::FromUTF8(error.what())), wxString(),
                       ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const wxString host = ui::GetProfile().GetString("Settings", "SMSGate");
    if (host.empty())
        ui::MessageBox(GetMessageText("sms/no-gateway"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
    if (!m_reporter)
    {
        // The report crosses to the program's own thread, which owns the status line.
        m_reporter = [](const wxString& what) {
            if (wxTheApp)
                wxTheApp->CallAfter([what] {
                    SetStatusMessage(what.empty() ? wxString() : FormatMessageText("sms/not-working", what));
                });
        };
    }
    if (!m_notifier)
    {
        m_notifier = [](int id, const wxString& phone) {
            if (wxTheApp)
                wxTheApp->CallAfter(
                    [id, phone] { SetStatusMessage(FormatMessageText("sms/outcome-unknown", phone, id)); });
        };
    }
    Start(std::move(connection), host.utf8_string());
}

void CMessager::Start(std::unique_ptr<db::Database> connection, const std::string& gatewayHost)
{
    if (IsRunning())
        return;
    m_connection = std::move(connection);
    m_gatewayHost = gatewayHost;
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void CMessager::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_connection.reset();
}

std::chrono::milliseconds CMessager::WaitAfter(int failuresInARow)
{
    using std::chrono::milliseconds;
    const milliseconds base(10000), most(600000);
    if (failuresInARow <= 0)
        return base;
    milliseconds wait = base;
    for (int i = 1; i < failuresInARow && wait < most; ++i)
        wait *= 2;
    return std::min(wait, most);
}

bool CMessager::Wait(std::chrono::milliseconds time)
{
    if (m_waiter)
        return m_waiter(time) && !m_stop;
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, time, [this] { return m_stop.load(); });
}

net::HttpResponse CMessager::Post(const std::string& gatewayHost, const std::string& path,
                                  const std::string& body, long connectMs, long transferMs,
                                  const std::atomic<bool>* cancel)
{
    net::HttpResponse failed;
    // The host is a setting; anything that would turn it into more than a host and port is
    // refused rather than sent.
    if (gatewayHost.empty() ||
        gatewayHost.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789.-:[]") != std::string::npos)
    {
        failed.error = "the gateway's host setting is empty or not a host name";
        return failed;
    }
    net::HttpRequest request;
    request.method = "POST";
    request.url = "http://" + gatewayHost + "/" + path;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = body;
    request.connectTimeoutMs = connectMs;
    request.transferTimeoutMs = transferMs;
    request.maxReplyBytes = kReplyLimit;
    request.cancel = cancel;
    return net::Perform(request);
}

void CMessager::Run()
{
    CSmsSender sender(*m_connection, [this](const std::string& path, const std::string& body) {
        return Post(m_gatewayHost, path, body, m_connectMs, m_transferMs, &m_stop);
    });
    const auto report = [this](const wxString& what) {
        if (m_reporter)
            m_reporter(what);
    };
    // Codes that cannot be read now (the file busy) are read again at every cycle; nothing is sent
    // meanwhile.
    if (!sender.LoadCodes())
        report(sender.GetLastError());
    int failures = 0;
    wxString lastReported;
    while (!m_stop)
    {
        const int status = sender.RunCycle();
        failures = status < 0 ? failures + 1 : 0;
        const std::vector<SmsOutcomeUnknown> unknown = sender.TakeOutcomesUnknown();
        for (const SmsOutcomeUnknown& message : unknown)
            if (m_notifier)
                m_notifier(message.id, message.phone);
        // A failure is said once when it starts, not at every retry of the back-off, and its end
        // once when the sender works again. A message of unknown outcome is said in its own words
        // instead, and stays said: the cycle that works next has nothing to clear.
        const wxString error = unknown.empty() ? sender.GetLastError() : wxString();
        if (unknown.empty() && error != lastReported)
            report(error);
        lastReported = error;
        if (!Wait(WaitAfter(failures)))
            break;
    }
}
