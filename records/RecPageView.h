#pragma once
// The pane that holds a document's record pages in a book under the record list of a journal, or
// between the header and the line list of a form. It loads the pages when the current record
// changes and writes them when the document saves (the hint protocol of records/UpdateHints.h),
// by the rules of records/RecordEdits.h: a save writes what the user changed, a reading keeps it.

#include <vector>

#include <wx/bookctrl.h>
#include <wx/scrolwin.h>

#include "records/RecordsetDoc.h"

class CRecPage;
class wxNotebook;

class CRecPageView : public wxScrolledWindow, public CRecordsetDocListener
{
public:
    CRecPageView(wxWindow* parent, CRecordsetDoc* document, wxWindowID id = wxID_ANY);
    ~CRecPageView() override;

    CRecordsetDoc* GetDocument() const { return m_document; }
    db::Recordset* GetRecordset() { return m_document ? m_document->GetRecordset() : nullptr; }
    virtual void AddPages(wxBookCtrlBase* sheet);

    // Makes the sheet and lets the document add its pages.
    virtual void OnInitialUpdate();
    void OnUpdate(long hint, void* hintObject) override;
    long GetShownRowKey() override;

    wxNotebook* GetSheet() const { return m_sheet; }
    std::vector<CRecPage*> GetPages() const;

private:
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnFocus(wxFocusEvent& event);
    void LoadPage(CRecPage& page, const char* errorKey);
    // The load pass: each record page reads the current row again, except one that holds the
    // user's change of that row; then the document is modified only by such a change.
    void LoadPages(const std::vector<CRecPage*>& pages, const char* errorKey);
    // The save pass: each page the user changed is written into the row it shows. False when a
    // page was not written.
    bool WriteChangedPages(const std::vector<CRecPage*>& pages);

    CRecordsetDoc* m_document = nullptr;
    wxNotebook* m_sheet = nullptr;
};
