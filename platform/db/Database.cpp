#include "platform/db/Database.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "platform/db/Connection.h"
#include "platform/db/FileCopy.h"
#include "platform/db/LeftoverCopies.h"
#include "platform/db/PageCipher.h"

namespace db {

using detail::Connection;
using detail::FromUtf8;
using detail::QuoteName;
using detail::Statement;
using detail::StripBrackets;
using detail::ToUtf8;

namespace {

template <class Action>
auto Guarded(Action&& action) -> decltype(action())
{
    return detail::OnlyLayerErrors(std::forward<Action>(action), [] {});
}

void RemoveIfThere(const wxString& path)
{
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

// The path with every link on its way followed; empty when some part of it is not there.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string Resolved(const std::string& path)
{
    const std::string whole = RealPath(path);
    if (!whole.empty())
        return whole;
    // Not there (yet, or a link to nothing): its folder followed, its name as given.
    const size_t slash = path.find_last_of('/');
    const std::string folder = RealPath(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    if (folder.empty())
        return path;
    return (folder == "/" ? folder : folder + "/") + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The mark beside a database file, and its lock: a lock of the open file description (not of the
// process), so that two connections of one process see each other's, and so that closing some
// other descriptor of the file never drops it.
std::string UseMarkPath(const wxString& databasePath)
{
    return Resolved(ToUtf8(databasePath)) + ".users";
}

// The mark file takes the database file's permissions and group when this user owns it: made by
// the first workstation with its own, it would keep every other user from marking the file.
void LikeTheDatabase(int descriptor, const std::string& databasePath)
{
    struct stat database, mark;
    if (::stat(databasePath.c_str(), &database) != 0 || ::fstat(descriptor, &mark) != 0 || mark.st_uid != ::geteuid())
        return;
    // The database's group may be one this user is not in; a mark that keeps its own permissions
    // can still be read by the others, which is all their marks need.
    if (mark.st_gid != database.st_gid)
        (void)!::fchown(descriptor, static_cast<uid_t>(-1), database.st_gid);
    const mode_t mode = database.st_mode & 0666;
    if ((mark.st_mode & 07777) != mode)
        (void)!::fchmod(descriptor, mode);
}

// The mark file of a database, made when it is missing; opened for reading alone when this user
// may not write it and a shared lock is all that is wanted. -1 when it can be neither.
int OpenMarkFile(const wxString& databasePath, bool forWriting)
{
    const std::string mark = UseMarkPath(databasePath);
    int descriptor = ::open(mark.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        LikeTheDatabase(descriptor, Resolved(ToUtf8(databasePath)));
    else if (!forWriting)
        descriptor = ::open(mark.c_str(), O_RDONLY | O_CLOEXEC);
    return descriptor;
}

bool LockUseMark(int descriptor, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

Exception InUse(const wxString& path)
{
    return Exception(kErrorInUse, "Could not use '" + path + "'; file already in use.");
}

// A shared lock on the mark of the file; -1 when no mark can be made there (a read-only folder:
// such a file is not written by anyone here either). Throws when someone holds it alone.
int TakeSharedUse(const wxString& path)
{
    const int descriptor = OpenMarkFile(path, false);
    if (descriptor < 0)
        return -1;
    if (!LockUseMark(descriptor, F_RDLCK))
    {
        const int error = errno;
        ::close(descriptor);
        if (error == EAGAIN || error == EACCES)
            throw InUse(path);
        return -1;
    }
    return descriptor;
}

const char* JetTypeName(const FieldInfo& field)
{
    switch (field.type)
    {
    case FieldType::Boolean: return "YESNO";
    case FieldType::Byte: return "BYTE";
    case FieldType::Integer: return "SHORT";
    case FieldType::Long: return "LONG";
    case FieldType::Currency: return "CURRENCY";
    case FieldType::Single: return "SINGLE";
    case FieldType::Double: return "DOUBLE";
    case FieldType::Date: return "DATETIME";
    case FieldType::Memo: return "MEMO";
    default: return "TEXT";
    }
}

// Copies the main database of an open connection into the empty file target (made by the caller,
// see CopyBeingWritten) under one read transaction, so the copy is consistent even while other
// workstations write. The connection was opened without the right to create files, and so is
// what it attaches: the file must be there, and empty, which the engine takes for an empty
// database.
void ExportTo(Connection& connection, const wxString& target, const wxString& password)
{
    if (connection.transactionDepth > 0 || !sqlite3_get_autocommit(connection.Handle()))
        throw Exception(kErrorTransaction, "A copy of the database cannot be made inside a transaction.");
    const std::string path = ToUtf8(target);
    {
        Statement attach = connection.Prepare("ATTACH DATABASE ?1 AS velmora_export KEY ?2");
        attach.BindText(1, path);
        attach.BindText(2, ToUtf8(password));
        attach.Step();
    }
    try
    {
        connection.Exec("BEGIN");
        connection.Exec("SELECT count(*) FROM main.sqlite_master");
        connection.Exec("SELECT sqlcipher_export('velmora_export')");
        connection.Exec("COMMIT");
    }
    catch (...)
    {
        sqlite3* db = connection.Handle();
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DETACH DATABASE velmora_export", nullptr, nullptr, nullptr);
        RemoveIfThere(target);
        throw;
    }
    connection.Exec("DETACH DATABASE velmora_export");
}

bool HasFreePages(Connection& connection)
{
    Statement count = connection.Prepare("PRAGMA main.freelist_count");
    return count.Step() && sqlite3_column_int64(count.Get(), 0) > 0;
}

} // namespace

Database::Database(std::shared_ptr<Connection> connection, int useMark)
    : m_connection(std::move(connection)), m_useMark(useMark)
{
}

Database::~Database()
{
    Close();
}

std::unique_ptr<Database> Database::OpenMarked(const wxString& path, const wxString& password, bool create)
{
    return Guarded([&] {
        // Marked before the file is opened, so that a compaction that found no mark never has
        // the file opened under it.
        const int mark = create ? -1 : TakeSharedUse(path);
        try
        {
            auto connection = Connection::Open(path, password, create);
            return std::unique_ptr<Database>(new Database(std::move(connection), create ? TakeSharedUse(path) : mark));
        }
        catch (...)
        {
            if (mark >= 0)
                ::close(mark);
            throw;
        }
    });
}

KeyKeeping::KeyKeeping()
{
    detail::KeepDerivedKeys(true);
}

KeyKeeping::~KeyKeeping()
{
    detail::KeepDerivedKeys(false);
}

void ForgetKeptKeys()
{
    detail::ForgetDerivedKeys();
}

std::unique_ptr<Database> Database::Open(const wxString& path, const wxString& password)
{
    return OpenMarked(path, password, false);
}

std::unique_ptr<Database> Database::Create(const wxString& path, const wxString& password)
{
    return OpenMarked(path, password, true);
}

void Database::Close()
{
    if (!m_connection)
        return;
    while (m_connection->transactionDepth > 0 && m_connection->IsOpen())
    {
        try
        {
            Rollback();
        }
        catch (const Exception&)
        {
            break;
        }
    }
    m_connection->Close();
    if (m_useMark >= 0)
        ::close(m_useMark);
    m_useMark = -1;
}

bool Database::IsOpen() const
{
    return m_connection && m_connection->IsOpen();
}

wxString Database::GetPath() const
{
    return m_connection ? m_connection->GetPath() : wxString();
}

void Database::Execute(const wxString& jetSql)
{
    Guarded([&] {
        const std::string jet = ToUtf8(jetSql);
        m_connection->RunTranslation(m_connection->Translate(jet), jet);
    });
}

void Database::UsePrivateTables(const std::vector<wxString>& names)
{
    Guarded([&] {
        detail::Connection& c = *m_connection;
        bool created = false;
        for (const wxString& name : names)
        {
            const std::string table = c.CanonicalName(StripBrackets(ToUtf8(name)), "table", "main");
            if (table.empty())
                throw Exception(kErrorItemNotFound, "no table " + name);
            detail::Statement shadow =
                c.Prepare("SELECT name FROM sqlite_temp_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
            shadow.BindText(1, table);
            const bool present = shadow.Step();
            shadow.Release();
            if (present)
                continue;
            detail::Statement definition =
                c.Prepare("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1");
            definition.BindText(1, table);
            if (!definition.Step())
                throw Exception(kErrorItemNotFound, "no table " + name);
            const unsigned char* text = sqlite3_column_text(definition.Get(), 0);
            const std::string sql = text ? reinterpret_cast<const char*>(text) : "";
            definition.Release();
            // "CREATE TABLE x (…)" as the file keeps it: the same text, made temporary.
            const size_t keyword = detail::AsciiLower(sql).find("table");
            if (keyword == std::string::npos)
                throw Exception(kErrorInternal, "unreadable definition of " + name);
            c.Exec("CREATE TEMP " + sql.substr(keyword));
            created = true;
        }
        if (created)
            c.SchemaChanged();
    });
}

long Database::GetRecordsAffected() const
{
    return m_connection->recordsAffected;
}

bool Database::TableExists(const wxString& name) const
{
    const std::string plain = StripBrackets(ToUtf8(name));
    return m_connection->FindLink(plain) || m_connection->LocalTableExists(plain);
}

bool Database::IsLinkedTable(const wxString& name) const
{
    return m_connection->FindLink(StripBrackets(ToUtf8(name))) != nullptr;
}

std::vector<wxString> Database::GetTableNames() const
{
    std::vector<wxString> names;
    Statement statement = m_connection->Prepare(
        "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'MSys%' ORDER BY name");
    while (statement.Step())
        names.push_back(FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.Get(), 0))));
    for (const auto& link : m_connection->GetLinks())
        names.push_back(FromUtf8(link.name));
    return names;
}

void Database::CreateTable(const wxString& name, const std::vector<FieldInfo>& fields)
{
    wxString sql = "CREATE TABLE [" + name + "] (";
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const FieldInfo& field = fields[i];
        if (i)
            sql += ", ";
        sql += "[" + field.name + "] ";
        if (field.counter)
            sql += "COUNTER PRIMARY KEY";
        else
        {
            sql += JetTypeName(field);
            if (field.type == FieldType::Text)
                sql += wxString::Format("(%d)", field.size > 0 ? field.size : 255);
            if (field.required)
                sql += " NOT NULL";
        }
    }
    Execute(sql + ")");
}

void Database::DeleteTable(const wxString& name)
{
    const std::string plain = StripBrackets(ToUtf8(name));
    if (m_connection->FindLink(plain))
    {
        m_connection->DropLink(plain);
        return;
    }
    const std::string table = m_connection->CanonicalName(plain);
    if (table.empty())
        throw Exception(kErrorItemNotFound, "No table '" + name + "'.");
    m_connection->Exec("DROP TABLE " + QuoteName(table));
    m_connection->SchemaChanged();
}

std::vector<FieldInfo> Database::GetTableFields(const wxString& name) const
{
    m_connection->CheckSchemaCounter();
    const std::string plain = StripBrackets(ToUtf8(name));
    if (const auto* link = m_connection->FindLink(plain))
        return m_connection->FieldsOf(link->schema, link->sourceTable, link->name);
    std::string table = m_connection->CanonicalName(plain);
    if (table.empty())
        table = m_connection->CanonicalName(plain, "view");
    if (table.empty())
        throw Exception(kErrorItemNotFound, "No table '" + name + "'.");
    std::vector<FieldInfo> fields = m_connection->FieldsOf("main", table, table);
    for (FieldInfo& field : fields)
        if (field.type == FieldType::Unknown)
            field.type = m_connection->SavedQueryHint(table, ToUtf8(field.name));
    return fields;
}

std::vector<Database::IndexInfo> Database::GetIndexes() const
{
    return Guarded([&] {
        std::vector<IndexInfo> indexes;
        Statement statement = m_connection->Prepare(
            "SELECT m.tbl_name, m.name, l.[unique], i.name FROM main.sqlite_master AS m "
            "JOIN pragma_index_list(m.tbl_name, 'main') AS l ON l.name = m.name "
            "JOIN pragma_index_info(m.name, 'main') AS i WHERE m.type = 'index' AND l.origin <> 'pk' "
            "ORDER BY m.name, i.seqno");
        sqlite3_stmt* row = statement.Get();
        const auto text = [row](int column) {
            const unsigned char* value = sqlite3_column_text(row, column);
            return FromUtf8(value ? reinterpret_cast<const char*>(value) : "");
        };
        wxString last;
        while (statement.Step())
        {
            const wxString name = text(1);
            if (indexes.empty() || last != name)
            {
                // Index names belong to their table in Jet: the file keeps them as "table$name".
                const wxString table = text(0);
                wxString jetName = name;
                if (name.Lower().StartsWith(table.Lower() + "$"))
                    jetName = name.Mid(table.length() + 1);
                indexes.push_back({table, jetName, {}, sqlite3_column_int(row, 2) != 0});
                last = name;
            }
            indexes.back().columns.push_back(text(3));
        }
        return indexes;
    });
}

void Database::SetPageCacheKilobytes(int kilobytes) noexcept
{
    // A size only: the engine takes it on an open connection whatever it is doing.
    if (!m_connection->IsOpen())
        return;
    const std::string sql =
        "PRAGMA cache_size = -" + std::to_string(kilobytes > 0 ? kilobytes : detail::kPageCacheKilobytes);
    sqlite3_exec(m_connection->Handle(), sql.c_str(), nullptr, nullptr, nullptr);
}

void Database::CreateIndexes(const std::vector<wxString>& statements,
                             const std::function<void(size_t made, size_t total)>& made)
{
    for (size_t i = 0; i < statements.size(); ++i)
    {
        if (made)
            made(i, statements.size());
        Execute(statements[i]);
    }
    if (made)
        made(statements.size(), statements.size());
}

void Database::RebuildIndexesAround(const std::vector<wxString>& tables, const std::function<void()>& work,
                                    const std::function<void(size_t made, size_t total)>& made)
{
    std::vector<std::string> definitions;
    Guarded([&] {
        detail::Connection& c = *m_connection;
        if (c.transactionDepth == 0)
            throw Exception(kErrorTransaction, "Indexes are dropped and made again only inside a transaction.");
        std::vector<std::string> names;
        for (const wxString& name : tables)
        {
            const std::string table = c.CanonicalName(StripBrackets(ToUtf8(name)), "table", "main");
            if (table.empty())
                throw Exception(kErrorItemNotFound, "No table '" + name + "'.");
            Statement list = c.Prepare("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND "
                                       "sql IS NOT NULL AND tbl_name = ?1 ORDER BY rowid");
            list.BindText(1, table);
            while (list.Step())
            {
                names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 0)));
                // Made again in the file itself, whatever temporary table may share its table's name.
                std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 1));
                const size_t keyword = detail::AsciiLower(sql).find("index");
                if (keyword == std::string::npos)
                    throw Exception(kErrorInternal, "unreadable definition of the index " + FromUtf8(names.back()));
                size_t name = sql.find_first_not_of(" \t\r\n", keyword + 5);
                if (detail::AsciiLower(sql).compare(name, 13, "if not exists") == 0)
                    name = sql.find_first_not_of(" \t\r\n", name + 13);
                definitions.push_back(sql.insert(name, "main."));
            }
        }
        for (const std::string& index : names)
            c.Exec("DROP INDEX main." + QuoteName(index));
        c.SchemaChanged();
    });
    work();
    Guarded([&] {
        // Each index is sorted in memory on this thread: the engine's sort helpers run only with
        // temporary files, which would put the keys on the disk unencrypted.
        for (size_t i = 0; i < definitions.size(); ++i)
        {
            m_connection->Exec(definitions[i]);
            if (made)
                made(i + 1, definitions.size());
        }
        m_connection->SchemaChanged();
    });
}

