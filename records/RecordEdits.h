#pragma once
// What a record document knows of the unsaved edits of its current record, in one place. The
// document (CRecordsetDoc) owns one; each of its record pages (CRecPage) keeps its part, a
// CRecordEdits::Page, registered with it; the page view (CRecPageView) asks them which pages to
// write and which to read again. No window here.
//
// The document's part:
// - modified: the user changed something of the current record and has not saved it. It ends
//   (SetModified(false)) when the edits are saved, dropped or read again, and every page's change
//   ends with it.
// - the outcome of the running save: a view failed to write or read a page (save failed), a page's
//   write met another workstation's change of what the user changed (changed elsewhere: the views
//   then show the record as stored), or every page was written and the views were told (save done).
// - a refusal found by a check repeated inside a write's transaction, told once the transaction
//   is over.
// - a reading of the rows asked for while a row was pending (a row is pending while the
//   recordset is in add or edit mode: the new-record sheet is open), made once it is finished.
//
// A page's part:
// - the row it shows: its "ID" (the key, 0 when the recordset has none), its bookmark and the row
//   as the page read it (the image, with its values by field);
// - whether the user changed the page since it read the row.
//
// The rules:
// - A save writes each page that holds a change (every page when the document is modified by no
//   page), into the row the page shows, and of that page only the fields the user changed: those
//   whose value the page writes differs from the value it read (a number read back through single
//   precision, as the pages' number fields read it, being the same). Each field written must still
//   hold the value the page read, which the update's own statement checks: another workstation's
//   change of a field the user did not change stays, one of a field the user changed refuses the
//   write (db::kErrorWriteConflict).
// - The pages of one save are one change: every page says what it writes before anything is
//   written, then all are written in one transaction. A page that refuses its input, a check
//   repeated inside the write, a conflict or a failure on any page leaves nothing of the save
//   stored, and every page keeps the user's change (but the page that met another workstation's
//   change, which the page view shows as stored).
// - A page written, or read again, holds no change and keeps the row as it is now.
// - A reading of the pages (every hint without the save bit) reads again each page that holds no
//   change; a page that holds one keeps it, with the row as it read it, as long as it shows the
//   current row.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "platform/ole/Variant.h"

namespace db {
class Transaction;
}

// The "ID" of the recordset's current row; 0 without a current row, without such a field, or
// for a row being added.
long GetRowKey(db::Recordset& recordset);

class CRecordEdits
{
public:
    // One page's part: the row it shows and its change.
    class Page
    {
    public:
        explicit Page(CRecordEdits* edits = nullptr);
        ~Page();
        Page(const Page&) = delete;
        Page& operator=(const Page&) = delete;

        // The page belongs to the edits of another document (or to none).
        void Attach(CRecordEdits* edits);
        // A detail page (a form's new-line entry) holds no change of the current record.
        void SetDetail(bool detail) { m_detail = detail; }
        bool IsDetail() const { return m_detail; }

        // The recordset's current row becomes the row the page shows, as it is now; the page's
        // change ends. A row being added, or no current row, is no row shown.
        void Read(db::Recordset& recordset);
        void Forget();
        long GetKey() const { return m_key; }
        const db::Bookmark& GetBookmark() const { return m_bookmark; }
        void SetBookmark(const db::Bookmark& bookmark) { m_bookmark = bookmark; }
        // The recordset's current row is the row the page shows (by key; by bookmark without one).
        bool ShowsCurrentRow(db::Recordset& recordset) const;
        // Makes the row the page shows current; false when it is gone. A page that shows no keyed
        // row takes the current row.
        bool GoTo(db::Recordset& recordset) const;

        // The user changed the page (ignored while the page is being read).
        void NoteChange();
        // The page holds a change the document has not saved.
        bool HoldsChange() const;
        // A reading of the pages leaves this one as it is: it holds the user's change of the row
        // that is current.
        bool KeepsOnReading(db::Recordset& recordset) const;
        // What reading the page fires is no change of the user's.
        void BeginRead() { ++m_reading; }
        void EndRead();

        // Writes the page alone into the row it shows, as CRecordEdits::Write does a save's pages.
        void Write(db::Recordset& recordset, const std::function<void(db::Recordset&)>& fill,
                   const std::function<wxString(db::Recordset&)>& recheck);

