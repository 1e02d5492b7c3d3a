#include "records/RecPageView.h"

#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"
#include "records/RecPage.h"
#include "records/UpdateHints.h"

CRecPageView::CRecPageView(wxWindow* parent, CRecordsetDoc* document, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL),
      m_document(document)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    Bind(wxEVT_SET_FOCUS, &CRecPageView::OnFocus, this);
    if (m_document)
        m_document->AddListener(this);
}

CRecPageView::~CRecPageView()
{
    if (m_document)
        m_document->RemoveListener(this);
    if (m_sheet)
    {
        // The pages go last to first, as the sheet was built.
        for (size_t i = m_sheet->GetPageCount(); i > 0; --i)
            m_sheet->DeletePage(i - 1);
    }
}

void CRecPageView::AddPages(wxBookCtrlBase* sheet)
{
    if (m_document)
        m_document->AddPages(sheet);
}

void CRecPageView::OnInitialUpdate()
{
    if (m_sheet)
        return;
    m_sheet = new wxNotebook(this, wxID_ANY);
    AddPages(m_sheet);
    if (!m_sheet)
    {
        ui::MessageBox("Cannot create child property sheet");
        return;
    }
    m_sheet->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CRecPageView::OnPageChanged, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sheet, 1, wxEXPAND);
    SetSizer(sizer);
    // A pane smaller than the sheet scrolls.
    SetScrollRate(10, 10);
    SetVirtualSize(m_sheet->GetBestSize());
    FitInside();
    LoadPages(GetPages(), "rec-page-view/cannot-update-record");
}

std::vector<CRecPage*> CRecPageView::GetPages() const
{
    std::vector<CRecPage*> pages;
    if (!m_sheet)
        return pages;
    for (size_t i = 0; i < m_sheet->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<CRecPage*>(m_sheet->GetPage(i)))
            pages.push_back(page);
    return pages;
}

void CRecPageView::LoadPage(CRecPage& page, const char* errorKey)
{
    try
    {
        if (db::Recordset* recordset = GetRecordset())
            page.Load(*recordset);
    }
    catch (const CUserException&)
    {
        m_document->SetSaveFailed(true);
    }
    catch (const db::Exception& error)
    {
        m_document->SetSaveFailed(true);
        ReportDaoError(error, errorKey, wxString(), __FILE__, __LINE__);
    }
}

long CRecPageView::GetShownRowKey()
{
    for (CRecPage* page : GetPages())
        if (!page->IsDetailPage() && page->GetShownRowKey() > 0)
            return page->GetShownRowKey();
    return 0;
}

void CRecPageView::LoadPages(const std::vector<CRecPage*>& pages, const char* errorKey)
{
    db::Recordset* recordset = GetRecordset();
    for (CRecPage* page : pages)
    {
        if (page->IsDetailPage())
            continue;
        // The user's change of the row shown stays; a page of another row shows the current one.
        if (recordset && page->KeepsOnReading(*recordset))
            continue;
        LoadPage(*page, errorKey);
    }
    m_document->ClearModifiedUnlessEdited();
}

bool CRecPageView::WriteChangedPages(const std::vector<CRecPage*>& pages)
{
    // Only the pages the user changed are written; a change that no page claims (made through
    // the document) has every page written.
    std::vector<CRecPage*> changed;
    for (CRecPage* page : pages)
        if (page->IsToWrite())
            changed.push_back(page);
    if (changed.empty())
        return true;
    // Every page asks what it asks before anything is written; one that refuses stops the save.
    for (CRecPage* page : changed)
        if (!page->PrepareWrite())
            return false;
    db::Recordset* recordset = GetRecordset();
    std::vector<CRecordEdits::PageWrite> writes;
    for (CRecPage* page : changed)
        writes.push_back(page->GetWrite());
    CRecordEdits::Page* failed = nullptr;
    try
    {
        // Each page writes against the row as it read it, and all of them as one change.
        CRecordEdits::Write(*recordset, writes, &failed);
        return true;
    }
    catch (const CUserException&)
    {
        // A check repeated inside the write refused it: told now that its transaction is over.
        m_document->TellLateRefusal();
    }
    catch (const db::Exception& error)
    {
        if (error.GetCode() == db::kErrorWriteConflict)
        {
            // Another workstation changed what the user changed since the pages read the row:
            // nothing of the save is stored. The page that met it shows the row as stored now;
            // every other page keeps the user's change. The views are told once the save is over.
            bool keptOthers = false;
            for (CRecPage* page : changed)
            {
                if (page->IsWrittenBy(failed))
                    page->DropChange();
                else
                    keptOthers = page->IsChanged() || keptOthers;
            }
            TellRecordChangedElsewhere(keptOthers);
            m_document->GetEdits().SetChangedElsewhere();
        }
        else if (!TellIfRecordDeletedElsewhere(error))
            ReportDaoError(error, "rec-page-view/cannot-save-record", wxString(), __FILE__, __LINE__);
    }
    return false;
}

void CRecPageView::OnUpdate(long hint, void*)
{
    if (!m_sheet || !m_document)
        return;
    const std::vector<CRecPage*> pages = GetPages();
    // A row being added (the new-record sheet) is no row these pages show: they stay as they are.
    const bool pending = m_document->HasPendingRow();
    if (hint & hint::kBitSave)
    {
        // A row being added is written by its sheet.
        if (!pending)
        {
            if (WriteChangedPages(pages))
                m_document->SetModifiedFlag(false);
            else
                m_document->SetSaveFailed(true);
        }
    }
    else if (!pending)
    {
        LoadPages(pages, "rec-page-view/cannot-update-record");
    }
    if (hint & hint::kBitResetDetails)
    {
        for (CRecPage* page : pages)
            if (page->IsDetailPage())
                page->ResetDetail();
        if (!pending)
            LoadPages(pages, "rec-page-view/errors/in-update-record");
    }
    if (hint & hint::kBitDetailRefresh)
        for (CRecPage* page : pages)
            if (page->IsDetailPage())
                page->OnDetailRefresh();
}

void CRecPageView::OnPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    if (event.GetSelection() < 0 || !m_sheet)
        return;
    if (auto* page = dynamic_cast<CRecPage*>(m_sheet->GetPage(size_t(event.GetSelection()))))
        page->OnSetActive();
}

void CRecPageView::OnFocus(wxFocusEvent& event)
{
    if (m_sheet && m_sheet->GetCurrentPage())
        m_sheet->GetCurrentPage()->SetFocus();
    else
        event.Skip();
}
