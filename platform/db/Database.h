#pragma once
// An open database file: an encrypted SQLite file that speaks Jet SQL through the translator.
// One connection per object; a background thread takes a connection of its own
// (OpenSecondConnection). Several workstations may open the same file on a shared folder.
//
// Every open Database marks its file as in use, with a shared lock on a small file beside it
// (the database's path + ".users"), which lives as long as the connection and goes with the
// process however it ends. ExclusiveUse sees those marks: it is what tells a compaction that some
// other connection, in this process, another one or on another computer, has the file open.
// The marks belong to the file, not to the name it was opened by: the mark file lies beside the
// file that a path names once every link on the way is followed (ResolvePath), so that two
// workstations that reach one file by different names see each other's marks. It is made with the
// database file's own permissions and group, so that every user who may write the file may mark
// it; a shared mark needs only read access to it.

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/db/Exception.h"
#include "platform/db/FieldType.h"

namespace db {

namespace detail {
class Connection;
}

// What a copy does with a file that is already under its name.
enum class ExistingCopy
{
    kReplace, // the whole copy takes its place
    kKeep,    // it stays, and the copy takes the first free of stem + "_2", "_3", … + extension
};

// While it lives, the key an Open on this thread derives from the password (the slow part of
// opening a file) is kept for one Open of the same file with the same password on another thread,
// which takes it instead of deriving it again, and waits for it while it is being derived: a start
// can open the file ahead on a thread of its own while other set-up runs. A kept key is wiped when
// it is taken, or by ForgetKeptKeys.
class KeyKeeping
{
public:
    KeyKeeping();
    ~KeyKeeping();
    KeyKeeping(const KeyKeeping&) = delete;
    KeyKeeping& operator=(const KeyKeeping&) = delete;
};

// Wipes the kept keys nobody took.
void ForgetKeptKeys();

class Database
{
public:
    // Opens an existing file; never creates one (kErrorFileNotFound). A wrong password is
    // kErrorWrongPassword. Linked tables recorded in the file are attached again.
    static std::unique_ptr<Database> Open(const wxString& path, const wxString& password);
    // Makes a new, empty encrypted file; fails when the file already exists.
    static std::unique_ptr<Database> Create(const wxString& path, const wxString& password);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Close();
    bool IsOpen() const;
    wxString GetPath() const;

    // Runs one Jet statement with failure on error: it applies whole or not at all.
    void Execute(const wxString& jetSql);
    long GetRecordsAffected() const;

    // Tables (local tables and links; names compare without case).
    bool TableExists(const wxString& name) const;
    // Whether the name is a link to another file's table (not a local table).
    bool IsLinkedTable(const wxString& name) const;
    std::vector<wxString> GetTableNames() const; // local tables and links, without the layer's own
    void CreateTable(const wxString& name, const std::vector<FieldInfo>& fields);
    void DeleteTable(const wxString& name); // a table or a link
    std::vector<FieldInfo> GetTableFields(const wxString& name) const;
    // The indexes of the file's own tables (not of links), each with its table, its name (as Jet
    // names it, within its table) and its columns in their order (a computed column as an empty
    // name); the tables' keys are not among them.
    struct IndexInfo
    {
        wxString table;
        wxString name;
        std::vector<wxString> columns;
        bool unique = false;
    };
    std::vector<IndexInfo> GetIndexes() const;

    // Inside an open transaction, for statements that move much of a table: the indexes of the
    // tables (their keys aside) are dropped, `work` runs on the tables alone, and each index is
    // made again from its own definition, in one sort instead of a change per row (`made` is told
    // after each, with how many there are). When `work` throws, the indexes are not made again:
    // the caller's rollback brings them back with everything else.
    void RebuildIndexesAround(const std::vector<wxString>& tables, const std::function<void()>& work,
                              const std::function<void(size_t made, size_t total)>& made = {});

    // The most of the file's pages the engine keeps in memory for this connection, in kilobytes;
    // 0 gives back the usual 16 MB. A cache is filled only as pages are read: a small file
    // never takes it all. Nothing fails: it only changes how often a page is read again.
    void SetPageCacheKilobytes(int kilobytes) noexcept;

    // Runs the Jet statements given (CREATE INDEX …) in their order; `made` is told before each
    // statement and after the last with how many ran.
    void CreateIndexes(const std::vector<wxString>& statements,
                       const std::function<void(size_t made, size_t total)>& made = {});

    // Work tables of this connection alone: each named table gets an empty temporary copy with
    // the same columns that hides the shared table from this connection's statements until it
    // closes, so that two workstations filling the same work table never see each other's rows.
    // A table that has its copy already keeps it (and its rows). kErrorItemNotFound for a name
    // that is no local table.
    void UsePrivateTables(const std::vector<wxString>& names);

    // Saved queries: views made from the translation. The Jet text as written and the types of
    // the computed columns are kept in the layer's own table MSysQueryDefs (links in MSysLinks,
    // the source's password included, inside this encrypted file); the table list leaves both out.
    void CreateQueryDef(const wxString& name, const wxString& jetSql);
    void DeleteQueryDef(const wxString& name);
    bool QueryDefExists(const wxString& name) const;
    wxString GetQueryDefSql(const wxString& name) const;
    // The names of the saved queries, in order of name.
    std::vector<wxString> GetQueryDefNames() const;

