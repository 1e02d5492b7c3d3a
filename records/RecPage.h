#pragma once
// A page of a record's fields: it loads them from the document's current record, checks the
// input and writes it back. A record page edits the current row; a detail page (the line entry of
// a form with lines) adds a new row with its "Добавить" button instead, and the page view's load
// and save passes leave it out. Pages live in a book: the page view's, or the new-record sheet's.

#include <wx/panel.h>

#include "platform/db/Recordset.h"
#include "records/RecordEdits.h"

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
    void SetDocument(CRecordsetDoc* document);
    bool IsDetailPage() const { return m_detailPage; }
    void SetDetailPage(bool detail);

    virtual void OnDetailRefresh() {}
    virtual db::Recordset* GetRecordset();
    virtual void ResetDetail() {}
    // False refuses the save; the page shows its own message and focuses the faulty control.
    virtual bool Validate(db::Recordset& recordset) { return true; }
    // Base: with no current row (and not adding) the controls are disabled and CUserException is
    // thrown; otherwise they are enabled and the row is kept as read. Overrides call the base
    // first, then fill their controls.
    virtual void LoadRecord(db::Recordset& recordset);
    // LoadRecord, what filling the controls fires being no change of the user's: the page then
    // holds no change.
    void Load(db::Recordset& recordset);
    // Base: the controls' data, then Validate (CUserException on a refusal). Overrides call the
    // base first, then write their fields; the caller has put the recordset into edit or add mode
    // and updates it afterwards.
    virtual void SaveRecord(db::Recordset& recordset);

    // What the page asks before its view writes it as part of the document's save (outside any
    // transaction, before the row is edited): false leaves the row unsaved with what was entered,
    // after the page said why.
    virtual bool PrepareWrite() { return true; }

    // The row the page shows: its "ID" (0 when the page shows none, or its recordset has no such
    // field), found again by it whatever became current meanwhile.
    long GetShownRowKey() const { return m_row.GetKey(); }
    // Makes the row the page shows current; false when it is gone. A page that knows no key
    // takes the current row.
    bool GoToShownRow(db::Recordset& recordset) { return m_row.GoTo(recordset); }
    // A reading of the pages leaves this one as it is (CRecordEdits::Page::KeepsOnReading).
    bool KeepsOnReading(db::Recordset& recordset) const { return m_row.KeepsOnReading(recordset); }
    // The document's save writes this page (CRecordEdits::IsToWrite).
    bool IsToWrite() const;
    // Inside the write's transaction (the document's save, or a detail page's new row), after
    // SaveRecord and before the row is updated: the checks that another workstation's writes may
    // have made false since the page made them, repeated.
    // Empty lets the write go on; otherwise why the row is not written. Asks nothing.
    virtual wxString RecheckInsideWrite(db::Recordset& recordset) { return wxString(); }

    // The page's part of the document's save (CRecordEdits::Write): SaveRecord fills the row,
    // RecheckInsideWrite runs inside the save's transaction before the row is updated.
    CRecordEdits::PageWrite GetWrite();
    bool IsWrittenBy(const CRecordEdits::Page* part) const { return part == &m_row; }
    // Writes into the row the page shows the fields the user changed, each as it was when the page
    // read it: the page's part alone, as CRecordEdits::Write writes it. CUserException when the
    // page refuses its input, or when the repeated check refuses the row (the transaction is then
    // rolled back and the document holds the refusal, CRecordsetDoc::RefuseAfterwards);
    // db::Exception when the row is gone, when another workstation changed a field the user
    // changed since the page read the row (kErrorWriteConflict), or when the write fails.
    void WriteShownRow(db::Recordset& recordset);
    // The user changed the page since it was loaded or written, and the document still holds
    // that change unsaved.
    bool IsChanged() const { return m_row.HoldsChange(); }

    // The page is shown again: it reloads unless it already shows the current row.
    virtual void OnSetActive();
    // The "Добавить" button of a detail page: the page's fields as a new row, RecheckInsideWrite
    // repeated inside its write. True when the row was added.
    bool OnAddDetail();
    // The form's "Добавить запись" command on its detail page: what the page's "Добавить" button
    // does, after the field being typed in was left as the click on the button leaves it. A page
    // whose button does more than OnAddDetail says so here.
    virtual void AddDetailFromCommand();

    void SetModified(bool modified = true);
    // The page's own part of SetModified(true): the change is the page's to write.
    void NoteChanged();
    // The user's change of the page is given up (it could not be written): the page holds none,
    // and the next reading shows the row as stored.
    void DropChange() { m_row.Forget(); }
    void FocusDlgItem(wxWindow* control, bool selectAll = false);
    void FocusDlgItem(const wxString& controlName, bool selectAll = false);
    void EnableControls(bool enable);
    bool AreControlsDisabled() const { return m_controlsDisabled; }
    const db::Bookmark& GetKeptBookmark() const { return m_row.GetBookmark(); }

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

    // The row the page shows and the user's change of it, kept with the document's edits.
    CRecordEdits::Page m_row;
    CRecordsetDoc* m_document = nullptr;
    bool m_detailPage = false;
    bool m_controlsDisabled = false;
};
