#include "app/DocumentLocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/regex.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ui/MessageBox.h"

CDocumentLocks::CDocumentLocks(db::Database& database, const wxString& processId)
    : m_database(database), m_processId(processId)
{
}

wxString CDocumentLocks::GetHolder(const wxString& lockName)
{
    return SelectString(m_database, "SELECT [ProcessID] FROM [Locks] WHERE [LockObject]=" +
                                        SqlTextLiteral(lockName));
}

CDocumentLocks::LockResult CDocumentLocks::Lock(const wxString& lockName)
{
    const wxString holder = GetHolder(lockName);
    if (holder == m_processId)
        return LockResult::AlreadyHeld;
    if (!holder.empty())
        return LockResult::Refused;
    return InsertLock(lockName);
}

CDocumentLocks::LockResult CDocumentLocks::InsertLock(const wxString& lockName)
{
    const wxString insert = "INSERT INTO [Locks] ([LockObject], [ProcessID]) VALUES (" + SqlTextLiteral(lockName) +
                            ", " + SqlTextLiteral(m_processId) + ")";
    try
    {
        m_database.Execute(insert);
        return LockResult::Taken;
    }
    catch (const db::Exception& error)
    {
        // The unique index on LockObject lets only the first of two simultaneous inserts through:
        // the other one lost the race, which is the refusal and nothing more, even when the
        // winner has already released the lock by the time this one looks. Any other failure is
        // reported.
        if (error.GetCode() != db::kErrorConstraint)
        {
            ReportDaoError(error, "app/errors/cannot-execute-query", insert, __FILE__, __LINE__);
            return LockResult::Refused;
        }
        return GetHolder(lockName) == m_processId ? LockResult::AlreadyHeld : LockResult::Refused;
    }
}

void CDocumentLocks::UnlockDocumentType(const wxString& lockName)
{
    ExecuteSql(m_database, "DELETE * FROM [Locks] WHERE [LockObject]=" + SqlTextLiteral(lockName) +
                               " AND [ProcessID]=" + SqlTextLiteral(m_processId));
}

namespace {

const char* const kNewDocumentMarks = "[LockObject] LIKE 'new *'";
// What ends the name of a holder that keeps a mark of presence; no computer's name holds a "+".
const char* const kPresenceSuffix = "+presence";

} // namespace

CWorkstationPresence::CWorkstationPresence(const wxString& databasePath, const wxString& processId)
    : m_mark(std::make_unique<db::PresenceMark>(databasePath, CDocumentLocks::MakePresentHolder(processId))),
      // A file of several names has marks beside each: one made beside this name is not seen by
      // workstations that came by another.
      m_holderName(m_mark->IsHeld() && !db::HasOtherNames(databasePath) ? CDocumentLocks::MakePresentHolder(processId)
                                                                          : processId)
{
}

CWorkstationPresence::~CWorkstationPresence() = default;

wxString CDocumentLocks::MakePresentHolder(const wxString& processId)
{
    return processId + kPresenceSuffix;
}

bool CDocumentLocks::MarksPresence(const wxString& holder)
{
    return holder.EndsWith(kPresenceSuffix);
}

CDocumentLocks::HolderState CDocumentLocks::GetHolderState(const wxString& holder) const
{
    // No workstation writes a row without its name.
    if (holder.empty())
        return HolderState::Ended;
    if (holder == m_processId)
        return HolderState::Running;
    // A mark that was never made is no sign of an end.
    if (!MarksPresence(holder))
        return HolderState::Unknown;
    return db::PresenceMark::IsPresent(m_database.GetPath(), holder) ? HolderState::Running : HolderState::Ended;
}

