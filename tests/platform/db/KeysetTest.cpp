// Dynasets held as keys: rows read by key as they are now, joins, long sets read in pages, and
// what a recordset is after a failure; writers and readers on two connections to one file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "TestDatabase.h"

using dbtest::CodeOf;
using dbtest::DatabaseFixture;
using dbtest::Number;
using OpenType = db::Recordset::OpenType;
using ole::Variant;

namespace {

long IdOf(const db::Recordset& set)
{
    return set.GetFieldValue("ID").GetI4();
}

std::string Text(const db::Recordset& set, const char* field)
{
    const Variant value = set.GetFieldValue(field);
    return value.IsNull() ? "null" : value.GetText().utf8_string();
}

class KeysetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db::Database& d = f.Db();
        d.Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50), [FirstName] TEXT(50), "
                  "[Discount] DOUBLE)");
        d.Execute("CREATE TABLE [Visits] ([ID] COUNTER PRIMARY KEY, [ClientID] LONG, [Service] TEXT(50))");
        for (const char* name : {"Иванова", "Петрова", "Сидорова", "Орлова"})
            d.Execute(wxString::FromUTF8("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('") +
                      wxString::FromUTF8(name) + "', 5)");
        d.Execute("INSERT INTO [Visits] ([ClientID], [Service]) VALUES (1, 'Стрижка')");
        d.Execute("INSERT INTO [Visits] ([ClientID], [Service]) VALUES (1, 'Окраска')");
        d.Execute("INSERT INTO [Visits] ([ClientID], [Service]) VALUES (2, 'Маникюр')");
        other = d.OpenSecondConnection();
    }

    // `count` clients named "Клиент <n>" with every third name in capitals and every fifth Null.
    void AddClients(int count)
    {
        f.Db().BeginTrans();
        for (int i = 0; i < count; ++i)
        {
            const wxString name = i % 5 == 0 ? wxString("Null")
                                             : "'" + (i % 3 ? wxString::FromUTF8("Клиент ") : wxString::FromUTF8("КЛИЕНТ ")) +
                                                   wxString::Format("%d'", (i * 7919) % 1000);
            f.Db().Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES (" + name + wxString::Format(", %d)", i));
        }
        f.Db().CommitTrans();
    }

    DatabaseFixture f;
    std::unique_ptr<db::Database> other;
};

// Another workstation in the middle of writing its changes into the file: it holds the file
// whole, and nobody else reads it meanwhile.
class FileHeldWhole
{
public:
    explicit FileHeldWhole(const wxString& path)
    {
        sqlite3_open_v2(path.utf8_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const std::string key = dbtest::kPassword.utf8_string();
        sqlite3_key(m_db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(m_db, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr);
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    }
    ~FileHeldWhole()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// Another workstation's change shows when its row is read again, without Requery; a row it
// deleted reads as deleted and the set goes on past it.
TEST_F(KeysetTest, RowsAreReadByKeyAsTheyAreNow)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    ASSERT_EQ(4, set.GetRecordCount());
    other->Execute("UPDATE [Clients] SET [LastName] = 'Громова' WHERE [ID] = 2");
    other->Execute("DELETE FROM [Clients] WHERE [ID] = 3");
    other->Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Новая')");

    set.SetAbsolutePosition(1);
    EXPECT_EQ("Громова", Text(set, "LastName"));
    set.MoveNext();
    EXPECT_EQ(2, set.GetAbsolutePosition());
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.GetFieldValue("LastName"); }));
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.Edit(); }));
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.Delete(); }));
    set.MoveNext();
    EXPECT_EQ(4, IdOf(set));
    EXPECT_EQ(4, set.GetRecordCount()) << "a new row shows after Requery, as in a dynaset";
    set.Requery();
    EXPECT_EQ(4, set.GetRecordCount());
    set.MoveLast();
    EXPECT_EQ("Новая", Text(set, "LastName"));
}

