// Work made ahead: a taker waits for a piece being made and takes it once; a piece its maker gives
// up (a failure) or never keeps lets the taker go and do the work itself; each of two pieces of the
// same inputs serves one taker.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "platform/db/MadeAhead.h"
#include "tests/support/ChildProcess.h"

namespace {

// What a taker got: the value, or -1 when there was none to take.
int Take(db::MadeAhead<int>& ahead, const std::string& inputs)
{
    int got = -1;
    ahead.Take(inputs, [&](int value) { got = value; });
    return got;
}

TEST(MadeAhead, TakersWaitOnlyForPiecesThatAreBeingMade)
{
    const testsupport::ChildEnd end = testsupport::RunInChild([] {
        db::MadeAhead<int> ahead(4);
        int failures = 0;
        const auto expect = [&](bool holds) { failures += holds ? 0 : 1; };

        // Made while the taker waits; taken once.
        {
            auto ticket = ahead.Reserve("a");
            int got = 0;
            std::thread taker([&] { got = Take(ahead, "a"); });
            ticket->Keep(7);
            taker.join();
            expect(got == 7);
            expect(Take(ahead, "a") == -1);
        }
        // Given up by a maker that failed: the waiting taker goes on without it.
        {
            int got = 0;
            std::thread taker;
            try
            {
                auto ticket = ahead.Reserve("b");
                taker = std::thread([&] { got = Take(ahead, "b"); });
                throw std::runtime_error("the work failed");
            }
            catch (const std::runtime_error&)
            {
            }
            taker.join();
            expect(got == -1);
        }
        // Two pieces of the same inputs, the second made first: each serves one taker.
        {
            auto first = ahead.Reserve("c");
            auto second = ahead.Reserve("c");
            second->Keep(2);
            expect(Take(ahead, "c") == 2);
            int got = 0;
            std::thread taker([&] { got = Take(ahead, "c"); });
            first->Keep(1);
            taker.join();
            expect(got == 1);
        }
        // Forgotten when made and nobody took it; full, the work is done without keeping.
        ahead.Reserve("d")->Keep(4);
        ahead.ForgetMade();
        expect(Take(ahead, "d") == -1);
        db::MadeAhead<int> one(1);
        auto held = one.Reserve("e");
        expect(!one.Reserve("f").has_value());
        return failures;
    });
    EXPECT_FALSE(end.timedOut) << "a taker waited for a piece nobody makes";
    EXPECT_TRUE(end.exited) << end.signal;
    EXPECT_EQ(end.status, 0) << "cases that failed";
}

} // namespace
