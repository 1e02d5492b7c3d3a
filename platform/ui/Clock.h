#pragma once
// The program's "now" for windows and logic alike: the one clock that tests fix.

#include "platform/ole/Clock.h"

namespace ui {

using Clock = ole::Clock;

inline ole::DateTime Now()
{
    return ole::Clock::Now();
}

} // namespace ui