// Moving one row at a time reads the row as it is now too, inside the rows read together:
// after another connection's change, this one's own, and a transaction's rollback here.
TEST_F(KeysetTest, MovingOneRowAtATimeReadsEachRowAsItIsNow)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    other->Execute("UPDATE [Clients] SET [LastName] = 'Громова' WHERE [ID] = 2");
    set.MoveNext();
    EXPECT_EQ("Громова", Text(set, "LastName"));
    f.Db().Execute("UPDATE [Clients] SET [LastName] = 'Волкова' WHERE [ID] = 3");
    set.MoveNext();
    EXPECT_EQ("Волкова", Text(set, "LastName"));
    other->Execute("DELETE FROM [Clients] WHERE [ID] = 2");
    set.MovePrev();
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.GetFieldValue("LastName"); }));

    f.Db().BeginTrans();
    f.Db().Execute("UPDATE [Clients] SET [LastName] = 'Зайцева' WHERE [ID] = 4");
    set.SetAbsolutePosition(3);
    EXPECT_EQ("Зайцева", Text(set, "LastName"));
    set.MovePrev();
    f.Db().Rollback();
    set.MoveNext();
    EXPECT_EQ("Орлова", Text(set, "LastName"));
}

// The rows of a join are held by the keys of both tables; a join to many rows of a table whose
// key it does not show has no key per row and keeps its rows.
TEST_F(KeysetTest, JoinsAreHeldByTheirTablesKeys)
{
    db::Recordset both(f.Db());
    both.Open(OpenType::Dynaset, "SELECT c.[ID], c.[LastName], v.[ID] AS [VisitID], v.[Service] FROM [Clients] AS c "
                                 "INNER JOIN [Visits] AS v ON v.[ClientID] = c.[ID] ORDER BY v.[ID]");
    std::vector<std::string> rows;
    for (; !both.IsEOF(); both.MoveNext())
        rows.push_back(Text(both, "LastName") + "/" + Text(both, "Service"));
    EXPECT_EQ((std::vector<std::string>{"Иванова/Стрижка", "Иванова/Окраска", "Петрова/Маникюр"}), rows);
    other->Execute("UPDATE [Visits] SET [Service] = 'Укладка' WHERE [ID] = 2");
    both.SetAbsolutePosition(1);
    EXPECT_EQ("Укладка", Text(both, "Service"));
    both.Edit();
    both.SetFieldValue("LastName", Variant(wxString::FromUTF8("Иванова-Орлова")));
    both.Update();
    EXPECT_EQ("Иванова-Орлова", Text(both, "LastName"));
    EXPECT_EQ("Укладка", Text(both, "Service"));

    db::Recordset repeated(f.Db());
    repeated.Open(OpenType::Dynaset, "SELECT c.[ID], c.[LastName] FROM [Clients] AS c "
                                     "INNER JOIN [Visits] AS v ON v.[ClientID] = c.[ID] ORDER BY v.[ID]");
    EXPECT_EQ(3, repeated.GetRecordCount());
    repeated.MoveLast();
    EXPECT_EQ(2, IdOf(repeated));
    repeated.MovePrev();
    EXPECT_EQ(1, IdOf(repeated));
}

