#pragma once
// The program's one progress indicator and its wait window. The indicator is a small window over
// the main window, or a bar in the main frame's status bar: while the splash window still covers
// the screen at start-up, and for work that goes on aside while the user works in the main window.
// There is no nesting: a second BeginProgress changes nothing and the first EndProgress ends it, so
// a caller ends the indicator only when it began it.

#include <wx/string.h>

class CProgressDlg
{
public:
    enum class Mode
    {
        None,       // nothing shown
        Window,     // the progress window
        StatusBar,  // the bar in the status bar
    };

    // Keeps the fraction (0 to 1) and shows it in whole percent, truncated toward zero; the bar
    // is drawn again only when that percent changes.
    void SetProgress(double fraction);
    // Adds to the fraction kept last, not to the percent shown.
    void StepProgress(double step);
    // In the window, its text line; otherwise the status bar's first pane.
    void SetText(const wxString& text);
    // Only the window has a caption; the status-bar bar ignores it.
    void SetCaption(const wxString& caption);

    double GetProgress() const { return m_progress; }
    const wxString& GetText() const { return m_text; }
    const wxString& GetCaption() const { return m_caption; }
    Mode GetMode() const { return m_mode; }
    // Each showing of the indicator has a number of its own: a caller that began one tells by it
    // whether the indicator shown now is still the one it began.
    unsigned GetShowing() const { return m_showing; }

private:
    friend void BeginProgress();
    friend void BeginProgressAside();
    friend void EndProgress();

    CProgressDlg();
    // Shows the indicator, made when there is none, unless it is shown already.
    static void Begin(bool inStatusBar);

    wxString m_text;
    double m_progress = 0.0;
    int m_shown = -1; // the percent last drawn
    wxString m_caption;
    Mode m_mode = Mode::None;
    unsigned m_showing;
};

void BeginProgress();
// For work that goes on aside while the main window is used: the bar in the main frame's status
// bar, or the progress window where no main window is up (at the end, once it has gone).
void BeginProgressAside();
// Null before the first BeginProgress and after EndProgress.
CProgressDlg* GetProgressDlg();
void EndProgress();

// One wait window at a time; hiding it when none is shown does nothing.
void ShowWaitDialog();
void HideWaitDialog();