void Database::CreateQueryDef(const wxString& name, const wxString& jetSql)
{
    const std::string plain = StripBrackets(ToUtf8(name));
    const std::string jet = ToUtf8(jetSql);
    // A view holds its values: nothing to bind them to.
    const Translation translation = m_connection->Translate(jet, LiteralMode::Keep);
    if (translation.kind != TranslationKind::Statement)
        throw Exception(kErrorNotSupported, "A saved query must be a single SELECT statement.", jetSql);
    m_connection->EnsureMetadata();
    {
        detail::WriteScope scope(*m_connection);
        m_connection->Exec("CREATE VIEW " + QuoteName(plain) + " AS " + translation.sql, jet);
        Statement insert = m_connection->Prepare("INSERT OR REPLACE INTO MSysQueryDefs (Name, JetSql) VALUES (?1, ?2)");
        insert.BindText(1, plain);
        insert.BindText(2, jet);
        insert.Step();
        insert.Release();
        m_connection->StoreQueryHints(plain, translation.columnTypeHints);
        scope.Commit();
    }
    m_connection->SchemaChanged();
}

void Database::DeleteQueryDef(const wxString& name)
{
    const std::string view = m_connection->CanonicalName(StripBrackets(ToUtf8(name)), "view");
    if (view.empty())
        throw Exception(kErrorItemNotFound, "No saved query '" + name + "'.");
    {
        detail::WriteScope scope(*m_connection);
        m_connection->Exec("DROP VIEW " + QuoteName(view));
        if (m_connection->LocalTableExists("MSysQueryDefs"))
        {
            Statement remove = m_connection->Prepare("DELETE FROM MSysQueryDefs WHERE Name = ?1");
            remove.BindText(1, view);
            remove.Step();
        }
        scope.Commit();
    }
    m_connection->SchemaChanged();
}