// A set longer than a page: every way of moving reads the rows it lands on, the set's own sort
// gives the engine's order, and Find, bookmarks and positions work across pages.
TEST_F(KeysetTest, ALongSetReadsTheRowsItVisits)
{
    AddClients(1500);
    const auto engineOrder = [&](const char* order) {
        std::vector<long> ids;
        db::Recordset sorted(f.Db());
        sorted.Open(OpenType::Snapshot, wxString("SELECT [ID] FROM [Clients] ORDER BY ") + order);
        for (; !sorted.IsEOF(); sorted.MoveNext())
            ids.push_back(IdOf(sorted));
        return ids;
    };
    // Rows that sort alike keep the order they were read in.
    const std::pair<const char*, const char*> orders[] = {{"[LastName], [ID]", "[LastName], [ID]"},
                                                          {"[LastName] DESC, [Discount] DESC", "[LastName] DESC, [Discount] DESC"},
                                                          {"[Discount] DESC", "[Discount] DESC"},
                                                          {"[LastName]", "[LastName], [ID]"},
                                                          {"Left([LastName], 7) DESC", "Left([LastName], 7) DESC, [ID]"}};
    for (const auto& [sort, order] : orders)
    {
        SCOPED_TRACE(sort);
        db::Recordset set(f.Db());
        set.SetSort(sort);
        set.Open(OpenType::Dynaset, "SELECT [ID], [LastName], [Discount] FROM [Clients]");
        std::vector<long> forward, backward;
        for (; !set.IsEOF(); set.MoveNext())
            forward.push_back(IdOf(set));
        for (set.MoveLast(); !set.IsBOF(); set.MovePrev())
            backward.insert(backward.begin(), IdOf(set));
        const std::vector<long> expected = engineOrder(order);
        EXPECT_EQ(expected, forward);
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(1504, set.GetRecordCount());
        for (long position : {1200L, 3L, 777L, 1503L, 0L})
        {
            set.SetAbsolutePosition(position);
            EXPECT_EQ(forward[static_cast<size_t>(position)], IdOf(set));
        }
    }

    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients]");
    ASSERT_TRUE(set.FindFirst("[Discount] = 1400"));
    const db::Bookmark mark = set.GetBookmark();
    EXPECT_EQ(1405, IdOf(set));
    ASSERT_TRUE(set.FindPrev("[LastName] LIKE 'клиент 1*'"));
    EXPECT_LT(IdOf(set), 1405);
    set.MoveFirst();
    set.SetBookmark(mark);
    EXPECT_EQ(1405, IdOf(set));
    EXPECT_FALSE(set.FindNext("[Discount] > 5000"));
    EXPECT_EQ(1405, IdOf(set));
    set.Edit();
    set.SetFieldValue("FirstName", Variant(wxString::FromUTF8("Анна")));
    set.Update();
    set.MoveFirst();
    set.SetBookmark(set.GetLastModifiedBookmark());
    EXPECT_EQ("Анна", Text(set, "FirstName"));
}

// A forward-only set holds its first rows (some megabytes of them) and reads the rest by their
// keys when it gets to them: every row once and in order, another workstation's change as it is
// when reached, a row it deleted left out. A set whose rows have no keys of their own holds them.
TEST_F(KeysetTest, ALongForwardOnlySetReadsTheRestByItsKeys)
{
    AddClients(1500);
    // Each row carries some kilobytes that fill what the set holds; rows are compared without them.
    f.Db().Execute("ALTER TABLE [Clients] ADD COLUMN [Notes] MEMO");
    f.Db().Execute("ALTER TABLE [Clients] ADD COLUMN [Note] MEMO");
    f.Db().Execute(wxString::FromUTF8("UPDATE [Clients] SET [Notes] = String(6000, 'ж'), [Note] = String(1100, 'ж')"));
    const auto rowsOf = [&](OpenType type, const wxString& sql, int stopAt = -1, std::function<void()> meanwhile = {}) {
        std::vector<std::string> rows;
        db::Recordset set(f.Db());
        set.Open(type, sql);
        const int pad = set.GetFieldIndex("Pad");
        for (; !set.IsEOF(); set.MoveNext())
        {
            if (static_cast<int>(rows.size()) == stopAt)
                meanwhile();
            std::string row;
            for (int i = 0; i < set.GetFieldCount(); ++i)
            {
                const Variant value = set.GetFieldValue(i);
                if (i == pad)
                    EXPECT_GT(value.GetTextUtf8().size(), 2000u);
                else
                    row += value.IsNull()                          ? "null|"
                           : value.GetType() == ole::VarType::Text ? value.GetText().utf8_string() + "|"
                                                                   : std::to_string(value.GetI4()) + "|";
            }
            rows.push_back(row);
        }
        EXPECT_EQ(static_cast<long>(rows.size()), set.GetRecordCount());
        return rows;
    };
    const wxString sorted = "SELECT [ID], [LastName], [FirstName], [Notes] AS [Pad] FROM [Clients] ORDER BY [LastName], [ID]";
    std::vector<std::string> expected = rowsOf(OpenType::Snapshot, sorted);
    ASSERT_EQ(1504u, expected.size());
    EXPECT_EQ(expected, rowsOf(OpenType::ForwardOnly, sorted));

    const auto idAt = [&](size_t row) { return wxString::FromUTF8(expected[row].substr(0, expected[row].find('|'))); };
    const wxString deleted = idAt(1000), changed = idAt(1200);
    const std::vector<std::string> seen = rowsOf(OpenType::ForwardOnly, sorted, 100, [&] {
        other->Execute("DELETE FROM [Clients] WHERE [ID] = " + deleted);
        other->Execute("UPDATE [Clients] SET [FirstName] = 'Вера' WHERE [ID] = " + changed);
    });
    expected[1200].replace(expected[1200].rfind("null|"), 5, "Вера|");
    expected.erase(expected.begin() + 1000);
    EXPECT_EQ(expected, seen);

    // Rows without a key of their own, and rows of a table shown twice (one key for three rows).
    for (const char* sql : {"SELECT c.[ID], v.[Service], c.[Note] AS [Pad] FROM [Clients] AS c, [Visits] AS v",
                            "SELECT a.[ID], b.[ID], a.[Note] AS [Pad] FROM [Clients] AS a, [Clients] AS b "
                            "WHERE b.[ID] < 4 ORDER BY a.[ID], b.[ID]"})
    {
        SCOPED_TRACE(sql);
        const std::vector<std::string> all = rowsOf(OpenType::Snapshot, sql);
        EXPECT_EQ(4509u, all.size());
        EXPECT_EQ(all, rowsOf(OpenType::ForwardOnly, sql));
    }
}

