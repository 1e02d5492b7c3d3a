#pragma once
// What logic needs to know of the splash window without a window of its own: error reports hide
// it before they show anything, and progress goes to the status bar while it covers the screen.
// The splash window sets the hooks when it appears and clears them when it is gone.

#include <functional>

struct SplashHooks
{
    std::function<bool()> isShown;
    std::function<void()> hide;
};

void SetSplashHooks(SplashHooks hooks);
bool IsSplashShown();
void HideSplashIfShown();
