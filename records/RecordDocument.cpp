#include "records/RecordDocument.h"

#include <wx/window.h>

#include "app/CommandIds.h"
#include "app/ScannerEvent.h"
#include "records/MasterRecDoc.h"

namespace {

constexpr int kCommands[] = {
    ID_RECORD_FIRST,       ID_RECORD_LAST,          ID_RECORD_NEXT,         ID_RECORD_PREV,
    ID_RECORD_NEW,         ID_RECORD_DELETE,        ID_RECORD_CANCEL_EDIT,  ID_RECORD_SAVE,
    ID_JOURNAL_REFRESH,    ID_RECORD_ALT_NEW,       ID_MASTER_SAVE_AND_CLOSE, ID_MASTER_SAVE_AND_NEW,
    ID_MASTER_DELETE_DOCUMENT,
};

} // namespace

CRecordWxDocument::CRecordWxDocument(std::unique_ptr<CRecordsetDoc> document)
    : m_document(std::move(document))
{
    m_document->SetTitleHandler([this](const wxString& title) {
        SetTitle(title);
        for (wxView* view : GetViewsVector())
            view->OnChangeFilename();
    });
    // Closing from a command of the document itself: the views (and with the last one this
    // object) go once the command has returned.
    m_document->SetCloseHandler([this] {
        CallAfter([this] {
            m_closing = true;
            DeleteAllViews();
        });
    });
    // The toolbars send the commands' own ids; a menu item carries its wx id (app/CommandIds.h).
    std::vector<int> commands(std::begin(kCommands), std::end(kCommands));
    for (int id : m_document->GetOwnCommandIds())
        commands.push_back(id);
    for (int id : commands)
    {
        for (int eventId : {id, ToWxCommandId(id)})
        {
            Bind(wxEVT_MENU, &CRecordWxDocument::OnCommand, this, eventId);
            Bind(wxEVT_UPDATE_UI, &CRecordWxDocument::OnUpdateCommand, this, eventId);
            if (eventId == ToWxCommandId(id))
                break;
        }
    }
    Bind(EVT_SCANNER_CODE_READ, &CRecordWxDocument::OnScannerEvent, this, kScannerControlId);
}

CRecordWxDocument::~CRecordWxDocument()
{
    m_document->SetTitleHandler({});
    m_document->SetCloseHandler({});
}

void CRecordWxDocument::TakeTemplateNames()
{
    if (wxDocTemplate* docTemplate = GetDocumentTemplate())
        m_document->SetTemplateNames(docTemplate->GetDocumentName(), docTemplate->GetDescription());
}

bool CRecordWxDocument::OnCreate(const wxString& path, long flags)
{
    TakeTemplateNames();
    // A form opened on a record has its criterion for a path; a new one has none.
    if (!m_document->MayOpen(!path.empty()))
    {
        m_closing = true;
        return false;
    }
    return wxDocument::OnCreate(path, flags);
}

bool CRecordWxDocument::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    TakeTemplateNames();
    // A document that could not be created has nothing to ask about as its views go.
    if (!m_document->OnNewDocument())
    {
        m_closing = true;
        return false;
    }
    SetTitle(m_document->GetTitle());
    m_created = true;
    return true;
}

bool CRecordWxDocument::OnOpenDocument(const wxString& criteria)
{
    TakeTemplateNames();
    if (!m_document->OnOpenDocument(criteria))
    {
        m_closing = true;
        return false;
    }
    SetDocumentSaved(true);
    SetTitle(m_document->GetTitle());
    m_created = true;
    return true;
}

void CRecordWxDocument::ForgetWithoutAsking()
{
    m_closing = true;
}

bool CRecordWxDocument::OnSaveModified()
{
    if (m_closing)
        return true;
    m_closeRefused = !m_document->SaveModified();
    return !m_closeRefused;
}

bool CRecordWxDocument::OnCloseDocument()
{
    m_closing = true;
    m_document->OnCloseDocument();
    return wxDocument::OnCloseDocument();
}

