// The scanner's serial line: codes cut at CR or LF, and a real terminal (a pseudo-terminal whose
// other end the test writes to, as a USB scanner would) read on the source's own thread with each
// code handed to the user interface thread's queue.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/devices/ScannerSource.h"

namespace {

TEST(ScanLineSplitter, CutsCodesAtEitherLineEndAndKeepsAnUnendedRest)
{
    struct Case
    {
        std::vector<std::string> chunks;
        std::vector<wxString> codes;
    };
    const Case cases[] = {
        {{"4600000000017\r"}, {"4600000000017"}},
        {{"CL0001\r\n", "CL0002\n"}, {"CL0001", "CL0002"}},
        {{"46000", "00000017", "\r"}, {"4600000000017"}},
        {{"\r\n\r\n", "  X1 \n"}, {"X1"}},
        {{"no end yet"}, {}},
        {{"\xD0\x9A\xD0\x9B-1\r", "\xC0\xC1\r"}, {wxString::FromUTF8("КЛ-1"), wxString::From8BitData("\xC0\xC1")}},
    };
    for (const Case& test : cases)
    {
        devices::ScanLineSplitter splitter;
        std::vector<wxString> codes;
        for (const std::string& chunk : test.chunks)
            for (const wxString& code : splitter.Feed(chunk.data(), chunk.size()))
                codes.push_back(code);
        EXPECT_EQ(codes, test.codes) << test.chunks.front();
    }
}

// The calls the source posts, run when the test asks, as the user interface thread would.
class PostedCalls
{
public:
    devices::SerialScannerSource::Poster Poster()
    {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(call));
            m_posted.notify_all();
        };
    }

    // Runs the calls posted until count were run or a few seconds passed.
    void RunUntil(size_t count, size_t& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (done < count)
        {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!m_posted.wait_until(lock, until, [this] { return !m_calls.empty(); }))
                    return;
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
            ++done;
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_calls;
};

TEST(SerialScannerSource, ReadsCodesFromATerminalAndHandsThemToThePoster)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const wxString device = wxString::FromUTF8(ptsname(master));

    PostedCalls posted;
    devices::SerialScannerSource source(device, 9600, posted.Poster());
    std::vector<wxString> codes;
    wxString error;
    ASSERT_TRUE(source.Open([&codes](const wxString& code) { codes.push_back(code); }, error)) << error;
    EXPECT_TRUE(source.IsOpen());

    const std::string bytes = "4600000000017\rCL0001\r\nCL00";
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    size_t done = 0;
    posted.RunUntil(2, done);
    EXPECT_EQ(codes, (std::vector<wxString>{"4600000000017", "CL0001"}));
    ASSERT_EQ(write(master, "02\n", 3), 3);
    posted.RunUntil(3, done);
    EXPECT_EQ(codes.back(), "CL0002");

    // A code read but not yet handed over is dropped once the source is closed.
    ASSERT_EQ(write(master, "LATE\r", 5), 5);
    usleep(200000);
    source.Close();
    EXPECT_FALSE(source.IsOpen());
    posted.RunUntil(4, done);
    EXPECT_EQ(codes.size(), 3u);
    close(master);
}

TEST(SerialScannerSource, ADeviceThatCannotBeOpenedGivesTheReason)
{
    for (const wxString& device : {wxString("/dev/no-such-scanner"), wxString()})
    {
        devices::SerialScannerSource source(device, 9600, [](std::function<void()>) {});
        wxString error;
        EXPECT_FALSE(source.Open([](const wxString&) {}, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(source.IsOpen());
    }
}

} // namespace
