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
    copy->plan = PlanAutoBackup(ole::Clock::Now());
    if (!copy->plan.due)
        return false;
    try
    {
        copy->connection = database->OpenSecondConnection();
    }
    catch (const db::Exception&)
    {
        // As a failed copy: nothing said, the date kept for the next run.
        return false;
    }
    return m_run.Start(
        [copy] {
            copy->copied = CopyAutoBackup(copy->connection.get(), copy->plan);
            copy->connection.reset();
        },
        [copy] {
            if (copy->copied)
                FinishAutoBackup(copy->plan);
        });
}

void CBackgroundBackup::Wait()
{
    m_run.Wait();
}
