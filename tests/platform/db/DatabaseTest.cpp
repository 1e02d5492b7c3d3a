#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include <sqlcipher/sqlite3.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include "TestDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/FileCopy.h"
#include "platform/db/LeftoverCopies.h"
#include "tests/support/SchemaDatabase.h"

using dbtest::CodeOf;
using dbtest::DatabaseFixture;
using dbtest::kPassword;
using dbtest::Number;

namespace {

std::string FileStart(const wxString& path)
{
    char buffer[16] = {};
    if (FILE* f = std::fopen(path.utf8_str(), "rb"))
    {
        std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
    }
    return std::string(buffer, 15);
}

// The copies being written in the folder (or left by killed ones), by name and file.
// As a file written a minute ago.
void MakeOlder(const wxString& path)
{
    const wxDateTime minuteAgo = wxDateTime::Now() - wxTimeSpan::Minute();
    ASSERT_TRUE(wxFileName(path).SetTimes(&minuteAgo, &minuteAgo, nullptr));
}

std::set<std::pair<wxString, ino_t>> CopiesInTheMaking(const wxString& folder)
{
    std::set<std::pair<wxString, ino_t>> copies;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, "*.partial", wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        struct stat file;
        if (::stat(wxFileName(folder, name).GetFullPath().fn_str(), &file) == 0)
            copies.emplace(name, file.st_ino);
    }
    return copies;
}

void MakeClients(db::Database& database)
{
    database.Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50) NOT NULL, "
                     "[Phone] TEXT(20), [Discount] DOUBLE)");
    database.Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('Иванова', 5)");
    database.Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('Петрова', 10)");
}

} // namespace

TEST(DatabaseOpen, CreateOpenAndRefusals)
{
    dbtest::TempFolder folder;
    const wxString path = folder.File("new.mdb");
    {
        auto database = db::Database::Create(path, kPassword);
        EXPECT_TRUE(database->IsOpen());
        EXPECT_EQ(path, database->GetPath());
        MakeClients(*database);
        database->Close();
        EXPECT_FALSE(database->IsOpen());
    }
    EXPECT_NE("SQLite format 3", FileStart(path)) << "the file must be encrypted";
    EXPECT_EQ(db::kErrorAlreadyExists, CodeOf([&] { db::Database::Create(path, kPassword); }));

    auto reopened = db::Database::Open(path, kPassword);
    EXPECT_EQ(2, Number(*reopened, "SELECT Count(*) FROM [Clients]"));
    reopened.reset();

    try
    {
        db::Database::Open(path, "wrong secret");
        FAIL() << "a wrong password must not open the file";
    }
    catch (const db::Exception& e)
    {
        EXPECT_EQ(db::kErrorWrongPassword, e.GetCode());
        EXPECT_EQ(wxNOT_FOUND, e.GetMessage().Find("wrong secret")) << "the password is never shown";
    }

    EXPECT_EQ(db::kErrorWrongPassword, CodeOf([&] { db::Database::Open(path, ""); }))
        << "an empty password would mean a plain file";
    EXPECT_EQ(db::kErrorWrongPassword, CodeOf([&] { db::Database::Create(folder.File("plain.mdb"), ""); }));

    const wxString missing = folder.File("missing.mdb");
    EXPECT_EQ(db::kErrorFileNotFound, CodeOf([&] { db::Database::Open(missing, kPassword); }));
    EXPECT_FALSE(wxFileName::FileExists(missing)) << "opening never creates a file";

    // Only an encrypted database of this program opens: not an empty file (which the engine
    // would take for an empty database under any password), nor one it did not make.
    const wxString empty = folder.File("empty.mdb");
    std::fclose(std::fopen(empty.utf8_str(), "wb"));
    EXPECT_EQ(db::kErrorWrongPassword, CodeOf([&] { db::Database::Open(empty, kPassword); }));
    const wxString foreign = folder.File("foreign.mdb");
    {
        sqlite3* raw = nullptr;
        sqlite3_open(foreign.utf8_str(), &raw);
        const std::string key = kPassword.utf8_string();
        sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(raw, "PRAGMA cipher_compatibility = 3; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_EQ(db::kErrorWrongPassword, CodeOf([&] { db::Database::Open(foreign, kPassword); }));
}

// A file that the engine of earlier releases (SQLCipher 3.4.1) wrote opens as it is, answers
// through its saved query and takes new rows, its format kept: it reads back with the 3.x
// settings named one by one, and without them it is no database.
TEST(DatabaseOpen, AFileOfTheEarlierEngineOpensAndKeepsItsFormat)
{
    testsupport::TempFolder folder;
    const wxString path = folder.File("earlier.mdb");
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(wxCopyFile(wxString::FromUTF8(source) + "/tests/platform/db/data/written-by-sqlcipher-3.4.1.mdb", path));
    {
        auto database = db::Database::Open(path, "old-engine-key");
        EXPECT_EQ(2, Number(*database, "SELECT Count(*) FROM [ClientsQuery] WHERE [Upper] = 'ПЕТРОВА' OR "
                                       "[Birthday] = #11/15/1967#"));
        database->Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('Новая', 0.1)");
        database->Execute("CREATE TABLE [Notes] ([ID] COUNTER PRIMARY KEY, [Line] TEXT(50))");
        database->Execute("INSERT INTO [Notes] ([Line]) VALUES ('после перехода')");
        EXPECT_TRUE(database->CheckIntegrity());
    }
    const auto readWith = [&](const char* settings) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.utf8_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(raw, "old-engine-key", 14);
        sqlite3_exec(raw, settings, nullptr, nullptr, nullptr);
        int rows = -1;
        sqlite3_exec(
            raw, "SELECT (SELECT max(rowid) FROM Clients) + (SELECT max(rowid) FROM Notes)",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = std::atoi(values[0]);
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(raw);
        return rows;
    };
    EXPECT_EQ(4, readWith("PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; "
                          "PRAGMA cipher_hmac_algorithm = HMAC_SHA1; PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1"));
    EXPECT_EQ(-1, readWith("PRAGMA cipher_compatibility = 4"));
}

TEST(DatabaseExecute, StatementAppliesWholeOrNothing)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    f.Db().Execute("UPDATE [Clients] SET [Discount] = [Discount] + 1");
    EXPECT_EQ(2, f.Db().GetRecordsAffected());

    // The second row breaks NOT NULL: the first one must not stay behind.
    f.Db().Execute("CREATE TABLE [Names] ([Name] TEXT(50) NOT NULL)");
    f.Db().Execute("INSERT INTO [Names] ([Name]) VALUES ('Первая')");
    f.Db().Execute("INSERT INTO [Names] ([Name]) VALUES ('Вторая')");
    try
    {
        f.Db().Execute("INSERT INTO [Clients] ([LastName]) SELECT IIf([Name] = 'Вторая', Null, [Name]) FROM [Names]");
        FAIL() << "the statement must fail";
    }
    catch (const db::Exception& e)
    {
        EXPECT_NE(wxNOT_FOUND, e.GetSql().Find("INSERT INTO [Clients]")) << "the exception carries the Jet text";
    }
    EXPECT_EQ(2, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));

    // SELECT … INTO makes the table and fills it: a failing row leaves no table behind.
    f.Db().Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('Нулевая', 0)");
    EXPECT_THROW(f.Db().Execute("SELECT [LastName], 100 \\ [Discount] AS [Share] INTO [Shares] FROM [Clients]"),
                 db::Exception);
    EXPECT_FALSE(f.Db().TableExists("Shares"));
    f.Db().Execute("SELECT [LastName], 100 \\ [Discount] AS [Share] INTO [Shares] FROM [Clients] WHERE [Discount] > 0");
    EXPECT_EQ(db::FieldType::Long, f.Db().GetTableFields("Shares")[1].type);

    EXPECT_THROW(f.Db().Execute("UPDATE [NoSuchTable] SET [X] = 1"), db::Exception);
}