bool Database::QueryDefExists(const wxString& name) const
{
    return m_connection->IsSavedQuery(ToUtf8(name));
}

wxString Database::GetQueryDefSql(const wxString& name) const
{
    const std::string plain = StripBrackets(ToUtf8(name));
    if (m_connection->LocalTableExists("MSysQueryDefs"))
    {
        Statement read = m_connection->Prepare("SELECT JetSql FROM MSysQueryDefs WHERE Name = ?1");
        read.BindText(1, plain);
        if (read.Step())
            return FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), 0)));
    }
    // A view made some other way: its own text is the best there is.
    Statement read =
        m_connection->Prepare("SELECT sql FROM main.sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE");
    read.BindText(1, plain);
    if (read.Step())
        return FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), 0)));
    throw Exception(kErrorItemNotFound, "No saved query '" + name + "'.");
}

std::vector<wxString> Database::GetQueryDefNames() const
{
    return Guarded([&] {
        std::vector<wxString> names;
        Statement read = m_connection->Prepare("SELECT name FROM main.sqlite_master WHERE type = 'view' ORDER BY name");
        while (read.Step())
            names.push_back(FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.Get(), 0))));
        return names;
    });
}

void Database::CreateLinkedTable(const wxString& linkName, const wxString& sourcePath, const wxString& password,
                                 const wxString& sourceTable)
{
    m_connection->CreateLink(StripBrackets(ToUtf8(linkName)), ToUtf8(sourcePath), ToUtf8(password),
                             StripBrackets(ToUtf8(sourceTable)));
}

