/*
 * Keeps track of which row each page shows, with the values it read, and turns the user's changes
 * into field writes. Pages register themselves with the edits object of their document, which
 * holds plain pointers to them, so both destructors undo the link. Reading a page takes a snapshot
 * of the current row; saving compares what the page now writes with that snapshot, then stores the
 * differences of all given pages in one transaction and takes fresh snapshots. A page's own change
 * flag counts only while the document it is attached to is modified too.
 */
#include "records/RecordEdits.h"

#include <algorithm>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

namespace {

// Every field of the recordset's row (its edit buffer in edit mode), by index.
std::vector<ole::Variant> FieldValues(const db::Recordset& recordset)
{
    std::vector<ole::Variant> values(size_t(recordset.GetFieldCount()));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = recordset.GetFieldValue(int(i));
    return values;
}

// A number a page shows and reads back through single precision is the number it read.
bool SameValue(const ole::Variant& a, const ole::Variant& b)
{
    // Exact equality settles most types; only R4 and R8 get the tolerant comparison below. An R8
    // of 0.1 and an R4 of 0.1 differ as doubles, but both narrow to the same float and so count as
    // unchanged.
    if (a == b)
        return true;
    const auto number = [](const ole::Variant& value, double& out) {
        if (value.GetType() == ole::VarType::R4)
            out = value.GetR4();
        else if (value.GetType() == ole::VarType::R8)
            out = value.GetR8();
        else
            return false;
        return true;
    };
    double x = 0, y = 0;
    return number(a, x) && number(b, y) && static_cast<float>(x) == static_cast<float>(y);
}

} // namespace

// Since 0 stands for "no key", callers treat only a positive result as identifying a row.
long GetRowKey(db::Recordset& recordset)
{
    if (!recordset.IsOpen() || recordset.GetEditMode() == db::Recordset::EditMode::Add ||
        recordset.IsBOF() || recordset.IsEOF())
        return 0;
    const int field = recordset.GetFieldIndex("ID");
    if (field < 0)
        return 0;
    try
    {
        return VariantToInt(recordset.GetFieldValue(field));
    }
    catch (const db::Exception&)
    {
        return 0; // a row another workstation deleted
    }
}

// A page's part

CRecordEdits::Page::Page(CRecordEdits* edits)
{
    Attach(edits);
}

// Unregisters the page, or the edits object would keep a dangling pointer in its list.
CRecordEdits::Page::~Page()
{
    Attach(nullptr);
}

void CRecordEdits::Page::Attach(CRecordEdits* edits)
{
    // Attaching twice to the same edits must not enter the page in the list a second time.
    if (edits == m_edits)
        return;
    if (m_edits)
        m_edits->m_pages.erase(std::remove(m_edits->m_pages.begin(), m_edits->m_pages.end(), this),
                               m_edits->m_pages.end());
    m_edits = edits;
    if (m_edits)
        m_edits->m_pages.push_back(this);
}

// Drops the row and its change only: the attachment, the detail mark and the count of running
// reads stay.
void CRecordEdits::Page::Forget()
{
    m_key = 0;
    m_bookmark = db::Bookmark();
    m_image = db::RowImage();
    m_values.clear();
    m_changed = false;
}

void CRecordEdits::Page::Read(db::Recordset& recordset)
{
    // Cleared first, so that the early return below leaves a page that shows no row rather than
    // the previous one.
    Forget();
    try
    {
        if (!recordset.IsOpen() || recordset.GetEditMode() == db::Recordset::EditMode::Add ||
            recordset.IsBOF() || recordset.IsEOF())
            return;
        m_bookmark = recordset.GetBookmark();
        m_key = GetRowKey(recordset);
        m_image = recordset.GetRowImage();
        m_values = FieldValues(recordset);
    }
    catch (const db::Exception&)
    {
        // A row another workstation deleted: nothing of it is shown.
        Forget();
    }
}

bool CRecordEdits::Page::ShowsCurrentRow(db::Recordset& recordset) const
{
    try
    {
        if (!recordset.IsOpen() || recordset.IsBOF() || recordset.IsEOF())
            return false;
        // A row being added has key 0 and so never matches a page with a positive key.
        if (m_key > 0)
            return GetRowKey(recordset) == m_key;
        return m_bookmark.IsValid() && recordset.GetBookmark() == m_bookmark;
    }
    catch (const db::Exception&)
    {
        return false;
    }
}