TEST(DatabaseTransactions, RollbackUnlessCommitted)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    {
        db::Transaction transaction(f.Db());
        f.Db().Execute("DELETE * FROM [Clients]");
        EXPECT_EQ(0, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
    }
    EXPECT_EQ(2, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));

    {
        db::Transaction outer(f.Db());
        f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Сидорова')");
        {
            db::Transaction inner(f.Db());
            f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Кузнецова')");
        } // the inner one rolls back alone
        outer.Commit();
    }
    EXPECT_EQ(3, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
    EXPECT_EQ(0, f.Db().GetTransactionDepth());
    EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { f.Db().CommitTrans(); }));
}

namespace {

// A table of 2,000 numbers: three of it joined with itself are eight billion rows, a statement
// that never ends unless it is stopped.
void MakeNumbers(db::Database& database)
{
    database.Execute("CREATE TABLE [Numbers] ([N] LONG)");
    database.Execute("CREATE TABLE [Copied] ([N] LONG)");
    db::Transaction transaction(database);
    for (int n = 0; n < 2000; ++n)
        database.Execute(wxString::Format("INSERT INTO [Numbers] ([N]) VALUES (%d)", n));
    transaction.Commit();
}

const char* const kEndlessInsert =
    "INSERT INTO [Copied] ([N]) SELECT a.[N] FROM [Numbers] AS a, [Numbers] AS b, [Numbers] AS c";
const char* const kEndlessCount = "SELECT Count(*) FROM [Numbers] AS a, [Numbers] AS b, [Numbers] AS c";

} // namespace

TEST(DatabaseInterrupt, TheCheckStopsALongStatementWhichWritesNothing)
{
    DatabaseFixture f;
    db::Database& d = f.Db();
    MakeNumbers(d);
    int asked = 0;
    int stopAt = 3;
    {
        db::InterruptCheck check(d, [&] { return ++asked == stopAt; });
        EXPECT_EQ(db::kErrorInterrupted, CodeOf([&] { d.Execute(kEndlessInsert); }));
        EXPECT_EQ(3, asked);
        stopAt = 5;
        EXPECT_EQ(db::kErrorInterrupted, CodeOf([&] { Number(d, kEndlessCount); })) << "a long read stops too";
        EXPECT_EQ(5, asked);
        // The connection goes on: a short statement is asked at most once, and goes through.
        d.Execute("INSERT INTO [Copied] ([N]) VALUES (1)");
    }
    EXPECT_EQ(1, Number(d, "SELECT Count(*) FROM [Copied]"));
    // Without a check nothing asks any more.
    const int before = asked;
    EXPECT_EQ(2000, Number(d, "SELECT Count(*) FROM [Numbers] AS a, [Numbers] AS b WHERE a.[N] = b.[N]"));
    EXPECT_EQ(before, asked);

    // The message comes from the message table when the file has it.
    d.Execute("CREATE TABLE [Messages] ([SysName] TEXT(100), [TextRU] TEXT(255))");
    d.Execute(wxString::FromUTF8(
        "INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('db/errors/interrupted', 'Прервано')"));
    db::InterruptCheck check(d, [] { return true; });
    try
    {
        d.Execute(kEndlessInsert);
        FAIL() << "the statement must be stopped";
    }
    catch (const db::Exception& e)
    {
        EXPECT_EQ(wxString::FromUTF8("Прервано"), e.GetMessage());
        EXPECT_EQ(wxString(kEndlessInsert), e.GetSql());
    }
}