// A Requery that fails (criteria it cannot read, a table another workstation dropped, a file held
// past the busy time-out) leaves the set exactly as it was: the same rows, the same current row,
// and Edit, Update and Delete reach that row.
TEST_F(KeysetTest, AFailedRequeryLeavesTheSetAsItWas)
{
    struct Failure
    {
        const char* what;
        std::function<void(db::Recordset&)> cause;
        std::function<void()> undo;
    };
    std::unique_ptr<FileHeldWhole> held;
    const Failure failures[] = {
        {"criteria it cannot read", [](db::Recordset& set) { set.SetFilter("[Discount] = = 5"); }, nullptr},
        {"a file held by another workstation past the busy time-out",
         [&](db::Recordset&) {
             f.Db().SetBusyTimeout(100);
             held = std::make_unique<FileHeldWhole>(f.Path());
         },
         [&] { held.reset(); }},
    };
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.what);
        db::Recordset set(f.Db());
        set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
        set.SetAbsolutePosition(1);
        failure.cause(set);
        EXPECT_NE(0, CodeOf([&] { set.Requery(); }));
        if (failure.undo)
            failure.undo();
        set.SetFilter(wxString());
        ASSERT_TRUE(set.IsOpen());
        EXPECT_EQ(4, set.GetRecordCount());
        EXPECT_EQ(1, set.GetAbsolutePosition());
        EXPECT_EQ("Петрова", Text(set, "LastName"));
        set.Edit();
        set.SetFieldValue("FirstName", Variant(wxString::FromUTF8("Мария")));
        set.Update();
        EXPECT_EQ("Мария", dbtest::Value(f.Db(), "SELECT [FirstName] FROM [Clients] WHERE [ID] = 2").GetText());
        set.Delete();
        EXPECT_EQ(0, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [ID] = 2"));
        EXPECT_EQ(3, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));
        f.Db().Execute("INSERT INTO [Clients] ([ID], [LastName], [Discount]) VALUES (2, 'Петрова', 5)");
    }
}

