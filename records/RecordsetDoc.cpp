/*
 * Drives work on one current database row for a set of registered views: finding, moving, saving,
 * adding, deleting and rereading go through a shared recordset that is opened on first use.
 * Commands enter through OnCommand, act on the recordset, and finish by sending a hint through
 * UpdateViews, to which the views respond by loading or writing their parts. Unsaved edits live in
 * m_edits; ConfirmEndEdit settles them before a move, and a row still pending in the recordset
 * blocks moves and postpones rereading. Additions and deletions use a transaction, and messages
 * about a failure wait until it has ended. The template names must be set before creation, because
 * rights, the query option and the read-only state are derived from them.
 */
#include "records/RecordsetDoc.h"

#include <algorithm>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "records/UpdateHints.h"

namespace {

// The static is built on the first call, so hooks can be installed from any point of startup
// without depending on initialisation order.
RecordDocHooks& Hooks()
{
    static RecordDocHooks hooks;
    return hooks;
}

// Puts the recordset back out of add mode when the new-record sheet is left by an exception.
class AddModeGuard
{
public:
    explicit AddModeGuard(db::Recordset& recordset) : m_recordset(recordset) {}
    // The destructor may run while another exception is unwinding, and one escaping here would end
    // the program, so a failing CancelUpdate is swallowed.
    ~AddModeGuard()
    {
        if (m_active && m_recordset.GetEditMode() != db::Recordset::EditMode::None)
        {
            try
            {
                m_recordset.CancelUpdate();
            }
            catch (const db::Exception&)
            {
            }
        }
    }
    // Called once the normal path has ended add mode itself; the destructor then leaves the
    // recordset alone.
    void Release() { m_active = false; }

private:
    db::Recordset& m_recordset;
    bool m_active = true;
};

} // namespace

void SetRecordDocHooks(RecordDocHooks hooks)
{
    // Replaces the whole set at once: a hook left empty in the argument becomes empty here, which
    // is why callers test a hook before calling it.
    Hooks() = std::move(hooks);
}

const RecordDocHooks& GetRecordDocHooks()
{
    return Hooks();
}

CRecordsetDoc::CRecordsetDoc() = default;

CRecordsetDoc::~CRecordsetDoc() = default;

void CRecordsetDoc::SetTemplateNames(const wxString& documentName, const wxString& fileNewName)
{
    m_documentName = documentName;
    m_fileNewName = fileNewName;
}

bool CRecordsetDoc::IsReadOnly() const
{
    return m_documentName.Contains("_ro");
}

