#pragma once
// The document under every journal and form: one dynaset over the application's database, the
// notion of a current record with unsaved edits, the record commands, and the update hints that
// tell the views what changed (records/UpdateHints.h). No window here: views register as
// listeners, questions go through ui::MessageBox, and the few things only windows can do (the
// keyboard focus, the modal new-record sheet, closing the window) are hooks the views' library
// installs, so a test drives a document with no display.

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/RecordEdits.h"

class wxBookCtrlBase;
class CRecordsetDoc;

// A view of a record document. The sender of a hint is not told its own hint.
class CRecordsetDocListener
{
public:
    virtual ~CRecordsetDocListener() = default;
    virtual void OnUpdate(long hint, void* hintObject) = 0;
    // The order a list shows the rows in, asked before the document opens its recordset so
    // that the rows are read once, already in that order. Empty: the query's own order.
    virtual wxString GetOpenSort() { return wxString(); }
    // A code the barcode scanner read while the document's window is the active one; the views
    // hear it before the document, and none of them keeps it from going on.
    virtual void OnScannedCode(const wxString& code) {}
    // The "ID" of the row the view shows for editing (a record page), 0 when it shows none: the
    // row the document comes back to when it reads its rows again.
    virtual long GetShownRowKey() { return 0; }
};

// The modal sheet in which a new record is filled in (a window of the views' library). The
// document puts the recordset into add mode and its pages into GetPageBook() before RunModal.
class CNewRecordSheetBase
{
public:
    virtual ~CNewRecordSheetBase() = default; // removes and deletes the pages, last first
    virtual wxBookCtrlBase* GetPageBook() = 0;
    // Shows the sheet until the user ends it: true for OK, once every page accepted its input
    // and wrote it into the new record.
    virtual bool RunModal() = 0;
};

// What only windows can do, installed by the views' library (a test installs its own).
struct RecordDocHooks
{
    // The focused control hands its pending text to its page.
    std::function<void()> commitPendingInput;
    // Remembers the focused window and gives what puts the focus back there.
    std::function<std::function<void()>()> rememberFocus;
    std::function<std::unique_ptr<CNewRecordSheetBase>(CRecordsetDoc& doc, const wxString& caption)>
        makeNewRecordSheet;
    // The new-line page of the document's sheet: with add, it adds the line it shows, as its
    // "Добавить" button does; either way, whether the sheet has such a page that can take a line.
    std::function<bool(CRecordsetDoc& doc, bool add)> addDetailLine;
    // Opens a new form of a document type (command "save and create new").
    std::function<void(const wxString& typeName)> openDocumentByType;
    // Releases this instance's lock on a document type.
    std::function<void(const wxString& typeName)> unlockDocumentType;
    // Says (mark) or stops saying that a new form of the type is open on the header ID it reserved.
    std::function<void(const wxString& typeName, long headerId, bool mark)> markNewDocument;
};
void SetRecordDocHooks(RecordDocHooks hooks);
const RecordDocHooks& GetRecordDocHooks();

// The commands of a record document (menu and toolbar ids).
enum RecordCommand : int
{
    ID_RECORD_FIRST = 59648,
    ID_RECORD_LAST = 59649,
    ID_RECORD_NEXT = 59650,
    ID_RECORD_PREV = 59651,
    ID_RECORD_NEW = 32771,
    ID_RECORD_DELETE = 32775,
    ID_RECORD_CANCEL_EDIT = 32776,
    ID_RECORD_SAVE = 32778,
    ID_JOURNAL_REFRESH = 32818,
    ID_RECORD_ALT_NEW = 32901,
};

class CRecordsetDoc
{
public:
    CRecordsetDoc();
    virtual ~CRecordsetDoc();
    CRecordsetDoc(const CRecordsetDoc&) = delete;
    CRecordsetDoc& operator=(const CRecordsetDoc&) = delete;

    // The template's names: the document name ("Clients", "Transfer_ro") and the file-new name
    // that becomes the base title ("Журнал клиентов"). Set before the document is created.
    void SetTemplateNames(const wxString& documentName, const wxString& fileNewName);
    wxString GetDocumentName() const { return m_documentName; }
    // The name ends in "_ro": a read-only form of the same document, which refuses changes.
    bool IsReadOnly() const;