TEST(DatabaseInterrupt, AWriteStoppedInATransactionUndoesItAndNothingIsWrittenUntilItIsRolledBack)
{
    DatabaseFixture f;
    db::Database& d = f.Db();
    MakeNumbers(d);
    bool stop = false;
    db::InterruptCheck check(d, [&] { return stop; });
    {
        db::Transaction transaction(d);
        d.Execute("INSERT INTO [Copied] ([N]) VALUES (1)");
        // A read that is stopped keeps the transaction.
        stop = true;
        EXPECT_EQ(db::kErrorInterrupted, CodeOf([&] { Number(d, kEndlessCount); }));
        stop = false;
        d.Execute("INSERT INTO [Copied] ([N]) VALUES (2)");
        EXPECT_EQ(2, Number(d, "SELECT Count(*) FROM [Copied]"));
        // A write that is stopped takes the whole transaction with it.
        stop = true;
        EXPECT_EQ(db::kErrorInterrupted, CodeOf([&] { d.Execute(kEndlessInsert); }));
        stop = false;
        EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { d.Execute("INSERT INTO [Copied] ([N]) VALUES (3)"); }));
        EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { d.BeginTrans(); }));
        EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { transaction.Commit(); }));
    }
    EXPECT_EQ(0, d.GetTransactionDepth());
    EXPECT_EQ(0, Number(d, "SELECT Count(*) FROM [Copied]"));
    d.Execute("INSERT INTO [Copied] ([N]) VALUES (4)");
    EXPECT_EQ(1, Number(d, "SELECT Count(*) FROM [Copied]"));

    // Nested: the inner rollback leaves the outer one to be rolled back too.
    d.BeginTrans();
    d.BeginTrans();
    stop = true;
    EXPECT_EQ(db::kErrorInterrupted, CodeOf([&] { d.Execute(kEndlessInsert); }));
    stop = false;
    d.Rollback();
    EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { d.Execute("INSERT INTO [Copied] ([N]) VALUES (5)"); }));
    d.Rollback();
    d.Execute("INSERT INTO [Copied] ([N]) VALUES (6)");
    EXPECT_EQ(2, Number(d, "SELECT Count(*) FROM [Copied]"));
}

TEST(DatabaseTables, DefinitionsAndJetTypes)
{
    DatabaseFixture f;
    f.Db().Execute("CREATE TABLE [AllTypes] ([ID] COUNTER PRIMARY KEY, [Flag] YESNO, [Small] BYTE, "
                   "[Short] SHORT, [Whole] LONG, [Money] CURRENCY, [Ratio] SINGLE, [Amount] DOUBLE, "
                   "[Day] DATETIME, [Name] TEXT(40) NOT NULL, [Note] MEMO)");
    struct Case
    {
        const char* name;
        db::FieldType type;
        int size;
        bool counter;
        bool required;
    };
    const Case cases[] = {
        {"ID", db::FieldType::Long, 4, true, true},         {"Flag", db::FieldType::Boolean, 1, false, false},
        {"Small", db::FieldType::Byte, 1, false, false},    {"Short", db::FieldType::Integer, 2, false, false},
        {"Whole", db::FieldType::Long, 4, false, false},    {"Money", db::FieldType::Currency, 8, false, false},
        {"Ratio", db::FieldType::Single, 4, false, false},  {"Amount", db::FieldType::Double, 8, false, false},
        {"Day", db::FieldType::Date, 8, false, false},      {"Name", db::FieldType::Text, 40, false, true},
        {"Note", db::FieldType::Memo, 0, false, false},
    };
    const auto fields = f.Db().GetTableFields("alltypes");
    ASSERT_EQ(std::size(cases), fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].name, fields[i].name);
        EXPECT_EQ(cases[i].type, fields[i].type);
        EXPECT_EQ(cases[i].size, fields[i].size);
        EXPECT_EQ(cases[i].counter, fields[i].counter);
        EXPECT_EQ(cases[i].required, fields[i].required);
    }

    EXPECT_TRUE(f.Db().TableExists("ALLTYPES"));
    EXPECT_TRUE(f.Db().TableExists("[AllTypes]"));
    const auto names = f.Db().GetTableNames();
    EXPECT_EQ(std::vector<wxString>{"AllTypes"}, names) << "the layer's own tables stay hidden";

    f.Db().CreateTable("Made", {{"Code", db::FieldType::Text, 10, true}, {"Sum", db::FieldType::Currency}});
    EXPECT_EQ(db::FieldType::Currency, f.Db().GetTableFields("Made")[1].type);
    f.Db().DeleteTable("made");
    EXPECT_FALSE(f.Db().TableExists("Made"));
    EXPECT_EQ(db::kErrorItemNotFound, CodeOf([&] { f.Db().DeleteTable("Made"); }));
}

TEST(DatabaseTables, DropAndAlterColumnRebuildTheTable)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    f.Db().Execute("CREATE UNIQUE INDEX [ByName] ON [Clients] ([LastName])");
    f.Db().Execute("CREATE INDEX [ByTitle] ON [Clients] (UCase([LastName]) & '!', [Discount])");
    const auto indexNames = [&] {
        wxString names;
        for (const db::Database::IndexInfo& index : f.Db().GetIndexes())
        {
            names += index.name + "(";
            for (size_t i = 0; i < index.columns.size(); ++i)
                names += (i ? "," : "") + index.columns[i];
            names += ")";
        }
        return names;
    };
    EXPECT_EQ("ByName(LastName)ByTitle(,Discount)", indexNames()) << "a computed column has no name";
    f.Db().Execute("ALTER TABLE [Clients] DROP COLUMN [Phone]");
    const auto fields = f.Db().GetTableFields("Clients");
    ASSERT_EQ(3u, fields.size());
    EXPECT_TRUE(fields[0].counter);
    EXPECT_EQ("Discount", fields[2].name);
    EXPECT_EQ(2, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [LastName] = 'иванова' OR [LastName] = 'ПЕТРОВА'"))
        << "rows kept, text still compares without case";
    EXPECT_THROW(f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Иванова')"), db::Exception)
        << "the unique index survives";
    f.Db().Execute("ALTER TABLE [Clients] ALTER COLUMN [Discount] TEXT(10)");
    EXPECT_EQ(db::FieldType::Text, f.Db().GetTableFields("Clients")[2].type);
    f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Новая')");
    EXPECT_EQ(3, Number(f.Db(), "SELECT Max([ID]) FROM [Clients]")) << "the counter goes on";
    EXPECT_EQ("ByName(LastName)ByTitle(,Discount)", indexNames()) << "indexes on other columns are made again";
    f.Db().Execute("ALTER TABLE [Clients] DROP COLUMN [LastName]");
    EXPECT_EQ("", indexNames()) << "no index keeps a dropped column, computed ones included";
}

TEST(DatabaseQueries, SavedQueriesKeepTheirJetText)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    const wxString jet = "SELECT [LastName] & ' (' & [Discount] & '%)' AS [Title] FROM [Clients] WHERE [Discount] > 6";
    f.Db().CreateQueryDef("DiscountQuery", jet);
    f.Reopen();
    EXPECT_TRUE(f.Db().QueryDefExists("discountquery"));
    EXPECT_FALSE(f.Db().TableExists("DiscountQuery"));
    EXPECT_EQ(jet, f.Db().GetQueryDefSql("DISCOUNTQUERY"));
    EXPECT_EQ(1, Number(f.Db(), "SELECT Count(*) FROM [DiscountQuery]"));
    f.Db().DeleteQueryDef("DiscountQuery");
    EXPECT_FALSE(f.Db().QueryDefExists("DiscountQuery"));
    EXPECT_EQ(db::kErrorItemNotFound, CodeOf([&] { f.Db().GetQueryDefSql("DiscountQuery"); }));
}