bool CRecordWxDocument::IsModified() const
{
    return m_document->IsModified();
}

wxString CRecordWxDocument::GetUserReadableName() const
{
    // The views add "*" to the name of a modified document: the title's own " *" gives way to it,
    // so the window shows one mark.
    wxString name = wxDocument::GetUserReadableName();
    if (IsModified())
        name.EndsWith("*", &name);
    return name;
}

void CRecordWxDocument::Modify(bool modified)
{
    // The manager forcing a document shut (the program ends) marks it unmodified right after the
    // document refused to close: it then goes without asking again, as a forced close must, and a
    // form whose save is refused (a header it will not write) never keeps the program running.
    if (!modified && m_closeRefused)
        m_closing = true;
    if (m_document->IsModified() != modified)
        m_document->SetModifiedFlag(modified);
}

void CRecordWxDocument::OnCommand(wxCommandEvent& event)
{
    m_closeRefused = false;
    if (!m_document->OnCommand(FromWxCommandId(event.GetId())))
        event.Skip();
}

void CRecordWxDocument::OnScannerEvent(wxCommandEvent& event)
{
    // The document's views first (the card's header form finds a client by it), then the
    // document itself.
    m_document->OfferScannedCodeToViews(event.GetString());
    if (!m_document->OnScannerEvent(event.GetString()))
        event.Skip();
}

void CRecordWxDocument::OnUpdateCommand(wxUpdateUIEvent& event)
{
    bool handled = false;
    const bool enabled = m_document->IsCommandEnabled(FromWxCommandId(event.GetId()), handled);
    if (handled)
        event.Enable(enabled);
    else
        event.Skip();
}

CRecordsetDoc* GetRecordsetDoc(wxDocument* document)
{
    auto* recordDocument = dynamic_cast<CRecordWxDocument*>(document);
    return recordDocument ? &recordDocument->GetRecordsetDoc() : nullptr;
}

CRecordsetDoc* GetRecordsetDoc(wxView* view)
{
    return view ? GetRecordsetDoc(view->GetDocument()) : nullptr;
}

CRecordDocTemplate::CRecordDocTemplate(wxDocManager* manager, const wxString& description,
                                       const wxString& documentName, const wxString& viewName,
                                       wxClassInfo* viewClassInfo, RecordDocFactory factory,
                                       long flags)
    : wxDocTemplate(manager, description, wxString(), wxString(), wxString(), documentName,
                    viewName, nullptr, viewClassInfo, flags),
      m_factory(std::move(factory))
{
}

wxDocument* CRecordDocTemplate::DoCreateDocument()
{
    std::unique_ptr<CRecordsetDoc> document = m_factory ? m_factory() : nullptr;
    return document ? new CRecordWxDocument(std::move(document)) : nullptr;
}

wxDocument* CRecordDocTemplate::OpenRecordDocument(const wxString& criteria)
{
    const long flags = criteria.empty() ? wxDOC_NEW : 0;
    wxDocument* document = CreateDocument(criteria, flags);
    if (!document)
        return nullptr;
    const bool created = criteria.empty() ? document->OnNewDocument() : document->OnOpenDocument(criteria);
    if (!created)
    {
        if (auto* recordDocument = dynamic_cast<CRecordWxDocument*>(document))
            recordDocument->ForgetWithoutAsking();
        document->DeleteAllViews();
        return nullptr;
    }
    return document;
}

void InstallRecordFocusHooks(RecordDocHooks& hooks)
{
    hooks.commitPendingInput = [] {
        // Taking the focus away and giving it back makes a control hand over its pending text.
        if (wxWindow* focused = wxWindow::FindFocus())
        {
            if (wxWindow* parent = focused->GetParent())
                parent->SetFocus();
            focused->SetFocus();
        }
    };
    hooks.rememberFocus = [] {
        wxWindowRef focused(wxWindow::FindFocus());
        return std::function<void()>([focused]() mutable {
            if (focused)
                focused->SetFocus();
        });
    };
}
