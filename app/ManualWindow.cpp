#include "app/ManualWindow.h"

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/webview.h>

CManualWindow::CManualWindow(wxWindow* parent, const wxString& path, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(900, 700),
              wxDEFAULT_FRAME_STYLE, "ManualWindow"),
      m_path(path)
{
    m_view = wxWebView::New(this, wxID_ANY, wxFileName::FileNameToURL(wxFileName(path)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view)
        sizer->Add(m_view, 1, wxEXPAND);
    SetSizer(sizer);
    // Esc closes it, as it closes the program's other windows that only show something; the key
    // is taken before the page sees it.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            Close();
        else
            event.Skip();
    });
    CentreOnParent();
    Show();
}