TEST_F(KeysetTest, ATableDroppedByAnotherWorkstationFailsAsTheLayersError)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    set.SetAbsolutePosition(2);
    other->Execute("DROP TABLE [Clients]");
    EXPECT_NE(0, CodeOf([&] { set.Requery(); }));
    ASSERT_TRUE(set.IsOpen());
    EXPECT_EQ(4, set.GetRecordCount());
    EXPECT_EQ(2, set.GetAbsolutePosition());
    EXPECT_EQ("Сидорова", Text(set, "LastName")) << "the row read before stays";
    EXPECT_NE(0, CodeOf([&] { set.MoveFirst(); })) << "a row not read yet cannot be";
    EXPECT_EQ(2, set.GetAbsolutePosition());
    set.Edit();
    set.SetFieldValue("Discount", Variant(9.0));
    EXPECT_NE(0, CodeOf([&] { set.Update(); }));
    EXPECT_EQ(db::Recordset::EditMode::Edit, set.GetEditMode()) << "the edit stays to be saved again";
    set.CancelUpdate();
    EXPECT_NE(0, CodeOf([&] { set.Delete(); }));
    EXPECT_EQ(4, set.GetRecordCount());
}

// No recordset keeps the file locked between calls: a save on another workstation goes
// through while a list is open here, part-way through its rows.
TEST_F(KeysetTest, AReaderNeverBlocksAWriter)
{
    AddClients(600);
    other->SetBusyTimeout(100);
    for (const OpenType type : {OpenType::ForwardOnly, OpenType::Dynaset, OpenType::Snapshot})
    {
        db::Recordset set(f.Db());
        set.Open(type, "SELECT * FROM [Clients]");
        set.MoveNext();
        EXPECT_EQ(0, CodeOf([&] { other->Execute("UPDATE [Clients] SET [Discount] = [Discount] + 1 WHERE [ID] = 3"); }));
        long rows = 2;
        for (set.MoveNext(); !set.IsEOF(); set.MoveNext())
            ++rows;
        EXPECT_EQ(604, rows);
    }
}

// A writer starved by another workstation fails with Jet's "locked" and the message table's
// text; AddNew writes nothing until Update (or until the new row's number is asked for), and
// the new row can be saved once the file is free.
TEST_F(KeysetTest, AStarvedWriterIsReportedAsLocked)
{
    db::Database& d = f.Db();
    d.Execute("CREATE TABLE [Messages] ([ID] COUNTER PRIMARY KEY, [SysName] TEXT(255) NOT NULL, [TextRU] MEMO, [TextEN] MEMO)");
    d.Execute(wxString::FromUTF8("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES ('db/errors/locked', 'Занято')"));
    d.SetBusyTimeout(100);
    db::Recordset set(d);
    set.Open(OpenType::Dynaset, "Clients");
    other->BeginTrans();
    other->Execute("UPDATE [Clients] SET [Discount] = 1 WHERE [ID] = 1");
    set.AddNew();
    set.SetFieldValue("LastName", Variant(wxString::FromUTF8("Белова")));
    try
    {
        set.Update();
        ADD_FAILURE() << "saved past another workstation's write";
    }
    catch (const db::Exception& e)
    {
        EXPECT_EQ(db::kErrorLocked, e.GetCode());
        EXPECT_EQ(wxString::FromUTF8("Занято"), e.GetMessage());
    }
    EXPECT_EQ(db::kErrorLocked, CodeOf([&] { set.GetFieldValue("ID"); })) << "the number is reserved when asked for";
    EXPECT_EQ(db::Recordset::EditMode::Add, set.GetEditMode());
    other->CommitTrans();
    set.Update();
    EXPECT_EQ(1, Number(d, "SELECT Count(*) FROM [Clients] WHERE [LastName] = 'Белова'"));
}

// Another workstation drops a column this one's statements were prepared with: a set opened
// after it describes the columns the engine reads now, and a set open across it refuses to read
// rows by the old places.
TEST_F(KeysetTest, NoFieldIsReadByItsOldPlace)
{
    db::Database& d = f.Db();
    d.Execute("UPDATE [Clients] SET [FirstName] = 'Анна', [Discount] = 7 WHERE [ID] = 1");
    const wxString sql = "SELECT * FROM [Clients] WHERE [ID] = 1";
    for (OpenType type : {OpenType::Dynaset, OpenType::Snapshot, OpenType::ForwardOnly})
    {
        db::Recordset set(d);
        set.Open(type, sql);
        EXPECT_EQ(4, set.GetFieldCount());
    }
    db::Recordset across(d);
    across.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    other->Execute("ALTER TABLE [Clients] DROP COLUMN [LastName]");
    for (OpenType type : {OpenType::Dynaset, OpenType::Snapshot, OpenType::ForwardOnly})
    {
        db::Recordset set(d);
        set.Open(type, sql);
        ASSERT_EQ(3, set.GetFieldCount());
        EXPECT_EQ("Анна", Text(set, "FirstName"));
        EXPECT_EQ(7.0, set.GetFieldValue("Discount").GetR8());
    }
    EXPECT_EQ(db::kErrorItemNotFound, CodeOf([&] { across.MoveLast(); }));
    across.Requery();
    EXPECT_EQ(3, across.GetFieldCount());
    EXPECT_EQ("Анна", Text(across, "FirstName"));
}

