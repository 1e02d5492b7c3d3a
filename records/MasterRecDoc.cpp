#include "records/MasterRecDoc.h"

#include <algorithm>
#include <memory>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "records/UpdateHints.h"

namespace {

// The open master-detail documents, for the lock that the last existing form of a type releases.
std::vector<CMasterRecDoc*>& OpenDocuments()
{
    static std::vector<CMasterRecDoc*> documents;
    return documents;
}

long ReadId(db::Recordset& recordset)
{
    const ole::Variant value = recordset.GetFieldValue("ID");
    switch (value.GetType())
    {
    case ole::VarType::I2: return value.GetI2();
    case ole::VarType::I4: return value.GetI4();
    case ole::VarType::R8: return static_cast<long>(value.GetR8());
    default: return 0;
    }
}

// The form's lines that are stored now: the lines' recordset read afresh; their count, and the
// keys of those that have one.
long ReadStoredLines(db::Database& database, const db::Recordset& details, std::set<long>* keys = nullptr)
{
    db::Recordset stored(database);
    stored.SetFilter(details.GetFilter());
    stored.Open(db::Recordset::OpenType::Snapshot, details.GetSQL(), db::ReadOnly);
    if (keys)
        for (; !stored.IsEOF(); stored.MoveNext())
            keys->insert(GetRowKey(stored));
    return stored.GetRecordCount();
}

} // namespace

EnteredMasterRow KeepEnteredMasterRow(db::Recordset& master)
{
    EnteredMasterRow row;
    row.mode = master.GetEditMode();
    row.id = ReadId(master);
    const int key = master.GetFieldIndex("ID");
    const wxString table = key >= 0 ? master.GetFieldInfo(key).table : wxString();
    for (int i = 0; i < master.GetFieldCount(); ++i)
    {
        const db::FieldInfo field = master.GetFieldInfo(i);
        if (!field.table.IsSameAs(table, false))
            continue;
        // A new header keeps the number its lines already carry.
        if (field.updatable || (field.counter && row.mode == db::Recordset::EditMode::Add))
            row.values.emplace_back(i, master.GetFieldValue(i));
    }
    return row;
}

void PutBackEnteredMasterRow(db::Recordset& master, const EnteredMasterRow& row)
{
    try
    {
        master.Requery();
        if (row.mode == db::Recordset::EditMode::Add)
        {
            master.AddNew();
        }
        else
        {
            // A header that was not being edited only becomes current again.
            if (!master.FindFirst(wxString::Format("[ID]=%ld", row.id)) ||
                row.mode == db::Recordset::EditMode::None)
                return;
            master.Edit();
        }
        for (const auto& [index, value] : row.values)
            master.SetFieldValue(index, value);
    }
    catch (const db::Exception&)
    {
    }
}

CMasterRecDoc::CMasterRecDoc()
{
    OpenDocuments().push_back(this);
}

CMasterRecDoc::~CMasterRecDoc()
{
    auto& documents = OpenDocuments();
    documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
}

std::unique_ptr<db::Recordset> CMasterRecDoc::CreateMasterRecordset()
{
    return OpenOptionQuery(GetObjectName() + "MasterQuery");
}

std::unique_ptr<db::Recordset> CMasterRecDoc::CreateRecordset()
{
    // The header is not known while the form opens: a condition no line meets reads nothing.
    return OpenOptionQuery(GetObjectName() + "Query", GetOpenSort(), m_headerChosen ? GetDetailFilter() : "False");
}

db::Recordset* CMasterRecDoc::GetMasterRecordset()
{
    if (!m_master)
        m_master = CreateMasterRecordset();
    return m_master.get();
}

int CMasterRecDoc::GetHeaderId()
{
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (!master || !master->IsOpen())
            return 0;
        if (master->GetEditMode() != db::Recordset::EditMode::Add && (master->IsBOF() || master->IsEOF()))
            return 0;
        return static_cast<int>(ReadId(*master));
    }
    catch (const db::Exception&)
    {
        return 0;
    }
}

bool CMasterRecDoc::IsNewMaster()
{
    return m_master && m_master->IsOpen() &&
           m_master->GetEditMode() == db::Recordset::EditMode::Add;
}

void CMasterRecDoc::ApplyDetailFilter()
{
    m_headerChosen = true;
    db::Recordset* details = GetRecordset();
    details->SetFilter(GetDetailFilter());
    details->Requery();
}