void Database::Compact(const wxString& src, const wxString& dst, const wxString& password)
{
    // Failures leave as this layer's exception, not as messages of the toolkit's log.
    wxLogNull quiet;
    if (wxFileName::FileExists(dst))
        throw Exception(kErrorAlreadyExists, "Database '" + dst + "' already exists.");
    // Written under a name of its own and renamed when complete: a copy that never finished
    // (the process killed during it) is never found under the target's name.
    const wxString partial = dst + ".compacting";
    RemoveIfThere(partial);
    RemoveIfThere(partial + "-journal");
    auto source = Connection::Open(src, password, false);
    // Marked as a copy in the making until it has its name.
    CopyBeingWritten writing(partial);
    // A file without free pages has nothing to give back: it is copied as it is. One with free
    // pages is written anew, table by table.
    Guarded([&] {
        if (HasFreePages(*source))
            ExportTo(*source, partial, password);
        else
            detail::CopyFile(*source, writing.Descriptor(), partial);
    });
    source->Close();
    if (!writing.Publish(dst, false))
        throw Exception(kErrorAlreadyExists, "Cannot write the compacted database '" + dst + "'.");
}

wxString Database::BackupTo(const wxString& path, ExistingCopy existing)
{
    // Failures leave as this layer's exception, not as messages of the toolkit's log.
    wxLogNull quiet;
    // Renamed over the open file itself, the copy would leave this connection and every other
    // workstation's writing into a file that is no longer there (and another's hot journal would
    // be played back into the copy).
    if (SameFile(path, m_connection->GetPath()))
        throw Exception(kErrorAlreadyExists, "Cannot back up the database '" + path + "' over itself.");
    // Written beside the target under a name no other copy has, marked as a copy in the making
    // until it has its name (the backups of other workstations sweep the folder for the copies of
    // killed ones), and renamed when whole: a failed or killed copy never leaves half a file under
    // the backup's name, and two copies to one name never write into one file.
    CopyBeingWritten writing(path, ".partial");
    Guarded([&] { detail::CopyFile(*m_connection, writing.Descriptor(), writing.Path()); });
    if (existing == ExistingCopy::kReplace)
    {
        writing.Publish(path, true);
        return path;
    }
    const wxFileName name(path);
    const wxString extension = name.HasExt() ? "." + name.GetExt() : wxString();
    for (int number = 1;; ++number)
    {
        const wxString candidate =
            number == 1 ? path
                        : wxFileName(name.GetPath(), wxString::Format("%s_%d%s", name.GetName(), number, extension))
                              .GetFullPath();
        if (writing.Publish(candidate, false))
            return candidate;
    }
}

