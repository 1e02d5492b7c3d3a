#pragma once
// The layer's own side of one SQLite connection: statement cache, translation cache, schema
// answers for the translator, linked tables and counters. Only the layer's sources include this.

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "platform/db/Exception.h"
#include "platform/db/FieldType.h"
#include "platform/db/jet/JetTranslator.h"

namespace db {
namespace detail {

std::string ToUtf8(const wxString& text);
wxString FromUtf8(const char* text);
inline wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }
std::string QuoteName(const std::string& name); // "name" with inner quotes doubled
std::string AsciiLower(std::string text);
bool EqualNoCase(const std::string& a, const std::string& b);
// Jet names may arrive bracketed: [Clients].
std::string StripBrackets(const std::string& name);

// The page cache of every connection unless a long operation asks for more: enough to keep a
// journal's table in memory between its readings.
constexpr int kPageCacheKilobytes = 16384;

// The Jet type a declared column type stands for ("TEXT(50)" gives Text and 50).
FieldType TypeFromDeclared(const char* declared, int* size);
int DefaultSize(FieldType type);

class Connection;

// Every error that leaves the layer is its own exception: anything else thrown inside (memory
// running out, say) becomes one, after `recover` has put things in a state that can be kept.
template <class Action, class Recover>
auto OnlyLayerErrors(Action&& action, Recover&& recover) -> decltype(action())
{
    try
    {
        return action();
    }
    catch (const Exception&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        recover();
        throw Exception(kErrorInternal, wxString::FromUTF8(e.what()));
    }
}

// What the engine tells about one result column of a prepared statement.
struct ResultColumn
{
    std::string name;
    std::string uniqueName; // as a subquery over the statement names it ("ID:1" for a second ID)
    wxString wxName;
    FieldType type = FieldType::Unknown; // from the declared type; Unknown for a computed column
    int size = 0;
    FieldType queryHint = FieldType::Unknown; // a computed column's type kept with a saved query it reads
    std::string schema, table, origin; // the table column it reads; all empty for a computed one
};
using ResultColumns = std::shared_ptr<const std::vector<ResultColumn>>;

// A prepared statement borrowed from the connection's cache and given back, reset, when it goes.
class Statement
{
public:
    Statement() = default;
    Statement(Connection* owner, sqlite3_stmt* statement, std::string sql, std::string jet, ResultColumns columns,
              uint64_t schemaVersion);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    sqlite3_stmt* Get() const { return m_statement; }
    explicit operator bool() const { return m_statement != nullptr; }
    // Asked of the engine once per prepared statement and kept with it in the cache.
    const std::vector<ResultColumn>& Columns();
    void Release();

    void BindNull(int index);
    void BindInt(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindText(int index, const std::string& utf8);
    // The lifted literals of a translation, as ?1…?n.
    void Bind(const std::vector<BoundValue>& parameters);
    // True for a row, false when done; throws the engine's error with the Jet text. When the
    // engine had to prepare the statement again (another workstation changed the schema), the
    // connection lets go of what it kept from before and Columns() is asked anew.
    bool Step();
    void Reset();

private:
    friend class Connection;
    Connection* m_owner = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::string m_sql;
    std::string m_jet;
    ResultColumns m_columns;
    uint64_t m_schemaVersion = 0; // of the schema it was prepared under
    // Compiled here rather than taken from those kept: its first step looks at the file's schema
    // counter, inside the step's own read of the file.
    bool m_compiled = false;
};

class Connection : public SchemaInfo
{
public:
    static std::shared_ptr<Connection> Open(const wxString& path, const wxString& password, bool create);

    ~Connection() override;
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const;
    const wxString& GetPath() const { return m_path; }
    const wxString& GetPassword() const { return m_password; }

    Statement Prepare(const std::string& sql, const std::string& jet = std::string()) const;
    void Exec(const std::string& sql, const std::string& jet = std::string()) const; // results ignored
    [[noreturn]] void Fail(const std::string& jet) const;
    [[noreturn]] void Fail(int code, const std::string& jet) const;
    // The layer's exception for an engine result code: a file held by another workstation
    // longer than the busy time-out is Jet's "currently locked" with the message text.
    Exception Error(int code, const wxString& message, const std::string& jet) const;
    // A text of the message table when the file has it (read without waiting: the file may be
    // held still), the fallback otherwise.
    wxString MessageText(const char* key, const char* fallback) const;
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return m_busyTimeout; }
    // Database::SetInterruptCheck; gives the check that was set before.
    std::function<bool()> SetInterruptCheck(std::function<bool()> check);
    // After a statement failed: the engine undid the open transaction by itself (it does so for a
    // write it stopped, among others), so every statement fails until the caller rolls back.
    void NoteFailedStatement();
    // Fails when the open transaction is gone (NoteFailedStatement).
    void RequireTransactionKept() const;
    void GiveBack(std::string sql, sqlite3_stmt* statement, ResultColumns columns, uint64_t schemaVersion);

    Translation Translate(const std::string& jet, LiteralMode literals = LiteralMode::Bind);
    void RunTranslation(const Translation& translation, const std::string& jet);
    // What was kept from before (prepared statements, translations, table descriptions) is let
    // go: this connection or another workstation changed the schema.
    void SchemaChanged();
    // Moves on with every SchemaChanged: an operation that saw it move while it ran retries once.
    uint64_t SchemaChanges() const { return m_schemaChanges; }
    // Statements compiled on this connection so far, counted by an authorizer (the engine's
    // own compilations inside a step included).
    uint64_t Compilations() const { return m_compilations; }
    // After the first step of a statement compiled anew (while that step still holds the file,
    // so the look costs no read of its own), and where nothing else reads the file: its schema
    // counter tells whether the engine read another workstation's schema meanwhile (it does so
    // by itself when a text names what its old copy lacks), which no step of a kept statement
    // would show.
    void CheckSchemaCounter();

