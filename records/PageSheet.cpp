#include "records/PageSheet.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/mdi.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageDialog.h"
#include "platform/ui/ModalRun.h"

bool CSheetPage::CreatePage(wxWindow* parent)
{
    return wxXmlResource::Get()->LoadPanel(this, parent, m_resourceName);
}

CPageSheet::CPageSheet(wxWindow* parent, const wxString& caption)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "CPageSheet")
{
    m_book = new wxNotebook(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND | wxALL, 6);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    Bind(wxEVT_BUTTON, &CPageSheet::OnOK, this, wxID_OK);
    ui::LabelStandardButtons(*this);
}

CPageSheet::~CPageSheet()
{
    for (size_t i = m_book->GetPageCount(); i > 0; --i)
        m_book->DeletePage(i - 1);
}

bool CPageSheet::AddPage(CSheetPage* page, const wxString& title)
{
    if (!page->CreatePage(m_book))
    {
        delete page;
        return false;
    }
    if (m_book->GetPageCount() == 0)
        SetName(page->GetResourceName());
    return m_book->AddPage(page, title);
}

bool CPageSheet::Run()
{
    for (size_t i = 0; i < m_book->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CSheetPage*>(m_book->GetPage(i)))
            page->OnInitDialog();
    GetSizer()->SetSizeHints(this);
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

void CPageSheet::OnOK(wxCommandEvent&)
{
    for (size_t i = 0; i < m_book->GetPageCount(); ++i)
    {
        auto* page = dynamic_cast<CSheetPage*>(m_book->GetPage(i));
        if (page && !page->OnKillActive())
        {
            m_book->SetSelection(i);
            return;
        }
    }
    EndModal(wxID_OK);
}

wxWindow* GetSheetParent()
{
    wxWindow* top = wxWindow::FindFocus() ? wxGetTopLevelParent(wxWindow::FindFocus()) : nullptr;
    // A tab of the main window is no window of its own to centre a sheet on: the main window is.
    if (auto* child = dynamic_cast<wxMDIChildFrame*>(top))
        top = child->GetMDIParent();
    if (!top && wxTheApp)
        top = wxTheApp->GetTopWindow();
    return top;
}
