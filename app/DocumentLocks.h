#pragma once
// Document-type locks in [Locks]: one row per document type being edited, keyed by the process
// identifier of the instance that edits it, so that two workstations (or two instances on one
// computer) never edit existing documents of the same type at the same time. The row survives a
// crash of its holder; clearing all locks frees it then.
//
// The process identifier is also the name of the instance's mark of presence beside the database
// file (db::PresenceMark), which the start-up takes: it tells which holders still run.

#include <utility>
#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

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
    // What clearing took away: the locks of document types with the instances that held them, and
    // how many marks of new documents of workstations that no longer run.
    struct ClearedLocks
    {
        std::vector<std::pair<wxString, wxString>> locks;  // lock name, holder
        long marks = 0;
    };
    // Deletes the locks of the document types, and the marks of new documents of the workstations
    // that no longer run (whose mark of presence beside the file is gone); the marks of running
    // ones stay. Only an administrator may: anyone else is told so and nothing changes. What went
    // is given in cleared.
    bool ClearAllLocks(bool administrator, ClearedLocks* cleared = nullptr);
    // What the user who cleared the locks is told: each lock released and who held it (this
    // workstation named as such), the marks removed, or that there was nothing to release.
    wxString MakeClearedText(const ClearedLocks& cleared) const;
    // The computer of a process identifier (what comes before its start time); the identifier
    // itself when it has no start time.
    static wxString GetHolderComputer(const wxString& processId);
    // Deletes the marks of new documents of the workstations that no longer run, and nothing else:
    // the lines those marks kept are then what is left of a form that will never be saved. Throws
    // db::Exception.
    void ClearEndedMarks();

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
    // The holders of marks of new documents whose mark of presence is gone (or who have none).
    std::vector<wxString> GetEndedMarkHolders();
    // The number of marks deleted.
    long DeleteMarksOf(const std::vector<wxString>& holders);

    db::Database& m_database;
    wxString m_processId;
};
