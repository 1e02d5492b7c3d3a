#pragma once
// The automatic backup of the running program, out of the user's way: the copy is made on a
// thread of its own, through a connection of its own to the open file (the layer's consistent
// copy read in steps, as every backup), while the program is used. The settings are
// read before and written after the copy on the program's thread: the date of the last backup
// and the rotation of the folder follow a copy that was made; a failed copy says nothing and
// leaves the date, so the next run tries again. Its progress is shown from the start to the
// finish, in the main window's status bar while the user works there (AutoBackupProgress).

#include <functional>
#include <memory>

#include "scripting/BackgroundRun.h"

#include "scripting/Backup.h"

class CBackgroundBackup
{
public:
    // Hands a function to the program's thread (the application's event queue unless given).
    using Post = CBackgroundRun::Post;

    explicit CBackgroundBackup(Post post = {});
    // Waits for a copy that is still being made, as Wait does.
    ~CBackgroundBackup();
    CBackgroundBackup(const CBackgroundBackup&) = delete;
    CBackgroundBackup& operator=(const CBackgroundBackup&) = delete;

    // Starts the automatic backup of the application's database when one is due and none is
    // being made; true when a copy started. On the program's thread.
    bool Start();
    // Waits for the copy being made and finishes it; for the end of the program, before the
    // database closes. On the program's thread.
    void Wait();
    bool IsRunning() const { return m_run.IsRunning(); }

private:
    CBackgroundRun m_run;
    // The progress of the copy being made.
    std::shared_ptr<AutoBackupProgress> m_progress;
};
