#pragma once
// A piece of a test run in a process of its own (forked from the test, which has no database open
// then), for what a killed process leaves behind and for work that could wait for ever: the test
// waits at most the guard's time, then kills the child and says so.

#include <functional>

namespace testsupport {

struct ChildEnd
{
    bool exited = false;   // returned from its body: status is what it returned
    int status = -1;
    int signal = 0;        // the signal that ended it (SIGKILL for one that killed itself)
    bool timedOut = false; // still running after the guard's time: killed by the test
};

// Runs body in a forked child that exits with its result (an exception gives 3).
ChildEnd RunInChild(const std::function<int()>& body, int guardSeconds = 120);

} // namespace testsupport
