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
    CentreOnParent();
    Show();
}
