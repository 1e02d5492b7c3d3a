#pragma once
// A page of a record's fields: it loads them from the document's current record, checks the
// input and writes it back. A record page edits the current row; a detail page (the line entry of
// a form with lines) adds a new row with its "Добавить" button instead, and the page view's load
// and save passes leave it out. Pages live in a book: the page view's, or the new-record sheet's.

#include <wx/panel.h>

#include "platform/db/Recordset.h"

class CRecordsetDoc;

class CRecPage : public wxPanel
{
public:
    // The "Добавить" and "Сохранить" buttons of a page resource.
    static const char* const kAddButtonName;  // control 1011
    static const char* const kSaveButtonName; // control 1024

    // Loads the panel resource of that name when given (a page of another subsystem), otherwise an
    // empty panel the derived page fills. A page made with no document takes its view's.
    CRecPage(wxWindow* parent, CRecordsetDoc* document, const wxString& resourceName = wxString());

    CRecordsetDoc* GetDocument() const { return m_document; }
    void SetDocument(CRecordsetDoc* document) { m_document = document; }
    bool IsDetailPage() const { return m_detailPage; }
    void SetDetailPage(bool detail);

    virtual void OnDetailRefresh() {}
    virtual db::Recordset* GetRecordset();
    virtual void ResetDetail() {}
    // False refuses the save; the page shows its own message and focuses the faulty control.
    virtual bool Validate(db::Recordset& recordset) { return true; }
    // Base: with no current row (and not adding) the controls are disabled and CUserException is
    // thrown; otherwise they are enabled and the row is kept. Overrides call the base first, then
    // fill their controls.
    virtual void LoadRecord(db::Recordset& recordset);
    // Base: the controls' data, then Validate (CUserException on a refusal). Overrides call the
    // base first, then write their fields; the caller has put the recordset into edit or add mode
    // and updates it afterwards.
    virtual void SaveRecord(db::Recordset& recordset);

    // The page is shown again: it reloads unless it already shows the current row.
    virtual void OnSetActive();
    // The "Добавить" button of a detail page.
    void OnAddDetail();
    // The form's "Добавить запись" command on its detail page: what the page's "Добавить" button
    // does, after the field being typed in was left as the click on the button leaves it. A page
    // whose button does more than OnAddDetail says so here.
    virtual void AddDetailFromCommand();

    void SetModified(bool modified = true);
    void FocusDlgItem(wxWindow* control, bool selectAll = false);
    void FocusDlgItem(const wxString& controlName, bool selectAll = false);
    void EnableControls(bool enable);
    bool AreControlsDisabled() const { return m_controlsDisabled; }
    const db::Bookmark& GetKeptBookmark() const { return m_bookmark; }

protected:
    // A menu command takes no focus: the field of this page that has it hears that it was left
    // (its lookups and sums run) before the command goes on.
    void LeaveFocusedField();
    // Binds a text control's changes to SetModified (a derived page's fields).
    void WatchChanges(wxWindow* control);

private:
    void UpdateButtons();
    void OnButton(wxCommandEvent& event);
    void OnSaveButton();

    db::Bookmark m_bookmark;
    CRecordsetDoc* m_document = nullptr;
    bool m_detailPage = false;
    bool m_controlsDisabled = false;
};
