/*
 * Routes status texts by pane number to one replaceable handler and drops them while none is
 * installed.
 */
#include "app/StatusLine.h"

namespace {

StatusLineHandler& Handler()
{
    // Built on first use, so even a call during static initialisation finds it constructed.
    static StatusLineHandler handler;
    return handler;
}

void Show(int pane, const wxString& text)
{
    if (Handler())
        Handler()(pane, text);
}

} // namespace

void SetStatusMessage(const wxString& text)
{
    Show(0, text);
}

void SetStatusText(const wxString& text)
{
    Show(1, text);
}

void SetStatusLogin(const wxString& login)
{
    Show(2, login);
}

void SetStatusLineHandler(StatusLineHandler handler)
{
    Handler() = std::move(handler);
}

bool IsStatusLineShown()
{
    return bool(Handler());
}
