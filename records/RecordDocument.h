#pragma once
// The wx document/view side of a record document: a wxDocument that owns a CRecordsetDoc and
// passes the framework's calls on to it, and the template that makes one. The record commands
// reach the document through the usual routing (frame, view, document) and are answered here.
//
// A record document keeps no file: the path it is opened with is a search criterion, so the
// opener calls CRecordDocTemplate::OpenRecordDocument rather than the manager's file opening,
// and nothing goes to the recent-file list.

#include <functional>
#include <memory>

#include <wx/docview.h>

#include "records/RecordsetDoc.h"

class CRecordWxDocument : public wxDocument
{
public:
    explicit CRecordWxDocument(std::unique_ptr<CRecordsetDoc> document);
    ~CRecordWxDocument() override;

    CRecordsetDoc& GetRecordsetDoc() { return *m_document; }
    // Created or opened: its views may read it now (they are made before).
    bool IsCreated() const { return m_created; }

    // The rights come first: a refused document makes no view, so nothing of it is ever shown.
    bool OnCreate(const wxString& path, long flags) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& criteria) override;
    bool OnSaveModified() override;
    bool OnCloseDocument() override;
    bool IsModified() const override;
    void Modify(bool modified) override;
    // The window's title: the document's title, which carries its own mark of unsaved edits.
    wxString GetUserReadableName() const override;
    // Nothing to save: a record document writes its rows as they are saved.
    bool Save() override { return true; }
    // The document goes without its question (it was never made, or its command closes it).
    void ForgetWithoutAsking();

private:
    void TakeTemplateNames();
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnScannerEvent(wxCommandEvent& event);

    std::unique_ptr<CRecordsetDoc> m_document;
    bool m_closing = false;
    bool m_created = false;
    // The last question before closing was answered so that the document stays.
    bool m_closeRefused = false;
};

// The record document a view shows; null when the view has none or another kind.
CRecordsetDoc* GetRecordsetDoc(wxView* view);
CRecordsetDoc* GetRecordsetDoc(wxDocument* document);

using RecordDocFactory = std::function<std::unique_ptr<CRecordsetDoc>()>;

// The description is the document's file-new name ("Журнал клиентов"); the document name its
// object name ("Clients", "Transfer_ro").
class CRecordDocTemplate : public wxDocTemplate
{
public:
    CRecordDocTemplate(wxDocManager* manager, const wxString& description,
                       const wxString& documentName, const wxString& viewName,
                       wxClassInfo* viewClassInfo, RecordDocFactory factory,
                       long flags = wxTEMPLATE_INVISIBLE);

    // Makes the document with its view and creates it: a new record document when the criteria
    // are empty, otherwise one positioned on the row the criteria find. Null when the document
    // refused (no right, a query that does not open, a form whose header is not found).
    wxDocument* OpenRecordDocument(const wxString& criteria);

protected:
    wxDocument* DoCreateDocument() override;

private:
    RecordDocFactory m_factory;
};

// The keyboard focus hooks of the record documents for wx windows; the application installs
// them at start-up together with the views' new-record sheet.
void InstallRecordFocusHooks(RecordDocHooks& hooks);