bool CMasterRecDoc::OnNewDocument()
{
    if (!CRecordsetDoc::OnNewDocument())
        return false;
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (!master->IsOpen())
            return false;
        master->AddNew();
        CRecordsetDoc::InitNewRecord(*master);
        // The lines go under the reserved ID before the header exists: other workstations are
        // told that they belong to an open form.
        m_newHeaderId = ReadId(*master);
        if (m_newHeaderId > 0 && !GetTypeName().empty() && GetRecordDocHooks().markNewDocument)
            GetRecordDocHooks().markNewDocument(GetTypeName(), m_newHeaderId, true);
        ApplyDetailFilter();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-doc/errors/in-new-document", wxString(), __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool CMasterRecDoc::MayOpen(bool existing)
{
    // An existing form needs the right to edit it, the read-only form included.
    if (existing && !HasRight(GetObjectName() + "Edit"))
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    return CRecordsetDoc::MayOpen(existing);
}

bool CMasterRecDoc::OnOpenDocument(const wxString& criteria)
{
    if (!MayOpen(true))
        return false;
    if (!CRecordsetDoc::OnNewDocument())
        return false;
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (!master->IsOpen() || criteria.empty() || !master->FindFirst(criteria))
            return false;
        OnOpenMaster(ReadId(*master));
        master->Edit();
        ApplyDetailFilter();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "rec-doc/errors/in-new-document", wxString(), __FILE__, __LINE__);
        return false;
    }
    m_existing = true;
    return true;
}

void CMasterRecDoc::DeleteDetails()
{
    m_detailsDeleteFailed = false;
    try
    {
        db::Recordset* details = GetRecordset();
        if (!(details->IsBOF() && details->IsEOF()))
        {
            details->MoveLast();
            details->MoveFirst();
            const long count = details->GetRecordCount();
            for (long i = 0; i < count; ++i)
            {
                details->MoveFirst();
                details->Delete();
            }
        }
    }
    catch (const db::Exception& error)
    {
        m_detailsDeleteFailed = true;
        ReportDaoError(error, "master-rec-doc/errors/in-delete-details", wxString(), __FILE__,
                       __LINE__);
        return;
    }
    OnDetailsDeleted();
}

void CMasterRecDoc::CancelAddMaster()
{
    try
    {
        DeleteDetails();
        // The new header always leaves add mode, whatever became of its lines.
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::None)
            master->CancelUpdate();
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-cancel-add-master-record", wxString(),
                       __FILE__, __LINE__);
    }
}

bool CMasterRecDoc::SaveMaster()
{
    const char* key = "master-rec-doc/errors/in-save-master-record-0";
    try
    {
        db::Recordset* master = GetMasterRecordset();
        if (master->GetEditMode() == db::Recordset::EditMode::None)
            return false;
        if (!ConfirmEndEdit())
            return false;
        // A read-only form writes nothing; there is nothing of it to keep.
        if (IsReadOnly())
            return true;
        UpdateViews(nullptr, hint::kSaveMaster);
        UpdateViews(nullptr, hint::kSaveMasterAgain);
        key = "master-rec-doc/errors/in-save-master-record-1";
        if (!ValidateMaster(*master))
            return false;
        key = "master-rec-doc/errors/in-save-master-record-2";
        // The header and what goes with it are one change: all of it or, after a failure, none,
        // with the form still holding what was entered. What fails inside is told once the
        // transaction has ended.
        CHeldErrorReports held;
        std::unique_ptr<db::Transaction> together;
        if (!BeginTogether(together))
            return false;
        // A new document's lines were written before its header, under the ID it reserved: the
        // header goes in only while every line the form holds is still there, checked in the
        // header's own transaction. Lines another workstation deleted meanwhile never leave an
        // empty document behind. The refusal is a report, told once every transaction around the
        // save is over.
        db::Recordset* details = GetRecordset();
        if (IsNewMaster() && details && details->IsOpen() && GetAppDatabase() &&
            (ReadStoredLines(*GetAppDatabase(), *details) < details->GetRecordCount() ||
             !AreHeldLinesStored()))
        {
            together.reset();
            ReportError("master-rec-doc/lines-gone", __FILE__, __LINE__, GetTitle());
            return false;
        }
        const EnteredMasterRow entered = KeepEnteredMasterRow(*master);
        try
        {
            BeforeMasterWrite(*master);
            master->Update();
            AfterMasterWrite(*master);
            if (together)
                together->Commit();
        }
        catch (const db::Exception&)
        {
            together.reset();
            PutBackEnteredMasterRow(*master, entered);
            throw;
        }
        catch (const CUserException&)
        {
            // A step said why it could not go on: the same, without another report.
            together.reset();
            PutBackEnteredMasterRow(*master, entered);
            return false;
        }
        // The header is stored (unless a transaction around the save still may undo it): its
        // lines are the form's as any stored form's are.
        if (!GetAppDatabase() || GetAppDatabase()->GetTransactionDepth() == 0)
            m_heldLines.clear();
        try
        {
            master->SetBookmark(master->GetLastModifiedBookmark());
        }
        catch (const db::Exception&)
        {
            master->MoveFirst();
        }
        return true;
    }
    catch (const db::Exception& error)
    {
        // A header another workstation deleted meanwhile is told in words; anything else with
        // the step it failed in.
        if (!TellIfRecordDeletedElsewhere(error))
            ReportDaoError(error, key, wxString(), __FILE__, __LINE__);
        return false;
    }
}

