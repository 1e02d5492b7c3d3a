#pragma once
// Document-type locks in [Locks]: one row per document type being edited, keyed by the process
// identifier of the instance that edits it, so that two workstations (or two instances on one
// computer) never edit existing documents of the same type at the same time. The row survives a
// crash of its holder; clearing all locks frees it then.
//
// Rows of [Locks] also mark new documents being composed ("new reserv 1234"), whose lines wait
// under a header that does not exist yet. Such a row may go (and its lines with it) only once its
// holder has ended, and the one judge of that is GetHolderState:
// - A workstation of this release holds a mark of presence beside the database file
//   (CWorkstationPresence, taken by the start-up), and says so in the name it writes in its rows:
//   its process identifier followed by "+presence". Its mark gone, it has ended.
// - A holder without that ending makes no mark others can see: a workstation of an earlier
//   release, or one whose mark could not be made or seen. Nothing tells whether it runs; its rows
//   stay until the administrator's "Снять все блокировки" asks whether to remove them.
// Earlier releases read and write [Locks] with their own statements and keep working: the names
// they write are plain process identifiers, and a name ending in "+presence" is a text to them.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

namespace db {
class Database;
class PresenceMark;
}

// This workstation's presence on the database file, held while the object lives and gone with the
// process however it ends.
class CWorkstationPresence
{
public:
    CWorkstationPresence(const wxString& databasePath, const wxString& processId);
    ~CWorkstationPresence();
    CWorkstationPresence(const CWorkstationPresence&) = delete;
    CWorkstationPresence& operator=(const CWorkstationPresence&) = delete;

    // The name under which the workstation writes its rows in [Locks]: the process identifier
    // followed by "+presence" when its mark is held where every workstation looks for it, the bare
    // identifier when the mark could not be made or may not be seen (a file with hard links in other
    // folders): then nobody takes its rows for those of an ended workstation.
    const wxString& GetHolderName() const { return m_holderName; }

private:
    std::unique_ptr<db::PresenceMark> m_mark;
    wxString m_holderName;
};

class CDocumentLocks
{
public:
    enum class LockResult
    {
        AlreadyHeld,  // this instance held it before
        Taken,        // this instance has just taken it
        Refused,      // another instance holds it, or took it first
    };

    // The database is observed, not owned.
    CDocumentLocks(db::Database& database, const wxString& processId);

    // Holds or takes the lock of the type (a lock name: "reserv", "transfer").
    LockResult Lock(const wxString& lockName);
    // The second step of Lock, once it saw the type free: the row is inserted, and refused
    // (reported) when another instance inserted one in the meantime.
    LockResult InsertLock(const wxString& lockName);
    bool LockDocumentType(const wxString& lockName) { return Lock(lockName) != LockResult::Refused; }
    // Deletes the row only when this instance holds it.
    void UnlockDocumentType(const wxString& lockName);
    // What clearing took away: the locks of document types with the instances that held them, how
    // many marks of new documents of workstations that no longer run, and how many of those
    // documents went with their marks.
    struct ClearedLocks
    {
        std::vector<std::pair<wxString, wxString>> locks;  // lock name, holder
        long marks = 0;
        long documents = 0;
    };
    // What goes with the marks of new documents that are removed, in the transaction that removes
    // them: given the names of the rows removed, it removes the documents they say are no
    // documents of anyone any more, and gives their number. Throws db::Exception, which undoes the
    // removal of the marks too.
    using RemovedMarksFollower = std::function<long(db::Database& database, const std::vector<wxString>& removed)>;
    // Deletes the locks of the document types, and the marks of new documents of the workstations
    // that have ended, with what follow removes with them; the marks of running ones stay. The
    // marks of holders whose end cannot be known (HolderState::Unknown) go only when the
    // administrator, asked first, says so. Only an administrator may: anyone else is told so and
    // nothing changes. What went is given in cleared.
    bool ClearAllLocks(bool administrator, ClearedLocks* cleared = nullptr, const RemovedMarksFollower& follow = {});
    // What the user who cleared the locks is told: each lock released and who held it (this
    // workstation named as such), the marks removed, or that there was nothing to release.
    wxString MakeClearedText(const ClearedLocks& cleared) const;
    // The computer of a process identifier (what comes before its start time); the identifier
    // itself when it has no start time.
    static wxString GetHolderComputer(const wxString& processId);

    // Whether the program that wrote a holder's name in a row of [Locks] still runs.
    enum class HolderState
    {
        Running,  // its mark of presence is held (or the marks cannot be read), or it is this one
        Ended,    // it marks its presence and its mark is gone, or the row names nobody
        Unknown,  // it makes no mark of presence: nothing tells
    };
    // The one judge of whether a holder has ended, for every clean-up of what holders leave in
    // [Locks] and of what their rows keep: a holder is taken for ended only on evidence that holds
    // for every kind of workstation (another OS user, a path through a link, a killed one), never
    // because no mark was found for one that may be unable to make it. Reads only the marks of
    // presence beside the database file.
    HolderState GetHolderState(const wxString& holder) const;
    bool IsHolderEnded(const wxString& holder) const { return GetHolderState(holder) == HolderState::Ended; }
    // The name a holder that keeps a mark of presence writes (CWorkstationPresence), and whether a
    // name is one.
    static wxString MakePresentHolder(const wxString& processId);
    static bool MarksPresence(const wxString& holder);

    // Deletes the marks of new documents of the workstations that have ended, with what follow
    // removes with them, in one transaction: the lines those marks kept are then what is left of a
    // form that will never be saved. Throws db::Exception.
    void ClearEndedMarks(const RemovedMarksFollower& follow = {});

    // A new form of a locked type ("reserv", "transfer") writes its lines under the header ID it
    // reserved before the header itself exists. While it is open it says so in a row of its own
    // ("new transfer 1234"), so that no workstation takes its lines for those of a deleted header;
    // mark false removes the row. Failures are not shown: the row only protects the lines.
    void MarkNewDocument(const wxString& typeName, long headerId, bool mark);
    // The row's name for a lock name and header ID.
    static wxString GetNewDocumentMark(const wxString& lockName, long headerId);

    // The process identifier holding the lock; empty when the type is free.
    wxString GetHolder(const wxString& lockName);
    const wxString& GetProcessId() const { return m_processId; }

    // The lock a document type opened with a filter takes ("transfer_ro" takes "transfer"; the
    // prefixes compare with case); empty for types that take none.
    static wxString GetLockName(const wxString& typeName);
    // The document type's name in the refusal ("Накладная перемещения").
    static wxString GetLockCaption(const wxString& lockName);
    // What a user is told when another instance holds the lock.
    static wxString MakeRefusalText(const wxString& caption);

private:
    // The holders of marks of new documents that have ended, and those whose end cannot be known.
    struct MarkHolders
    {
        std::vector<wxString> ended;
        std::vector<wxString> unknown;
    };
    MarkHolders GetMarkHolders();
    // Whether the administrator lets the marks of the holders whose end cannot be known go.
    bool ConfirmUnknownMarks(const std::vector<wxString>& holders) const;
    // Deletes the marks of the holders, inside the caller's transaction; the names of the rows
    // deleted.
    std::vector<wxString> DeleteMarksOf(const std::vector<wxString>& holders);

    db::Database& m_database;
    wxString m_processId;
};
