#pragma once
// The splash window: the program's picture while it starts. It goes after 2.5 seconds (when shown
// to hide by itself) or at the first key press or mouse click, which it swallows; error reports
// hide it first. One at a time, program-wide.

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

// A dialog, so that it can take the clicks for itself over another modal dialog (the About box
// shows it): the toolkit gives a modal dialog every click of the program's other windows.
class CSplashWnd : public wxDialog
{
public:
    enum
    {
        IDT_HIDE = 3,
        kHideDelayMs = 2500,
    };

    CSplashWnd(wxWindow* parent, bool hideAutomatically);
    ~CSplashWnd() override;

    // The splash never keeps the program running on its own.
    bool ShouldPreventAppExit() const override { return false; }

    bool IsHidingAutomatically() const { return m_timer.IsRunning(); }

    // Shows the splash over the modal dialog that is open now and returns once it is hidden (by a
    // key, a click, or its timer).
    void RunOverModalDialog();

private:
    class InputFilter : public wxEventFilter
    {
    public:
        int FilterEvent(wxEvent& event) override;
    };

    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxBitmap m_bitmap;
    wxTimer m_timer;
    InputFilter m_filter;
};

void EnableSplashScreen(bool enable = true);
// Shows the splash when it is allowed and none is shown; does nothing otherwise.
void ShowSplashScreen(wxWindow* parent, bool hideAutomatically = true);
void HideSplashScreen();
// As ShowSplashScreen without automatic hiding, from a modal dialog: returns once it is gone.
void ShowSplashScreenOverDialog();
// The splash shown now, or null.
CSplashWnd* GetSplashWnd();

// True when the event was a key press or a mouse click that hid the splash (and must go no
// further); false when no splash is shown or the event is of another kind. The splash filters the
// program's events through it by itself while it is shown.
bool SplashPreTranslateMessage(wxEvent& event);

// The picture: the program's name and version over the house colours.
wxBitmap MakeSplashBitmap();
