#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace testsupport {

ChildEnd RunInChild(const std::function<int()>& body, int guardSeconds)
{
    std::fflush(nullptr);
    ChildEnd end;
    const pid_t child = fork();
    if (child < 0)
        return end;
    if (child == 0)
    {
        int result = 3;
        try
        {
            result = body();
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "child: %s\n", error.what());
        }
        std::fflush(nullptr);
        _exit(result);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0)
    {
        end.timedOut = true;
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (WIFEXITED(status))
    {
        end.exited = true;
        end.status = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

} // namespace testsupport