bool Database::CheckIntegrity(wxString* problems)
{
    return Guarded([&] {
        Statement check = m_connection->Prepare("PRAGMA main.integrity_check");
        wxString found;
        while (check.Step())
        {
            const char* line = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
            const wxString text = FromUtf8(line ? line : "");
            if (text != "ok")
                found += (found.empty() ? "" : "\n") + text;
        }
        if (problems)
            *problems = found;
        return found.empty();
    });
}

void Database::BeginTrans()
{
    auto& c = *m_connection;
    c.RequireTransactionKept();
    if (c.transactionDepth == 0)
        c.Exec("BEGIN IMMEDIATE");
    else
        c.Exec("SAVEPOINT velmora_trans" + std::to_string(c.transactionDepth));
    ++c.transactionDepth;
}

void Database::CommitTrans()
{
    auto& c = *m_connection;
    if (c.transactionDepth == 0)
        throw Exception(kErrorTransaction, "Commit without a transaction.");
    c.RequireTransactionKept();
    if (c.transactionDepth == 1)
        c.Exec("COMMIT");
    else
        c.Exec("RELEASE velmora_trans" + std::to_string(c.transactionDepth - 1));
    --c.transactionDepth;
}

void Database::Rollback()
{
    auto& c = *m_connection;
    if (c.transactionDepth == 0)
        throw Exception(kErrorTransaction, "Rollback without a transaction.");
    --c.transactionDepth;
    if (c.transactionLost)
    {
        // The engine undid the whole transaction already, savepoints included.
        c.transactionLost = c.transactionDepth > 0;
        detail::Connection::NoteWrite();
    }
    else if (c.transactionDepth == 0)
    {
        if (!sqlite3_get_autocommit(c.Handle()))
            c.Exec("ROLLBACK");
    }
    else
    {
        const std::string name = "velmora_trans" + std::to_string(c.transactionDepth);
        c.Exec("ROLLBACK TO " + name);
        c.Exec("RELEASE " + name);
        detail::Connection::NoteWrite(); // rows read inside may show what was undone
    }
    // Translations made inside may rest on tables that no longer exist.
    c.SchemaChanged();
}