void CMasterRecDoc::OnRowAdded()
{
    try
    {
        db::Recordset* lines = GetRecordset();
        if (!IsNewMaster() || !lines || lines->GetEditMode() != db::Recordset::EditMode::None || lines->IsBOF() ||
            lines->IsEOF())
            return;
        const long line = GetRowKey(*lines);
        if (line > 0)
            m_heldLines.insert(line);
    }
    catch (const db::Exception&)
    {
        // A line that cannot be read now was not just stored by this form.
    }
}

void CMasterRecDoc::OnRowDeleted(long key)
{
    m_heldLines.erase(key);
}

void CMasterRecDoc::HoldLines(const std::vector<long>& keys, bool replace)
{
    if (replace)
        m_heldLines.clear();
    m_heldLines.insert(keys.begin(), keys.end());
}

bool CMasterRecDoc::AreHeldLinesStored()
{
    db::Recordset* details = GetRecordset();
    if (m_heldLines.empty() || !details || !details->IsOpen() || !GetAppDatabase())
        return true;
    std::set<long> stored;
    ReadStoredLines(*GetAppDatabase(), *details, &stored);
    return std::all_of(m_heldLines.begin(), m_heldLines.end(), [&stored](long line) { return stored.count(line) > 0; });
}

void CMasterRecDoc::UnlinkMaster(long masterId)
{
    if (!GetTypeName().IsSameAs("transfer", false))
        return;
    db::Database* database = GetAppDatabase();
    if (database)
        database->Execute(MakeSql("UPDATE [Sales] SET [TransferID]=Null WHERE [TransferID]={0}",
                                  IntToText(static_cast<int>(masterId))));
}

void CMasterRecDoc::DeleteDocument()
{
    if (IsReadOnly())
        return;
    if (ui::MessageBox(FormatMessageText("master-rec-doc/confirm-delete-doc", GetTitle()),
                       wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) !=
        ui::IDYES)
        return;
    db::Database* database = GetAppDatabase();
    db::Recordset* master = nullptr;
    long masterId = 0;
    // What the form holds, to be put back when the delete is undone.
    EnteredMasterRow entered;
    try
    {
        master = GetMasterRecordset();
        if (master->GetEditMode() != db::Recordset::EditMode::Add)
            masterId = ReadId(*master);
        entered = KeepEnteredMasterRow(*master);
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__, __LINE__);
        return;
    }
    const bool isNew = IsNewMaster();

    // The links, the lines and the header go together or not at all: a header that stays must
    // keep its lines and the sale lines it took.
    // When the transaction cannot start (another workstation holds the file) nothing is done.
    // What fails inside it is told after it.
    CHeldErrorReports held;
    std::unique_ptr<db::Transaction> transaction;
    if (database)
    {
        try
        {
            transaction = std::make_unique<db::Transaction>(*database);
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__, __LINE__);
            return;
        }
    }
    // Rows still pointing at a deleted header would stay taken by nothing, so a header whose
    // links cannot be freed is not deleted either.
    bool unlinked = true;
    if (masterId > 0)
    {
        try
        {
            UnlinkMaster(masterId);
        }
        catch (const db::Exception& error)
        {
            unlinked = false;
            ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__,
                           __LINE__);
        }
    }
    bool deleted = false;
    if (unlinked)
    {
        try
        {
            if (isNew)
            {
                CancelAddMaster();
            }
            else
            {
                master->CancelUpdate();
                DeleteDetails();
                if (!m_detailsDeleteFailed)
                    master->Delete();
            }
            deleted = !m_detailsDeleteFailed;
        }
        catch (const db::Exception& error)
        {
            ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__,
                           __LINE__);
        }
    }
    if (deleted && transaction)
    {
        try
        {
            transaction->Commit();
        }
        catch (const db::Exception& error)
        {
            // Another workstation read the file past the wait: the commit undoes it all.
            deleted = false;
            ReportDaoError(error, "master-rec-doc/errors/in-doc-delete", wxString(), __FILE__,
                           __LINE__);
        }
    }
    if (!deleted)
    {
        // The form stays open as it was: the rows come back, and so does the header, new or
        // edited, with what it held.
        if (transaction)
        {
            transaction.reset();
            try
            {
                GetRecordset()->Requery();
            }
            catch (const db::Exception&)
            {
            }
            PutBackEnteredMasterRow(*master, entered);
        }
        return;
    }
    CloseWindow();
}

