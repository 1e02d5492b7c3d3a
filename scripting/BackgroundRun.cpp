#include "scripting/BackgroundRun.h"

#include <thread>

#include <wx/app.h>

struct CBackgroundRun::Run
{
    std::function<void()> finish;
    std::thread thread;
};

CBackgroundRun::CBackgroundRun(Post post) : m_post(std::move(post))
{
    if (!m_post)
        m_post = [](std::function<void()> function) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(function));
        };
}

CBackgroundRun::~CBackgroundRun()
{
    Wait();
}

bool CBackgroundRun::Start(std::function<void()> work, std::function<void()> finish)
{
    if (m_run)
        return false;
    auto run = std::make_shared<Run>();
    run->finish = std::move(finish);
    m_run = run;
    // The finish the thread asks for finds the run only while this object still waits for it.
    std::weak_ptr<Run> awaited = run;
    run->thread = std::thread([this, work = std::move(work), awaited] {
        work();
        m_post([this, awaited] {
            if (auto run = awaited.lock(); run && run == m_run)
                Finish();
        });
    });
    return true;
}

void CBackgroundRun::Wait()
{
    if (m_run)
        Finish();
}

void CBackgroundRun::Finish()
{
    std::shared_ptr<Run> run = std::move(m_run);
    m_run.reset();
    if (run->thread.joinable())
        run->thread.join();
    if (run->finish)
        run->finish();
}