namespace {

// The rows a statement gives, counted one by one.
long RowsOf(db::Database& database, const wxString& sql)
{
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::ForwardOnly, sql);
    long count = 0;
    for (; !rows.IsEOF(); rows.MoveNext())
        ++count;
    return count;
}

} // namespace

// A saved query whose earlier UNION ALL part is SELECT DISTINCT gives the same rows whichever of
// its columns the caller uses: rows of that part that differ only in columns left unused stay
// apart. The shipped certificates query has that shape (one certificate holding two services is
// two rows of its DISTINCT part), and so has a plain view of two columns.
TEST(DatabaseQueries, AUnionWithADistinctPartKeepsItsRowsWhateverColumnsAreRead)
{
    DatabaseFixture f;
    db::Database& database = f.Db();
    for (const char* schema : {"clients.sql", "products.sql", "service.sql"})
        testsupport::RunSchemaFile(database, schema);
    testsupport::CreateShippedQuery(database, "ClientsQuery");
    testsupport::CreateShippedQuery(database, "CertificatesQuery");
    database.Execute("INSERT INTO [Clients] ([ID], [LastName]) VALUES (1, 'Иванова')");
    // Certificate 1 holds two services; 2 to 7 hold none; 8 to 14 are deposits: 15 rows.
    for (int id = 1; id <= 14; ++id)
        database.Execute(wxString::Format("INSERT INTO [Certificates] ([ID], [Number], [TypeID], [ClientID]) "
                                          "VALUES (%d, 'N%d', %d, 1)", id, id, id <= 7 ? 60 : 70));
    for (const char* articul : {"A-1", "B-2"})
        database.Execute(wxString::Format("INSERT INTO [Sales] ([CertificateID], [CertificateOperation], "
                                          "[ProductArticul], [Quantity]) VALUES (1, 10, '%s', 3)", articul));

    database.Execute("CREATE TABLE [Pairs] ([A] LONG, [B] TEXT(10))");
    database.Execute("CREATE TABLE [Others] ([A] LONG, [B] TEXT(10))");
    database.Execute("INSERT INTO [Pairs] ([A], [B]) VALUES (1, 'x')");
    database.Execute("INSERT INTO [Pairs] ([A], [B]) VALUES (1, 'y')");
    database.Execute("INSERT INTO [Others] ([A], [B]) VALUES (2, 'z')");
    database.CreateQueryDef("PairsQuery", "SELECT DISTINCT [A], [B] FROM [Pairs] UNION ALL SELECT [A], [B] FROM [Others]");

    struct Case
    {
        const char* sql;
        long rows;
        bool counted; // the statement counts (one row with the number) rather than lists
    };
    const Case cases[] = {
        {"SELECT Count(*) FROM [CertificatesQuery]", 15, true},
        {"SELECT [ID] FROM [CertificatesQuery]", 15, false},
        {"SELECT [ID], [TypeName], [Rest] FROM [CertificatesQuery]", 15, false},
        {"SELECT * FROM [CertificatesQuery]", 15, false},
        {"SELECT Count(*) FROM [CertificatesQuery] WHERE [ID] = 1", 2, true},
        {"SELECT Count(*) FROM [PairsQuery]", 3, true},
        {"SELECT [A] FROM [PairsQuery]", 3, false},
        {"SELECT * FROM [PairsQuery]", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rows, c.counted ? Number(database, c.sql) : RowsOf(database, c.sql)) << c.sql;
}

TEST(DatabaseLinks, LinkedTablesSurviveReopening)
{
    DatabaseFixture f;
    const wxString sourcePath = f.Folder().File("old.mdb");
    {
        auto source = db::Database::Create(sourcePath, "other-password");
        MakeClients(*source);
        source->Execute("CREATE TABLE [Options] ([Name] TEXT(50), [Value] TEXT(255))");
        source->Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('AppTitle', 'Салон')");
    }
    MakeClients(f.Db()); // a local table of the same name as the source's
    f.Db().CreateLinkedTable("lnk_Clients", sourcePath, "other-password", "Clients");
    f.Db().CreateLinkedTable("lnk_options", sourcePath, "other-password", "OPTIONS");
    // A link that cannot be made leaves the table or link of its name as it was.
    for (const char* name : {"lnk_bad", "Clients", "lnk_options"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(db::kErrorWrongPassword,
                  CodeOf([&] { f.Db().CreateLinkedTable(name, sourcePath, "not-the-password", "Clients"); }));
        EXPECT_EQ(db::kErrorFileNotFound,
                  CodeOf([&] { f.Db().CreateLinkedTable(name, f.Folder().File("none.mdb"), "x", "Clients"); }));
        EXPECT_EQ(db::kErrorItemNotFound,
                  CodeOf([&] { f.Db().CreateLinkedTable(name, sourcePath, "other-password", "NoTable"); }));
    }
    EXPECT_FALSE(f.Db().TableExists("lnk_bad"));
    EXPECT_EQ(2, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
    f.Db().CreateLinkedTable("LNK_OPTIONS", sourcePath, "other-password", "Options"); // one that can replaces it
    f.Db().Execute("UPDATE [Clients] SET [Discount] = 0");

    f.Reopen();
    EXPECT_TRUE(f.Db().TableExists("LNK_CLIENTS"));
    EXPECT_EQ(db::FieldType::Double, f.Db().GetTableFields("lnk_clients")[3].type);
    EXPECT_TRUE(f.Db().GetTableFields("lnk_clients")[0].counter);
    EXPECT_EQ(15, Number(f.Db(), "SELECT Sum([Discount]) FROM [LNK_Clients]")) << "the source's rows, not the local ones";
    EXPECT_EQ("Салон", dbtest::Value(f.Db(), "SELECT [Value] FROM lnk_Options WHERE [Name]=\"AppTitle\"").GetText());

    // The import copies through links with plain Jet SQL.
    f.Db().Execute("DELETE * FROM [Clients]");
    f.Db().Execute("INSERT INTO [Clients] SELECT * FROM [lnk_Clients] WHERE NOT EXISTS "
                   "( SELECT * FROM [Clients] WHERE ID=[lnk_Clients].ID) ORDER BY ID");
    EXPECT_EQ(15, Number(f.Db(), "SELECT Sum([Discount]) FROM [Clients]"));

    // Writing through a recordset over the link reaches the source file.
    {
        db::Recordset set(f.Db());
        set.Open(db::Recordset::OpenType::Dynaset, "lnk_clients");
        ASSERT_TRUE(set.CanUpdate());
        set.Edit();
        set.SetFieldValue("Discount", ole::Variant(50.0));
        set.Update();
        set.AddNew();
        set.SetFieldValue("LastName", ole::Variant(wxString("Смирнова")));
        set.Update();
    }
    f.Db().Execute("UPDATE [LNK_Clients] SET [Discount] = 1 WHERE [LastName] = 'Смирнова'");
    EXPECT_EQ(1, f.Db().GetRecordsAffected());
    f.Db().Execute("INSERT INTO lnk_clients ([LastName]) VALUES ('Орлова')");
    f.Db().Execute("DELETE * FROM [lnk_Clients] WHERE [LastName] = 'Орлова'");
    EXPECT_EQ(1, f.Db().GetRecordsAffected());
    // The joined forms find the rows to write in the source table itself.
    f.Db().Execute("INSERT INTO lnk_clients ([LastName], [Discount]) VALUES ('Орлова', 3)");
    f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Орлова')");
    const wxString join = "[lnk_Clients] INNER JOIN [Clients] ON [lnk_Clients].[LastName] = [Clients].[LastName]";
    f.Db().Execute("UPDATE " + join + " SET [lnk_Clients].[Discount] = 4 WHERE [Clients].[LastName] = 'Орлова'");
    EXPECT_EQ(1, f.Db().GetRecordsAffected());
    EXPECT_EQ(4, Number(f.Db(), "SELECT [Discount] FROM [lnk_Clients] WHERE [LastName] = 'Орлова'"));
    // Both tables at once, the link's rows staged with the local table's.
    f.Db().Execute("UPDATE " + join + " SET [lnk_Clients].[Discount] = 6, [Clients].[Discount] = [lnk_Clients].[Discount] "
                   "WHERE [Clients].[LastName] = 'Орлова'");
    EXPECT_EQ(6, Number(f.Db(), "SELECT [Discount] FROM [lnk_Clients] WHERE [LastName] = 'Орлова'"));
    EXPECT_EQ(4, Number(f.Db(), "SELECT [Discount] FROM [Clients] WHERE [LastName] = 'Орлова'")) << "the value before the statement";
    f.Db().Execute("DELETE [lnk_Clients].* FROM " + join + " WHERE [Clients].[LastName] = 'Орлова'");
    EXPECT_EQ(1, f.Db().GetRecordsAffected());
    EXPECT_EQ(0, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Смирнова'"))
        << "the local table of the same name is not touched";
    f.Db().DeleteTable("LNK_clients");
    EXPECT_FALSE(f.Db().TableExists("lnk_Clients"));
    EXPECT_TRUE(f.Db().TableExists("lnk_options"));
    auto source = db::Database::Open(sourcePath, "other-password");
    EXPECT_EQ(3, Number(*source, "SELECT Count(*) FROM [Clients]"));
    EXPECT_EQ(61, Number(*source, "SELECT Sum([Discount]) FROM [Clients]"));
}

TEST(DatabaseCopies, CompactAndBackupOpenWithThePassword)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    f.Db().Execute("DELETE * FROM [Clients] WHERE [LastName] = 'Петрова'");
    f.Db().CreateQueryDef("ClientsQuery", "SELECT * FROM [Clients]");

    const wxString backup = f.Folder().File("backup.mdb");
    f.Db().BackupTo(backup);
    f.Db().BackupTo(backup); // an older copy is replaced
    f.Db().Close();
    const wxString compacted = f.Folder().File("compact.mdb");
    std::fclose(std::fopen((compacted + ".compacting").utf8_str(), "wb")); // left by a copy that never finished
    db::Database::Compact(f.Path(), compacted, kPassword);
    EXPECT_FALSE(wxFileName::FileExists(compacted + ".compacting")) << "written aside and renamed when complete";
    EXPECT_EQ(db::kErrorAlreadyExists, CodeOf([&] { db::Database::Compact(f.Path(), compacted, kPassword); }));

    for (const wxString& copy : {backup, compacted})
    {
        SCOPED_TRACE(copy.utf8_string());
        EXPECT_NE("SQLite format 3", FileStart(copy));
        EXPECT_EQ(db::kErrorWrongPassword, CodeOf([&] { db::Database::Open(copy, "nope"); }));
        auto database = db::Database::Open(copy, kPassword);
        EXPECT_EQ(1, Number(*database, "SELECT Count(*) FROM [ClientsQuery]"));
        database->Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Новая')");
        EXPECT_EQ(3, Number(*database, "SELECT Max([ID]) FROM [Clients]")) << "counters never reuse a number";
    }
}

// The backup copies the file's pages as they are, free ones included; the compaction gives free
// pages back and copies a file without any page for page. Every copy keeps the key and the 3.x
// format.
TEST(DatabaseCopies, BackupCopiesPagesAndCompactionGivesFreePagesBack)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    f.Db().Execute("CREATE TABLE [Notes] ([ID] COUNTER PRIMARY KEY, [Line] TEXT(255))");
    for (int i = 0; i < 9; ++i)
        f.Db().Execute("INSERT INTO [Notes] ([Line]) VALUES ('" + wxString('x', 200) + "')");
    for (int i = 0; i < 6; ++i)
        f.Db().Execute("INSERT INTO [Notes] ([Line]) SELECT [Line] FROM [Notes]");
    const auto size = [](const wxString& path) { return wxFileName::GetSize(path).GetValue(); };
    const auto readWithThreeSettings = [](const wxString& path) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.utf8_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        const std::string key = kPassword.utf8_string();
        sqlite3_key(raw, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(raw, "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; "
                          "PRAGMA cipher_hmac_algorithm = HMAC_SHA1; PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1",
                     nullptr, nullptr, nullptr);
        int rows = -1;
        sqlite3_exec(
            raw, "SELECT max(rowid) FROM Notes",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(raw);
        return rows;
    };

    // Without free pages the compacted file is the same size.
    f.Db().Close();
    const wxString whole = f.Folder().File("whole.mdb");
    db::Database::Compact(f.Path(), whole, kPassword);
    EXPECT_EQ(size(f.Path()), size(whole));
    EXPECT_EQ(576, readWithThreeSettings(whole));

    auto database = db::Database::Open(f.Path(), kPassword);
    database->Execute("DELETE FROM [Notes] WHERE [ID] > 50");
    const wxString backup = f.Folder().File("backup.mdb");
    database->BackupTo(backup);
    EXPECT_EQ(size(f.Path()), size(backup));
    EXPECT_EQ(50, readWithThreeSettings(backup));
    database.reset();
    const wxString compacted = f.Folder().File("compacted.mdb");
    db::Database::Compact(f.Path(), compacted, kPassword);
    EXPECT_LT(size(compacted), size(f.Path()) / 4);
    EXPECT_EQ(50, readWithThreeSettings(compacted));
    for (const wxString& copy : {whole, backup, compacted})
    {
        auto opened = db::Database::Open(copy, kPassword);
        EXPECT_TRUE(opened->CheckIntegrity());
        EXPECT_EQ(2, Number(*opened, "SELECT Count(*) FROM [Clients]"));
    }
}

// Renamed over the open file, a copy would leave this and every other workstation writing
// into a file no longer there.
TEST(DatabaseCopies, ABackupNeverReplacesTheOpenFile)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    auto other = f.Db().OpenSecondConnection();
    wxFileName sameFile(f.Path());
    sameFile.MakeRelativeTo(wxFileName::GetCwd());
    for (const wxString& path : {f.Path(), sameFile.GetFullPath()})
    {
        SCOPED_TRACE(path.utf8_string());
        EXPECT_EQ(db::kErrorAlreadyExists, CodeOf([&] { f.Db().BackupTo(path); }));
        EXPECT_EQ(db::kErrorAlreadyExists, CodeOf([&] { other->BackupTo(path); }));
    }
    EXPECT_TRUE(CopiesInTheMaking(f.Folder().GetPath()).empty());
    f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Новая')");
    other->Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Другая')");
    other.reset();
    f.Reopen();
    EXPECT_EQ(4, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
}

// Backups of several workstations go to one folder, and each backup first sweeps away the copies
// that killed backups left there. A copy another workstation is writing stays, also while it
// still waits for the database (a writer holds it alone) and the engine has not touched the copy.
TEST(DatabaseCopies, ACopyBeingWrittenSurvivesTheSweepOfLeftovers)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    sqlite3* writer = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(f.Path().utf8_str(), &writer, SQLITE_OPEN_READWRITE, nullptr));
    const std::string key = kPassword.utf8_string();
    sqlite3_key(writer, key.data(), static_cast<int>(key.size()));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(writer, "PRAGMA cipher_compatibility = 3; BEGIN EXCLUSIVE", nullptr, nullptr,
                                      nullptr));
    const wxString folder = f.Folder().File("backup");
    ASSERT_TRUE(wxMkdir(folder));
    const wxString copy = folder + "/salon_2024_05_06_090000.mdb";
    int failure = -1;
    std::thread backup([&] { failure = CodeOf([&] { f.Db().BackupTo(copy); }); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CopiesInTheMaking(folder).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(1u, CopiesInTheMaking(folder).size());
    const wxString partial = folder + "/" + CopiesInTheMaking(folder).begin()->first;
    EXPECT_TRUE(db::IsFileInUse(partial));
    EXPECT_EQ(0, db::RemoveLeftoverCopies(folder, "*.partial"));
    EXPECT_TRUE(wxFileName::FileExists(partial));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    backup.join();
    ASSERT_EQ(0, failure);
    auto opened = db::Database::Open(copy, kPassword);
    EXPECT_TRUE(opened->CheckIntegrity());
    EXPECT_EQ(2, Number(*opened, "SELECT Count(*) FROM [Clients]"));
    // Written and renamed, it carries no mark: a copy left by a killed backup is swept.
    opened.reset();
    ASSERT_TRUE(wxCopyFile(copy, copy + ".partial"));
    EXPECT_FALSE(db::IsFileInUse(copy + ".partial"));
    // Unmarked but just made, it may be a copy a moment before its mark: a later sweep takes it.
    EXPECT_EQ(0, db::RemoveLeftoverCopies(folder, "*.mdb.partial"));
    MakeOlder(copy + ".partial");
    EXPECT_EQ(1, db::RemoveLeftoverCopies(folder, "*.mdb.partial"));
}

// Two workstations whose backups fall in the same second copy to one name at once, and the second
// is killed while it copies: the first one's copy, whole, has the name, and the killed one's is a
// leftover under a name of its own that the next backup's sweep removes.
TEST(DatabaseCopies, TwoCopiesToOneNameNeverShareAFile)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    const wxString folder = f.Folder().File("backup");
    ASSERT_TRUE(wxMkdir(folder));
    const wxString copy = folder + "/salon_2024_05_06_090000.mdb";
    const wxString path = f.Path();

    // The other workstation opens the file, says so, and backs it up when told.
    int ready[2], go[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0)
    {
        close(ready[0]);
        close(go[1]);
        auto database = db::Database::Open(path, kPassword);
        char told = 0;
        if (write(ready[1], "!", 1) != 1 || read(go[0], &told, 1) != 1)
            _exit(2);
        CodeOf([&] { database->BackupTo(copy); });
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    char started = 0;
    ASSERT_EQ(1, read(ready[0], &started, 1)) << "the other workstation did not start";
    close(ready[0]);

    // A writer holds the file alone: each copy, its file made, waits for the database.
    sqlite3* writer = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(path.utf8_str(), &writer, SQLITE_OPEN_READWRITE, nullptr));
    const std::string key = kPassword.utf8_string();
    sqlite3_key(writer, key.data(), static_cast<int>(key.size()));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(writer, "PRAGMA cipher_compatibility = 3; BEGIN EXCLUSIVE", nullptr, nullptr,
                                      nullptr));
    const auto waitFor = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    };
    int failure = -1;
    std::thread first([&] { failure = CodeOf([&] { f.Db().BackupTo(copy); }); });
    EXPECT_TRUE(waitFor([&] { return !CopiesInTheMaking(folder).empty(); }));
    const auto firstOnly = CopiesInTheMaking(folder);
    EXPECT_EQ(1, write(go[1], "!", 1));
    close(go[1]);
    EXPECT_TRUE(waitFor([&] {
        for (const auto& file : CopiesInTheMaking(folder))
            if (!firstOnly.count(file))
                return true;
        return false;
    })) << "the other workstation's copy was not begun";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(other, SIGKILL);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    first.join();

    ASSERT_EQ(0, failure);
    {
        auto opened = db::Database::Open(copy, kPassword);
        EXPECT_TRUE(opened->CheckIntegrity());
        EXPECT_EQ(2, Number(*opened, "SELECT Count(*) FROM [Clients]"));
    }
    EXPECT_EQ(1u, CopiesInTheMaking(folder).size()) << "the killed copy's own file";
    MakeOlder(folder + "/" + CopiesInTheMaking(folder).begin()->first);
    EXPECT_EQ(1, db::RemoveLeftoverCopies(folder, "*.partial"));
    EXPECT_TRUE(wxFileName::FileExists(copy));
}

