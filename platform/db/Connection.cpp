/*
 * Opens encrypted SQLite files through SQLCipher and runs Jet SQL on them. Connection::Open checks
 * the engine once per process, keys the file and attaches the sources of linked tables; Translate
 * and RunTranslation then turn a Jet text into engine statements that are prepared, bound and
 * stepped. A released Statement returns to its connection's cache. The schema version holds the
 * kept data together: SchemaChanged moves it on and drops cached statements, table descriptions
 * and query hints. A connection and its statements belong to one thread, and changes made of
 * several statements run inside a WriteScope.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "platform/db/PageCipher.h"
#include "platform/db/jet/JetFunctions.h"

namespace db {
namespace detail {

namespace {

const char* const kQueryTable = "MSysQueryDefs";
const char* const kLinkTable = "MSysLinks";
constexpr int kBusyTimeoutMs = 10000;
// Steps of the engine's machine between two looks at the time while an interrupt check is set.
constexpr int kInterruptStride = 1000;

// NULL and an empty text both come back as an empty string. The text is asked for before its
// length, because the length then refers to the UTF-8 form, and zero bytes inside the text are
// kept.
std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
                : std::string();
}

const char* const kScratchPrefix = "velmora-cipher-check-";

// The check's scratch files carry the number of the process that made them; those of a process
// that no longer runs (killed during its check) are removed by the next one.
void RemoveStaleScratchFiles(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxString(kScratchPrefix) + "*", wxDIR_FILES);
    for (const wxString& file : files)
    {
        // Cuts the prefix off: "velmora-cipher-check-4321-ab" leaves "4321-ab", from which the
        // process number 4321 is read.
        const wxString name = wxFileName(file).GetFullName().Mid(std::strlen(kScratchPrefix));
        long pid = 0;
        // Zero and negative numbers must not reach kill, which takes them for groups of processes.
        if (!name.BeforeFirst('-').ToLong(&pid) || pid <= 0)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves
        // that it is gone; a process of another user gives EPERM, and its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            wxRemoveFile(file);
    }
}

// Run once per process: refuse to work when the linked engine would write plain files
// (a system SQLite picked up instead of the static SQLCipher, say).
std::string CheckEncryption()
{
    // The result is empty when the engine encrypts and otherwise the reason for refusing. A
    // version check in memory comes first, then a real file is written and its bytes are
    // inspected.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        // A failed open can still leave a handle, which has to be closed; closing a null one does
        // nothing.
        sqlite3_close(db);
        return "the database engine cannot start";
    }
    bool hasCipher = false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) &&
        *sqlite3_column_text(statement, 0))
        hasCipher = true;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!hasCipher)
        return "the linked database engine does not encrypt (no cipher version)";

    const wxString folder = wxFileName::GetTempDir();
    RemoveStaleScratchFiles(folder);
    wxString file = wxFileName::CreateTempFileName(
        wxFileName(folder, wxString::Format("%s%ld-", kScratchPrefix, static_cast<long>(::getpid()))).GetFullPath());
    if (file.empty())
        return "cannot create a temporary file for the encryption check";
    // The call above has created an empty file to claim the name. It is removed so that the engine
    // makes the database itself under that name.
    wxRemoveFile(file);
    const std::string path = ToUtf8(file);
    db = nullptr;
    std::string failure;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        failure = "cannot open a temporary database for the encryption check";
    else
    {
        // A raw key: the scratch file needs no key derivation, which costs a start as much as
        // opening the database itself.
        static const char kKey[] = "x'76656c6d6f72612d636970686572206368656b20736372617463682066696c65'";
        sqlite3_key(db, kKey, static_cast<int>(sizeof kKey - 1));
        // The file is thrown away afterwards, so it needs neither syncing nor a journal on disk.
        // The marker text is what the search below looks for in the raw bytes.
        if (sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; CREATE TABLE t(x); "
                             "INSERT INTO t VALUES('plain-marker-text');",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            failure = "cannot write a temporary database for the encryption check";
    }
    // Closed before the file is read, so that the engine has finished with it.
    sqlite3_close(db);
    if (failure.empty())
    {
        std::string content;
        if (FILE* f = std::fopen(path.c_str(), "rb"))
        {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                content.append(buffer, n);
            std::fclose(f);
        }
        // A plain database starts with "SQLite format 3", and its row would show the marker. A
        // file that is too short or could not be read counts as a failure as well, so the check
        // passes only on evidence.
        if (content.size() < 16 || content.compare(0, 15, "SQLite format 3") == 0 ||
            content.find("plain-marker-text") != std::string::npos)
            failure = "the linked database engine writes unencrypted files";
    }
    wxRemoveFile(file);
    if (wxFileName::FileExists(file + "-journal"))
        wxRemoveFile(file + "-journal");
    return failure;
}

// The files keep the 3.x format of the engine (its key derivation, page size and HMAC): every
// existing file opens as it is, and a file written here, an attached one included, opens in an
// older copy of the program. The default covers the files ATTACH keys; each connection sets it too.
void UseThreeFormatByDefault()
{
    // The default belongs to the engine as a whole and not to one connection, so a short-lived
    // database in memory is enough to set it.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA cipher_default_compatibility = 3", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void RequireEncryption()
{
    // The outcome is kept for the life of the process: after a failed check each later Open is
    // refused without another try. Threads that open their first database at the same time wait
    // here for the one check.
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        // The order matters: the cipher table and the default format are in place before the
        // check, so the check writes its file the way later files are written.
        InstallPageCipher();
        UseThreeFormatByDefault();
        failure = CheckEncryption();
    });
    if (!failure.empty())
        throw Exception(kErrorNotEncrypted, "Refusing to open databases: " + wxString::FromUTF8(failure));
}

// Writes the type numbers in column order, for example "4,0,10". SplitHints reads this form back,
// so the numbers of FieldType are part of the file format and must not be reassigned.
std::string JoinHints(const std::vector<FieldType>& hints)
{
    std::string text;
    for (FieldType hint : hints)
    {
        if (!text.empty())
            text += ',';
        text += std::to_string(static_cast<int>(hint));
    }
    return text;
}

// The position of a number is the position of its column. An empty or unreadable part counts as 0,
// so "4,,10" gives 4, 0 and 10 and later columns keep their places.
std::vector<FieldType> SplitHints(const std::string& text)
{
    std::vector<FieldType> hints;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        hints.push_back(static_cast<FieldType>(std::atoi(text.substr(start, end - start).c_str())));
        start = end + 1;
    }
    return hints;
}

} // namespace

// Every text the layer is given passes here: one pass and one allocation, where the library's
// conversion measures, converts into a buffer of its own and copies.
std::string ToUtf8(const wxString& text)
{
    // Characters are encoded by hand up to 0x10FFFF. Surrogate halves (0xD800 to 0xDFFF) and
    // larger values are no characters, and meeting one hands the whole text to the library
    // instead.
    std::string out;
    out.reserve(text.length() + text.length() / 2);
    for (const wxUniChar c : text)
    {
        const uint32_t code = c.GetValue();
        if (code < 0x80)
            out.push_back(static_cast<char>(code));
        else if (code < 0x800)
        {
            // The Cyrillic letter 0x416 shows the two-byte form: 0x416 >> 6 is 0x10 and gives
            // 0xD0, the low six bits are 0x16 and give 0x96.
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000 && (code < 0xD800 || code > 0xDFFF))
        {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code >= 0x10000 && code <= 0x10FFFF)
        {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
            return text.utf8_string(); // no character: whatever the library makes of it
    }
    return out;
}

wxString FromUtf8(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// Quotes inside the name are doubled, so a"b becomes "a""b". An empty name becomes a pair of
// quotes, which RebuildTable relies on to recognise computed index columns.
std::string QuoteName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

// Bytes from 0x80 up stay as they are, so UTF-8 text remains valid and keeps its length. The maps
// of table descriptions and query hints use this form in their keys.
std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Compares ASCII texts byte by byte and falls back to the library's comparison of characters as
// soon as other letters are involved. This keeps the common case free of conversions.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    bool ascii = true;
    if (a.size() == b.size())
    {
        for (size_t i = 0; i < a.size(); ++i)
        {
            const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80)
            {
                // The first byte outside ASCII, in either text, ends the quick comparison. A
                // difference found before it has already settled the answer.
                ascii = false;
                break;
            }
            if (std::tolower(x) != std::tolower(y))
                return false;
        }
        if (ascii)
            return true;
    }
    else
    {
        // Changing the case of a letter can change its length in UTF-8, so two non-ASCII texts of
        // different size may still be equal and go on to the full comparison.
        ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
                std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii)
            return false; // an ASCII text never matches one of another length
    }
    // Cyrillic (and other) letters compare by their case-folded characters.
    return wxString::FromUTF8(a.data(), a.size()).IsSameAs(wxString::FromUTF8(b.data(), b.size()), false);
}

// Trims blanks outside and then removes one pair of brackets: " [Order Details] " gives "Order
// Details". Blanks inside the brackets stay, and a bracket without its partner is left alone.
std::string StripBrackets(const std::string& name)
{
    size_t begin = 0, end = name.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(name[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1])))
        --end;
    if (end - begin >= 2 && name[begin] == '[' && name[end - 1] == ']')
        ++begin, --end;
    return name.substr(begin, end - begin);
}

// Takes the leading word of a declared type, in any case, and maps it to a field type and size:
// "TEXT(50)" gives Text with 50, "integer" gives Long with 4. A computed column has no declared
// type and gives Unknown with 0, which is the sign for callers to look for a saved hint.
FieldType TypeFromDeclared(const char* declared, int* size)
{
    // Callers that do not need the size pass null; the local variable then takes it.
    int dummy;
    if (!size)
        size = &dummy;
    *size = 0;
    if (!declared || !*declared)
        return FieldType::Unknown;
    std::string word;
    const char* p = declared;
    while (*p && (std::isalpha(static_cast<unsigned char>(*p)) || *p == '_'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
    FieldType type = FieldType::Unknown;
    if (word == "YESNO" || word == "BIT" || word == "BOOLEAN" || word == "LOGICAL")
        type = FieldType::Boolean;
    else if (word == "BYTE")
        type = FieldType::Byte;
    else if (word == "SHORT" || word == "SMALLINT")
        type = FieldType::Integer;
    else if (word == "LONG" || word == "INTEGER" || word == "INT" || word == "COUNTER")
        type = FieldType::Long;
    else if (word == "CURRENCY" || word == "MONEY")
        type = FieldType::Currency;
    else if (word == "SINGLE")
        type = FieldType::Single;
    else if (word == "DOUBLE" || word == "FLOAT" || word == "REAL" || word == "NUMERIC")
        type = FieldType::Double;
    else if (word == "DATETIME" || word == "DATE" || word == "TIME")
        type = FieldType::Date;
    else if (word == "LONGTEXT" || word == "MEMO" || word == "CLOB")
        type = FieldType::Memo;
    else if (word == "TEXT" || word == "VARCHAR" || word == "CHAR")
    {
        type = FieldType::Text;
        *size = 255;
        while (*p == ' ')
            ++p;
        if (*p == '(')
        {
            // Reading stops at the closing bracket, so "(50)" gives 50. Zero or something that is
            // no number leaves 255 in place.
            const int n = std::atoi(p + 1);
            if (n > 0)
                *size = n;
        }
        else if (word == "TEXT" && !*p)
            *size = 255;
        return type;
    }
    *size = DefaultSize(type);
    return type;
}

int DefaultSize(FieldType type)
{
    switch (type)
    {
    case FieldType::Boolean:
    case FieldType::Byte: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long:
    case FieldType::Single: return 4;
    case FieldType::Currency:
    case FieldType::Double:
    case FieldType::Date: return 8;
    case FieldType::Text: return 255;
    default: return 0;
    }
}

// --- Statement ---------------------------------------------------------------------------

Statement::Statement(Connection* owner, sqlite3_stmt* statement, std::string sql, std::string jet,
                     ResultColumns columns, uint64_t schemaVersion)
    : m_owner(owner), m_statement(statement), m_sql(std::move(sql)), m_jet(std::move(jet)), m_columns(std::move(columns)),
      m_schemaVersion(schemaVersion)
{
}

// The source gives up its engine statement, so its destructor has nothing to release and the
// statement is given back once.
Statement::Statement(Statement&& other) noexcept
    : m_owner(other.m_owner), m_statement(other.m_statement), m_sql(std::move(other.m_sql)),
      m_jet(std::move(other.m_jet)), m_columns(std::move(other.m_columns)), m_schemaVersion(other.m_schemaVersion),
      m_compiled(other.m_compiled)
{
    other.m_statement = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other)
    {
        // The statement held so far goes back to its connection before the new one is taken over.
        // Assigning an object to itself is excluded because this step would lose its statement.
        Release();
        m_owner = other.m_owner;
        m_statement = other.m_statement;
        m_sql = std::move(other.m_sql);
        m_jet = std::move(other.m_jet);
        m_columns = std::move(other.m_columns);
        m_schemaVersion = other.m_schemaVersion;
        m_compiled = other.m_compiled;
        other.m_statement = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    Release();
}

void Statement::Release()
{
    // A second call does nothing, so the destructor may follow an explicit Release. The text and
    // columns are moved out with the statement, so the object cannot be used afterwards. The
    // Connection object must still exist at this point, though it may be closed already.
    if (!m_statement)
        return;
    sqlite3_stmt* statement = m_statement;
    m_statement = nullptr;
    m_owner->GiveBack(std::move(m_sql), statement, std::move(m_columns), m_schemaVersion);
}

const std::vector<ResultColumn>& Statement::Columns()
{
    // Built at the first request and kept. The list goes to the cache together with the statement,
    // so a later Prepare of the same text does not describe the columns again.
    if (!m_columns)
    {
        auto columns = std::make_shared<std::vector<ResultColumn>>();
        const int n = sqlite3_column_count(m_statement);
        columns->reserve(n);
        for (int i = 0; i < n; ++i)
        {
            // Numbered as the engine numbers the columns of a subquery: afresh for each column.
            unsigned counter = 0;
            ResultColumn column;
            column.name = sqlite3_column_name(m_statement, i);
            column.uniqueName = column.name;
            // Three columns called ID become "ID", "ID:1" and "ID:2": each restarts at 1 and
            // counts up until no earlier column has the name, upper and lower case being equal.
            while (std::any_of(columns->begin(), columns->end(),
                               [&](const ResultColumn& c) { return EqualNoCase(c.uniqueName, column.uniqueName); }))
                column.uniqueName = column.name + ":" + std::to_string(++counter);
            column.wxName = FromUtf8(column.name);
            column.type = TypeFromDeclared(sqlite3_column_decltype(m_statement, i), &column.size);
            if (column.type == FieldType::Unknown)
                column.queryHint = m_owner->SavedQueryHint(m_sql, column.name);
            const char* schema = sqlite3_column_database_name(m_statement, i);
            const char* table = sqlite3_column_table_name(m_statement, i);
            const char* origin = sqlite3_column_origin_name(m_statement, i);
            // An expression has no origin, so the three names are set together or not at all.
            if (schema && table && origin)
            {
                column.schema = schema;
                column.table = table;
                column.origin = origin;
            }
            columns->push_back(std::move(column));
        }
        m_columns = std::move(columns);
    }
    return *m_columns;
}

void Statement::BindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

void Statement::BindInt(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void Statement::BindDouble(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
}

void Statement::BindText(int index, const std::string& utf8)
{
    // The engine is told to copy the text, so the caller's string may be gone by the time the
    // statement is stepped.
    sqlite3_bind_text(m_statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::Bind(const std::vector<BoundValue>& parameters)
{
    // A statement of a script holds only some of them.
    const int count = std::min(static_cast<int>(parameters.size()), sqlite3_bind_parameter_count(m_statement));
    // The engine numbers its parameters from 1, so the first value goes to ?1.
    for (int i = 0; i < count; ++i)
    {
        const BoundValue& value = parameters[i];
        switch (value.kind)
        {
        case BoundValue::Kind::Integer: BindInt(i + 1, value.integer); break;
        case BoundValue::Kind::Real: BindDouble(i + 1, value.real); break;
        case BoundValue::Kind::Text: BindText(i + 1, value.text); break;
        }
    }
}

bool Statement::Step()
{
    // Stops here when the engine has undone the open transaction on its own; see
    // NoteFailedStatement.
    m_owner->RequireTransactionKept();
    // The engine silently compiles a statement again when the schema has changed. The authorizer
    // callback counts compilations, so a count that moved during the step reveals it.
    const uint64_t compilations = m_owner->Compilations();
    const int rc = sqlite3_step(m_statement);
    if (m_owner->Compilations() != compilations)
    {
        // Prepared again inside the step: the schema it was described under is gone.
        m_owner->SchemaChanged();
        // SchemaChanged drops what the connection keeps, but this statement has just been compiled
        // against the new schema. Its columns are described afresh, and with the new version it
        // may still return to the cache.
        m_columns.reset();
        m_schemaVersion = m_owner->SchemaVersion();
    }
    // A step that failed (one that waited out the busy time-out, say) looks the next time.
    if (m_compiled && (rc == SQLITE_ROW || rc == SQLITE_DONE))
    {
        // The flag is set by Prepare on a newly compiled statement, so the schema counter is read
        // once for each compilation and not at every row.
        m_compiled = false;
        const uint64_t changes = m_owner->SchemaChanges();
        m_owner->CheckSchemaCounter();
        // The engine read another workstation's schema before compiling this one: this one is
        // current, what was kept from before is not.
        if (m_owner->SchemaChanges() != changes)
            m_schemaVersion = m_owner->SchemaVersion();
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Code and message are read first, because Error may itself run a query on this connection to
    // find its text, which would replace them.
    const int code = sqlite3_errcode(sqlite3_db_handle(m_statement));
    const std::string message = sqlite3_errmsg(sqlite3_db_handle(m_statement));
    sqlite3_reset(m_statement);
    m_owner->NoteFailedStatement();
    throw m_owner->Error(code, wxString::FromUTF8(message), m_jet.empty() ? m_sql : m_jet);
}

void Statement::Reset()
{
    // A reset leaves the bound values in place, so they are cleared separately; otherwise a value
    // not bound again would carry over into the next run.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

// --- WriteScope --------------------------------------------------------------------------

WriteScope::WriteScope(Connection& connection)
    : m_connection(connection), m_savepoint(!sqlite3_get_autocommit(connection.Handle()))
{
    // Inside a transaction the scope is a savepoint, otherwise a transaction of its own. IMMEDIATE
    // takes the write lock at the start, so a busy file is noticed before any work is done. Nested
    // scopes can share the one savepoint name, since the engine uses the latest of that name.
    m_connection.Exec(m_savepoint ? "SAVEPOINT velmora_write" : "BEGIN IMMEDIATE");
}

WriteScope::~WriteScope()
{
    // Without a successful Commit the changes are undone. The engine is called directly below
    // because Exec may throw, which a destructor must not.
    if (m_done || !m_connection.IsOpen())
        return;
    sqlite3* db = m_connection.Handle();
    if (m_savepoint)
    {
        // Rolling back to a savepoint leaves it open, so it is released as well.
        sqlite3_exec(db, "ROLLBACK TO velmora_write; RELEASE velmora_write", nullptr, nullptr, nullptr);
        // The engine calls its rollback hook for whole transactions and not for savepoints, so
        // this undoing is counted by hand.
        Connection::NoteWrite();
    }
    else if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteScope::Commit()
{
    m_connection.Exec(m_savepoint ? "RELEASE velmora_write" : "COMMIT");
    // Set after the statement has worked: when COMMIT throws, on a lock for example, the
    // destructor still rolls back.
    m_done = true;
}

// --- Connection --------------------------------------------------------------------------

namespace {

// Unique across the process, so that a translation kept under one never serves another
// connection or a later state of the schema.
uint64_t NextSchemaVersion()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Commits and rollbacks of every connection of this process.
std::atomic<uint64_t> g_writes{0};

} // namespace

Connection::Connection(sqlite3* db, const wxString& path, const wxString& password)
    : m_db(db), m_path(path), m_password(password), m_schemaVersion(NextSchemaVersion())
{
    // The authorizer permits everything and serves as a counter, because the engine calls it
    // whenever it compiles a statement, including compilations it starts itself. One compilation
    // may add more than 1, so only a change of the count has a meaning.
    sqlite3_set_authorizer(m_db, &Connection::CountCompilation, this);
    sqlite3_commit_hook(m_db, &Connection::CountCommit, nullptr);
    sqlite3_rollback_hook(m_db, &Connection::CountRollback, nullptr);
}

int Connection::CountCommit(void*)
{
    NoteWrite();
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}

void Connection::CountRollback(void*)
{
    NoteWrite();
}

void Connection::NoteWrite()
{
    g_writes.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Connection::WriteMark() const
{
    // The first part moves with commits and rollbacks anywhere in the process, the second with
    // rows this connection has changed but not yet committed. The sum is good for comparing with
    // an earlier mark and is not a count of anything.
    return g_writes.load(std::memory_order_relaxed) + static_cast<uint64_t>(sqlite3_total_changes(Handle()));
}

// The number the engine gives changes when another connection has committed to that database. The
// result is -1 when no answer can be had now, and callers have to allow for it.
int64_t Connection::DataVersion(const std::string& schema)
{
    // A reference into the map, so that the statement prepared below is kept for the next call. It
    // must not be used once its entry has been erased.
    sqlite3_stmt*& statement = m_versionStatements[schema];
    if (!statement &&
        sqlite3_prepare_v2(Handle(), ("PRAGMA " + QuoteName(schema) + ".data_version").c_str(), -1, &statement,
                           nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        m_versionStatements.erase(schema);
        return -1;
    }
    // A file that is locked at this moment is answered with -1 at once instead of after the full
    // busy time-out, which is put back after the step.
    sqlite3_busy_timeout(m_db, 0);
    const uint64_t compilations = m_compilations;
    int64_t version = -1;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    // Reset at once, since a statement left standing on its row would keep its read open.
    sqlite3_reset(statement);
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    // A busy or locked file passes, so the statement is kept for those. Other failures drop it.
    if (rc != SQLITE_ROW && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
    {
        // A source no longer attached, say: asked anew next time.
        sqlite3_finalize(statement);
        m_versionStatements.erase(schema);
    }
    // A compilation during the step means that the schema is no longer the one known here.
    if (compilations != m_compilations)
        SchemaChanged();
    return version;
}

int Connection::CountCompilation(void* self, int, const char*, const char*, const char*, const char*)
{
    ++static_cast<Connection*>(self)->m_compilations;
    return SQLITE_OK;
}

Connection::~Connection()
{
    Close();
}

std::shared_ptr<Connection> Connection::Open(const wxString& path, const wxString& password, bool create)
{
    RequireEncryption();
    // An empty key would make (or open) a plain file.
    if (password.empty())
        throw Exception(kErrorWrongPassword, "A database password is required: '" + path + "'.");
    const bool exists = wxFileName::FileExists(path);
    if (!create && !exists)
        throw Exception(kErrorFileNotFound, "Could not find file '" + path + "'.");
    if (create && exists)
        throw Exception(kErrorAlreadyExists, "Database '" + path + "' already exists.");
    const auto notOurs = [&] {
        return Exception(kErrorWrongPassword, "Not a valid password, or the file is not a database: '" + path + "'.");
    };
    // The engine takes an empty file for an empty database, under any password.
    if (!create && wxFileName::GetSize(path) == 0)
        throw notOurs();

    sqlite3* db = nullptr;
    const std::string file = ToUtf8(path);
    // One connection serves one thread (a background thread opens its own), so the engine's
    // per-call locking of the connection is left out.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // On failure the engine usually still hands out a handle, which carries the message. The
    // message has to be copied before the handle is closed.
    if (rc != SQLITE_OK)
    {
        const wxString message = db ? FromUtf8(sqlite3_errmsg(db)) : wxString("cannot open");
        sqlite3_close(db);
        throw Exception(rc, "Cannot open '" + path + "': " + message);
    }
    const std::string key = ToUtf8(password);
    // The key and the format must be set before anything reads the file. Setting a key checks
    // nothing: a wrong password first shows in the query of sqlite_master below.
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    RegisterJetFunctions(db);

    // Every file this layer makes has its own tables from the start: a file without them (one
    // left empty by a copy that never finished, say) is not a database of this program.
    int ours = 0;
    rc = sqlite3_exec(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MSysQueryDefs'",
        [](void* count, int, char** values, char**) {
            *static_cast<int*>(count) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &ours, nullptr);
    // A wrong password makes the pages unreadable, which the engine reports as no database. A
    // readable file without the program's own table is refused in the same way, except when
    // creating, where the table is made a few steps later.
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || (rc == SQLITE_OK && !create && ours == 0))
    {
        sqlite3_close(db);
        throw notOurs();
    }
    if (rc != SQLITE_OK)
    {
        const wxString message = FromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Exception(rc, "Cannot open '" + path + "': " + message);
    }
    // The rollback journal: a shared folder has no shared memory for WAL. Temporary data
    // stays in memory so nothing of the database reaches the disk unencrypted.
    // A table rebuilt under its own name (a column dropped or changed) is renamed into place
    // while the saved queries that read it wait for it: the rename leaves views as they are.
    sqlite3_exec(db,
                 ("PRAGMA journal_mode=DELETE; PRAGMA temp_store=MEMORY; PRAGMA cache_size=-" +
                  std::to_string(kPageCacheKilobytes) + "; PRAGMA legacy_alter_table=ON")
                     .c_str(),
                 nullptr, nullptr, nullptr);

    // From here the object owns the handle, so an exception from the two calls below closes the
    // database.
    std::shared_ptr<Connection> connection(new Connection(db, path, password));
    if (create)
        connection->EnsureMetadata();
    connection->AttachLinks();
    return connection;
}

void Connection::Close()
{
    if (!m_db)
        return;
    // The connection's own statements are finalized before the handle is closed. The clearing of
    // the lists that follows only forgets pointers that are no longer valid.
    sqlite3_finalize(m_counterStatement);
    m_counterStatement = nullptr;
    for (auto& entry : m_versionStatements)
        sqlite3_finalize(entry.second);
    m_versionStatements.clear();
    for (auto& entry : m_cache)
        sqlite3_finalize(entry.statement);
    m_cache.clear();
    m_cacheIndex.clear();
    // Statements still out (a forward-only recordset) are finalized when given back.
    sqlite3_close_v2(m_db);
    // The null handle marks the connection as closed: Handle throws from now on, and GiveBack
    // finalizes what still comes in.
    m_db = nullptr;
    m_links.clear();
    m_attached.clear();
}

sqlite3* Connection::Handle() const
{
    if (!m_db)
        throw Exception(kErrorClosed, "The database is closed.");
    return m_db;
}

// Serves a statement from the cache by its exact text or compiles a new one. Only the first
// statement of a text is compiled, so a script has to be split before it gets here.
Statement Connection::Prepare(const std::string& sql, const std::string& jet) const
{
    sqlite3* db = Handle();
    auto found = m_cacheIndex.find(sql);
    if (found != m_cacheIndex.end())
    {
        const CacheList::iterator entry = found->second;
        // The entry leaves the cache while it is in use. Two live Statements with the same text
        // thus never share one engine statement; the second compiles its own. The cache is emptied
        // at each schema change, so the current version is right for whatever is found in it.
        Statement statement(const_cast<Connection*>(this), entry->statement, sql, jet, std::move(entry->columns),
                            m_schemaVersion);
        m_cacheIndex.erase(found);
        m_cache.erase(entry);
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        Fail(jet.empty() ? sql : jet);
    }
    if (!statement) // only blanks or a comment
        throw Exception(kErrorSyntax, "Empty statement.", FromUtf8(jet.empty() ? sql : jet));
    Statement prepared(const_cast<Connection*>(this), statement, sql, jet, nullptr, m_schemaVersion);
    // Tells the first successful Step to compare the file's schema counter.
    prepared.m_compiled = true;
    return prepared;
}

// Notices schema changes made by other workstations through the counter the engine keeps in the
// file. It works on the engine directly instead of through Statement, because Statement::Step
// calls it.
void Connection::CheckSchemaCounter()
{
    if (!m_counterStatement &&
        sqlite3_prepare_v2(m_db, "PRAGMA main.schema_version", -1, &m_counterStatement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(m_counterStatement);
        m_counterStatement = nullptr;
        return;
    }
    const uint64_t compilations = m_compilations;
    int64_t counter = -1;
    if (sqlite3_step(m_counterStatement) == SQLITE_ROW)
        counter = sqlite3_column_int64(m_counterStatement, 0);
    sqlite3_reset(m_counterStatement);
    // Without an answer, from a busy file for instance, the last known counter stays and nothing
    // is dropped.
    if (counter < 0)
        return;
    // A negative stored counter means that there is nothing to compare with yet, as after
    // SchemaChanged. The new value is stored after that call, which sets it to -1.
    if ((m_fileSchemaCounter >= 0 && counter != m_fileSchemaCounter) || compilations != m_compilations)
        SchemaChanged();
    m_fileSchemaCounter = counter;
}

void Connection::GiveBack(std::string sql, sqlite3_stmt* statement, ResultColumns columns, uint64_t schemaVersion)
{
    // One prepared under another schema describes its columns as they were.
    if (!m_db || schemaVersion != m_schemaVersion || m_cacheIndex.count(sql))
    {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // The front holds the statement given back last, so the one that has waited longest is dropped
    // when the cache is over its capacity. The text is moved into the entry first, and the index
    // is therefore filled from the entry.
    m_cache.push_front(CachedStatement{std::move(sql), statement, std::move(columns)});
    m_cacheIndex[m_cache.front().sql] = m_cache.begin();
    if (m_cache.size() > kCacheCapacity)
    {
        sqlite3_finalize(m_cache.back().statement);
        m_cacheIndex.erase(m_cache.back().sql);
        m_cache.pop_back();
    }
}

// Steps to the end and ignores any rows, since a statement left at its first row would not be
// complete.
void Connection::Exec(const std::string& sql, const std::string& jet) const
{
    Statement statement = Prepare(sql, jet);
    while (statement.Step())
    {
    }
}

void Connection::Fail(const std::string& jet) const
{
    Fail(sqlite3_errcode(m_db), jet);
}

void Connection::Fail(int code, const std::string& jet) const
{
    throw Error(code, FromUtf8(sqlite3_errmsg(m_db)), jet);
}

static_assert(kErrorConstraint == SQLITE_CONSTRAINT, "the layer names the engine's code");

Exception Connection::Error(int code, const wxString& message, const std::string& jet) const
{
    // The low byte is the main error code and the rest a detail: 517, a busy snapshot, is 5 + 2 *
    // 256 and counts as SQLITE_BUSY, which is 5.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return Exception(kErrorLocked,
                         MessageText("db/errors/locked",
                                     "Could not update; the database is currently locked by another workstation."),
                         FromUtf8(jet));
    if ((code & 0xff) == SQLITE_INTERRUPT)
        return Exception(kErrorInterrupted, MessageText("db/errors/interrupted", "Operation canceled by user."),
                         FromUtf8(jet));
    return Exception(code, message, FromUtf8(jet));
}

// Looks up the text for the user in the Messages table and returns the fallback when the table is
// missing, cannot be read or has no text for the key. It runs while an error is being reported, so
// it throws nothing of its own for a failed query.
wxString Connection::MessageText(const char* key, const char* fallback) const
{
    wxString text;
    // The error being reported may be the lock itself; waiting for it again would double the delay
    // for the user.
    sqlite3_busy_timeout(m_db, 0);
    // The question that stopped the statement is not asked of this read.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT [TextRU] FROM main.[Messages] WHERE [SysName] = ?1", -1, &statement,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        text = FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    // The check is put back as it was, as is the time-out. Both must be restored here, as later
    // statements on this connection depend on them.
    if (m_interruptCheck)
        sqlite3_progress_handler(m_db, kInterruptStride, &Connection::AskInterrupt, const_cast<Connection*>(this));
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    if (text.empty())
        text = fallback;
    return text;
}

std::function<bool()> Connection::SetInterruptCheck(std::function<bool()> check)
{
    // The former check is returned so that a caller can put it back when its own work is done.
    std::function<bool()> previous = std::move(m_interruptCheck);
    m_interruptCheck = std::move(check);
    // A time in the past, so the new check is asked at the first opportunity.
    m_nextInterruptCheck = std::chrono::steady_clock::time_point();
    if (m_interruptCheck)
        sqlite3_progress_handler(Handle(), kInterruptStride, &Connection::AskInterrupt, this);
    else
        sqlite3_progress_handler(Handle(), 0, nullptr, nullptr);
    return previous;
}

// Called by the engine every so many steps of its machine: the check is asked at most every
// 30 ms, so that a long statement stops within a moment of the answer and a short one pays
// nothing for it.
int Connection::AskInterrupt(void* self)
{
    Connection& connection = *static_cast<Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (now < connection.m_nextInterruptCheck)
        return 0;
    bool stop = false;
    try
    {
        stop = connection.m_interruptCheck && connection.m_interruptCheck();
    }
    catch (...)
    {
        // A check that fails stops nothing: nothing may leave the engine's call.
    }
    // Counted from the end of the check, so the time the check itself takes does not use up the
    // pause.
    connection.m_nextInterruptCheck = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    return stop ? 1 : 0;
}

// Some failures, a full disk for one, make the engine roll back the whole transaction. The sign is
// that the engine is back in autocommit mode while transactionDepth still counts an open
// transaction.
void Connection::NoteFailedStatement()
{
    if (transactionDepth > 0 && m_db && sqlite3_get_autocommit(m_db))
        transactionLost = true;
}

void Connection::RequireTransactionKept() const
{
    // In autocommit mode each further statement would be committed by itself, although the caller
    // believes it can still be rolled back. They are refused until the transaction is ended.
    if (transactionLost)
        throw Exception(kErrorTransaction, "The transaction was undone after a failed statement: roll it back.");
}

void Connection::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    sqlite3_busy_timeout(Handle(), milliseconds);
}

// The translator keeps translations by their text itself (those that read the schema under its
// version, which SchemaChanged moves on, so they follow schema changes).
Translation Connection::Translate(const std::string& jet, LiteralMode literals)
{
    try
    {
        return TranslateJetSql(jet, this, literals);
    }
    catch (const Exception& e)
    {
        // An error that names its statement passes unchanged; others are thrown again with the Jet
        // text added.
        if (!e.GetSql().empty())
            throw;
        throw Exception(e.GetCode(), e.GetMessage(), FromUtf8(jet));
    }
}

void Connection::SchemaChanged()
{
    // Statements in use at this moment are not touched. They carry the old version, so GiveBack
    // finalizes them when they return.
    m_schemaVersion = NextSchemaVersion();
    ++m_schemaChanges;
    // Forgotten so that the next counter read is not compared with the value from before this
    // change, which would drop everything a second time.
    m_fileSchemaCounter = -1;
    // A prepared statement tells its columns as they were until it next runs: prepare anew.
    for (auto& entry : m_cache)
        sqlite3_finalize(entry.statement);
    m_cache.clear();
    m_cacheIndex.clear();
    m_tableMeta.clear();
    m_hintsLoaded = false;
    m_queryHints.clear();
}

// A statement that fails while the schema changed under it (another workstation's change seen
// only by its step) runs once more, translated and prepared anew.
void Connection::RunTranslation(const Translation& translation, const std::string& jet)
{
    const uint64_t changes = m_schemaChanges;
    try
    {
        RunOnce(translation, jet);
    }
    catch (const Exception& failure)
    {
        // A second run makes sense only when the schema moved during the first. Inside a
        // transaction the caller has to decide, and a statement the user has cancelled must not
        // start again.
        if (m_schemaChanges == changes || transactionDepth > 0 || !sqlite3_get_autocommit(Handle()) ||
            failure.GetCode() == kErrorInterrupted)
            throw;
        // Runs outside the try block, so a second failure goes to the caller.
        const Translation again = Translate(jet);
        RunOnce(again, jet);
    }
}

void Connection::RunOnce(const Translation& translation, const std::string& jet)
{
    // The difference of the running total adds up the statements of a script: 120 before and 127
    // after make 7 affected rows.
    const int before = sqlite3_total_changes(Handle());
    const auto run = [&](const std::string& sql) {
        // Link names are replaced just before preparing, so the translation itself stays
        // independent of what is attached.
        Statement statement = Prepare(RetargetLink(sql), jet);
        statement.Bind(translation.parameters);
        while (statement.Step())
        {
        }
    };
    switch (translation.kind)
    {
    case TranslationKind::Statement:
        // One SQLite statement applies whole or not at all by itself.
        run(translation.sql);
        break;
    case TranslationKind::Script:
    {
        // The statements of a script belong together: when one fails, the scope undoes those
        // before it.
        WriteScope scope(*this);
        for (const std::string& sql : translation.statements)
            run(sql);
        scope.Commit();
        break;
    }
    case TranslationKind::DropColumn:
    case TranslationKind::AlterColumn:
        RebuildTable(translation, jet);
        break;
    }
    recordsAffected = sqlite3_total_changes(m_db) - before;
    if (translation.changesSchema)
        SchemaChanged();
}

// SQLite cannot drop or retype a column in place: make the table again and copy the rows.
void Connection::RebuildTable(const Translation& translation, const std::string& jet)
{
    // The name as it is stored is needed, because the comparison in sqlite_sequence further down
    // is case-sensitive.
    const std::string table = CanonicalName(StripBrackets(translation.table));
    if (table.empty())
        throw Exception(kErrorItemNotFound, "No table '" + FromUtf8(translation.table) + "'.", FromUtf8(jet));
    const std::vector<ColumnInfo> columns = TableInfo("main", table);
    const bool autoIncrement = HasAutoIncrement("main", table);
    const std::string column = StripBrackets(translation.column);
    const bool drop = translation.kind == TranslationKind::DropColumn;

    std::vector<std::string> definitions, copied, keys;
    bool found = false;
    int keyCount = 0;
    // AUTOINCREMENT can be declared only for a single key column, directly in its definition. A
    // key of several columns is collected in keys and written as a clause at the end of the table.
    for (const ColumnInfo& info : columns)
        keyCount += info.primaryKey > 0;
    for (const ColumnInfo& info : columns)
    {
        const bool target = EqualNoCase(info.name, column);
        found = found || target;
        // The dropped column is left out of both lists, the definitions and the copied columns. A
        // changed one stays in both, with the definition from the translation.
        if (target && drop)
            continue;
        copied.push_back(QuoteName(info.name));
        if (target)
        {
            definitions.push_back(translation.columnDefinition);
            continue;
        }
        std::string definition = QuoteName(info.name) + " " + info.declared;
        if (keyCount == 1 && info.primaryKey && autoIncrement)
            definition += " PRIMARY KEY AUTOINCREMENT";
        else
        {
            if (info.primaryKey)
                keys.push_back(QuoteName(info.name));
            if (info.notNull)
                definition += " NOT NULL";
            // The engine reports a default as the text of its expression, quotes included, so it
            // can be appended as it is.
            if (!info.defaultValue.empty())
                definition += " DEFAULT " + info.defaultValue;
            // The column description does not tell the collation, so it is added again by type.
            // The comparison covers the beginning of the word, so "TEXT(50)" is recognised too.
            const std::string upper = AsciiLower(info.declared);
            if (upper.compare(0, 4, "text") == 0 || upper.compare(0, 8, "longtext") == 0)
                definition += " COLLATE JETTEXT";
        }
        definitions.push_back(definition);
    }
    if (!found)
        throw Exception(kErrorItemNotFound, "No field '" + FromUtf8(column) + "' in '" + FromUtf8(table) + "'.",
                        FromUtf8(jet));

    // Indexes to make again: those that do not use the dropped column.
    std::vector<std::string> indexes;
    {
        // The list is read to its end and released before the single indexes are examined. Column
        // 1 is the name, 2 tells whether it is unique and 3 where the index comes from.
        Statement list = Prepare("PRAGMA main.index_list(" + QuoteName(table) + ")", jet);
        std::vector<std::pair<std::string, bool>> existing;
        while (list.Step())
            if (ColumnText(list.Get(), 3) != "pk") // the key comes back with the table
                existing.emplace_back(ColumnText(list.Get(), 1), sqlite3_column_int(list.Get(), 2) != 0);
        list.Release();
        for (const auto& index : existing)
        {
            Statement info = Prepare("PRAGMA main.index_info(" + QuoteName(index.first) + ")", jet);
            std::vector<std::string> names;
            bool usesDropped = false;
            while (info.Step())
            {
                // A computed index column has no name. It arrives here as an empty text, which
                // QuoteName turns into the pair of quotes searched for below.
                const std::string name = ColumnText(info.Get(), 2);
                usesDropped = usesDropped || (drop && EqualNoCase(name, column));
                names.push_back(QuoteName(name));
            }
            if (usesDropped || names.empty())
                continue;
            // An index with a computed column is made again from its own definition, unless the
            // computation reads the dropped column.
            if (std::find(names.begin(), names.end(), QuoteName(std::string())) != names.end())
            {
                Statement read = Prepare("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND name = ?1", jet);
                read.BindText(1, index.first);
                const std::string definition = read.Step() ? ColumnText(read.Get(), 0) : std::string();
                const std::string lower = AsciiLower(definition);
                // The definition is searched for the column in quotes or brackets, in lower case
                // on both sides.
                const bool reads = lower.find(AsciiLower(QuoteName(column))) != std::string::npos ||
                                   lower.find(AsciiLower("[" + column + "]")) != std::string::npos;
                if (!definition.empty() && !(drop && reads))
                    indexes.push_back(definition);
                continue;
            }
            std::string sql = index.second ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
            std::string name = index.first;
            // The engine reserves these names for the indexes of its UNIQUE constraints, so they
            // cannot be created by hand. The first index of a table Orders is then made as
            // "Orders_unique_1".
            if (name.compare(0, 17, "sqlite_autoindex_") == 0)
                name = table + "_unique_" + std::to_string(indexes.size() + 1);
            sql += QuoteName(name) + " ON " + QuoteName(table) + " (";
            for (size_t i = 0; i < names.size(); ++i)
                sql += (i ? ", " : "") + names[i];
            indexes.push_back(sql + ")");
        }
    }

    std::string create = "CREATE TABLE " + QuoteName(table + "_rebuild") + " (";
    for (size_t i = 0; i < definitions.size(); ++i)
        create += (i ? ", " : "") + definitions[i];
    if (!keys.empty() && !(keyCount == 1 && autoIncrement))
    {
        create += ", PRIMARY KEY (";
        for (size_t i = 0; i < keys.size(); ++i)
            create += (i ? ", " : "") + keys[i];
        create += ")";
    }
    create += ")";
    std::string list;
    for (size_t i = 0; i < copied.size(); ++i)
        list += (i ? ", " : "") + copied[i];

    // Covers everything from reading the sequence to the last index, so a failure in between
    // leaves the old table in place.
    WriteScope scope(*this);
    // Dropping the table also removes its counter, and the copy sets the new one only to the
    // highest number copied. With a counter at 50 and 42 as the highest row, the numbers 43 to 50
    // would be handed out again, so the old value is remembered and restored.
    int64_t sequence = -1;
    if (autoIncrement)
    {
        Statement read = Prepare("SELECT seq FROM sqlite_sequence WHERE name = ?1", jet);
        read.BindText(1, table);
        if (read.Step())
            sequence = sqlite3_column_int64(read.Get(), 0);
    }
    Exec(create, jet);
    Exec("INSERT INTO " + QuoteName(table + "_rebuild") + " (" + list + ") SELECT " + list + " FROM " +
             QuoteName(table),
         jet);
    // The old table has to go first, since the rename needs its name. The indexes follow
    // afterwards because index names are unique in the database and the old table still held them.
    Exec("DROP TABLE " + QuoteName(table), jet);
    Exec("ALTER TABLE " + QuoteName(table + "_rebuild") + " RENAME TO " + QuoteName(table), jet);
    for (const std::string& sql : indexes)
        Exec(sql, jet);
    if (sequence >= 0)
    {
        // The larger value is kept, so the counter can only stay or rise.
        Statement write = Prepare("UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", jet);
        write.BindText(1, table);
        write.BindInt(2, sequence);
        write.Step();
    }
    scope.Commit();
    SchemaChanged();
}

// The schema table of a database: the temporary one has its own name in this engine.
static std::string MasterTableOf(const std::string& schema)
{
    return EqualNoCase(schema, "temp") ? std::string("sqlite_temp_master") : QuoteName(schema) + ".sqlite_master";
}

bool Connection::LocalTableExists(const std::string& name, const char* type) const
{
    return !CanonicalName(name, type).empty();
}

// Finds a table or view without regard to the case of ASCII letters and returns the name as
// stored, or an empty text when there is none.
std::string Connection::CanonicalName(const std::string& name, const char* type, const std::string& schema) const
{
    Statement statement = Prepare("SELECT name FROM " + MasterTableOf(schema) +
                                  " WHERE type = ?2 AND name = ?1 COLLATE NOCASE");
    statement.BindText(1, name);
    statement.BindText(2, type);
    return statement.Step() ? ColumnText(statement.Get(), 0) : std::string();
}

void Connection::EnsureMetadata()
{
    // Does nothing to tables that exist, so CreateLink can call it as well, for a file that lacks
    // the link table.
    Exec(std::string("CREATE TABLE IF NOT EXISTS ") + kQueryTable +
         " (Name TEXT PRIMARY KEY COLLATE NOCASE, JetSql TEXT NOT NULL, ColumnHints TEXT NOT NULL DEFAULT '')");
    Exec(std::string("CREATE TABLE IF NOT EXISTS ") + kLinkTable +
         " (Name TEXT PRIMARY KEY COLLATE NOCASE, SourcePath TEXT NOT NULL, SourcePassword TEXT NOT NULL, "
         "SourceTable TEXT NOT NULL)");
}

Connection::TableMeta& Connection::Meta(const std::string& schema, const std::string& table) const
{
    // The line feed between the parts keeps the key unambiguous: schema main and table Orders give
    // "main", a line feed and "orders".
    const std::string key = AsciiLower(schema) + '\n' + AsciiLower(table);
    auto found = m_tableMeta.find(key);
    if (found != m_tableMeta.end())
        return found->second;
    // The engine returns no rows for an unknown table, so the result is then a description without
    // columns and not an error.
    TableMeta meta;
    Statement statement = Prepare("PRAGMA " + QuoteName(schema) + ".table_info(" + QuoteName(table) + ")");
    while (statement.Step())
    {
        ColumnInfo info;
        info.name = ColumnText(statement.Get(), 1);
        info.declared = ColumnText(statement.Get(), 2);
        info.notNull = sqlite3_column_int(statement.Get(), 3) != 0;
        info.defaultValue = ColumnText(statement.Get(), 4);
        // Holds the column's place in the primary key, counted from 1, and 0 for a column outside
        // it.
        info.primaryKey = sqlite3_column_int(statement.Get(), 5);
        meta.columns.push_back(std::move(info));
    }
    // The reference is valid until the next schema change, which may be noticed by any Prepare or
    // Step. TableInfo therefore hands out a copy.
    return m_tableMeta.emplace(key, std::move(meta)).first->second;
}

std::vector<Connection::ColumnInfo> Connection::TableInfo(const std::string& schema, const std::string& table) const
{
    return Meta(schema, table).columns;
}

// Nothing kept here is held across a Prepare or a Step: either may find the schema changed and
// let go of everything kept.
bool Connection::HasAutoIncrement(const std::string& schema, const std::string& table) const
{
    // Negative means not examined yet, 0 no and 1 yes.
    const int known = Meta(schema, table).autoIncrement;
    if (known >= 0)
        return known > 0;
    Statement statement = Prepare("SELECT sql FROM " + MasterTableOf(schema) +
                                  " WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    statement.BindText(1, table);
    // The column description does not mention the keyword, so the table's CREATE text is searched
    // for it.
    const bool autoIncrement =
        statement.Step() && AsciiLower(ColumnText(statement.Get(), 0)).find("autoincrement") != std::string::npos;
    statement.Release();
    // Looked up again instead of using an earlier reference, as the statement above may have
    // emptied the map.
    Meta(schema, table).autoIncrement = autoIncrement ? 1 : 0;
    return autoIncrement;
}

std::vector<FieldInfo> Connection::FieldsOf(const std::string& schema, const std::string& table,
                                            const std::string& shownAs) const
{
    const std::vector<ColumnInfo> columns = TableInfo(schema, table);
    int keyCount = 0;
    for (const ColumnInfo& info : columns)
        keyCount += info.primaryKey > 0;
    const bool autoIncrement = HasAutoIncrement(schema, table);
    std::vector<FieldInfo> fields;
    for (const ColumnInfo& info : columns)
    {
        FieldInfo field;
        field.name = FromUtf8(info.name);
        field.type = TypeFromDeclared(info.declared.c_str(), &field.size);
        // A counter is the single key column of a table with AUTOINCREMENT. Its value comes from
        // the engine or from ReserveCounter, so the field counts as required but not as updatable.
        field.counter = keyCount == 1 && info.primaryKey && autoIncrement;
        field.required = info.notNull || field.counter;
        field.updatable = !field.counter;
        field.table = FromUtf8(shownAs);
        fields.push_back(field);
    }
    return fields;
}

bool Connection::GetColumns(const std::string& tableName, std::vector<std::pair<std::string, FieldType>>& columns) const
{
    // Emptied first and filled at the very end, so a failure on the way returns false with an
    // empty list.
    columns.clear();
    const std::string name = StripBrackets(tableName);
    std::vector<FieldInfo> fields;
    try
    {
        // A link is looked for first, then a table of the main database and last a saved query.
        // This follows the engine, where a temporary view hides a table of the same name.
        if (const Link* link = FindLink(name))
            fields = FieldsOf(link->schema, link->sourceTable, link->name);
        else
        {
            std::string canonical = CanonicalName(name);
            bool view = false;
            if (canonical.empty())
            {
                canonical = CanonicalName(name, "view");
                view = true;
            }
            if (canonical.empty())
                return false;
            fields = FieldsOf("main", canonical, canonical);
            if (view)
            {
                auto* self = const_cast<Connection*>(this);
                self->LoadQueryHints();
                // Hints belong to columns by position. They fill in the types the engine cannot
                // tell and leave declared ones alone.
                auto found = m_queryHints.find(AsciiLower(canonical));
                if (found != m_queryHints.end())
                    for (size_t i = 0; i < fields.size() && i < found->second.hints.size(); ++i)
                        if (fields[i].type == FieldType::Unknown)
                            fields[i].type = found->second.hints[i];
            }
        }
    }
    catch (const Exception&)
    {
        return false;
    }
    for (const FieldInfo& field : fields)
        columns.emplace_back(ToUtf8(field.name), field.type);
    return !columns.empty();
}

bool Connection::IsSavedQuery(const std::string& name) const
{
    // Saved queries are views of the main database. The views made for links are temporary ones
    // and are not found here.
    return LocalTableExists(StripBrackets(name), "view");
}

bool Connection::IsPlainQuery(const std::string& name) const
{
    // Views of views: the engine refuses a circle only when one is read.
    if (m_plainDepth > 16 || !LocalTableExists(kQueryTable))
        return false;
    // The block ends the read before the text is translated, which may run statements of its own.
    std::string jet;
    {
        Statement read = Prepare(std::string("SELECT JetSql FROM ") + kQueryTable + " WHERE Name = ?1");
        read.BindText(1, StripBrackets(name));
        if (!read.Step())
            return false;
        jet = ColumnText(read.Get(), 0);
    }
    // Translating a query that reads another saved query can lead back here. The depth stops a
    // circle of queries: beyond 16 levels the answer is false. It is lowered again on the failed
    // path too.
    ++m_plainDepth;
    bool plain = false;
    try
    {
        plain = TranslateJetSql(jet, this, LiteralMode::Keep).plainRows;
    }
    catch (const Exception&)
    {
    }
    --m_plainDepth;
    return plain;
}

void Connection::LoadQueryHints()
{
    if (m_hintsLoaded)
        return;
    // Collected in a local map because the statement's own step may notice a schema change and
    // clear the member. The member is replaced in one move once everything has been read.
    std::map<std::string, QueryHints> loaded;
    if (LocalTableExists(kQueryTable))
    {
        Statement statement = Prepare(std::string("SELECT Name, ColumnHints FROM ") + kQueryTable);
        while (statement.Step())
        {
            QueryHints hints;
            hints.hints = SplitHints(ColumnText(statement.Get(), 1));
            loaded.emplace(AsciiLower(ColumnText(statement.Get(), 0)), std::move(hints));
        }
    }
    m_queryHints = std::move(loaded);
    m_hintsLoaded = true;
}

void Connection::StoreQueryHints(const std::string& name, const std::vector<FieldType>& hints)
{
    Statement statement = Prepare(std::string("UPDATE ") + kQueryTable + " SET ColumnHints = ?2 WHERE Name = ?1");
    statement.BindText(1, name);
    statement.BindText(2, JoinHints(hints));
    statement.Step();
    // The hints are no schema of the engine, but cached column descriptions were made with the old
    // ones and have to go.
    SchemaChanged();
}

// A computed column read through a saved query ("SELECT * FROM ClientsQuery") has no declared
// type; the hint kept when the query was saved types it.
FieldType Connection::SavedQueryHint(const std::string& statementText, const std::string& column)
{
    LoadQueryHints();
    if (m_queryHints.empty())
        return FieldType::Unknown;
    const std::string lowerColumn = AsciiLower(column);
    const std::string text = AsciiLower(statementText);
    // The names are copied because the loop below may load the hints anew, which would invalidate
    // an iterator into the map.
    std::vector<std::string> names;
    for (const auto& entry : m_queryHints)
        names.push_back(entry.first);
    for (const std::string& name : names)
    {
        // Looks for the name as a whole word: "clients" is not found in "clientsquery", since a
        // letter follows it. After such a partial hit the search goes on behind it.
        size_t at = 0;
        bool mentioned = false;
        while ((at = text.find(name, at)) != std::string::npos)
        {
            const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
            const bool before = at == 0 || !isWord(text[at - 1]);
            const bool after = at + name.size() >= text.size() || !isWord(text[at + name.size()]);
            if (before && after)
            {
                mentioned = true;
                break;
            }
            at += name.size();
        }
        if (!mentioned || !m_queryHints.count(name))
            continue;
        // The column names of a saved query are read at the first need and paired with the hints
        // by position; a column without a hint gets Unknown.
        if (!m_queryHints[name].columnsRead)
        {
            std::vector<ColumnInfo> columns;
            try
            {
                columns = TableInfo("main", name);
            }
            catch (const Exception&)
            {
            }
            LoadQueryHints(); // the schema may have been read anew meanwhile
            auto found = m_queryHints.find(name);
            if (found == m_queryHints.end())
                continue;
            found->second.columnsRead = true;
            for (size_t i = 0; i < columns.size(); ++i)
                found->second.columns.emplace_back(AsciiLower(columns[i].name), i < found->second.hints.size()
                                                                                    ? found->second.hints[i]
                                                                                    : FieldType::Unknown);
        }
        const QueryHints& hints = m_queryHints[name];
        // The first mentioned query with a known type for this column name decides, in the order
        // of the map.
        for (const auto& c : hints.columns)
            if (c.first == lowerColumn && c.second != FieldType::Unknown)
                return c.second;
    }
    return FieldType::Unknown;
}

// --- Links -------------------------------------------------------------------------------

const Connection::Link* Connection::FindLink(const std::string& name) const
{
    // The pointer is valid until m_links changes, so CreateLink and DropLink copy the name before
    // they go on.
    for (const Link& link : m_links)
        if (EqualNoCase(link.name, name))
            return &link;
    return nullptr;
}

std::string Connection::AttachSource(const std::string& path, const std::string& password)
{
    // One attachment per file and password: a link with another password is checked anew.
    const std::string attachment = path + '\n' + password;
    // Several links to tables of one file share its attachment, which is found here again.
    auto found = m_attached.find(attachment);
    if (found != m_attached.end())
        return found->second;
    if (!wxFileName::FileExists(FromUtf8(path)))
        throw Exception(kErrorFileNotFound, "Could not find file '" + FromUtf8(path) + "'.");
    if (password.empty())
        throw Exception(kErrorWrongPassword, "A database password is required: '" + FromUtf8(path) + "'.");
    // Numbers are not used twice in a connection: after link1 is detached the next source becomes
    // link2. A statement text that names the old schema can then never reach another file.
    const std::string schema = "link" + std::to_string(++m_attachSerial);
    const auto wrongPassword = [&] {
        return Exception(kErrorWrongPassword,
                         "Not a valid password, or the file is not a database: '" + FromUtf8(path) + "'.");
    };
    try
    {
        // The schema name is made here and needs no quoting, whereas path and password are bound
        // as values and may hold any character.
        Statement attach = Prepare("ATTACH DATABASE ?1 AS " + schema + " KEY ?2");
        attach.BindText(1, path);
        attach.BindText(2, password);
        attach.Step();
    }
    catch (const Exception& e)
    {
        if (e.GetCode() == SQLITE_NOTADB)
            throw wrongPassword();
        throw;
    }
    // Reads the source once to find out whether the key fits. A source that cannot be read is
    // detached before the error is thrown, so nothing half attached is recorded.
    if (sqlite3_exec(m_db, ("SELECT count(*) FROM " + schema + ".sqlite_master").c_str(), nullptr, nullptr,
                     nullptr) != SQLITE_OK)
    {
        sqlite3_exec(m_db, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr);
        throw wrongPassword();
    }
    m_attached[attachment] = schema;
    return schema;
}

void Connection::DetachUnused()
{
    // Detaches each source that no link uses any more. The engine cannot detach inside a
    // transaction, so callers run this outside of one.
    for (auto it = m_attached.begin(); it != m_attached.end();)
    {
        const bool used = std::any_of(m_links.begin(), m_links.end(),
                                      [&](const Link& link) { return link.schema == it->second; });
        if (used)
            ++it;
        else
        {
            sqlite3_exec(m_db, ("DETACH DATABASE " + it->second).c_str(), nullptr, nullptr, nullptr);
            it = m_attached.erase(it);
        }
    }
}

void Connection::AttachLinks()
{
    if (!LocalTableExists(kLinkTable))
        return;
    struct Row
    {
        std::string name, path, password, table;
    };
    // The rows are read completely first, so that no query is still open on the link table while
    // sources are attached and views are made.
    std::vector<Row> rows;
    {
        Statement statement =
            Prepare(std::string("SELECT Name, SourcePath, SourcePassword, SourceTable FROM ") + kLinkTable);
        while (statement.Step())
            rows.push_back({ColumnText(statement.Get(), 0), ColumnText(statement.Get(), 1),
                            ColumnText(statement.Get(), 2), ColumnText(statement.Get(), 3)});
    }
    for (Row& row : rows)
    {
        // A source that went away fails when the link is used, as a missing table would.
        try
        {
            const std::string schema = AttachSource(row.path, row.password);
            // The view is temporary: it exists in this connection alone, and the file keeps just
            // the row in the link table. Every Open therefore makes the views again.
            Exec("CREATE TEMP VIEW " + QuoteName(row.name) + " AS SELECT * FROM " + QuoteName(schema) + "." +
                 QuoteName(row.table));
            m_links.push_back({row.name, row.path, row.table, schema});
        }
        catch (const Exception&)
        {
        }
    }
    // Covers sources that were attached but whose view could not be made.
    DetachUnused();
}

void Connection::CreateLink(const std::string& name, const std::string& sourcePath, const std::string& password,
                            const std::string& sourceTable)
{
    // The engine refuses to attach a file inside a transaction.
    if (transactionDepth > 0 || !sqlite3_get_autocommit(Handle()))
        throw Exception(kErrorTransaction, "A linked table cannot be made inside a transaction.");
    wxFileName file(FromUtf8(sourcePath));
    // A relative path would depend on the folder the program is started from next time.
    file.MakeAbsolute();
    const std::string path = ToUtf8(file.GetFullPath());
    const std::string schema = AttachSource(path, password);
    try
    {
        // Checked before anything is removed, and stored in the spelling of the source.
        const std::string table = CanonicalName(sourceTable, "table", schema);
        if (table.empty())
            throw Exception(kErrorItemNotFound, "The table '" + FromUtf8(sourceTable) + "' does not exist in '" +
                                                    FromUtf8(path) + "'.");
        EnsureMetadata();
        // The table or link of that name goes only once the new link can be made, and with it.
        WriteScope scope(*this);
        const Link* old = FindLink(name);
        // Copied, because the entry it belongs to is taken out of m_links below.
        const std::string replaced = old ? old->name : std::string();
        if (old)
            Exec("DROP VIEW IF EXISTS temp." + QuoteName(replaced));
        const std::string local = CanonicalName(name);
        if (!local.empty())
            Exec("DROP TABLE " + QuoteName(local));
        Exec("CREATE TEMP VIEW " + QuoteName(name) + " AS SELECT * FROM " + QuoteName(schema) + "." +
             QuoteName(table));
        if (old)
        {
            Statement remove = Prepare(std::string("DELETE FROM ") + kLinkTable + " WHERE Name = ?1");
            remove.BindText(1, replaced);
            remove.Step();
        }
        Statement insert = Prepare(std::string("INSERT OR REPLACE INTO ") + kLinkTable +
                                   " (Name, SourcePath, SourcePassword, SourceTable) VALUES (?1, ?2, ?3, ?4)");
        insert.BindText(1, name);
        insert.BindText(2, path);
        insert.BindText(3, password);
        insert.BindText(4, table);
        insert.Step();
        insert.Release();
        // The list in memory changes only after the commit. When a statement above fails, the
        // scope restores the old link or table and m_links still describes it.
        scope.Commit();
        if (old)
            m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                         [&](const Link& l) { return l.name == replaced; }),
                          m_links.end());
        m_links.push_back({name, path, table, schema});
        DetachUnused();
    }
    catch (...)
    {
        // The scope has already been left and rolled back here, so a source attached for this link
        // alone can be detached.
        DetachUnused();
        throw;
    }
    SchemaChanged();
}

void Connection::DropLink(const std::string& name)
{
    const Link* link = FindLink(name);
    if (!link)
        throw Exception(kErrorItemNotFound, "No linked table '" + FromUtf8(name) + "'.");
    const std::string stored = link->name;
    Exec("DROP VIEW IF EXISTS temp." + QuoteName(stored));
    Statement remove = Prepare(std::string("DELETE FROM ") + kLinkTable + " WHERE Name = ?1");
    remove.BindText(1, stored);
    remove.Step();
    remove.Release();
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(),
                                 [&](const Link& l) { return l.name == stored; }),
                  m_links.end());
    // Inside a transaction the source stays attached; a later call of DetachUnused outside of one
    // removes it.
    if (transactionDepth == 0 && sqlite3_get_autocommit(m_db))
        DetachUnused();
    SchemaChanged();
}

namespace {

size_t SkipBlanks(const std::string& sql, size_t at)
{
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
        ++at;
    return at;
}

// Reads a keyword or a name (bare, "quoted", [bracketed] or `quoted`) at `at`.
bool ReadToken(const std::string& sql, size_t& at, std::string& token, bool& quoted)
{
    // On success the position ends up just behind the token. The result is false at the end of the
    // text, at a character that begins no name and for a quoted name that is never closed.
    at = SkipBlanks(sql, at);
    token.clear();
    quoted = false;
    if (at >= sql.size())
        return false;
    const char open = sql[at];
    const char close = open == '[' ? ']' : open;
    if (open == '"' || open == '[' || open == '`')
    {
        quoted = true;
        for (++at; at < sql.size(); ++at)
        {
            if (sql[at] == close)
            {
                // A doubled quote stands for one quote inside the name, so "a""b" is read as a"b.
                // Brackets have no such form and end at the first closing one.
                if (close != ']' && at + 1 < sql.size() && sql[at + 1] == close)
                {
                    token += close;
                    ++at;
                    continue;
                }
                ++at;
                return true;
            }
            token += sql[at];
        }
        return false;
    }
    // Bytes from 0x80 up count as letters, so a Cyrillic name without quotes is read as one token.
    while (at < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[at])) || sql[at] == '_' ||
                               static_cast<unsigned char>(sql[at]) >= 0x80))
        token += sql[at++];
    return !token.empty();
}

} // namespace

// A link is a view of this connection over the attached table, and a view cannot be written.
// A statement that writes into a link name is pointed at the attached table itself.
std::string Connection::RetargetLink(const std::string& sql) const
{
    if (m_links.empty())
        return sql;
    size_t at = 0;
    std::string token;
    bool quoted = false;
    if (!ReadToken(sql, at, token, quoted) || quoted)
        return sql;
    const std::string verb = AsciiLower(token);
    // Only writing statements are changed. A query reads the link through its view and needs
    // nothing here.
    if (verb != "insert" && verb != "update" && verb != "delete" && verb != "replace")
        return sql;
    // The joined forms choose the rows by a subquery over the link (WHERE rowid IN (SELECT
    // t.rowid FROM link AS t …)); the view has no rowid of the table's and would choose none,
    // so a link read after FROM or JOIN is the attached table too, under the link's name.
    const auto retargetReads = [&](std::string out, size_t i) {
        // Marks how far the original text has been taken over. Unchanged text is copied in one
        // piece when the next link is replaced or at the end.
        size_t copied = i;
        std::string last; // the keyword just read
        while (i < sql.size())
        {
            const unsigned char c = static_cast<unsigned char>(sql[i]);
            if (std::isspace(c))
            {
                ++i;
                continue;
            }
            // Text literals are passed over whole, a doubled quote inside them included, so the
            // words "from Orders" within a value are not taken for a table.
            if (c == '\'')
            {
                for (++i; i < sql.size(); ++i)
                    if (sql[i] == '\'')
                    {
                        if (i + 1 < sql.size() && sql[i + 1] == '\'')
                            ++i;
                        else
                            break;
                    }
                ++i;
                last.clear();
                continue;
            }
            if (!(c == '"' || c == '[' || c == '`' || c == '_' || std::isalnum(c) || c >= 0x80))
            {
                ++i;
                last.clear();
                continue;
            }
            const size_t start = i;
            if (!ReadToken(sql, i, token, quoted))
                break;
            // A name followed by a point is a schema or table qualifier and not the link itself.
            const bool qualifier = SkipBlanks(sql, i) < sql.size() && sql[SkipBlanks(sql, i)] == '.';
            const Link* read = (last == "from" || last == "join") && !qualifier ? FindLink(token) : nullptr;
            if (read)
            {
                out += sql.substr(copied, start - copied) + QuoteName(read->schema) + "." + QuoteName(read->sourceTable);
                size_t after = i;
                std::string next;
                bool nextQuoted = false;
                // With a link Orders over the table Orders of link1, "FROM Orders WHERE" becomes
                // FROM "link1"."Orders" AS "Orders" WHERE, so that columns written as Orders.ID
                // still resolve. A name that already has an alias introduced by AS keeps that one.
                if (!(ReadToken(sql, after, next, nextQuoted) && !nextQuoted && AsciiLower(next) == "as"))
                    out += " AS " + QuoteName(token);
                copied = i;
            }
            last = quoted ? std::string() : AsciiLower(token);
        }
        return out + sql.substr(copied);
    };
    size_t start = at;
    // Passes over the words between the verb and its target, as in "INSERT OR REPLACE INTO
    // Orders". The first other token is the target, and start marks where it begins.
    while (ReadToken(sql, at, token, quoted))
    {
        const std::string word = AsciiLower(token);
        if (!quoted && (word == "into" || word == "from" || word == "or" || word == "rollback" || word == "abort" ||
                        word == "replace" || word == "fail" || word == "ignore"))
        {
            start = at;
            continue;
        }
        const size_t nameStart = SkipBlanks(sql, start);
        if (at < sql.size() && sql[SkipBlanks(sql, at)] == '.')
        {
            // A multi-table UPDATE stages the rows of every table it writes, links included.
            size_t after = SkipBlanks(sql, at) + 1;
            // The target is a temporary table and stays, but the rows are selected from links, so
            // the whole statement is searched for them from its beginning.
            std::string table;
            if (verb == "insert" && AsciiLower(token) == "temp" && ReadToken(sql, after, table, quoted) &&
                table == kStagedUpdateTable)
                return retargetReads(std::string(), 0);
            return sql; // already qualified by a schema
        }
        const Link* link = FindLink(token);
        if (!link)
            return sql;
        const std::string target = QuoteName(link->schema) + "." + QuoteName(link->sourceTable);
        const std::string own = "[" + token + "].rowid";
        // The target itself gets no alias: "UPDATE Orders SET" becomes UPDATE "link1"."Orders"
        // SET, and the rest of the text is searched for links that are read.
        std::string out = retargetReads(sql.substr(0, nameStart) + target, at);
        if (verb == "update")
        {
            // The UPDATE's own row, named by the link inside its subqueries, is the attached
            // table's now: a name with its schema, which no table the subqueries read can hide.
            for (size_t found = out.find(own); found != std::string::npos; found = out.find(own, found))
            {
                out.replace(found, own.size(), target + ".rowid");
                // Goes on behind the inserted name, so the replacement is not searched again.
                found += target.size();
            }
        }
        return out;
    }
    return sql;
}

// --- Counters ----------------------------------------------------------------------------

// Jet hands out a new row's number at AddNew. The number is taken from sqlite_sequence in a
// short write transaction, so two workstations never get the same one and a cancelled AddNew
// leaves a gap; an INSERT with that explicit value later keeps the sequence in step.
int64_t Connection::ReserveCounter(const std::string& schema, const std::string& table, const std::string& key)
{
    const std::string sequence = QuoteName(schema) + ".sqlite_sequence";
    // The highest key in the table counts as well as the stored sequence, and an empty table
    // counts as 0.
    const std::string highest = "coalesce((SELECT max(" + QuoteName(key) + ") FROM " + QuoteName(schema) + "." +
                                QuoteName(table) + "), 0)";
    WriteScope scope(*this);
    {
        // With a sequence of 10 and a highest key of 14 the new number is 15; with a sequence of
        // 20 it is 21.
        Statement update = Prepare("UPDATE " + sequence + " SET seq = max(seq, " + highest + ") + 1 WHERE name = ?1");
        update.BindText(1, table);
        update.Step();
    }
    // No row changed means that the table has no sequence entry yet. One is made, starting at 1
    // for an empty table.
    if (sqlite3_changes(m_db) == 0)
    {
        Statement insert = Prepare("INSERT INTO " + sequence + " (name, seq) VALUES (?1, " + highest + " + 1)");
        insert.BindText(1, table);
        insert.Step();
    }
    int64_t value = 0;
    {
        // Read before the commit, while the write lock is still held, so the value is the one set
        // above and not that of another workstation.
        Statement read = Prepare("SELECT seq FROM " + sequence + " WHERE name = ?1");
        read.BindText(1, table);
        if (read.Step())
            value = sqlite3_column_int64(read.Get(), 0);
    }
    scope.Commit();
    return value;
}

} // namespace detail
} // namespace db