    // Views
    void AddListener(CRecordsetDocListener* listener);
    void RemoveListener(CRecordsetDocListener* listener);
    // Unless the hint keeps the ends (0x4) the remembered first and last rows are forgotten;
    // retitles; then every listener but the sender gets the hint.
    virtual void UpdateViews(CRecordsetDocListener* sender, long hint, void* hintObject = nullptr);
    // The scanned code to every view (CRecordsetDocListener::OnScannedCode).
    void OfferScannedCodeToViews(const wxString& code);

    // Lifecycle. Creation checks the right to open the journal and opens the recordset; false
    // (after telling the user) when either fails. Opening also finds the criteria's row.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const wxString& criteria);
    // The rights that creation checks (an existing form: opening it), asked before any window of
    // the document is made or any row read; false after telling the user.
    virtual bool MayOpen(bool existing);
    // Asked before the window closes; false keeps it open.
    virtual bool CanCloseFrame();
    bool SaveModified() { return CanCloseFrame(); }
    // The window of the document closes; the views' library installs what closes it.
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    virtual void OnCloseDocument();

    // The object name prefixes the journal's options and names its rights.
    virtual wxString GetObjectName() const;

    // The recordset, opened on first use (db::Exception when it cannot be). Owned.
    db::Recordset* GetRecordset();
    // A new dynaset on the text becomes the document's recordset, filtered (a Jet condition) from its
    // first reading on; false after a report.
    bool OpenSql(const wxString& sql, const wxString& filter = wxString());
    wxString GetSql() const { return m_sql; }

    // Modified state and title. Clearing the flag ends every page's change (records/RecordEdits.h).
    virtual void SetModifiedFlag(bool modified = true);
    // Clears the modified flag that showing or recalculating something raised, unless a page holds
    // a change the user made and has not saved: that one stays the unsaved edit.
    void ClearModifiedUnlessEdited();
    bool IsModified() const { return m_edits.IsModified(); }
    void SetSaveFailed(bool failed) { m_edits.SetSaveFailed(failed); }
    bool IsSaveFailed() const { return m_edits.IsSaveFailed(); }
    // The state of the unsaved edits of the current record, the pages' parts included.
    CRecordEdits& GetEdits() { return m_edits; }
    wxString GetBaseTitle() const { return m_baseTitle; }
    void SetBaseTitle(const wxString& title);
    virtual wxString GetRecordName();
    virtual wxString GetTitleText();
    wxString GetTitle() const { return m_title; }
    void UpdateTitle();
    // Told the new title whenever it changes (the window's caption).
    void SetTitleHandler(std::function<void(const wxString&)> handler) { m_titleHandler = std::move(handler); }

    // Record operations
    virtual void AddPages(wxBookCtrlBase* sheet) { m_currentSheet = sheet; }
    wxBookCtrlBase* GetCurrentSheet() const { return m_currentSheet; }
    virtual void InitNewRecord(db::Recordset& recordset);
    virtual bool ConfirmEndEdit();
    virtual void OnNewRecordSaved() {}
    // The new row is stored: rows that name it are written here, in the row's transaction, so
    // that they never exist without it. Reports its own failures; the row is kept all the same.
    virtual void OnNewRecordStored() {}
    // A row was just added (by a detail page, or by the new-record sheet) and is the current row.
    virtual void OnRowAdded() {}
    // The row with that "ID" was deleted here, its transaction committed.
    virtual void OnRowDeleted(long key) {}
    // Whether the current row may go (a refusal tells the user why); asked before each row of
    // a deletion, outside its transaction.
    virtual bool CanDeleteRecord(db::Recordset& recordset) { return true; }
    // Dependent rows of the current row: delete them; false cancels the deletion. Runs in one
    // transaction with the deletion of the row, so it asks the user nothing.
    virtual bool OnDeleteRecord(db::Recordset& recordset);
    virtual bool FindRecord(const wxString& criteria);
    virtual bool ConfirmDelete();
    virtual void DeleteRecord();
    virtual void OnAltNewRecord() {}
    void SaveRecord();
    bool NewRecord();
    void SetFilter(const wxString& filter);
    // Reads the rows again and comes back to the row the pages show, found by its "ID" (when no
    // page shows one, to the row of the key given, else to the current row); when that row is
    // gone the first row is current, and the caller's hint loads it. While a row is being added
    // or edited (the new-record sheet is open) nothing is read, so that the pending row stays:
    // the reading waits until the row is finished, and false says so.
    bool RequeryKeepingRow(long key = 0);
    // A row is being added or edited in the recordset (the new-record sheet is open): the
    // recordset is neither moved nor read again meanwhile.
    bool HasPendingRow();
    // The reading that waited for a pending row, now that it is finished; the views get
    // kJournalRequeried. Nothing when none waited or a row is still pending.
    void RunDeferredRequery();
    bool WasDeleted() const { return m_deleted; }

