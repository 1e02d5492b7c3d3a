#include "scripting/BackgroundBackup.h"

#include "app/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/ole/Clock.h"

CBackgroundBackup::CBackgroundBackup(Post post) : m_run(std::move(post)) {}

CBackgroundBackup::~CBackgroundBackup()
{
    Wait();
}

bool CBackgroundBackup::Start()
{
    if (m_run.IsRunning())
        return false;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    struct Copy
    {
        AutoBackupPlan plan;
        std::unique_ptr<db::Database> connection;
        bool copied = false;
    };
    auto copy = std::make_shared<Copy>();
    auto progress = std::make_shared<AutoBackupProgress>(AutoBackupProgress::Place::Aside);
    copy->plan = PlanAutoBackup(ole::Clock::Now(), progress->Steps());
    progress->Step(60);
    try
    {
        if (copy->plan.due)
            copy->connection = database->OpenSecondConnection();
    }
    catch (const db::Exception&)
    {
        // As a failed copy: nothing said, the date kept for the next run.
    }
    if (!copy->connection)
    {
        progress->Step(80);
        return false;
    }
    m_progress = progress;
    return m_run.Start(
        [copy] {
            copy->copied = CopyAutoBackup(copy->connection.get(), copy->plan);
            copy->connection.reset();
        },
        [this, copy, progress] {
            progress->Step(80);
            if (copy->copied)
                FinishAutoBackup(copy->plan, progress->Steps());
            progress->End();
            m_progress.reset();
        });
}

void CBackgroundBackup::Wait()
{
    // Waited for, the copy keeps the user waiting: its progress is shown meanwhile, in the
    // progress window once the main window has gone.
    if (m_run.IsRunning() && m_progress)
        m_progress->Show();
    m_run.Wait();
}