// A copy to a name that a complete copy has already: the one there stays and the new one takes
// the next free number, or it is replaced where the caller says so. A failed copy leaves no file.
TEST(DatabaseCopies, ACompleteCopyUnderTheNameIsKeptOrReplacedAsAsked)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    const wxString copy = f.Folder().File("copy.mdb");
    const struct
    {
        db::ExistingCopy existing;
        const char* written;
        int rows;
    } steps[] = {
        {db::ExistingCopy::kKeep, "copy.mdb", 2},
        {db::ExistingCopy::kKeep, "copy_2.mdb", 3},
        {db::ExistingCopy::kKeep, "copy_3.mdb", 4},
        {db::ExistingCopy::kReplace, "copy.mdb", 5},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.written);
        EXPECT_EQ(f.Folder().File(step.written), f.Db().BackupTo(copy, step.existing));
        f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Новая')");
    }
    for (const auto& expected : {std::make_pair("copy.mdb", 5), std::make_pair("copy_2.mdb", 3),
                                 std::make_pair("copy_3.mdb", 4)})
    {
        SCOPED_TRACE(expected.first);
        auto opened = db::Database::Open(f.Folder().File(expected.first), kPassword);
        EXPECT_EQ(expected.second, Number(*opened, "SELECT Count(*) FROM [Clients]"));
    }
    f.Db().BeginTrans();
    EXPECT_EQ(db::kErrorTransaction, CodeOf([&] { f.Db().BackupTo(f.Folder().File("failed.mdb")); }));
    f.Db().Rollback();
    EXPECT_FALSE(wxFileName::FileExists(f.Folder().File("failed.mdb")));
    EXPECT_TRUE(CopiesInTheMaking(f.Folder().GetPath()).empty());
}

