#pragma once
// The pop-up that shows the assistant's hint page: a small frame over the lower right corner of
// the main window, 200 x 100 for the page, that closes itself after its time. A link whose
// address begins with "rc:" does not navigate: its command goes to the runner.

#include <functional>

#include <wx/frame.h>
#include <wx/timer.h>

class wxWebView;
class wxWebViewEvent;

class CHintWindow : public wxFrame
{
public:
    using CommandRunner = std::function<void(const wxString& command)>;

    CHintWindow(wxWindow* mainWindow, CommandRunner runCommand);

    // Shows the page file for that many seconds, placed over the main window's lower right corner.
    void ShowPage(const wxString& path, int seconds);
    wxString GetPagePath() const { return m_path; }
    wxWebView* GetView() const { return m_view; }

    static constexpr int kPageWidth = 200;
    static constexpr int kPageHeight = 100;

private:
    void OnNavigating(wxWebViewEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxWebView* m_view = nullptr;
    wxTimer m_closeTimer;
    CommandRunner m_runCommand;
    wxString m_path;
};

// The command of an "rc:" address (URL-decoded); empty for any other address.
wxString GetHintLinkCommand(const wxString& address);
