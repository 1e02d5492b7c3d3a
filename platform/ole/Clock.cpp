#include "platform/ole/Clock.h"

#include <ctime>
#include <mutex>

namespace ole {

namespace {

// The message sender's thread reads the clock too.
std::mutex g_clockMutex;
bool g_fixed = false;
DateTime g_fixedMoment;

} // namespace

DateTime Clock::Now()
{
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_fixed)
            return g_fixedMoment;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
}

void Clock::SetFixed(const DateTime& moment)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = true;
    g_fixedMoment = moment;
}

void Clock::Reset()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixed = false;
}

} // namespace ole
