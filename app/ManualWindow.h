#pragma once
// A manual of the Help menu in a window of the program's own, for a desktop that has no program
// to open it with: the manuals are web pages, and the program carries a web view anyway.

#include <wx/frame.h>

class wxWebView;

class CManualWindow : public wxFrame
{
public:
    // Shows the page file; the window lives until the user closes it.
    CManualWindow(wxWindow* parent, const wxString& path, const wxString& title);

    wxWebView* GetView() const { return m_view; }
    wxString GetPath() const { return m_path; }

private:
    wxWebView* m_view = nullptr;
    wxString m_path;
};