int Database::GetTransactionDepth() const
{
    return m_connection->transactionDepth;
}

void Database::SetBusyTimeout(int milliseconds)
{
    m_connection->SetBusyTimeout(milliseconds);
}

std::function<bool()> Database::SetInterruptCheck(std::function<bool()> check)
{
    return m_connection->SetInterruptCheck(std::move(check));
}

std::unique_ptr<Database> Database::OpenSecondConnection() const
{
    return Open(m_connection->GetPath(), m_connection->GetPassword());
}

ExclusiveUse::ExclusiveUse(const wxString& path) : m_descriptor(-1)
{
    m_descriptor = OpenMarkFile(path, true);
    if (m_descriptor < 0)
        throw Exception(kErrorFileNotFound, "Cannot make the mark of use beside '" + path + "'.");
    if (!LockUseMark(m_descriptor, F_WRLCK))
    {
        ::close(m_descriptor);
        throw InUse(path);
    }
}

ExclusiveUse::~ExclusiveUse()
{
    ::close(m_descriptor);
}

namespace {

// The byte of the mark file that stands for a workstation's name, past the one byte of use: a
// hash of the name, so that two names share a byte only by a rare chance, and then a workstation
// that has ended counts as running, which keeps its rows rather than losing those of one that runs.
off_t PresenceByte(const wxString& name)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char c : ToUtf8(name))
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<off_t>(1 + hash % (uint64_t(1) << 40));
}

} // namespace