bool CRecordEdits::Page::GoTo(db::Recordset& recordset) const
{
    // BOF and EOF together mean an empty set, where there is nothing to search.
    if (recordset.IsBOF() && recordset.IsEOF())
        return false;
    if (m_key <= 0)
        return !recordset.IsBOF() && !recordset.IsEOF();
    // Already on the row: no search, and the current position is left alone.
    if (GetRowKey(recordset) == m_key)
        return true;
    return recordset.FindFirst(wxString::Format("[ID]=%ld", m_key));
}

void CRecordEdits::Page::NoteChange()
{
    // A count rather than a flag, so nested readings stay covered until the outermost one ends.
    if (m_reading == 0)
        m_changed = true;
}

bool CRecordEdits::Page::HoldsChange() const
{
    // On an attached page NoteChange alone is not enough: the document must be marked modified as
    // well. A page without a document answers from its own flag.
    return m_changed && !m_detail && (!m_edits || m_edits->IsModified());
}

bool CRecordEdits::Page::KeepsOnReading(db::Recordset& recordset) const
{
    return HoldsChange() && ShowsCurrentRow(recordset);
}

void CRecordEdits::Page::EndRead()
{
    if (m_reading > 0)
        --m_reading;
}

void CRecordEdits::Page::Write(db::Recordset& recordset, const std::function<void(db::Recordset&)>& fill,
                               const std::function<wxString(db::Recordset&)>& recheck)
{
    CRecordEdits::Write(recordset, {{this, fill, recheck}});
}

namespace {

// Runs while another exception is being handled, so its own failure is swallowed to let the first
// one reach the caller.
void LeaveEdit(db::Recordset& recordset)
{
    try
    {
        if (recordset.GetEditMode() != db::Recordset::EditMode::None)
            recordset.CancelUpdate();
    }
    catch (const db::Exception&)
    {
    }
}

} // namespace

void CRecordEdits::Write(db::Recordset& recordset, const std::vector<PageWrite>& writes, Page** failed)
{
    Page* current = nullptr;
    if (failed)
        *failed = nullptr;
    const auto fail = [&] {
        if (failed)
            *failed = current;
        LeaveEdit(recordset);
    };
    // What each page writes, found before anything is written: a page writes every field it
    // shows, and what it writes of a field it read and the user left alone is the value read, so
    // the fields the user changed are those it writes otherwise.
    try
    {
        // A dry run: each row is put in edit mode, filled, compared and cancelled, so a page that
        // refuses its input stops the save before the transaction exists.
        for (const PageWrite& write : writes)
        {
            Page& page = *write.page;
            current = &page;
            page.m_writtenFields.clear();
            page.m_writtenValues.clear();
            if (!page.GoTo(recordset))
                throw db::Exception(db::kErrorRecordDeleted, "The record was deleted by another user.");
            recordset.Edit();
            const std::vector<ole::Variant> before = FieldValues(recordset);
            write.fill(recordset);
            const std::vector<ole::Variant> after = FieldValues(recordset);
            recordset.CancelUpdate();
            const bool asRead = page.m_values.size() == after.size();
            // Say the page read 10 and the row now holds 12. If the user left the field alone, the
            // page writes 10, which differs from 12 but equals the value read, so it is skipped
            // and 12 stays. If the user typed 11, it differs from both and is kept. Without a
            // matching set of read values, only the comparison with the row decides.
            for (size_t i = 0; i < after.size(); ++i)
                if (!SameValue(after[i], before[i]) && (!asRead || !SameValue(after[i], page.m_values[i])))
                {
                    page.m_writtenFields.push_back(i);
                    page.m_writtenValues.push_back(after[i]);
                }
        }
    }
    catch (...)
    {
        fail();
        throw;
    }
    {
        // What fails inside is told once the transaction has ended.
        CHeldErrorReports held;
        std::unique_ptr<db::Transaction> together;
        if (!BeginWriteTogether(together))
        {
            // No page is to blame when the transaction cannot begin, so the caller gets a null
            // page.
            current = nullptr;
            fail();
            throw CUserException();
        }
        try
        {
            for (const PageWrite& write : writes)
            {
                Page& page = *write.page;
                current = &page;
                // The dry run may have left another page's row current, so each page finds its row
                // again.
                if (!page.GoTo(recordset))
                    throw db::Exception(db::kErrorRecordDeleted, "The record was deleted by another user.");
                // Without a key the row read and the row written need not be the same one:
                // nothing to compare with.
                if (page.m_key > 0 && !page.m_image.IsEmpty())
                    recordset.Edit(page.m_image);
                else
                    recordset.Edit();
                // Only the differences found above go into the row; fill is not called a second
                // time.
                for (size_t k = 0; k < page.m_writtenFields.size(); ++k)
                    recordset.SetFieldValue(int(page.m_writtenFields[k]), page.m_writtenValues[k]);
                // Called after the fields are set, so the check sees the row with its new values,
                // and before Update stores them.
                const wxString refusal = write.recheck ? write.recheck(recordset) : wxString();
                if (!refusal.empty())
                {
                    // The exception carries no text, so the refusal waits in the page's document
                    // until TakeRefusal fetches it.
                    if (page.m_edits)
                        page.m_edits->RefuseAfterwards(refusal);
                    throw CUserException();
                }
                recordset.Update();
            }
            // Without a database there is no transaction object, and each Update has stood on its
            // own.
            if (together)
                together->Commit();
        }
        catch (...)
        {
            // The rollback comes before the row is read again; otherwise the set could pick up
            // values that are about to be undone.
            together.reset();
            fail();
            // What the set holds of the row went back with the transaction, or another
            // workstation changed it: the row as stored now.
            ReadCurrentRowAgain(recordset);
            throw;
        }
    }
    // Fresh snapshots become the base of the next save's comparison. The document's modified flag
    // is not touched here: ending it is left to the caller.
    for (const PageWrite& write : writes)
        if (write.page->GoTo(recordset))
            write.page->Read(recordset);
}

