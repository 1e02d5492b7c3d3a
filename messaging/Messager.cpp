#include "messaging/Messager.h"

#include <chrono>

CMessager::~CMessager()
{
    Stop();
}

void CMessager::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = 0;
    m_thread = std::thread([this] { Run(); });
}

void CMessager::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = 1;
    }
    // The pause between rounds ends at once, so shut-down does not wait out the ten seconds.
    m_wake.notify_all();
    m_thread.join();
}

void CMessager::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_stop == 0)
    {
        // A round of work sends nothing until the mailings subsystem brings the sender.
        m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_stop != 0; });
    }
}
