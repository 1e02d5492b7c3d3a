#include "scripting/BackgroundBackup.h"

#include <atomic>
#include <thread>

#include <wx/app.h>

#include "app/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/ole/Clock.h"

struct CBackgroundBackup::Run
{
    AutoBackupPlan plan;
    std::unique_ptr<db::Database> connection;
    bool copied = false;
    std::thread thread;
};

CBackgroundBackup::CBackgroundBackup(Post post) : m_post(std::move(post))
{
    if (!m_post)
        m_post = [](std::function<void()> function) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(function));
        };
}

CBackgroundBackup::~CBackgroundBackup()
{
    Wait();
}

bool CBackgroundBackup::Start()
{
    if (m_run)
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    auto run = std::make_shared<Run>();
    run->plan = PlanAutoBackup(ole::Clock::Now());
    if (!run->plan.due)
        return false;
    try
    {
        run->connection = database->OpenSecondConnection();
    }
    catch (const db::Exception&)
    {
        // As a failed copy: nothing said, the date kept for the next run.
        return false;
    }
    m_run = run;
    // The thread has the run to itself until it ends; the finish it asks for finds the run only
    // while this object still waits for it.
    Run* own = run.get();
    std::weak_ptr<Run> awaited = run;
    own->thread = std::thread([this, own, awaited] {
        own->copied = CopyAutoBackup(own->connection.get(), own->plan);
        own->connection.reset();
        m_post([this, awaited] {
            if (auto run = awaited.lock(); run && run == m_run)
                Finish();
        });
    });
    return true;
}

void CBackgroundBackup::Wait()
{
    if (m_run)
        Finish();
}

void CBackgroundBackup::Finish()
{
    std::shared_ptr<Run> run = std::move(m_run);
    m_run.reset();
    if (run->thread.joinable())
        run->thread.join();
    if (run->copied)
        FinishAutoBackup(run->plan);
}