    private:
        friend class CRecordEdits;
        CRecordEdits* m_edits = nullptr;
        bool m_detail = false;
        long m_key = 0;
        db::Bookmark m_bookmark;
        db::RowImage m_image;
        std::vector<ole::Variant> m_values;
        bool m_changed = false;
        int m_reading = 0;
        // What the running save writes of the page: its fields by index and their values.
        std::vector<size_t> m_writtenFields;
        std::vector<ole::Variant> m_writtenValues;
    };

    // One page's part of a save: `fill` writes the page's fields into the row in edit mode
    // (CUserException when the page refuses its input); `recheck` runs inside the write's
    // transaction with the row ready to be updated (empty lets the write go on, otherwise the
    // refusal, kept by the page's document).
    struct PageWrite
    {
        Page* page = nullptr;
        std::function<void(db::Recordset&)> fill;
        std::function<wxString(db::Recordset&)> recheck;
    };

    // Writes the pages as one change: each page's fields are filled in turn (outside any
    // transaction: a page may ask), and of each only what the user changed is kept; then all
    // of it is written in one transaction, each page checked against the row as it read it.
    // CUserException when a page refuses its input (nothing was begun) or a repeated check refuses
    // (rolled back, the refusal kept by the page's document), or the transaction cannot begin
    // (after a report); db::Exception when a page's row is gone (kErrorRecordDeleted), another
    // workstation changed a field a page changed (kErrorWriteConflict) or the write fails, all of
    // it rolled back. `failed`, when given, names the page that stopped the save. After a
    // failure no page was written, each keeps its change, the recordset is out of edit mode and
    // its current row is read again as stored; after success every page shows the row as written
    // and holds no change.
    static void Write(db::Recordset& recordset, const std::vector<PageWrite>& writes, Page** failed = nullptr);

    CRecordEdits() = default;
    ~CRecordEdits();
    CRecordEdits(const CRecordEdits&) = delete;
    CRecordEdits& operator=(const CRecordEdits&) = delete;

    bool IsModified() const { return m_modified; }
    // false ends the edits: no page holds a change any more.
    void SetModified(bool modified);
    // A record page (not a detail page) holds a change.
    bool AnyPageHoldsChange() const;
    // A save writes the page: it holds a change, or the document is modified and no page holds
    // the change (something changed the record through the document: every record page writes).
    bool IsToWrite(const Page& page) const;

    void BeginSave();
    void SetSaveFailed(bool failed) { m_saveFailed = failed; }
    bool IsSaveFailed() const { return m_saveFailed; }
    void SetSaveDone() { m_saveDone = true; }
    bool IsSaveDone() const { return m_saveDone; }
    void SetChangedElsewhere() { m_changedElsewhere = true; }
    bool IsChangedElsewhere() const { return m_changedElsewhere; }

    void RefuseAfterwards(const wxString& text) { m_lateRefusal = text; }
    void ForgetRefusal() { m_lateRefusal.clear(); }
    // The refusal kept, which is forgotten.
    wxString TakeRefusal();

    void DeferRequery(bool deferred) { m_requeryDeferred = deferred; }
    bool IsRequeryDeferred() const { return m_requeryDeferred; }

private:
    std::vector<Page*> m_pages;
    bool m_modified = false;
    bool m_saveFailed = false;
    bool m_saveDone = false;
    bool m_changedElsewhere = false;
    wxString m_lateRefusal;
    bool m_requeryDeferred = false;
};

// A transaction on the application's database for writes that belong together, rolled back
// unless committed; none without a database. False after reporting that it could not begin
// (another workstation kept the file too long).
bool BeginWriteTogether(std::unique_ptr<db::Transaction>& together);

// Tells the user that another workstation changed what they changed, so their change was not
// saved and the form shows what is stored now; keptOthers: the user's changes of the form's other
// pages are still on them, unsaved.
void TellRecordChangedElsewhere(bool keptOthers = false);
// Tells the user that another workstation deleted the record they were saving, when that is why
// the write failed (db::kErrorRecordDeleted); false for any other failure, told by the caller.
bool TellIfRecordDeletedElsewhere(const db::Exception& error);
// The current row read again as the file holds it now (after a write another workstation's change
// refused); nothing without a current row.
void ReadCurrentRowAgain(db::Recordset& recordset);