PresenceMark::PresenceMark(const wxString& databasePath, const wxString& name) : m_descriptor(-1)
{
    m_descriptor = OpenMarkFile(databasePath, false);
    if (m_descriptor < 0)
        return;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = PresenceByte(name);
    lock.l_len = 1;
    if (::fcntl(m_descriptor, F_OFD_SETLK, &lock) != 0)
    {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

PresenceMark::~PresenceMark()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool PresenceMark::IsPresent(const wxString& databasePath, const wxString& name)
{
    const int descriptor = ::open(UseMarkPath(databasePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = PresenceByte(name);
    probe.l_len = 1;
    const bool probed = ::fcntl(descriptor, F_OFD_GETLK, &probe) == 0;
    ::close(descriptor);
    return !probed || probe.l_type != F_UNLCK;
}

Transaction::Transaction(Database& database) : m_database(database), m_active(true)
{
    m_database.BeginTrans();
}

Transaction::~Transaction()
{
    if (m_active && m_database.IsOpen())
    {
        try
        {
            m_database.Rollback();
        }
        catch (const Exception&)
        {
        }
    }
}

InterruptCheck::InterruptCheck(Database& database, std::function<bool()> check)
    : m_database(database), m_previous(database.SetInterruptCheck(std::move(check)))
{
}

InterruptCheck::~InterruptCheck()
{
    if (m_database.IsOpen())
        m_database.SetInterruptCheck(std::move(m_previous));
}

void Transaction::Commit()
{
    if (!m_active)
        throw Exception(kErrorTransaction, "The transaction is already finished.");
    m_database.CommitTrans();
    m_active = false;
}

void Transaction::Rollback()
{
    if (!m_active)
        throw Exception(kErrorTransaction, "The transaction is already finished.");
    m_active = false;
    m_database.Rollback();
}

wxString ResolvePath(const wxString& path)
{
    return FromUtf8(Resolved(ToUtf8(path)));
}

bool HasOtherNames(const wxString& path)
{
    struct stat file;
    return ::stat(ToUtf8(path).c_str(), &file) == 0 && file.st_nlink > 1;
}

bool SameFile(const wxString& a, const wxString& b)
{
    struct stat first, second;
    return ::stat(ToUtf8(a).c_str(), &first) == 0 && ::stat(ToUtf8(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace db
