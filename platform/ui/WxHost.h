#pragma once
// The program's host: message boxes, modal runs, the progress indicator and the wait window as wx
// windows over the program's main window. The program installs one at start-up (WxPlatform).

#include "platform/ui/Host.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/ToolTips.h"

#include <wx/weakref.h>

class wxDialog;
class wxFrame;
class wxGauge;
class wxStaticText;
class wxWindow;

namespace ui {

class WxHost : public Host
{
public:
    WxHost();
    ~WxHost() override;
    WxHost(const WxHost&) = delete;
    WxHost& operator=(const WxHost&) = delete;

    int MessageBox(const wxString& text, const wxString& caption, long style) override;
    std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption, const wxString& value,
                                     bool masked) override;
    std::optional<DialogAnswer> AnswerDialog(const wxString& dialogName) override;
    std::optional<wxString> ChooseFile(const FileChoice& choice) override;

    void BeginProgress(const wxString& text, int range, ProgressPlace place) override;
    void SetProgress(int value) override;
    void SetProgressText(const wxString& text) override;
    void SetProgressCaption(const wxString& caption) override;
    void EndProgress() override;
    bool IsProgressShown() const override;

    void ShowWait(const wxString& text, const wxString& caption) override;
    void HideWait() override;
    bool IsWaitShown() const override;

    bool PollEscape() override;
    bool PeekEscape(int workDialogs) override;
    int CountModalDialogs() const override;
    void FocusControl(wxWindow* dialog, int controlId) override;

    // The windows now shown, for the program's own checks and the tests (null when none).
    wxDialog* GetProgressWindow() const { return m_progressWindow.get(); }
    wxGauge* GetProgressGauge() const { return m_gauge.get(); }
    wxDialog* GetWaitWindow() const { return m_waitWindow.get(); }

private:
    class EscapeWatch;

    void Repaint(wxWindow* window);
    // The text in the status bar's first pane, beside the bar.
    void ShowStatusText(const wxString& text);
    // An Esc the watch saw or that is down now, besides one taken from the queue.
    bool TakeEscape(bool queued);

    ProgressPlace m_place = ProgressPlace::Window;
    bool m_progressShown = false;
    wxWeakRef<wxDialog> m_progressWindow;
    wxWeakRef<wxStaticText> m_progressText;
    wxWeakRef<wxGauge> m_gauge;
    wxWeakRef<wxFrame> m_statusFrame;
    wxWeakRef<wxDialog> m_waitWindow;
    EscapeWatch* m_escapeWatch;
};

// The keyboard focus to the dialog's control; an edit control gets its whole text selected.
void FocusDialogControl(wxWindow* dialog, int controlId);

// Starts programs with wxExecute, opens documents and mail addresses with the desktop's handlers.
class WxLauncher : public Launcher
{
public:
    bool StartProgram(const std::vector<wxString>& argv) override;
    bool OpenDocument(const wxString& path) override;
    MailResult OpenMail(const wxString& mailtoAddress) override;
};

// What the program installs at start-up: the wx host and launcher, and the hiding of the tool tips
// the toolkit leaves, in place while it lives. Keep it in the application object and destroy it in
// OnExit, while wx can still close its windows.
class WxPlatform
{
public:
    WxPlatform();
    ~WxPlatform();
    WxPlatform(const WxPlatform&) = delete;
    WxPlatform& operator=(const WxPlatform&) = delete;

    WxHost& GetHost() { return m_host; }

private:
    WxHost m_host;
    WxLauncher m_launcher;
    ToolTipHider m_toolTips;
    Host* m_previousHost;
    Launcher* m_previousLauncher;
};

} // namespace ui
