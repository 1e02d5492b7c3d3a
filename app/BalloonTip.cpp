#include "app/BalloonTip.h"

#include <memory>

#include <wx/app.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

namespace {

const int kMaxTipWidth = 300;

// Counts the balloons shown, so that a late request to hide one never hides its successor.
unsigned g_shown = 0;

// The balloon's own events must not destroy it while they run.
void HideLater()
{
    if (wxTheApp)
        wxTheApp->CallAfter([shown = g_shown] {
            if (shown == g_shown)
                HideBalloonTip();
        });
}

class CBalloonWindow : public wxPopupWindow
{
public:
    CBalloonWindow(wxWindow* parent, const wxString& text) : wxPopupWindow(parent, wxBORDER_SIMPLE)
    {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        auto* label = new wxStaticText(this, wxID_ANY, text);
        label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        label->Wrap(kMaxTipWidth);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(label, 0, wxALL, 6);
        SetSizerAndFit(sizer);
        // A release of either mouse button over the balloon closes it.
        for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(label)})
        {
            window->Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) { HideLater(); });
            window->Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) { HideLater(); });
        }
    }
};

struct Balloon
{
    // Gone with its parent when that closes first.
    wxWeakRef<CBalloonWindow> window;
    wxTimer timer;
};

std::unique_ptr<Balloon> g_balloon;

} // namespace

bool ShowBalloonTip(const wxString&, const wxString& text, int, int seconds, int x, int y,
                    wxWindow* parent)
{
    HideBalloonTip();
    if (!parent)
        return false;
    ++g_shown;
    auto balloon = std::make_unique<Balloon>();
    balloon->window = new CBalloonWindow(parent, text);
    balloon->window->Position(wxPoint(x, y), wxSize(0, 0));
    balloon->window->Show();
    balloon->timer.Bind(wxEVT_TIMER, [](wxTimerEvent&) { HideLater(); });
    if (seconds > 0)
        balloon->timer.StartOnce(seconds * 1000);
    g_balloon = std::move(balloon);
    return true;
}

void HideBalloonTip()
{
    if (!g_balloon)
        return;
    // Forgotten first: destroying the window may bring its events back here.
    std::unique_ptr<Balloon> balloon = std::move(g_balloon);
    balloon->timer.Stop();
    if (balloon->window)
    {
        balloon->window->Hide();
        balloon->window->Destroy();
    }
}

wxWindow* GetBalloonTipWindow()
{
    return g_balloon ? g_balloon->window.get() : nullptr;
}