namespace {

// A file of some megabytes whose rows and total agree in every committed state.
void MakeCountedLines(db::Database& database)
{
    database.Execute("CREATE TABLE [Lines] ([ID] COUNTER PRIMARY KEY, [Text] MEMO)");
    database.Execute("CREATE TABLE [Total] ([Count] LONG)");
    database.BeginTrans();
    const wxString text('x', 2000);
    for (int i = 0; i < 6000; ++i)
        database.Execute("INSERT INTO [Lines] ([Text]) VALUES ('" + text + "')");
    database.Execute("INSERT INTO [Total] ([Count]) VALUES (6000)");
    database.CommitTrans();
}

void AddCountedLine(db::Database& database)
{
    db::Transaction save(database);
    database.Execute("INSERT INTO [Lines] ([Text]) VALUES ('новая')");
    database.Execute("UPDATE [Total] SET [Count] = [Count] + 1");
    save.Commit();
}

// The copy opens whole, in one committed state.
void ExpectWholeCopy(const wxString& path)
{
    auto copy = db::Database::Open(path, kPassword);
    EXPECT_TRUE(copy->CheckIntegrity());
    EXPECT_EQ(Number(*copy, "SELECT [Count] FROM [Total]"), Number(*copy, "SELECT Count(*) FROM [Lines]"));
}

} // namespace