// The document's part

CRecordEdits::~CRecordEdits()
{
    // A page that outlives its document (its window goes a moment later) belongs to none.
    for (Page* page : m_pages)
        page->m_edits = nullptr;
}

// Setting it to true marks no page, which is how IsToWrite recognises a change made through the
// document itself.
void CRecordEdits::SetModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        for (Page* page : m_pages)
            page->m_changed = false;
}

bool CRecordEdits::AnyPageHoldsChange() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const Page* page) { return page->HoldsChange(); });
}

bool CRecordEdits::IsToWrite(const Page& page) const
{
    // Needed despite HoldsChange, which is already false for a detail page: the second condition
    // below would otherwise let it through.
    if (page.m_detail)
        return false;
    return page.HoldsChange() || (m_modified && !AnyPageHoldsChange());
}

// Resets the outcome flags only; a kept refusal and a deferred requery survive the start of a
// save.
void CRecordEdits::BeginSave()
{
    m_saveFailed = false;
    m_saveDone = false;
    m_changedElsewhere = false;
}

wxString CRecordEdits::TakeRefusal()
{
    wxString text;
    text.swap(m_lateRefusal);
    return text;
}

// True does not promise a transaction: without a database the pointer stays as it was passed, so
// callers test it before committing.
bool BeginWriteTogether(std::unique_ptr<db::Transaction>& together)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return true;
    try
    {
        together = std::make_unique<db::Transaction>(*database);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}

void ReadCurrentRowAgain(db::Recordset& recordset)
{
    try
    {
        // Moving to the row's own bookmark keeps the position while making the set fetch the row
        // again. A failure is ignored because Write calls this with its own exception still on the
        // way to the caller.
        if (!recordset.IsBOF() && !recordset.IsEOF())
            recordset.SetBookmark(recordset.GetBookmark());
    }
    catch (const db::Exception&)
    {
    }
}

void TellRecordChangedElsewhere(bool keptOthers)
{
    ui::MessageBox(GetMessageText(keptOthers ? "db/errors/record-changed-others-kept" : "db/errors/record-changed"),
                   wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

bool TellIfRecordDeletedElsewhere(const db::Exception& error)
{
    if (error.GetCode() != db::kErrorRecordDeleted)
        return false;
    ui::MessageBox(GetMessageText("db/errors/record-deleted"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return true;
}