    // Deletes the rows at the absolute positions (the rows selected in a list), each after the
    // dependent-row check, stopping at the first row it refuses; nothing on a read-only document.
    // The number of rows deleted; the views get the removal hint from the sender's side.
    virtual int DeleteRows(const std::vector<long>& absolutePositions, CRecordsetDocListener* sender = nullptr);

    bool IsOnFirstRecord();
    bool IsOnLastRecord();

    // The "ID" values of the rows selected in the document's list, in list order.
    std::vector<int>& GetSelectedIds() { return m_selectedIds; }

    // Commands: false when the id is not a command of the document.
    virtual bool OnCommand(int id);
    // The document's own commands beyond the framework's (a journal's toolbar), which reach it as
    // the record commands do.
    virtual std::vector<int> GetOwnCommandIds() const { return {}; }
    // A code the barcode scanner read, while the document's window is the active one: true when
    // the document took it for good; false lets the event go on (the main frame re-arms the
    // scanner).
    virtual bool OnScannerEvent(const wxString& code) { return false; }
    // Whether the command is enabled; false in handled when the id is not the document's.
    virtual bool IsCommandEnabled(int id, bool& handled);

    // A transaction on the application's database for writes that belong together (a row and
    // its dependent rows), rolled back unless committed; none without a database. False after
    // reporting that it could not begin (another workstation kept the file too long).
    static bool BeginTogether(std::unique_ptr<db::Transaction>& together) { return BeginWriteTogether(together); }
    // From a check repeated inside a write's transaction (OnDeleteRecord, a page's
    // CRecPage::RecheckInsideWrite) that found what it guards changed meanwhile: why the write
    // was given up, told with the exclamation icon once the transaction has been rolled back.
    void RefuseAfterwards(const wxString& text) { m_edits.RefuseAfterwards(text); }
    // Tells the refusal kept by RefuseAfterwards, if any; called once no transaction is open.
    void TellLateRefusal();

    void OnRecordFirst();
    void OnRecordLast();
    void OnRecordNext();
    void OnRecordPrev();
    void OnCancelEdit();
    void OnRefreshJournal();

protected:
    // The journal's recordset: a dynaset on the option object name + "Query". Overrides open a
    // query or a recordset class of their own.
    virtual std::unique_ptr<db::Recordset> CreateRecordset();
    // A dynaset of the application's database over the query the option of that name holds.
    // The sort (a list's order) applies unless the query orders its rows itself; the filter (a Jet
    // condition) from the first reading on.
    static std::unique_ptr<db::Recordset> OpenOptionQuery(const wxString& optionName,
                                                          const wxString& sort = wxString(),
                                                          const wxString& filter = wxString());
    // The order the first listener asks for.
    wxString GetOpenSort() const;
    // The key of the row the views show for editing; 0 when none shows one.
    long GetShownRowKey() const;
    // The field of the current row as text (a record name); empty without a current row, and
    // before the rows are read (it does not read them).
    wxString GetCurrentRowText(const wxString& field);
    void CloseWindow();
    // Remembers the focus through the hooks; the result puts it back (does nothing without them).
    static std::function<void()> RememberFocus();

private:
    // Modified, the save's outcome, the late refusal, the deferred reading and the pages' rows.
    CRecordEdits m_edits;
    db::Bookmark m_lastBookmark;
    db::Bookmark m_firstBookmark;
    wxString m_sql;
    std::unique_ptr<db::Recordset> m_recordset;
    wxString m_baseTitle;
    std::vector<int> m_selectedIds;
    bool m_deleted = false;
    wxBookCtrlBase* m_currentSheet = nullptr;
    wxString m_title;
    wxString m_documentName;
    wxString m_fileNewName;
    std::vector<CRecordsetDocListener*> m_listeners;
    std::function<void(const wxString&)> m_titleHandler;
    std::function<void()> m_closeHandler;
};