CDocumentLocks::MarkHolders CDocumentLocks::GetMarkHolders()
{
    MarkHolders found;
    db::Recordset holders(m_database);
    holders.Open(db::Recordset::OpenType::Snapshot,
                 wxString("SELECT DISTINCT [ProcessID] FROM [Locks] WHERE ") + kNewDocumentMarks, db::ForwardOnlyOption);
    for (; !holders.IsEOF(); holders.MoveNext())
    {
        const wxString holder = VariantToText(holders.GetFieldValue(0));
        switch (GetHolderState(holder))
        {
        case HolderState::Ended: found.ended.push_back(holder); break;
        case HolderState::Unknown: found.unknown.push_back(holder); break;
        case HolderState::Running: break;
        }
    }
    return found;
}

bool CDocumentLocks::ConfirmUnknownMarks(const std::vector<wxString>& holders) const
{
    if (holders.empty())
        return false;
    std::vector<wxString> computers;
    wxString named;
    for (const wxString& holder : holders)
    {
        const wxString computer = GetHolderComputer(holder);
        if (std::find(computers.begin(), computers.end(), computer) != computers.end())
            continue;
        computers.push_back(computer);
        named += (named.empty() ? "" : ", ") + computer;
    }
    return ui::MessageBox(FormatMessageText("locks/ask-unknown-marks", named), wxString(),
                          ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

std::vector<wxString> CDocumentLocks::DeleteMarksOf(const std::vector<wxString>& holders)
{
    std::vector<wxString> deleted;
    for (const wxString& holder : holders)
    {
        const wxString rows = wxString(" FROM [Locks] WHERE ") + kNewDocumentMarks + " AND " +
                              (holder.empty() ? wxString("[ProcessID] Is Null") : "[ProcessID]=" + SqlTextLiteral(holder));
        {
            db::Recordset names(m_database);
            names.Open(db::Recordset::OpenType::Snapshot, "SELECT [LockObject]" + rows, db::ForwardOnlyOption);
            for (; !names.IsEOF(); names.MoveNext())
                deleted.push_back(VariantToText(names.GetFieldValue(0)));
        }
        m_database.Execute("DELETE *" + rows);
    }
    return deleted;
}

bool CDocumentLocks::ClearAllLocks(bool administrator, ClearedLocks* cleared, const RemovedMarksFollower& follow)
{
    // Clearing takes the locks away from whoever edits now, so it is not for every user.
    if (!administrator)
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    // The lock of a document type goes, whoever holds it: the administrator frees it. The mark of
    // a new document stays while the workstation composing it still runs, or its lines would be
    // taken for those of a deleted header and go at the next exit of any workstation.
    try
    {
        MarkHolders holders = GetMarkHolders();
        // Asked before the transaction: no question while the file is held for the others.
        if (ConfirmUnknownMarks(holders.unknown))
            holders.ended.insert(holders.ended.end(), holders.unknown.begin(), holders.unknown.end());
        const std::vector<wxString>& ended = holders.ended;
        ClearedLocks result;
        db::Transaction together(m_database);
        {
            // Read inside the transaction: what is reported is exactly what goes.
            db::Recordset locks(m_database);
            locks.Open(db::Recordset::OpenType::Snapshot,
                       wxString("SELECT [LockObject], [ProcessID] FROM [Locks] WHERE NOT (") + kNewDocumentMarks +
                           ") ORDER BY [LockObject]",
                       db::ForwardOnlyOption);
            for (; !locks.IsEOF(); locks.MoveNext())
                result.locks.emplace_back(VariantToText(locks.GetFieldValue(0)), VariantToText(locks.GetFieldValue(1)));
        }
        m_database.Execute(wxString("DELETE * FROM [Locks] WHERE NOT (") + kNewDocumentMarks + ")");
        const std::vector<wxString> removed = DeleteMarksOf(ended);
        result.marks = long(removed.size());
        if (follow && !removed.empty())
            result.documents = follow(m_database, removed);
        together.Commit();
        if (cleared)
            *cleared = std::move(result);
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "app/errors/cannot-execute-query", error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}

wxString CDocumentLocks::MakeClearedText(const ClearedLocks& cleared) const
{
    if (cleared.locks.empty() && cleared.marks == 0)
        return GetMessageText("locks/cleared-nothing");
    wxString lines;
    for (const auto& [lockName, holder] : cleared.locks)
    {
        const wxString caption = GetLockCaption(lockName).empty() ? lockName : GetLockCaption(lockName);
        lines += "\n" + (holder == m_processId ? FormatMessageText("locks/cleared-own", caption)
                                                : FormatMessageText("locks/cleared-lock", caption,
                                                                    GetHolderComputer(holder)));
    }
    if (cleared.marks > 0)
        lines += "\n" + FormatMessageText("locks/cleared-marks", int(cleared.marks));
    if (cleared.documents > 0)
        lines += "\n" + FormatMessageText("locks/cleared-documents", int(cleared.documents));
    return GetMessageText("locks/cleared") + lines;
}

wxString CDocumentLocks::GetHolderComputer(const wxString& processId)
{
    const wxString name = MarksPresence(processId) ? processId.Left(processId.length() - strlen(kPresenceSuffix))
                                                   : processId;
    // "_%Y_%m_%d_%H_%M_%S_" and the number follow the computer's name.
    static const wxRegEx startAndNumber("_[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]+$");
    size_t start = 0;
    size_t length = 0;
    if (startAndNumber.Matches(name) && startAndNumber.GetMatch(&start, &length) && start > 0)
        return name.Left(start);
    return name;
}

void CDocumentLocks::ClearEndedMarks(const RemovedMarksFollower& follow)
{
    if (GetMarkHolders().ended.empty())
        return;
    // Read again inside the transaction: what goes is exactly what the holders left.
    db::Transaction together(m_database);
    const std::vector<wxString> removed = DeleteMarksOf(GetMarkHolders().ended);
    if (follow && !removed.empty())
        follow(m_database, removed);
    together.Commit();
}

void CDocumentLocks::MarkNewDocument(const wxString& typeName, long headerId, bool mark)
{
    const wxString lockName = GetLockName(typeName.Lower());
    if (lockName.empty() || headerId <= 0)
        return;
    const wxString name = SqlTextLiteral(GetNewDocumentMark(lockName, headerId));
    try
    {
        if (mark)
            m_database.Execute("INSERT INTO [Locks] ([LockObject], [ProcessID]) VALUES (" + name +
                               ", " + SqlTextLiteral(m_processId) + ")");
        else
            m_database.Execute("DELETE * FROM [Locks] WHERE [LockObject]=" + name +
                               " AND [ProcessID]=" + SqlTextLiteral(m_processId));
    }
    catch (const db::Exception&)
    {
        // Without its row a new form's lines are only as safe as they were before rows existed.
    }
}

wxString CDocumentLocks::GetNewDocumentMark(const wxString& lockName, long headerId)
{
    return wxString::Format("new %s %ld", lockName, headerId);
}

wxString CDocumentLocks::GetLockName(const wxString& typeName)
{
    if (typeName.StartsWith("transfer"))
        return "transfer";
    if (typeName.StartsWith("reserv"))
        return "reserv";
    return wxString();
}

wxString CDocumentLocks::GetLockCaption(const wxString& lockName)
{
    if (lockName == "transfer")
        return wxString::FromUTF8("Накладная перемещения");
    if (lockName == "reserv")
        return wxString::FromUTF8("Карточка обслживания/предварительной записи");
    return lockName;
}

wxString CDocumentLocks::MakeRefusalText(const wxString& caption)
{
    return wxString::FromUTF8("Документ типа '") + caption +
           wxString::FromUTF8(
               "' сейчас редактируется на другом компьютере или в другом экземпляре приложения. "
               "Велмора не позволяет редактировать документы одного типа одновременно разным "
               "пользователям. Пожалуйста, закройте все формы редактирования типа '") +
           caption +
           wxString::FromUTF8(
               "' на другом компьютере и повторите операцию. \n\nЕсли Вы уверены, что доступ к "
               "базе данных осуществляете в данный момент только Вы, и данный тип документов "
               "заблокирован по ошибке, выполните команду меню 'Сценарии->Снять все блокировки'");
}