void CRecordsetDoc::AddListener(CRecordsetDocListener* listener)
{
    // Null and repeated registrations are ignored, so a view registered twice still gets each hint
    // once. The pointer is not owned: a view has to remove itself before it is destroyed.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CRecordsetDoc::RemoveListener(CRecordsetDocListener* listener)
{
    // The remaining views keep their order, which matters to GetOpenSort and GetShownRowKey
    // because they take the first usable answer. Removing a view that is not registered changes
    // nothing.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void CRecordsetDoc::OfferScannedCodeToViews(const wxString& code)
{
    const std::vector<CRecordsetDocListener*> listeners = m_listeners;
    for (CRecordsetDocListener* listener : listeners)
        listener->OnScannedCode(code);
}

void CRecordsetDoc::UpdateViews(CRecordsetDocListener* sender, long hintValue, void* hintObject)
{
    // Without the keep-ends bit the rows or their order may have changed.
    if ((hintValue & hint::kBitKeepEnds) == 0)
    {
        // Without valid bookmarks the ends are unknown, and IsOnFirstRecord and IsOnLastRecord
        // answer true only at BOF or EOF, or on a read error, until a move finds an end again.
        m_firstBookmark = db::Bookmark();
        m_lastBookmark = db::Bookmark();
    }
    // The current row may be another one now, and the title can carry its name.
    UpdateTitle();
    // A view may close (and leave) while it handles the hint.
    const std::vector<CRecordsetDocListener*> listeners = m_listeners;
    for (CRecordsetDocListener* listener : listeners)
    {
        if (listener == sender)
            continue;
        // The copied list may still hold a view that has gone since the loop began. Its pointer is
        // only compared with the live list and not followed unless it is still registered.
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->OnUpdate(hintValue, hintObject);
    }
}

bool CRecordsetDoc::MayOpen(bool)
{
    // A read-only form shares the right of its normal form: "Transfer_ro" is checked as
    // "Transfer". Lower gives a copy for the test, so the name keeps its own spelling. An empty
    // name needs no right.
    wxString rightsObject = GetObjectName();
    if (rightsObject.Lower().EndsWith("_ro"))
        rightsObject.RemoveLast(3);
    if (!rightsObject.empty() && !HasRight(rightsObject))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CRecordsetDoc::OnNewDocument()
{
    // The qualified name runs this class's check even when a derived class overrides MayOpen.
    if (!CRecordsetDoc::MayOpen(false))
        return false;
    try
    {
        // This first call is what opens the rows, so a bad query or a missing database shows up
        // here, before the window gets a title.
        db::Recordset* recordset = GetRecordset();
        if (!recordset || !recordset->IsOpen())
            return false;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-doc/errors/in-new-document", wxString(), __FILE__, __LINE__);
        return false;
    }
    SetBaseTitle(m_fileNewName);
    return true;
}

bool CRecordsetDoc::OnOpenDocument(const wxString& criteria)
{
    if (!OnNewDocument())
        return false;
    // The result is not used: when the criteria match no row the document still opens.
    FindRecord(criteria);
    return true;
}

bool CRecordsetDoc::CanCloseFrame()
{
    return ConfirmEndEdit();
}

void CRecordsetDoc::OnCloseDocument() {}

void CRecordsetDoc::CloseWindow()
{
    // An installed handler takes over the closing completely; OnCloseDocument is called from here
    // only when there is none.
    if (m_closeHandler)
        m_closeHandler();
    else
        OnCloseDocument();
}

wxString CRecordsetDoc::GetObjectName() const
{
    // With the constant set to "True" in any letter case, "Reserv" becomes "ReservCert", so
    // CreateRecordset reads the option "ReservCertQuery" and MayOpen checks the right
    // "ReservCert". Without constants the plain name stays.
    if (m_documentName == "Reserv")
    {
        const CAppConst* constants = GetAppConstants();
        if (constants && constants->GetConstant("%use_certificates%").IsSameAs("True", false))
            return "ReservCert";
    }
    return m_documentName;
}

namespace {

void OpenSorted(db::Recordset& recordset, const wxString& sql, const wxString& sort)
{
    if (!sql.Contains("ORDER BY"))
        recordset.SetSort(sort);
    recordset.Open(db::Recordset::OpenType::Dynaset, sql);
}

} // namespace

std::unique_ptr<db::Recordset> CRecordsetDoc::OpenOptionQuery(const wxString& optionName, const wxString& sort,
                                                              const wxString& filter)
{
    db::Database* database = GetAppDatabase();
    // Thrown rather than returned as null, so that it reaches the same handlers as a query that
    // fails to open, such as the one in OnNewDocument.
    if (!database)
        throw db::Exception(0, "No database is open.");
    auto recordset = std::make_unique<db::Recordset>(*database);
    recordset->SetFilter(filter);
    OpenSorted(*recordset, ReadOption(optionName), sort);
    return recordset;
}

wxString CRecordsetDoc::GetOpenSort() const
{
    // Views are asked in the order they registered: if the first gives an empty sort and the
    // second "[Name]", the result is "[Name]".
    for (CRecordsetDocListener* listener : m_listeners)
    {
        const wxString sort = listener->GetOpenSort();
        if (!sort.empty())
            return sort;
    }
    return wxString();
}

void CRecordsetDoc::ClearModifiedUnlessEdited()
{
    if (!m_edits.AnyPageHoldsChange())
        SetModifiedFlag(false);
}

long CRecordsetDoc::GetShownRowKey() const
{
    // A key of zero or below counts as no row shown, and the next view is asked.
    for (CRecordsetDocListener* listener : m_listeners)
        if (const long key = listener->GetShownRowKey(); key > 0)
            return key;
    return 0;
}

wxString CRecordsetDoc::GetCurrentRowText(const wxString& field)
{
    try
    {
        // Asked for before the rows are read (the title of a window being made), there is no row
        // to name yet: reading the rows then would read them before the list says in which order,
        // and again once it has.
        db::Recordset* recordset = m_recordset.get();
        if (!recordset || recordset->IsBOF() || recordset->IsEOF())
            return wxString();
        return VariantToText(recordset->GetFieldValue(field));
    }
    catch (const db::Exception&)
    {
        return wxString();
    }
}

std::unique_ptr<db::Recordset> CRecordsetDoc::CreateRecordset()
{
    // "Clients" reads the option "ClientsQuery". Unlike in the rights check, a "_ro" ending stays
    // in the name here, giving "Transfer_roQuery".
    return OpenOptionQuery(GetObjectName() + "Query", GetOpenSort());
}

db::Recordset* CRecordsetDoc::GetRecordset()
{
    // If CreateRecordset throws, the member stays null and the next call tries again.
    if (!m_recordset)
        m_recordset = CreateRecordset();
    return m_recordset.get();
}

bool CRecordsetDoc::OpenSql(const wxString& sql, const wxString& filter)
{
    // Stored before the opening is tried, so GetSql gives the new text after a failure too.
    m_sql = sql;
    m_firstBookmark = db::Bookmark();
    m_lastBookmark = db::Bookmark();
    db::Database* database = GetAppDatabase();
    try
    {
        if (!database)
            throw db::Exception(0, "No database is open.", sql);
        // The previous recordset is destroyed here, so pointers taken earlier from GetRecordset
        // end with it. If the opening below fails, the new one stays in place unopened, a case
        // OnNewDocument catches with IsOpen.
        m_recordset = std::make_unique<db::Recordset>(*database);
        m_recordset->SetFilter(filter);
        OpenSorted(*m_recordset, sql, GetOpenSort());
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-doc/errors/in-open-recordset", sql, __FILE__, __LINE__);
        return false;
    }
}

void CRecordsetDoc::SetModifiedFlag(bool modified)
{
    m_edits.SetModified(modified);
    UpdateTitle();
}

void CRecordsetDoc::SetBaseTitle(const wxString& title)
{
    m_baseTitle = title;
    UpdateTitle();
}

wxString CRecordsetDoc::GetRecordName()
{
    return wxString();
}

wxString CRecordsetDoc::GetTitleText()
{
    const wxString recordName = GetRecordName();
    // With record name "A-15" and base title "Clients" the title is "A-15 - Clients", and "A-15 -
    // Clients *" while there are unsaved edits. Without a record name it starts at the base title.
    wxString title = recordName.empty() ? wxString() : recordName + " - ";
    title += m_baseTitle;
    if (IsModified())
        title += " *";
    return title;
}

void CRecordsetDoc::UpdateTitle()
{
    wxString title;
    try
    {
        title = GetTitleText();
    }
    catch (const db::Exception&)
    {
        return; // a record name that cannot be read keeps the old title
    }
    // Every hint retitles, so the handler is spared the calls that would change nothing.
    if (title == m_title)
        return;
    m_title = title;
    if (m_titleHandler)
        m_titleHandler(m_title);
}

void CRecordsetDoc::InitNewRecord(db::Recordset& recordset)
{
    // One field set to Null makes the new row dirty, so it is written even if nobody fills one.
    const int count = recordset.GetFieldCount();
    for (int i = 0; i < count; ++i)
    {
        const db::FieldInfo info = recordset.GetFieldInfo(i);
        // A required field would not accept Null and a counter is numbered by the database, so the
        // first field that is neither and can be written is used. If none qualifies the row stays
        // as AddNew made it.
        if (!info.required && info.updatable && !info.counter)
        {
            recordset.SetFieldValueNull(info.name);
            return;
        }
    }
}

bool CRecordsetDoc::ConfirmEndEdit()
{
    if (!IsModified())
        return true;
    // True lets the caller leave the row, false means it must stay where it is.
    switch (ui::MessageBox(GetMessageText("rec-doc/confirm-end-edit-record"), wxString(),
                           ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION))
    {
    case ui::IDYES:
        SaveRecord();
        // SaveRecord reports no result of its own, and a page may have refused its input, so both
        // the outcome and the flag are looked at before the row may be left.
        return m_edits.IsSaveDone() && !IsModified();
    case ui::IDNO:
        // Only the flag is dropped here; no hint is sent, so showing stored values again is up to
        // what the caller does next.
        SetModifiedFlag(false);
        return true;
    default:
        return false;
    }
}

bool CRecordsetDoc::OnDeleteRecord(db::Recordset&)
{
    return true;
}

void CRecordsetDoc::TellLateRefusal()
{
    const wxString text = m_edits.TakeRefusal();
    if (!text.empty())
        ui::MessageBox(text, wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

bool CRecordsetDoc::FindRecord(const wxString& criteria)
{
    db::Recordset* recordset = GetRecordset();
    // Moving would disturb a row that is still pending, and an empty set or empty criteria leaves
    // nothing to search. The views get no hint in these cases.
    if ((recordset->IsBOF() && recordset->IsEOF()) || criteria.empty() || HasPendingRow())
        return false;
    if (IsModified() && !recordset->IsBOF() && !recordset->IsEOF())
    {
        // Unsaved edits of the current row are asked about before another row becomes current,
        // as every move asks; the row found being the current one, nothing moves.
        const db::Bookmark here = recordset->GetBookmark();
        if (!recordset->FindFirst(criteria))
            return false;
        if (recordset->GetBookmark() == here)
            return true;
        // The trial search has already moved the recordset. It goes back first because a "yes"
        // saves the pages of the current row; only after that is the search repeated to move for
        // good.
        recordset->SetBookmark(here);
        if (!ConfirmEndEdit() || !recordset->FindFirst(criteria))
            return false;
    }
    else if (!recordset->FindFirst(criteria))
    {
        return false;
    }
    UpdateViews(nullptr, hint::kRecordMoved);
    return true;
}

bool CRecordsetDoc::ConfirmDelete()
{
    const wxString recordName = GetRecordName();
    const wxString text = recordName.empty()
                              ? GetMessageText("rec-doc/confirm-delete-record")
                              : FormatMessageText("rec-doc/confirm-delete-record-1", recordName);
    // The second button is the default, so a stray Enter answers "no".
    return ui::MessageBox(text, wxString(),
                          ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

std::function<void()> CRecordsetDoc::RememberFocus()
{
    std::function<void()> restore;
    if (GetRecordDocHooks().rememberFocus)
        restore = GetRecordDocHooks().rememberFocus();
    // Calling an empty std::function throws, so callers always get one they can call without
    // testing it.
    if (!restore)
        restore = [] {};
    return restore;
}

void CRecordsetDoc::DeleteRecord()
{
    // Reset before any early return, because OnCommand reads WasDeleted afterwards and must not
    // see the result of an earlier deletion.
    m_deleted = false;
    db::Recordset* recordset = GetRecordset();
    if (recordset->IsBOF() || recordset->IsEOF() || IsReadOnly())
        return;
    const auto restoreFocus = RememberFocus();
    // Both checks may wait on the user, so they come before the transaction begins; the second is
    // made only after a "yes".
    if (!ConfirmDelete() || !CanDeleteRecord(*recordset))
    {
        restoreFocus();
        return;
    }
    // The dependent rows go with the row or not at all. What fails inside is told once the
    // transaction has ended, so that no workstation waits on the message.
    CHeldErrorReports held;
    // A refusal left from an earlier write must not be told as the reason for this one.
    m_edits.ForgetRefusal();
    std::unique_ptr<db::Transaction> together;
    if (!BeginTogether(together) || !OnDeleteRecord(*recordset))
    {
        // The rollback comes before the message, so no lock is held while the user reads it.
        together.reset();
        TellLateRefusal();
        restoreFocus();
        return;
    }
    // The row that becomes current: the next one, or the one before when this is the last.
    const db::Bookmark deleted = recordset->GetBookmark();
    // With rows A, B, C, deleting B finds C. Deleting C runs to EOF, MoveLast returns to C and
    // MovePrev finds B. Deleting the only row ends at BOF, so there is no neighbour.
    recordset->MoveNext();
    if (recordset->IsEOF())
    {
        recordset->MoveLast();
        recordset->MovePrev();
    }
    const bool hasNeighbour = !recordset->IsBOF() && !recordset->IsEOF();
    const db::Bookmark neighbour = hasNeighbour ? recordset->GetBookmark() : db::Bookmark();
    // The search for the neighbour moved away; Delete acts on the current row, so it must be the
    // chosen one again.
    recordset->SetBookmark(deleted);
    // Read now because the fields of the row cannot be read once it is deleted.
    const long key = GetRowKey(*recordset);
    try
    {
        recordset->Delete();
        // The pointer is empty when BeginTogether succeeded without starting a transaction.
        if (together)
            together->Commit();
    }
    catch (const db::Exception& error)
    {
        // Rolls back the dependent rows as well, before anything is shown. m_deleted stays false,
        // so OnCommand sends no further hint.
        together.reset();
        // Mostly another workstation deleted it first: the views show what the database holds.
        if (!TellIfRecordDeletedElsewhere(error))
            ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        recordset->Requery();
        UpdateViews(nullptr, hint::kRowsRemoved);
        restoreFocus();
        return;
    }
    // Called after the commit, so an override can take the deletion as final.
    OnRowDeleted(key);
    if (hasNeighbour)
    {
        recordset->SetBookmark(neighbour);
    }
    else
    {
        // No row was left beside it: settle on whatever the set still holds (nothing, usually).
        if (!recordset->IsBOF())
            recordset->MovePrev();
        if (!recordset->IsEOF())
            recordset->MoveNext();
    }
    UpdateViews(nullptr, hint::kRowsRemoved);
    m_deleted = true;
    restoreFocus();
}

int CRecordsetDoc::DeleteRows(const std::vector<long>& absolutePositions,
                              CRecordsetDocListener* sender)
{
    m_deleted = false;
    if (IsReadOnly() || absolutePositions.empty())
        return 0;
    db::Recordset* recordset = GetRecordset();
    // Positions shift as rows go, bookmarks do not.
    std::vector<db::Bookmark> rows;
    // Bookmarks of all the rows are collected before the first deletion.
    rows.reserve(absolutePositions.size());
    for (long position : absolutePositions)
    {
        recordset->SetAbsolutePosition(position);
        rows.push_back(recordset->GetBookmark());
    }
    int deleted = 0;
    bool failed = false;
    for (const db::Bookmark& row : rows)
    {
        recordset->SetBookmark(row);
        // The same dependent-row check as a single deletion: a row with dependants that may not
        // go stops the deletion there, and the rows before it stay deleted.
        if (!CanDeleteRecord(*recordset))
            break;
        // Each row has its own transaction: if the third of five is refused, two stay deleted and
        // 2 is returned. This object is declared before the transaction, so it is destroyed after
        // it, and held reports come out when the transaction is over.
        CHeldErrorReports held;
        m_edits.ForgetRefusal();
        std::unique_ptr<db::Transaction> together;
        if (!BeginTogether(together) || !OnDeleteRecord(*recordset))
        {
            together.reset();
            TellLateRefusal();
            break;
        }
        const long key = GetRowKey(*recordset);
        try
        {
            recordset->Delete();
            if (together)
                together->Commit();
        }
        catch (const db::Exception& error)
        {
            together.reset();
            // A row the database refuses (or another workstation deleted first) stops it too.
            if (!TellIfRecordDeletedElsewhere(error))
                ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
            failed = true;
            break;
        }
        OnRowDeleted(key);
        ++deleted;
        // Steps off the deleted row so that the set has a current row when the loop ends; past the
        // last row it steps back. Another pass sets its own position anyway.
        recordset->MoveNext();
        if (recordset->IsEOF() && !recordset->IsBOF())
            recordset->MovePrev();
    }
    // Waits until the loop is over, because rereading the rows invalidates the bookmarks collected
    // above.
    if (failed)
        recordset->Requery();
    m_deleted = deleted > 0;
    // Sent even when no row went, with the calling view left out.
    UpdateViews(sender, hint::kRowsRemoved);
    return deleted;
}

void CRecordsetDoc::SaveRecord()
{
    // Comes before the early returns, because ConfirmEndEdit asks IsSaveDone afterwards and needs
    // the outcome of this attempt, including one that wrote nothing.
    m_edits.BeginSave();
    // A row being added is written by its sheet, not by the pages of the current row.
    if (IsReadOnly() || HasPendingRow())
        return;
    // Text still sitting in the focused control has to reach its page first, or the save would
    // miss what was typed last.
    if (GetRecordDocHooks().commitPendingInput)
        GetRecordDocHooks().commitPendingInput();
    // The pages do the writing while they handle this hint. Their outcome comes back through
    // m_edits, not through a return value.
    UpdateViews(nullptr, hint::kSaveRequest);
    // A page refused because another workstation changed what the user changed: the pages and the
    // row in the list show the record as stored.
    if (m_edits.IsChangedElsewhere())
        UpdateViews(nullptr, hint::kEditCancelled);
    // After a failure the flag stays up, so ConfirmEndEdit answers false and the caller remains on
    // the row.
    if (!m_edits.IsSaveFailed())
        SetModifiedFlag(false);
    // A page that refused its input, or a row another workstation changed meanwhile (its page
    // then shows the row as stored), is no save.
    if (IsModified() || m_edits.IsSaveFailed())
        return;
    // Marked before the hint, so that a view handling kRecordSaved already finds the save done.
    m_edits.SetSaveDone();
    UpdateViews(nullptr, hint::kRecordSaved);
}

bool CRecordsetDoc::NewRecord()
{
    // Taken before any message box or sheet can move the focus.
    const auto restoreFocus = RememberFocus();
    if (IsReadOnly() || !ConfirmEndEdit())
    {
        restoreFocus();
        return false;
    }
    db::Recordset* recordset = GetRecordset();
    const RecordDocHooks& hooks = GetRecordDocHooks();
    std::unique_ptr<CNewRecordSheetBase> sheet =
        hooks.makeNewRecordSheet ? hooks.makeNewRecordSheet(*this, GetMessageText("dlg/new-record"))
                                 : nullptr;
    // Nothing has touched the recordset yet, so leaving here needs no CancelUpdate.
    if (!sheet)
    {
        restoreFocus();
        return false;
    }
    wxBookCtrlBase* previousSheet = m_currentSheet;
    bool added = false;
    {
        // Covers everything from AddNew to the end of this block: an exception from the pages or
        // the sheet would otherwise leave the recordset pending and block every later move.
        AddModeGuard guard(*recordset);
        recordset->AddNew();
        InitNewRecord(*recordset);
        AddPages(sheet->GetPageBook());
        // A row the database refuses brings the sheet back with what was entered.
        while (sheet->RunModal())
        {
            try
            {
                // What the row's own steps report is told once the transaction has ended.
                CHeldErrorReports held;
                std::unique_ptr<db::Transaction> together;
                // When the transaction cannot begin, the sheet is shown again with the row still
                // in add mode, so what was entered is kept.
                if (!BeginTogether(together))
                    continue;
                // The order fixes what each step can do: OnNewRecordSaved can still set fields of
                // the pending row, and OnNewRecordStored finds it written. An exception from any
                // step unwinds the transaction, which rolls it back.
                OnNewRecordSaved();
                recordset->Update();
                OnNewRecordStored();
                if (together)
                    together->Commit();
            }
            catch (const db::Exception& error)
            {
                ReportDaoError(error, "rec-doc/cannot-save-record", wxString(),
                                   __FILE__, __LINE__);
                // The row was written and then went back with the rest: the set forgets it, and
                // a fresh new row takes what the sheet still shows at the next OK.
                if (recordset->GetEditMode() != db::Recordset::EditMode::Add)
                {
                    recordset->Requery();
                    recordset->AddNew();
                    InitNewRecord(*recordset);
                }
                continue;
            }
            added = true;
            break;
        }
        // The user gave up the sheet, so the pending row is dropped. The guard is released only
        // after this, and still covers it if it throws.
        if (!added)
            recordset->CancelUpdate();
        guard.Release();
    }
    if (added)
    {
        try
        {
            // Update does not make the new row current, so the recordset is moved to it before
            // OnRowAdded and the hint.
            recordset->SetBookmark(recordset->GetLastModifiedBookmark());
        }
        catch (const db::Exception&)
        {
            recordset->MoveFirst();
        }
        OnRowAdded();
        UpdateViews(nullptr, hint::kRecordAdded);
    }
    // Restored before the sheet is destroyed, so that the member does not point into a deleted
    // window.
    m_currentSheet = previousSheet;
    sheet.reset();
    SetModifiedFlag(false);
    // A refresh asked for while the sheet was open was put off; add mode has ended and the sheet
    // is gone, so it can run now.
    RunDeferredRequery();
    restoreFocus();
    return added;
}

void CRecordsetDoc::SetFilter(const wxString& filter)
{
    db::Recordset* recordset = GetRecordset();
    recordset->SetFilter(filter);
    // With a row pending, the new filter waits for the deferred reading, and the views then hear
    // of it as kJournalRequeried.
    if (RequeryKeepingRow())
        UpdateViews(nullptr, hint::kRecordsetChanged);
}

bool CRecordsetDoc::HasPendingRow()
{
    // Looks at the member directly, so that asking does not open the recordset.
    return m_recordset && m_recordset->IsOpen() &&
           m_recordset->GetEditMode() != db::Recordset::EditMode::None;
}

bool CRecordsetDoc::RequeryKeepingRow(long key)
{
    db::Recordset* recordset = GetRecordset();
    if (HasPendingRow())
    {
        m_edits.DeferRequery(true);
        return false;
    }
    m_edits.DeferRequery(false);
    // A shown row 12 wins over a given key 7; with none shown 7 is used, and with no key either,
    // the current row's. This has to be settled before Requery, which loses the current row.
    if (const long shown = GetShownRowKey(); shown > 0)
        key = shown;
    else if (key <= 0)
        key = GetRowKey(*recordset);
    recordset->Requery();
    if (key > 0 && !(recordset->IsBOF() && recordset->IsEOF()))
        recordset->FindFirst(wxString::Format("[ID]=%ld", key));
    return true;
}

void CRecordsetDoc::RunDeferredRequery()
{
    if (!m_edits.IsRequeryDeferred() || HasPendingRow())
        return;
    if (RequeryKeepingRow())
        UpdateViews(nullptr, hint::kJournalRequeried);
}

bool CRecordsetDoc::IsOnFirstRecord()
{
    try
    {
        db::Recordset* recordset = GetRecordset();
        // The first row is recognised only once a move has found it: right after opening, Previous
        // is enabled even on row one. Using it reaches BOF, returns to the row and remembers it.
        return recordset->IsBOF() ||
               (m_firstBookmark.IsValid() && recordset->GetBookmark() == m_firstBookmark);
    }
    catch (const db::Exception&)
    {
        // A position that cannot be read counts as the end, which disables the move commands.
        return true;
    }
}

bool CRecordsetDoc::IsOnLastRecord()
{
    try
    {
        db::Recordset* recordset = GetRecordset();
        return recordset->IsEOF() ||
               (m_lastBookmark.IsValid() && recordset->GetBookmark() == m_lastBookmark);
    }
    catch (const db::Exception&)
    {
        return true;
    }
}

void CRecordsetDoc::OnRecordFirst()
{
    db::Recordset* recordset = GetRecordset();
    // The silent checks come first, so the user is not asked about edits when no move could
    // follow.
    if ((recordset->IsBOF() && recordset->IsEOF()) || HasPendingRow() || !ConfirmEndEdit())
        return;
    recordset->MoveFirst();
    m_firstBookmark = recordset->GetBookmark();
    UpdateViews(nullptr, hint::kRecordMoved);
}

void CRecordsetDoc::OnRecordLast()
{
    db::Recordset* recordset = GetRecordset();
    if ((recordset->IsBOF() && recordset->IsEOF()) || HasPendingRow() || !ConfirmEndEdit())
        return;
    recordset->MoveLast();
    m_lastBookmark = recordset->GetBookmark();
    UpdateViews(nullptr, hint::kRecordMoved);
}

void CRecordsetDoc::OnRecordNext()
{
    db::Recordset* recordset = GetRecordset();
    if ((recordset->IsBOF() && recordset->IsEOF()) || HasPendingRow() || !ConfirmEndEdit())
        return;
    if (!recordset->IsEOF())
        recordset->MoveNext();
    // On the last of five rows MoveNext passes the end, so MoveLast returns to row five, which is
    // then known as the end and disables Next.
    if (recordset->IsEOF())
    {
        recordset->MoveLast();
        m_lastBookmark = recordset->GetBookmark();
    }
    UpdateViews(nullptr, hint::kRecordMoved);
}

void CRecordsetDoc::OnRecordPrev()
{
    db::Recordset* recordset = GetRecordset();
    if ((recordset->IsBOF() && recordset->IsEOF()) || HasPendingRow() || !ConfirmEndEdit())
        return;
    if (!recordset->IsBOF())
        recordset->MovePrev();
    if (recordset->IsBOF())
    {
        recordset->MoveFirst();
        m_firstBookmark = recordset->GetBookmark();
    }
    UpdateViews(nullptr, hint::kRecordMoved);
}

void CRecordsetDoc::OnCancelEdit()
{
    if (ui::MessageBox(GetMessageText("rec-doc/confirm-cancel-edit"), wxString(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // Cleared before the hint, so the pages reload the stored values with no edit outstanding.
    SetModifiedFlag(false);
    UpdateViews(nullptr, hint::kEditCancelled);
}

void CRecordsetDoc::OnRefreshJournal()
{
    // While a new row is being entered its sheet holds the edits: the reading waits for it.
    if (!HasPendingRow() && !ConfirmEndEdit())
        return;
    // With a row pending this only marks the reading as deferred, and no hint goes out.
    if (RequeryKeepingRow())
        UpdateViews(nullptr, hint::kJournalRequeried);
}

bool CRecordsetDoc::OnCommand(int id)
{
    try
    {
        switch (id)
        {
        case ID_RECORD_FIRST: OnRecordFirst(); break;
        case ID_RECORD_LAST: OnRecordLast(); break;
        case ID_RECORD_NEXT: OnRecordNext(); break;
        case ID_RECORD_PREV: OnRecordPrev(); break;
        case ID_RECORD_NEW: NewRecord(); break;
        case ID_RECORD_DELETE:
            DeleteRecord();
            // The pages reload and a form sums its lines again, as after the list's own deletion.
            if (WasDeleted())
                UpdateViews(nullptr, hint::kListDeleted);
            break;
        case ID_RECORD_CANCEL_EDIT: OnCancelEdit(); break;
        case ID_RECORD_SAVE: SaveRecord(); break;
        case ID_JOURNAL_REFRESH: OnRefreshJournal(); break;
        case ID_RECORD_ALT_NEW: OnAltNewRecord(); break;
        // An unknown id is handed back, so the caller or an overriding class can try it.
        default: return false;
        }
    }
    catch (const db::Exception& error)
    {
        // What a command does not catch itself is shown here, and the document keeps its state.
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    // A command that failed was still the document's own, so the answer is true even after a
    // caught exception.
    return true;
}

bool CRecordsetDoc::IsCommandEnabled(int id, bool& handled)
{
    handled = true;
    switch (id)
    {
    case ID_RECORD_FIRST:
    case ID_RECORD_PREV:
        return !IsOnFirstRecord();
    case ID_RECORD_LAST:
    case ID_RECORD_NEXT:
        return !IsOnLastRecord();
    case ID_RECORD_NEW:
    case ID_RECORD_DELETE:
        return !IsReadOnly();
    case ID_RECORD_CANCEL_EDIT:
        return IsModified();
    case ID_RECORD_SAVE:
        // On a read-only document edits can still be cancelled, but not saved.
        return IsModified() && !IsReadOnly();
    case ID_JOURNAL_REFRESH:
    case ID_RECORD_ALT_NEW:
        return true;
    default:
        // Tells a disabled command apart from one the document does not know, since both return
        // false.
        handled = false;
        return false;
    }
}
