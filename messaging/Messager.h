#pragma once
// The SMS sender thread as the application starts and stops it. The mailings subsystem replaces
// this file with the sender, which sends the queued messages on a connection of its own.

#include <condition_variable>
#include <mutex>
#include <thread>

class CMessager
{
public:
    CMessager() = default;
    // Stops the thread if it still runs.
    ~CMessager();
    CMessager(const CMessager&) = delete;
    CMessager& operator=(const CMessager&) = delete;

    void Start();
    // Sets the stop flag and waits until the thread has ended; nothing when it never started.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_stop = 0;
};
