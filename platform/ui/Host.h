#pragma once
// The one place where the program meets its user for questions, dialogs and progress. The program
// installs the wx windows at start-up (ui_wx's WxHost); a test installs a TestResponder that answers
// and records. Logic code uses the free functions of MessageBox.h and Progress.h, never a host.
// All of it belongs to the user-interface thread.

#include <wx/string.h>

#include <functional>
#include <optional>

class wxDialog;
class wxWindow;

namespace ui {

struct FileChoice;

enum class ProgressPlace
{
    Window,     // a small modeless window over the main window
    StatusBar,  // a bar in the main frame's status bar (while the splash window covers the screen)
};

// How a modal run ends without the user: the controls are filled, then the button is pressed.
struct DialogAnswer
{
    int id = 0;  // a button id: wxID_OK, wxID_CANCEL or one of the dialog's own
    std::function<void(wxDialog&)> fill;
};

class Host
{
public:
    virtual ~Host() = default;

    virtual int MessageBox(const wxString& text, const wxString& caption, long style) = 0;
    // One line of text asked for under a prompt: the text after OK, nothing after Cancel. A
    // masked box shows what is typed as dots (a password).
    virtual std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption,
                                             const wxString& value, bool masked) = 0;

    // An answer for a modal run of the named dialog, or nothing when the user is to answer it.
    // Asked again while the dialog stays open after an answer (its own checks refused it).
    virtual std::optional<DialogAnswer> AnswerDialog(const wxString& dialogName) = 0;

    // The system's file dialog: the chosen path, or nothing after Cancel (FileChoice.h).
    virtual std::optional<wxString> ChooseFile(const FileChoice& choice) = 0;

    virtual void BeginProgress(const wxString& text, int range, ProgressPlace place) = 0;
    virtual void SetProgress(int value) = 0;
    virtual void SetProgressText(const wxString& text) = 0;
    virtual void SetProgressCaption(const wxString& caption) = 0;
    virtual void EndProgress() = 0;
    virtual bool IsProgressShown() const = 0;

    virtual void ShowWait(const wxString& text, const wxString& caption) = 0;
    virtual void HideWait() = 0;
    virtual bool IsWaitShown() const = 0;

    // True when Esc is down or was pressed since the last poll.
    virtual bool PollEscape() = 0;
    // The same without letting any event through to the windows, for a check made inside a
    // database statement (a window let through could read the database in the middle of it).
    // `workDialogs` modal dialogs were open when the work began (the console a script runs from):
    // they are the work's own. False, taking nothing, for a statement that a window runs while it
    // is painted or while a modal dialog opened since is up: that Esc belongs to the work or to
    // the dialog.
    virtual bool PeekEscape(int workDialogs) = 0;
    // How many modal dialogs are open now.
    virtual int CountModalDialogs() const = 0;

    // The keyboard focus to the dialog's control, the whole text of an edit selected: where the
    // user corrects input that the program refused.
    virtual void FocusControl(wxWindow* dialog, int controlId) = 0;
};

// Through the installed host.
void FocusControl(wxWindow* dialog, int controlId);

// The installed host. Before anything is installed a headless host answers every message box with
// its default button (and logs the text), runs no dialog (cancel) and shows no progress.
Host& GetHost();

// Installs a host (not owned) and returns the previous one; nullptr restores the headless host.
Host* SetHost(Host* host);

// Installs a host for the lifetime of a scope, as a test fixture does.
class ScopedHost
{
public:
    explicit ScopedHost(Host& host) : m_previous(SetHost(&host)) {}
    ~ScopedHost() { SetHost(m_previous); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    Host* m_previous;
};

} // namespace ui