bool CMasterRecDoc::CanCloseFrame()
{
    if (!CRecordsetDoc::ConfirmEndEdit())
        return false;
    const bool isNew = IsNewMaster();
    const wxString key =
        isNew ? "master-rec-doc/confirm-new-doc-close" : "master-rec-doc/confirm-edit-doc-close";
    switch (ui::MessageBox(FormatMessageText(key, GetTitle()), wxString(),
                           ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION))
    {
    case ui::IDNO:
        if (isNew)
            CancelAddMaster();
        else
            OnEditFinished();
        return true;
    case ui::IDYES:
        try
        {
            if (!SaveMaster())
                return false;
        }
        catch (const CUserException&)
        {
            return false;
        }
        OnEditFinished();
        return true;
    default:
        return false;
    }
}

void CMasterRecDoc::OnCloseDocument()
{
    if (m_closed)
        return;
    m_closed = true;
    CRecordsetDoc::OnCloseDocument();
    if (m_newHeaderId > 0 && GetRecordDocHooks().markNewDocument)
        GetRecordDocHooks().markNewDocument(GetTypeName(), m_newHeaderId, false);
    if (!m_existing)
        return;
    // The lock belongs to the type, which the read-only form of an invoice shares with the one
    // that edits: whichever of them stays open still holds it.
    for (CMasterRecDoc* other : OpenDocuments())
    {
        if (other != this && !other->m_closed && other->m_existing &&
            other->GetTypeName().IsSameAs(GetTypeName(), false))
            return;
    }
    if (GetRecordDocHooks().unlockDocumentType)
        GetRecordDocHooks().unlockDocumentType(GetTypeName());
}

void CMasterRecDoc::OnSaveAndClose()
{
    if (!SaveMaster())
        return;
    OnEditFinished();
    CloseWindow();
}

void CMasterRecDoc::OnSaveAndNew()
{
    if (!SaveMaster())
        return;
    const wxString typeName = GetTypeName();
    const auto openDocument = GetRecordDocHooks().openDocumentByType;
    OnEditFinished();
    CloseWindow(); // the document may be gone after this
    if (openDocument)
        openDocument(typeName);
}

bool CMasterRecDoc::OnCommand(int id)
{
    if (id != ID_MASTER_SAVE_AND_CLOSE && id != ID_MASTER_SAVE_AND_NEW &&
        id != ID_MASTER_DELETE_DOCUMENT)
        return CRecordsetDoc::OnCommand(id);
    try
    {
        if (id == ID_MASTER_SAVE_AND_CLOSE)
            OnSaveAndClose();
        else if (id == ID_MASTER_SAVE_AND_NEW)
            OnSaveAndNew();
        else
            DeleteDocument();
    }
    catch (const CUserException&)
    {
        // refused input: the form stays open with what was entered
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
    return true;
}

bool CMasterRecDoc::IsCommandEnabled(int id, bool& handled)
{
    switch (id)
    {
    case ID_MASTER_SAVE_AND_CLOSE:
    case ID_MASTER_SAVE_AND_NEW:
        handled = true;
        return true;
    case ID_MASTER_DELETE_DOCUMENT:
        handled = true;
        return !IsReadOnly();
    case ID_RECORD_ALT_NEW:
        handled = true;
        return !IsReadOnly() && GetRecordDocHooks().addDetailLine &&
               GetRecordDocHooks().addDetailLine(*this, false);
    default:
        return CRecordsetDoc::IsCommandEnabled(id, handled);
    }
}

void CMasterRecDoc::OnAltNewRecord()
{
    if (!IsReadOnly() && GetRecordDocHooks().addDetailLine)
        GetRecordDocHooks().addDetailLine(*this, true);
}

void CMasterFormListener::OnUpdate(long hintValue, void*)
{
    if (!m_masterDocument)
        return;
    try
    {
        db::Recordset* master = m_masterDocument->GetMasterRecordset();
        const bool hasRow = master->IsOpen() && !master->IsBOF() && !master->IsEOF();
        if (hintValue & hint::kBitMaster)
        {
            if (master->GetEditMode() == db::Recordset::EditMode::Add || hasRow)
            {
                if (hintValue & hint::kBitSave)
                    SaveToRecord(*master);
                else
                    LoadFromRecord(*master);
            }
        }
        if ((hintValue & hint::kBitDetailFamily) &&
            (hintValue & (hint::kBitWriteMaster | hint::kBitLoadMaster)) && hasRow)
        {
            if (hintValue & hint::kBitWriteMaster)
                SaveToRecord(*master);
            if (hintValue & hint::kBitLoadMaster)
                LoadFromRecord(*master);
        }
    }
    catch (const db::Exception&)
    {
    }
    catch (const CUserException&)
    {
        throw CUserException();
    }
}
