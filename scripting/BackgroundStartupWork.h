#pragma once
// The start's work on the data that need not keep the user waiting: the automatic reminders, then
// the removal of the orphan sale lines (with the marks of ended workstations), done in that order on
// a thread and a connection of their own while the program is used. The settings are read on the
// program's thread before; the failures are told on it after, as it would have told them, and
// what follows the work (the flag of due reminders read again, say) runs there too.

#include <functional>
#include <memory>

#include "scripting/BackgroundRun.h"

class CBackgroundStartupWork
{
public:
    // Hands a function to the program's thread (the application's event queue unless given).
    using Post = CBackgroundRun::Post;

    explicit CBackgroundStartupWork(Post post = {});
    // Waits for the work still being done, as Wait does.
    ~CBackgroundStartupWork();
    CBackgroundStartupWork(const CBackgroundStartupWork&) = delete;
    CBackgroundStartupWork& operator=(const CBackgroundStartupWork&) = delete;

    // Starts the work on the application's database unless it is being done; then, on the program's
    // thread, tells its failures and runs `done`. False when it did not start (no database). On the
    // program's thread.
    bool Start(std::function<void()> done);
    // Waits for the work being done and finishes it now: before the database closes. On the
    // program's thread.
    void Wait();
    bool IsRunning() const { return m_run.IsRunning(); }

private:
    CBackgroundRun m_run;
};