// Keys of every kind find their rows: whole numbers past 32 bits, texts, keys of two columns.
TEST_F(KeysetTest, KeysOfEveryKindFindTheirRows)
{
    db::Database& d = f.Db();
    d.Execute("CREATE TABLE [Big] ([ID] LONG NOT NULL, [Name] TEXT(20), CONSTRAINT [PrimaryKey] PRIMARY KEY ([ID]))");
    d.Execute("CREATE TABLE [Coded] ([Code] TEXT(10) NOT NULL, [Name] TEXT(20), CONSTRAINT [PrimaryKey] PRIMARY KEY ([Code]))");
    d.Execute("CREATE TABLE [Pairs] ([A] LONG NOT NULL, [B] LONG NOT NULL, [Name] TEXT(20), "
              "CONSTRAINT [PrimaryKey] PRIMARY KEY ([A], [B]))");
    for (int i = 0; i < 300; ++i)
    {
        const wxString name = wxString::Format("'n%d'", i);
        const long long big = i < 150 ? i : i * 100000000LL + 1; // past 32 bits from the 22nd on
        d.Execute(wxString::Format("INSERT INTO [Big] ([ID], [Name]) VALUES (%lld, ", big) + name + ")");
        d.Execute(wxString::Format("INSERT INTO [Coded] ([Code], [Name]) VALUES ('c%03d', ", 299 - i) + name + ")");
        d.Execute(wxString::Format("INSERT INTO [Pairs] ([A], [B], [Name]) VALUES (%d, %d, ", i % 7, i) + name + ")");
    }
    for (const char* table : {"Big", "Coded", "Pairs"})
    {
        SCOPED_TRACE(table);
        db::Recordset set(d);
        set.SetSort("[Name]");
        set.Open(OpenType::Dynaset, table);
        std::vector<std::string> names;
        for (; !set.IsEOF(); set.MoveNext())
            names.push_back(Text(set, "Name"));
        ASSERT_EQ(300u, names.size());
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        set.SetAbsolutePosition(250);
        const std::string name = Text(set, "Name");
        set.Edit();
        set.SetFieldValue("Name", Variant(wxString("x") + wxString::FromUTF8(name.c_str())));
        set.Update();
        EXPECT_EQ("x" + name, Text(set, "Name"));
        set.MoveFirst();
        set.SetAbsolutePosition(250);
        EXPECT_EQ("x" + name, Text(set, "Name"));
        EXPECT_EQ(1, Number(d, wxString("SELECT Count(*) FROM [") + table + "] WHERE [Name] = 'x" + name + "'"));
    }
}

// Columns of the same name from two tables keep that name, however the set reads them.
TEST_F(KeysetTest, ColumnsKeepTheNamesTheQueryGivesThem)
{
    for (OpenType type : {OpenType::Dynaset, OpenType::Snapshot})
    {
        db::Recordset set(f.Db());
        set.Open(type, "SELECT c.[ID], v.[ID], v.[Service] FROM [Clients] AS c INNER JOIN [Visits] AS v "
                       "ON v.[ClientID] = c.[ID] ORDER BY v.[ID]");
        EXPECT_EQ("ID", set.GetFieldInfo(0).name);
        EXPECT_EQ("ID", set.GetFieldInfo(1).name);
        EXPECT_EQ(1, set.GetFieldValue(0).GetI4());
        EXPECT_EQ(1, set.GetFieldValue(1).GetI4());
        set.MoveLast();
        EXPECT_EQ(2, set.GetFieldValue(0).GetI4());
        EXPECT_EQ(3, set.GetFieldValue(1).GetI4());
    }
}

