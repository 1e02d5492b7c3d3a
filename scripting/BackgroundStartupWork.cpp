#include "scripting/BackgroundStartupWork.h"

#include <thread>

#include <wx/app.h>

#include "app/AppDatabase.h"
#include "app/ErrorReport.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "scripting/StartupFixes.h"
#include "service/Reminders.h"

struct CBackgroundStartupWork::Run
{
    wxString path;
    wxString password;
    AutoReminderSettings reminders;
    CKeptErrorReports failures;
    std::function<void()> done;
    std::thread thread;
};

CBackgroundStartupWork::CBackgroundStartupWork(Post post) : m_post(std::move(post))
{
    if (!m_post)
        m_post = [](std::function<void()> function) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(function));
        };
}

CBackgroundStartupWork::~CBackgroundStartupWork()
{
    Wait();
}

bool CBackgroundStartupWork::Start(std::function<void()> done)
{
    if (m_run)
        return false;
    db::Database* database = GetAppDatabase();
    if (!database || !database->IsOpen())
        return false;
    auto run = std::make_shared<Run>();
    // The file's own path and key, as a second connection is opened (Database::OpenSecondConnection).
    run->path = database->GetConnection()->GetPath();
    run->password = database->GetConnection()->GetPassword();
    run->reminders = ReadAutoReminderSettings();
    run->done = std::move(done);
    m_run = run;
    // The thread has the run to itself until it ends; the finish it asks for finds the run only
    // while this object still waits for it.
    Run* own = run.get();
    std::weak_ptr<Run> awaited = run;
    own->thread = std::thread([this, own, awaited] {
        try
        {
            // Opened here: deriving the file's key takes a while.
            const std::unique_ptr<db::Database> connection = db::Database::Open(own->path, own->password);
            CreateAutoReminders(*connection, own->reminders, own->failures);
            DeleteOrphanSales(*connection, own->failures);
        }
        catch (const db::Exception& error)
        {
            own->failures.KeepDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        }
        m_post([this, awaited] {
            if (auto run = awaited.lock(); run && run == m_run)
                Finish();
        });
    });
    return true;
}

void CBackgroundStartupWork::Wait()
{
    if (m_run)
        Finish();
}

void CBackgroundStartupWork::Finish()
{
    std::shared_ptr<Run> run = std::move(m_run);
    m_run.reset();
    if (run->thread.joinable())
        run->thread.join();
    run->failures.Report();
    if (run->done)
        run->done();
}