// A copy reads the file in steps and lets other connections commit between them: a pass during
// which they did is followed by another, which writes what changed, until one pass finds the file
// as it was from its first step to its last. On a file that they change during every pass, the
// last pass holds the file throughout, for as long as a pass may; only a file held by another past
// the busy time-out, or changed during every pass for that long, gives no copy.
TEST(DatabaseCopies, ACopyLetsOthersCommitBetweenItsStepsAndEndsWholeOrNotAtAll)
{
    DatabaseFixture f;
    MakeCountedLines(f.Db());
    auto writer = f.Db().OpenSecondConnection();
    // The copy lets others in after every piece it reads.
    db::detail::CopySteps steps;
    steps.hold = std::chrono::milliseconds(0);
    const auto copyInto = [&](const wxString& path, int passes) {
        steps.passes = passes;
        db::CopyBeingWritten target(path, ".partial");
        const int made = db::detail::CopyFile(*f.Db().GetConnection(), target.Descriptor(), target.Path(), steps);
        target.Publish(path, true);
        return made;
    };
    // Saves a few milliseconds apart, as users make them, go on when the copy begins.
    std::atomic<int> saved{0};
    std::atomic<bool> stop{false};
    const auto saveUntilStopped = [&] {
        for (; !stop; ++saved)
        {
            AddCountedLine(*writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    };

    // Saves made between the copy's steps, one each time it lets the file go, until `count` of them
    // are made (none once `count` is negative).
    const auto saveBetweenSteps = [&](int count) {
        saved = 0;
        steps.betweenSteps = [&, count] {
            if (count < 0 || saved < count)
            {
                AddCountedLine(*writer);
                ++saved;
            }
        };
    };

    // Saves during the first pass only: the second writes what they changed and finds the file
    // quiet.
    {
        saveBetweenSteps(3);
        const wxString copy = f.Folder().File("copy.mdb");
        const int passes = copyInto(copy, 100);
        steps.betweenSteps = nullptr;
        EXPECT_GE(passes, 2) << "the saves came in between the steps of the first pass";
        ExpectWholeCopy(copy);
    }

    // A last pass that finds itself holding the file too long goes on in steps (here at once), and
    // ends the copy whole when the saves have stopped meanwhile.
    {
        steps.longestHold = std::chrono::milliseconds(0);
        saveBetweenSteps(20);
        const wxString copy = f.Folder().File("stepped.mdb");
        const int passes = copyInto(copy, 0);
        steps.betweenSteps = nullptr;
        steps.longestHold = db::detail::CopySteps{}.longestHold;
        EXPECT_GE(passes, 2);
        ExpectWholeCopy(copy);
    }

    // Saves all the time: after its passes in steps the copy holds the file for its last one.
    for (int passes : {0, 2})
    {
        SCOPED_TRACE(passes);
        stop = false;
        std::thread saver([&] { saveUntilStopped(); });
        while (saved < 2)
            std::this_thread::yield();
        const wxString busy = f.Folder().File(wxString::Format("busy%d.mdb", passes));
        const int made = copyInto(busy, passes);
        stop = true;
        saver.join();
        EXPECT_LE(made, passes + 2);
        ExpectWholeCopy(busy);
    }

    // A save every time the copy lets the file go, and no pass may hold it: the copy gives up once
    // the file has changed during its passes for the busy time-out (shortened here).
    {
        steps.longestHold = std::chrono::milliseconds(0);
        f.Db().SetBusyTimeout(300);
        saveBetweenSteps(-1);
        const wxString given = f.Folder().File("given-up.mdb");
        EXPECT_EQ(db::kErrorCopyKeptChanging, CodeOf([&] { copyInto(given, 0); }));
        steps.betweenSteps = nullptr;
        f.Db().SetBusyTimeout(10000);
        steps.longestHold = db::detail::CopySteps{}.longestHold;
        EXPECT_FALSE(wxFileName::FileExists(given));
        EXPECT_TRUE(CopiesInTheMaking(f.Folder().GetPath()).empty());
    }

    // A file held by another past the busy time-out (shortened here): no copy, and nothing left.
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(f.Path().utf8_str(), &holder, SQLITE_OPEN_READWRITE, nullptr));
    const std::string key = kPassword.utf8_string();
    sqlite3_key(holder, key.data(), static_cast<int>(key.size()));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "PRAGMA cipher_compatibility = 3; BEGIN EXCLUSIVE", nullptr, nullptr,
                                      nullptr));
    f.Db().SetBusyTimeout(300);
    const wxString failed = f.Folder().File("failed.mdb");
    EXPECT_EQ(db::kErrorCopyKeptChanging, CodeOf([&] { copyInto(failed, 0); }));
    f.Db().SetBusyTimeout(10000);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_FALSE(wxFileName::FileExists(failed));
    EXPECT_TRUE(CopiesInTheMaking(f.Folder().GetPath()).empty());

    // A quiet file is copied in one pass, as it is now.
    const wxString quiet = f.Folder().File("quiet.mdb");
    EXPECT_EQ(1, copyInto(quiet, 0));
    ExpectWholeCopy(quiet);
    EXPECT_EQ(Number(f.Db(), "SELECT [Count] FROM [Total]"),
              Number(*db::Database::Open(quiet, kPassword), "SELECT [Count] FROM [Total]"));
}

TEST(DatabaseConnections, SecondConnectionSeesCommittedRows)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    auto second = f.Db().OpenSecondConnection();
    f.Db().BeginTrans();
    f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Сидорова')");
    EXPECT_EQ(2, Number(*second, "SELECT Count(*) FROM [Clients]"));
    f.Db().CommitTrans();
    EXPECT_EQ(3, Number(*second, "SELECT Count(*) FROM [Clients]"));
}

TEST(DatabaseConnections, AWriterWaitsForAnotherWorkstationsTransaction)
{
    DatabaseFixture f;
    MakeClients(f.Db());
    auto other = f.Db().OpenSecondConnection();
    other->BeginTrans();
    other->Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Сидорова')");
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->CommitTrans();
    });
    // Without a busy timeout this fails at once with "database is locked".
    EXPECT_NO_THROW(f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Кузнецова')"));
    finisher.join();
    EXPECT_EQ(4, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
}
