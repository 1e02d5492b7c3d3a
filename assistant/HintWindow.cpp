#include "assistant/HintWindow.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/uri.h>
#include <wx/webview.h>

#include "app/MessageText.h"

CHintWindow::CHintWindow(wxWindow* mainWindow, CommandRunner runCommand)
    : wxFrame(mainWindow, wxID_ANY, GetMessageText("assistant/assistant"), wxDefaultPosition,
              wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT |
                  wxFRAME_NO_TASKBAR),
      m_closeTimer(this), m_runCommand(std::move(runCommand))
{
    m_view = wxWebView::New(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view)
    {
        sizer->Add(m_view, 1, wxEXPAND);
        m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHintWindow::OnNavigating, this);
    }
    SetSizer(sizer);
    SetClientSize(kPageWidth, kPageHeight);
    Bind(wxEVT_TIMER, &CHintWindow::OnTimer, this);
}

void CHintWindow::ShowPage(const wxString& path, int seconds)
{
    m_path = path;
    if (m_view)
        m_view->LoadURL(wxFileName::FileNameToURL(wxFileName(path)));
    SetClientSize(kPageWidth, kPageHeight);
    // Over the lower right corner of the main window's working area.
    if (wxWindow* main = GetParent())
    {
        const wxSize size = GetSize();
        const wxSize area = main->GetClientSize();
        Move(main->ClientToScreen(wxPoint(area.x - size.x - 15, area.y - size.y - 55)));
    }
    Show();
    m_closeTimer.StartOnce(seconds * 1000);
}

void CHintWindow::OnNavigating(wxWebViewEvent& event)
{
    const wxString command = GetHintLinkCommand(event.GetURL());
    if (command.empty())
        return;
    event.Veto();
    if (m_runCommand)
        m_runCommand(command);
}

void CHintWindow::OnTimer(wxTimerEvent&)
{
    Close();
}

wxString GetHintLinkCommand(const wxString& address)
{
    if (!address.StartsWith("rc:"))
        return wxString();
    return wxURI::Unescape(address.Mid(3));
}
