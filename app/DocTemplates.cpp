#include "app/DocTemplates.h"

#include <vector>

#include <wx/config.h>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

#include "app/MessageText.h"
#include "app/ServiceCardDocument.h"
#include "platform/ui/MessageBox.h"

CDocManagerTemplates::CDocManagerTemplates(wxDocManager& manager, RecordFinder findRecord)
    : m_manager(manager), m_findRecord(std::move(findRecord))
{
}

wxDocTemplate* CDocManagerTemplates::GetTemplate(int index) const
{
    const wxList& templates = m_manager.GetTemplates();
    if (index < 0 || static_cast<size_t>(index) >= templates.GetCount())
        return nullptr;
    return static_cast<wxDocTemplate*>(templates.Item(index)->GetData());
}

int CDocManagerTemplates::FindTemplate(const wxString& typeName)
{
    int index = 0;
    for (wxList::compatibility_iterator node = m_manager.GetTemplates().GetFirst(); node;
         node = node->GetNext(), ++index)
    {
        auto* docTemplate = static_cast<wxDocTemplate*>(node->GetData());
        if (docTemplate->GetDocumentName().IsSameAs(typeName, false))
            return index;
    }
    return -1;
}

wxDocument* CDocManagerTemplates::OpenNew(int templateIndex, const wxString& filter)
{
    wxDocTemplate* docTemplate = GetTemplate(templateIndex);
    if (!docTemplate)
        return nullptr;
    // A form keeps no file: the path it opens with is the criterion of the record it shows.
    const bool isNew = filter.empty();
    wxDocument* document = docTemplate->CreateDocument(filter, isNew ? wxDOC_NEW : 0);
    if (!document)
        return nullptr;
    // The template only makes the document and its views; creating or opening it (rights,
    // recordsets, the header of a form) comes after, as in the manager's own opening.
    if (!(isNew ? document->OnNewDocument() : document->OnOpenDocument(filter)))
    {
        document->DeleteAllViews();
        return nullptr;
    }
    return document;
}

wxDocument* CDocManagerTemplates::OpenOrActivate(int templateIndex)
{
    wxDocTemplate* docTemplate = GetTemplate(templateIndex);
    if (!docTemplate)
        return nullptr;
    for (wxList::compatibility_iterator node = m_manager.GetDocuments().GetFirst(); node;
         node = node->GetNext())
    {
        auto* document = static_cast<wxDocument*>(node->GetData());
        if (document->GetDocumentTemplate() != docTemplate)
            continue;
        wxView* view = document->GetFirstView();
        wxWindow* frame = view ? view->GetFrame() : nullptr;
        if (!frame)
        {
            ui::MessageBox("Document is created but cannot be found for activation", wxString(),
                           ui::MB_OK | ui::MB_ICONSTOP);
            return nullptr;
        }
        // A form is a tab of the main window: bringing its tab to the front is its activation.
        if (auto* child = dynamic_cast<wxMDIChildFrame*>(frame))
            child->Activate();
        else if (auto* topLevel = dynamic_cast<wxTopLevelWindow*>(frame))
        {
            if (topLevel->IsIconized())
                topLevel->Iconize(false);
            topLevel->Raise();
        }
        return document;
    }
    return OpenNew(templateIndex, wxString());
}

bool CDocManagerTemplates::FindRecord(wxDocument* document, const wxString& criterion)
{
    return m_findRecord && m_findRecord(document, criterion);
}

wxDocument* CDocManagerTemplates::OpenServiceCard(int cardNumber)
{
    const int found = FindTemplate("Cervice");
    if (found < 0)
    {
        ui::MessageBox(FormatMessageText("app/unknown-form-name", wxString("Cervice")), wxString(),
                       ui::MB_OK | ui::MB_ICONSTOP);
        return nullptr;
    }
    wxDocTemplate* docTemplate = GetTemplate(found);
    // The window already editing that card is brought to the front rather than opened twice.
    for (wxDocument* document : m_manager.GetDocumentsVector())
    {
        auto* card = dynamic_cast<IServiceCardDocument*>(document);
        if (document->GetDocumentTemplate() != docTemplate || !card || !card->IsEditMode() ||
            card->GetNumber() != cardNumber)
            continue;
        wxView* view = document->GetFirstView();
        if (auto* child = view ? dynamic_cast<wxMDIChildFrame*>(view->GetFrame()) : nullptr)
            child->Activate();
        return document;
    }
    // Opened by its path, not made new: a new card's number is not taken for a stored one.
    wxDocument* document = OpenNew(found, ServiceCardPath(cardNumber));
    auto* card = dynamic_cast<IServiceCardDocument*>(document);
    if (!card)
        return document;
    if (!card->IsEditMode() || card->GetNumber() != cardNumber)
        card->OpenServiceCardForEdit(cardNumber, 0);
    // Without the right to edit, the document closed itself.
    for (wxDocument* open : m_manager.GetDocumentsVector())
    {
        if (open == document)
            return document;
    }
    return nullptr;
}

namespace {

// Where the profile keeps the list, as the old program's framework did.
const char kRecentFilesPath[] = "/Recent File List";

} // namespace

wxBEGIN_EVENT_TABLE(CVelmoraDocManager, wxDocManager)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE1 + CVelmoraDocManager::kRecentFiles - 1, CVelmoraDocManager::OnRecentFile)
wxEND_EVENT_TABLE()

wxFileHistory* CVelmoraDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(kRecentFiles);
}

void CVelmoraDocManager::LoadRecentFiles(wxConfigBase& config)
{
    const wxString previous = config.GetPath();
    config.SetPath(kRecentFilesPath);
    FileHistoryLoad(config);
    config.SetPath(previous);
}

void CVelmoraDocManager::SaveRecentFiles(wxConfigBase& config)
{
    // The pages of this run's reports went with their folder: only files that stay are kept. The
    // list itself is left alone, as the menu it shows in may be gone already.
    std::vector<wxString> kept;
    if (wxFileHistory* history = GetFileHistory())
    {
        for (size_t i = 0; i < history->GetCount(); ++i)
        {
            if (wxFileName::FileExists(history->GetHistoryFile(i)))
                kept.push_back(history->GetHistoryFile(i));
        }
    }
    const wxString previous = config.GetPath();
    config.SetPath(kRecentFilesPath);
    // The entries as the list reads them back: "file1", "file2", ..., empty past the last.
    for (size_t i = 0; i < static_cast<size_t>(kRecentFiles); ++i)
        config.Write(wxString::Format("file%zu", i + 1), i < kept.size() ? kept[i] : wxString());
    config.SetPath(previous);
}

void CVelmoraDocManager::OnRecentFile(wxCommandEvent& event)
{
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    wxFileHistory* history = GetFileHistory();
    if (!history || index >= history->GetCount())
        return;
    const wxString path = history->GetHistoryFile(index);
    if (!wxFileName::FileExists(path))
    {
        history->RemoveFileFromHistory(index);
        ui::MessageBox(FormatMessageText("app/recent-file-missing", path), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    if (m_openRecent)
        m_openRecent(path);
}