// A row written as it was read (optimistic locking): the write goes through only while every
// column it changes still holds what the writer read; what another workstation stored meanwhile
// in those columns is never overwritten, and a column the writer leaves alone keeps the other's
// value.
TEST_F(KeysetTest, AWriteOfARowAsItWasReadRefusesColumnsAnotherWorkstationChangedMeanwhile)
{
    struct Case
    {
        const char* what;
        const char* other;   // what the other workstation does after the row was read
        const char* written; // the column this one writes
        int code;            // how the write ends
        const char* stored;  // LastName, FirstName as the table then holds them
    };
    const Case cases[] = {
        {"nobody changed it", nullptr, "FirstName", 0, "Петрова Анна"},
        {"the other changed the column written", "UPDATE [Clients] SET [FirstName]='Ольга' WHERE [ID]=2",
         "FirstName", db::kErrorWriteConflict, "Петрова Ольга"},
        {"a change of case only is a change", "UPDATE [Clients] SET [LastName]='ПЕТРОВА' WHERE [ID]=2", "LastName",
         db::kErrorWriteConflict, "ПЕТРОВА null"},
        {"the other changed another column", "UPDATE [Clients] SET [LastName]='Громова' WHERE [ID]=2", "FirstName",
         0, "Громова Анна"},
        {"the other deleted the row", "DELETE FROM [Clients] WHERE [ID]=2", "FirstName", db::kErrorRecordDeleted,
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        f.Db().Execute("DELETE FROM [Clients] WHERE [ID]=2");
        f.Db().Execute(wxString::FromUTF8("INSERT INTO [Clients] ([ID], [LastName], [Discount]) VALUES (2, 'Петрова', 5)"));
        db::Recordset set(f.Db());
        set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
        set.SetAbsolutePosition(1);
        const db::RowImage shown = set.GetRowImage();
        if (c.other)
            other->Execute(wxString::FromUTF8(c.other));
        // The set reads the row again meanwhile (a list drawing it): the write still compares
        // with what was shown.
        set.MoveFirst();
        set.SetAbsolutePosition(1);
        EXPECT_EQ(c.code, CodeOf([&] {
                      set.Edit(shown);
                      set.SetFieldValue(c.written, Variant(wxString::FromUTF8(
                                                       std::string(c.written) == "LastName" ? "Петрова" : "Анна")));
                      set.Update();
                  }));
        if (c.code == db::kErrorWriteConflict)
        {
            EXPECT_EQ(db::Recordset::EditMode::Edit, set.GetEditMode()) << "a failed Update leaves the edit";
        }
        if (set.GetEditMode() != db::Recordset::EditMode::None)
            set.CancelUpdate();
        db::Recordset stored(f.Db());
        stored.Open(OpenType::Snapshot, "SELECT [LastName], [FirstName] FROM [Clients] WHERE [ID]=2");
        EXPECT_EQ(c.stored, stored.IsEOF() ? std::string() : Text(stored, "LastName") + " " + Text(stored, "FirstName"));
    }
    // After its own write the writer reads the row again before the next one.
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    const db::RowImage before = set.GetRowImage();
    set.Edit(before);
    set.SetFieldValue("FirstName", Variant(wxString::FromUTF8("Вера")));
    set.Update();
    set.Edit(before);
    set.SetFieldValue("FirstName", Variant(wxString::FromUTF8("Нина")));
    EXPECT_EQ(db::kErrorWriteConflict, CodeOf([&] { set.Update(); }));
    set.CancelUpdate();
    set.Edit(set.GetRowImage());
    set.SetFieldValue("FirstName", Variant(wxString::FromUTF8("Нина")));
    set.Update();
    EXPECT_EQ("Нина", dbtest::Value(f.Db(), "SELECT [FirstName] FROM [Clients] WHERE [ID]=1").GetText().utf8_string());
}
