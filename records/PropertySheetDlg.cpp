#include "records/PropertySheetDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/mdi.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "platform/ui/ModalRun.h"

CPropertySheetDlg::CPropertySheetDlg(wxWindow* parent, const wxString& caption, const wxString& name)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               name)
{
    m_book = new wxNotebook(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &CPropertySheetDlg::OnOK, this, wxID_OK);
    if (auto* cancel = wxDynamicCast(FindWindow(wxID_CANCEL), wxButton))
        cancel->SetLabel(wxString::FromUTF8("Отмена"));
}

CPropertySheetDlg::~CPropertySheetDlg()
{
    // The pages' windows go with the book; their objects are those windows or their owners'.
    m_pages.clear();
}

wxWindow* CPropertySheetDlg::GetBook() const
{
    return m_book;
}

void CPropertySheetDlg::AddPage(CSheetPage* page, const wxString& caption)
{
    m_pages.push_back(page);
    m_book->AddPage(page->GetPageWindow(), caption, m_pages.size() == 1);
}

bool CPropertySheetDlg::RunModal()
{
    for (CSheetPage* page : m_pages)
        page->OnInitPage();
    Fit();
    CentreOnParent();
    // A window manager may put a sheet that a page's link opened into a corner: when it first
    // becomes active it goes over the middle of its window.
    const wxPoint centred = GetPosition();
    Bind(wxEVT_ACTIVATE, [this, centred, placed = false](wxActivateEvent& event) mutable {
        event.Skip();
        if (!event.GetActive() || placed)
            return;
        placed = true;
        if (GetPosition() != centred)
            Move(centred);
    });
    return ui::RunModal(*this) == wxID_OK;
}

void CPropertySheetDlg::PressOK()
{
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    OnOK(ok);
}

void CPropertySheetDlg::OnOK(wxCommandEvent&)
{
    const int shown = m_book->GetSelection();
    if (shown >= 0 && static_cast<size_t>(shown) < m_pages.size() && !m_pages[shown]->OnKillActive())
        return;
    for (CSheetPage* page : m_pages)
        if (!page->OnApply())
            return;
    EndModal(wxID_OK);
}

wxWindow* GetSheetParent()
{
    wxWindow* top = wxWindow::FindFocus() ? wxGetTopLevelParent(wxWindow::FindFocus()) : nullptr;
    // A tab of the main window is no window of its own to centre a sheet on: the main window is.
    if (auto* child = wxDynamicCast(top, wxMDIChildFrame))
        top = child->GetMDIParent();
    if (!top && wxTheApp)
        top = wxTheApp->GetTopWindow();
    return top;
}
