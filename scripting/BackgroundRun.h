#pragma once
// Work done on a thread of its own while the program is used, and finished on the program's
// thread: once the work is over (handed over through the application's event queue unless
// another hand-over is given), or at once by Wait. A finish that comes after Wait did it changes
// nothing.

#include <functional>
#include <memory>

class CBackgroundRun
{
public:
    // Hands a function to the program's thread (the application's event queue unless given).
    using Post = std::function<void(std::function<void()>)>;

    explicit CBackgroundRun(Post post = {});
    // Waits for the work still being done, as Wait does.
    ~CBackgroundRun();
    CBackgroundRun(const CBackgroundRun&) = delete;
    CBackgroundRun& operator=(const CBackgroundRun&) = delete;

    // Runs `work` on a thread of its own, then `finish` on the program's thread; false when work
    // is being done already. On the program's thread.
    bool Start(std::function<void()> work, std::function<void()> finish);
    // Waits for the work being done and finishes it now. On the program's thread.
    void Wait();
    bool IsRunning() const { return m_run != nullptr; }

private:
    struct Run;
    void Finish();

    Post m_post;
    std::shared_ptr<Run> m_run;
};
