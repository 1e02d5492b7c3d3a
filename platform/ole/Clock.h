#pragma once
// The program's "now". Tests fix it so that anything that reads the current date is repeatable.

#include "platform/ole/DateTime.h"

namespace ole {

class Clock
{
public:
    // Local time to the second, or the fixed moment when a test set one.
    static DateTime Now();
    static void SetFixed(const DateTime& moment);
    static void Reset();
};

} // namespace ole