    // Links the table sourceTable of another encrypted file under linkName; an existing link or
    // table of that name is replaced. Links survive reopening. Rows are written through a link by
    // recordsets and by INSERT, UPDATE and DELETE statements whose target is the link.
    void CreateLinkedTable(const wxString& linkName, const wxString& sourcePath,
                           const wxString& password, const wxString& sourceTable);

    // Copies src into a new file dst (which must not exist), dropping free pages.
    static void Compact(const wxString& src, const wxString& dst, const wxString& password);
    // A consistent copy of the open file, with the same password. The file is read in steps
    // (detail::CopyFile): other connections' commits wait for the copy a moment at most, and a
    // file that they changed during every pass of the copy fails it with kErrorCopyKeptChanging.
    // The copy is written under a name of its own beside the path and takes the path only when
    // whole; a file already there is replaced or kept, as `existing` says. Gives the path of the
    // copy.
    wxString BackupTo(const wxString& path, ExistingCopy existing = ExistingCopy::kReplace);

    // The engine's check of the whole file: true when it found nothing wrong; otherwise false with
    // what it found in problems.
    bool CheckIntegrity(wxString* problems = nullptr);

    // Nested transactions are savepoints inside the outer one.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int GetTransactionDepth() const;

    // How long a statement waits for a file another workstation holds before it fails with
    // kErrorLocked (10 seconds unless set).
    void SetBusyTimeout(int milliseconds);

    // A way out of a long statement: while a check is set, a statement of this connection that
    // runs asks it about every 30 ms; true stops the statement, which fails with kErrorInterrupted
    // and changes nothing. A write stopped inside a transaction undoes the whole transaction:
    // every statement then fails (kErrorTransaction) until it is rolled back. The check runs
    // inside the statement, on its thread, and must not use this database. An empty check ends
    // the asking. Gives the check that was set before.
    std::function<bool()> SetInterruptCheck(std::function<bool()> check);

    // Another connection to the same file, for a background thread.
    std::unique_ptr<Database> OpenSecondConnection() const;

    // The layer's own plumbing for recordsets.
    const std::shared_ptr<detail::Connection>& GetConnection() const { return m_connection; }

private:
    Database(std::shared_ptr<detail::Connection> connection, int useMark);
    static std::unique_ptr<Database> OpenMarked(const wxString& path, const wxString& password, bool create);

    std::shared_ptr<detail::Connection> m_connection;
    int m_useMark; // the descriptor that holds the in-use lock; -1 when the mark could not be made
};

// One file under two names (another spelling of its path, a link to it or to a folder above it):
// both exist and have the same device and inode.
bool SameFile(const wxString& a, const wxString& b);

// The path of the file a path names once every link on its way is followed (of a file not there
// yet, its folder's; the path as given when not even that can be followed). What replaces a file
// in its folder (a compaction's rename) replaces the file itself there, not a link to it.
wxString ResolvePath(const wxString& path);
// Whether the file has names in other folders that no link leads from (hard links): the marks
// beside the file lie beside one of its names, and a workstation that came by another one looks
// beside that.
bool HasOtherNames(const wxString& path);

// The file for the holder alone while the object lives: no Database can open it meanwhile
// (kErrorInUse). Throws kErrorInUse when some connection has the file open now; kErrorFileNotFound
// when the mark beside the file cannot be made or written (a folder without the right to write, a
// mark file this user may only read).
class ExclusiveUse
{
public:
    explicit ExclusiveUse(const wxString& path);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

private:
    int m_descriptor;
};

// A workstation's mark beside the file (in the same ".users" file), held while the object lives and
// gone with the process however it ends: others learn from it that the workstation of that name
// still runs. It never keeps a compaction from the file. Read access to the mark file is enough.
// A mark that cannot be made (no mark file and a folder without the right to write, or a mark file
// this user may not read) is no error: IsHeld says so, and the workstation must not let others
// take its absence for its end.
class PresenceMark
{
public:
    PresenceMark(const wxString& databasePath, const wxString& name);
    ~PresenceMark();
    PresenceMark(const PresenceMark&) = delete;
    PresenceMark& operator=(const PresenceMark&) = delete;

    bool IsHeld() const { return m_descriptor >= 0; }

    // Whether the workstation of that name holds its mark now; true as well when the marks cannot
    // be read, so that nothing of a workstation that may run is taken for left over.
    static bool IsPresent(const wxString& databasePath, const wxString& name);

private:
    int m_descriptor;
};

// Sets an interrupt check for the life of the scope and puts the one before back.
class InterruptCheck
{
public:
    InterruptCheck(Database& database, std::function<bool()> check);
    ~InterruptCheck();
    InterruptCheck(const InterruptCheck&) = delete;
    InterruptCheck& operator=(const InterruptCheck&) = delete;

private:
    Database& m_database;
    std::function<bool()> m_previous;
};

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();

private:
    Database& m_database;
    bool m_active;
};

} // namespace db