    // Moves on with every write this process commits or rolls back (on any connection) and every
    // row this connection changes: rows read before it moved may not be current.
    uint64_t WriteMark() const;
    static void NoteWrite();
    // The engine's count of other connections' commits to the file of a schema ("main" or a
    // linked source), looked at without waiting: -1 while another holds the file to write it.
    int64_t DataVersion(const std::string& schema);

    // SchemaInfo for the translator
    bool GetColumns(const std::string& table, std::vector<std::pair<std::string, FieldType>>& columns) const override;
    bool IsSavedQuery(const std::string& name) const override;
    bool IsPlainQuery(const std::string& name) const override;
    uint64_t SchemaVersion() const override { return m_schemaVersion; }

    bool LocalTableExists(const std::string& name, const char* type = "table") const;
    std::string CanonicalName(const std::string& name, const char* type = "table", const std::string& schema = "main") const;
    void EnsureMetadata();

    struct Link
    {
        std::string name;
        std::string sourcePath;
        std::string sourceTable;
        std::string schema; // the attached database that holds the source table
    };
    const Link* FindLink(const std::string& name) const;
    const std::vector<Link>& GetLinks() const { return m_links; }
    void CreateLink(const std::string& name, const std::string& sourcePath, const std::string& password,
                    const std::string& sourceTable);
    void DropLink(const std::string& name);
    std::string RetargetLink(const std::string& sql) const;

    struct ColumnInfo
    {
        std::string name;
        std::string declared;
        bool notNull = false;
        std::string defaultValue;
        int primaryKey = 0; // position in the primary key, 0 when not part of it
    };
    // Both are kept until the schema changes: a recordset asks on every open.
    std::vector<ColumnInfo> TableInfo(const std::string& schema, const std::string& table) const;
    bool HasAutoIncrement(const std::string& schema, const std::string& table) const;
    std::vector<FieldInfo> FieldsOf(const std::string& schema, const std::string& table, const std::string& shownAs) const;

    // Type hints of a saved query's computed columns, for columns read through it; the text is a
    // statement (Jet or its translation) that names the query.
    FieldType SavedQueryHint(const std::string& statementText, const std::string& column);
    void StoreQueryHints(const std::string& name, const std::vector<FieldType>& hints);

    // Reserves the next number of an AUTOINCREMENT key in a short write transaction.
    int64_t ReserveCounter(const std::string& schema, const std::string& table, const std::string& key);

    int transactionDepth = 0;
    bool transactionLost = false; // see NoteFailedStatement
    long recordsAffected = 0;

private:
    Connection(sqlite3* db, const wxString& path, const wxString& password);
    void AttachLinks();
    std::string AttachSource(const std::string& path, const std::string& password);
    void DetachUnused();
    void RebuildTable(const Translation& translation, const std::string& jet);
    void LoadQueryHints();
    void RunOnce(const Translation& translation, const std::string& jet);
    static int AskInterrupt(void* self);
    static int CountCompilation(void* self, int, const char*, const char*, const char*, const char*);
    static int CountCommit(void*);
    static void CountRollback(void*);

    sqlite3* m_db;
    wxString m_path;
    wxString m_password; // kept only to open a second connection; never shown
    uint64_t m_schemaVersion;
    uint64_t m_schemaChanges = 0;
    uint64_t m_compilations = 0;
    int64_t m_fileSchemaCounter = -1; // the file's own schema counter when last looked at
    sqlite3_stmt* m_counterStatement = nullptr;
    std::map<std::string, sqlite3_stmt*> m_versionStatements; // by schema
    int m_busyTimeout = 10000;
    std::function<bool()> m_interruptCheck;
    std::chrono::steady_clock::time_point m_nextInterruptCheck;
    mutable int m_plainDepth = 0; // saved queries asked about inside each other

    static constexpr size_t kCacheCapacity = 128;
    struct CachedStatement
    {
        std::string sql;
        sqlite3_stmt* statement;
        ResultColumns columns; // empty until asked
    };
    using CacheList = std::list<CachedStatement>;
    mutable CacheList m_cache; // most recently used first
    mutable std::unordered_map<std::string, CacheList::iterator> m_cacheIndex;


    std::vector<Link> m_links;
    std::map<std::string, std::string> m_attached; // source path and password -> schema name
    int m_attachSerial = 0;

    struct TableMeta
    {
        std::vector<ColumnInfo> columns;
        int autoIncrement = -1; // unknown until asked
    };
    TableMeta& Meta(const std::string& schema, const std::string& table) const;
    mutable std::map<std::string, TableMeta> m_tableMeta;

    bool m_hintsLoaded = false;
    struct QueryHints
    {
        std::vector<FieldType> hints;
        std::vector<std::pair<std::string, FieldType>> columns; // lower-case name, hint; filled on use
        bool columnsRead = false;
    };
    std::map<std::string, QueryHints> m_queryHints; // lower-case query name
};

// A write unit: BEGIN IMMEDIATE outside a transaction (so that the write lock is waited for
// up front, never upgraded from a read lock), a savepoint inside one. Rolls back unless committed.
class WriteScope
{
public:
    explicit WriteScope(Connection& connection);
    ~WriteScope();
    void Commit();

private:
    Connection& m_connection;
    bool m_savepoint;
    bool m_done = false;
};

} // namespace detail
} // namespace db
