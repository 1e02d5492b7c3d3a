#pragma once
// The SMS sender's thread: one cycle of CSmsSender about every ten seconds on a database
// connection of its own. A gateway that cannot be reached or gives an unknown or error reply
// makes the sender wait longer each time (10 s doubling up to 10 min) before it tries again.
// Stop ends the thread at once, even in the middle of a wait or of a request to the gateway.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <wx/string.h>

#include "platform/net/Http.h"

namespace db {
class Database;
}

class CMessager
{
public:
    // Waits the given time unless stopped first; false when the sender was stopped. Tests put a
    // clock of their own in its place.
    using Waiter = std::function<bool(std::chrono::milliseconds)>;
    // Says on the sender's thread what keeps it from working (the gateway out of reach, a
    // database failure) once when a failure starts, not at every retry, and an empty text once
    // it works again.
    using Reporter = std::function<void(const wxString& what)>;
    // Tells the user, once, of a message the gateway may or may not have sent (its answer never
    // came back): it is not sent again, and the user is to check it. The notice stays until
    // another one takes its place; the next cycle that works does not clear it.
    using Notifier = std::function<void(int id, const wxString& phone)>;

    CMessager() = default;
    // Stops the thread if it still runs.
    ~CMessager();
    CMessager(const CMessager&) = delete;
    CMessager& operator=(const CMessager&) = delete;

    // Starts on a second connection to the application's database, with the gateway of the
    // profile's setting "SMSGate" ("host" or "host:port"), its failures shown in the main
    // window's status line (so are the messages of unknown outcome). Nothing when already running or when no database is open; without a
    // gateway setting the user is told so.
    void Start();
    void Start(std::unique_ptr<db::Database> connection, const std::string& gatewayHost);
    // Sets the stop flag and waits until the thread has ended; nothing when it never started.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    void SetWaiter(Waiter waiter) { m_waiter = std::move(waiter); }
    void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    void SetNotifier(Notifier notifier) { m_notifier = std::move(notifier); }
    // Time-outs of every gateway request.
    void SetTimeouts(long connectMs, long transferMs);

    // The wait after a cycle: ten seconds, or after the n-th failure in a row 10 s * 2^(n-1),
    // at most ten minutes.
    static std::chrono::milliseconds WaitAfter(int failuresInARow);

    // The gateway's reply of a POST of body to path (the one request of the internet layer); it
    // ends at once, as a failure, when cancel turns true.
    static net::HttpResponse Post(const std::string& gatewayHost, const std::string& path,
                                  const std::string& body, long connectMs, long transferMs,
                                  const std::atomic<bool>* cancel = nullptr);

private:
    void Run();
    bool Wait(std::chrono::milliseconds time);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<db::Database> m_connection;
    std::string m_gatewayHost;
    Waiter m_waiter;
    Reporter m_reporter;
    Notifier m_notifier;
    long m_connectMs = 10000;
    long m_transferMs = 30000;
};
