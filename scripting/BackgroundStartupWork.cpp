#include "scripting/BackgroundStartupWork.h"

#include "app/AppDatabase.h"
#include "app/ErrorReport.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "scripting/StartupFixes.h"
#include "service/Reminders.h"

namespace {

struct StartupWork
{
    wxString path;
    wxString password;
    AutoReminderSettings reminders;
    CKeptErrorReports failures;
};

} // namespace

CBackgroundStartupWork::CBackgroundStartupWork(Post post) : m_run(std::move(post)) {}

CBackgroundStartupWork::~CBackgroundStartupWork()
{
    Wait();
}

bool CBackgroundStartupWork::Start(std::function<void()> done)
{
    if (m_run.IsRunning())
        return false;
    db::Database* database = GetAppDatabase();
    if (!database || !database->IsOpen())
        return false;
    auto work = std::make_shared<StartupWork>();
    // The file's own path and key, as a second connection is opened (Database::OpenSecondConnection).
    work->path = database->GetConnection()->GetPath();
    work->password = database->GetConnection()->GetPassword();
    work->reminders = ReadAutoReminderSettings();
    return m_run.Start(
        [work] {
            try
            {
                // Opened here: deriving the file's key takes a while.
                const std::unique_ptr<db::Database> connection = db::Database::Open(work->path, work->password);
                CreateAutoReminders(*connection, work->reminders, work->failures);
                DeleteOrphanSales(*connection, work->failures);
            }
            catch (const db::Exception& error)
            {
                work->failures.KeepDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__,
                                            __LINE__);
            }
        },
        [work, done = std::move(done)] {
            work->failures.Report();
            if (done)
                done();
        });
}

void CBackgroundStartupWork::Wait()
{
    m_run.Wait();
}
