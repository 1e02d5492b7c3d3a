#include "app/SplashState.h"

namespace {

SplashHooks g_hooks;

} // namespace

void SetSplashHooks(SplashHooks hooks)
{
    g_hooks = std::move(hooks);
}

bool IsSplashShown()
{
    return g_hooks.isShown && g_hooks.isShown();
}

void HideSplashIfShown()
{
    // The hook may clear the hooks while it runs: call a copy.
    if (std::function<void()> hide = g_hooks.hide; hide && IsSplashShown())
        hide();
}
