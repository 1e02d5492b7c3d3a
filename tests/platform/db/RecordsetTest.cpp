/*
 * Checks the behaviour of db::Recordset against small databases built with Access-style SQL: field
 * types, navigation bounds, editing, counters, joins, searching, bookmarks, filters and sort
 * orders. Most tests start from the same handful of clients and advertisements, whose counter
 * values then serve as the expected results. A typical test opens a set, moves or edits through
 * it, and then reads the stored data back with a separate query, so that the set's own buffer
 * cannot hide a failed write. Refused operations are run inside lambdas and compared by error
 * code. Steps within a test build on the rows and position left by earlier ones, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestDatabase.h"

using dbtest::CodeOf;
using dbtest::DatabaseFixture;
using dbtest::Number;
using OpenType = db::Recordset::OpenType;
using ole::VarType;
using ole::Variant;

namespace {

// The test data is Cyrillic, so the literals are converted from UTF-8 explicitly instead of
// relying on the locale's narrow encoding.
Variant Text(const char* utf8)
{
    return Variant::FromUtf8(utf8);
}

// Needs a result column called ID of type Long and a readable row: before the first row, or on a
// deleted one, GetFieldValue throws. Between AddNew and Update it gives the number reserved for
// the new row.
long IdOf(const db::Recordset& set)
{
    return set.GetFieldValue("ID").GetI4();
}

// Google Test creates a new fixture object for each test, so changes made by one test do not reach
// the rows another one counts on.
class RecordsetTest : public ::testing::Test
{
protected:
    // The counters number the rows in the order of insertion: advertisements 1 and 2, clients 1 to
    // 4. Tests use these numbers as literals, so a row added or moved here shifts expected values
    // throughout. The clients are inserted with advertisement numbers that already exist.
    void SetUp() override
    {
        db::Database& d = f.Db();
        d.Execute("CREATE TABLE [Advertisements] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(50))");
        d.Execute("INSERT INTO [Advertisements] ([Name]) VALUES ('Газета')");
        d.Execute("INSERT INTO [Advertisements] ([Name]) VALUES ('Радио')");
        d.Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50), [FirstName] TEXT(50), "
                  "[Birthday] DATETIME, [Discount] DOUBLE, [IsVip] YESNO, [AdvertisementID] LONG)");
        d.Execute("INSERT INTO [Clients] ([LastName], [FirstName], [Birthday], [Discount], [IsVip], [AdvertisementID]) "
                  "VALUES ('Иванова', 'Анна', #3/5/1980#, 5, True, 1)");
        // Client 2 has neither a birthday nor an advertisement, which gives the Null searches and
        // the outer join something to find.
        d.Execute("INSERT INTO [Clients] ([LastName], [FirstName], [Birthday], [Discount], [IsVip], [AdvertisementID]) "
                  "VALUES ('Петрова', 'Мария', Null, 10, False, Null)");
        // The time of day matters: a comparison with the bare date #12/31/1975# would not match
        // this value, while a range over that day does.
        d.Execute("INSERT INTO [Clients] ([LastName], [FirstName], [Birthday], [Discount], [IsVip], [AdvertisementID]) "
                  "VALUES ('Сидорова', 'Ольга', #12/31/1975 14:30#, 0, False, 2)");
        // The same last name as client 1 but in lower case, and the same birthday. Searches and
        // sorts that ignore case must treat the two as equal, which gives FindNext a second match.
        d.Execute("INSERT INTO [Clients] ([LastName], [FirstName], [Birthday], [Discount], [IsVip], [AdvertisementID]) "
                  "VALUES ('иванова', 'Елена', #3/5/1980#, 15, True, 1)");
        // The left join keeps client 2, whose AdvName is then Null. The result holds the key of
        // Clients through c.* but not the key of Advertisements, and the updatability tests depend
        // on that difference.
        d.CreateQueryDef("ClientsQuery",
                         "SELECT c.*, a.[Name] AS [AdvName], c.[LastName] & ' ' & c.[FirstName] AS [NameForList] "
                         "FROM [Clients] AS c LEFT JOIN [Advertisements] AS a ON c.[AdvertisementID] = a.[ID]");
    }

    DatabaseFixture f;
};

} // namespace

// Opens one set per case and compares the variant type of a value from the first row, then checks
// that Nulls in the second row stay Null whatever the column type.
TEST(RecordsetTyping, FieldsTypedByTheirDeclaredTypeOrHint)
{
    DatabaseFixture f;
    f.Db().Execute("CREATE TABLE [AllTypes] ([ID] COUNTER PRIMARY KEY, [Flag] YESNO, [Small] BYTE, "
                   "[Short] SHORT, [Whole] LONG, [Money] CURRENCY, [Ratio] SINGLE, [Amount] DOUBLE, "
                   "[Day] DATETIME, [Name] TEXT(40), [Note] MEMO)");
    f.Db().Execute("INSERT INTO [AllTypes] ([Flag], [Small], [Short], [Whole], [Money], [Ratio], [Amount], [Day], "
                   "[Name], [Note]) VALUES (True, 7, 300, 70000, 12.34, 0.5, 2.25, #3/5/2011 14:30#, 'Ёлка', 'Заметка')");
    // Only the counter gets a value in this row. Even the Yes/No column is left Null and must not
    // read as False.
    f.Db().Execute("INSERT INTO [AllTypes] ([Name]) VALUES (Null)");
    f.Db().CreateQueryDef("AllTypesQuery",
                          "SELECT [ID], DateAdd('d', 1, [Day]) AS [NextDay], Format([Amount], '0.00') AS [AmountText], "
                          "[Whole] * 2 AS [Twice], [Amount] / 2 AS [Half], [Name] FROM [AllTypes]");

    // The source is either a table name or a whole SELECT; Open accepts both.
    struct Case
    {
        const char* source;
        const char* field;
        VarType type;
    };
    const Case cases[] = {
        {"AllTypes", "ID", VarType::I4},        {"AllTypes", "Flag", VarType::Bool},
        {"AllTypes", "Small", VarType::I2},     {"AllTypes", "Short", VarType::I2},
        {"AllTypes", "Whole", VarType::I4},     {"AllTypes", "Money", VarType::Currency},
        {"AllTypes", "Ratio", VarType::R4},     {"AllTypes", "Amount", VarType::R8},
        {"AllTypes", "Day", VarType::Date},     {"AllTypes", "Name", VarType::Text},
        {"AllTypes", "Note", VarType::Text},
        // Computed columns read through a saved query keep the types the translator saw.
        {"SELECT * FROM [AllTypesQuery]", "NextDay", VarType::Date},
        {"SELECT * FROM [AllTypesQuery]", "AmountText", VarType::Text},
        {"SELECT * FROM [AllTypesQuery]", "Twice", VarType::I4},
        {"SELECT * FROM [AllTypesQuery]", "Half", VarType::R8},
        {"SELECT * FROM [AllTypesQuery]", "Name", VarType::Text},
        {"SELECT IIf([Flag], DateSerial(2011, 3, 5), Null) AS [Later] FROM [AllTypes]", "Later", VarType::Date},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " / " + c.field);
        db::Recordset set(f.Db());
        set.Open(OpenType::Dynaset, c.source);
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(c.type, set.GetFieldValue(c.field).GetType());
        set.MoveNext();
        // The counter is the one column with a value in the second row. Computed columns give Null
        // too: Null * 2 is Null, and IIf with a Null condition takes its last argument, which is
        // Null here.
        EXPECT_TRUE(set.GetFieldValue(c.field).IsNull() || std::string(c.field) == "ID");
    }

    // Computed columns of one row: aggregates of Yes/No values are numbers (a count of the true
    // ones reads -1, not True), and a subquery or derived table keeps its column's type.
    const Case single[] = {
        {"SELECT Sum([Flag]) AS [x] FROM [AllTypes]", "x", VarType::I4},
        {"SELECT Max([Flag]) AS [x] FROM [AllTypes]", "x", VarType::I2},
        {"SELECT First([Flag]) AS [x] FROM [AllTypes]", "x", VarType::I2},
        {"SELECT Sum([Flag] = True) AS [x] FROM [AllTypes]", "x", VarType::I4},
        {"SELECT Avg([Flag]) AS [x] FROM [AllTypes]", "x", VarType::R8},
        {"SELECT Count([Flag]) AS [x] FROM [AllTypes]", "x", VarType::I4},
        {"SELECT Sum([Small]) AS [x] FROM [AllTypes]", "x", VarType::I4},
        {"SELECT Sum([Money]) AS [x] FROM [AllTypes]", "x", VarType::Currency},
        {"SELECT Max([Day]) AS [x] FROM [AllTypes]", "x", VarType::Date},
        {"SELECT (SELECT Max([Day]) FROM [AllTypes]) AS [x]", "x", VarType::Date},
        {"SELECT * FROM (SELECT Max([Day]) AS [x] FROM [AllTypes])", "x", VarType::Date},
        {"SELECT d.[x] FROM (SELECT Max([Day]) AS [x] FROM [AllTypes]) AS d", "x", VarType::Date},
        {"SELECT * FROM (SELECT Sum([Flag]) AS [x], Max([Money]) AS [y] FROM [AllTypes])", "y", VarType::Currency},
        {"SELECT Switch([Flag], [Day], True, Null) AS [x] FROM [AllTypes] WHERE [Flag]", "x", VarType::Date},
        {"SELECT Choose(1, [Whole], [Short]) AS [x] FROM [AllTypes] WHERE [Flag]", "x", VarType::I4},
        {"SELECT -[Flag] AS [x] FROM [AllTypes] WHERE [Flag]", "x", VarType::I2},
    };
    // Some of these queries keep only the row whose flag is true, so that the first row has a
    // value whose type can be checked.
    for (const Case& c : single)
    {
        SCOPED_TRACE(c.source);
        db::Recordset set(f.Db());
        set.Open(OpenType::Snapshot, c.source);
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(c.type, set.GetFieldValue(c.field).GetType());
    }
    // True counts as -1 and the Null flag of the second row is skipped, so the sum over both rows
    // is -1.
    EXPECT_EQ(-1, Number(f.Db(), "SELECT Sum([Flag]) FROM [AllTypes]")) << "one true flag";

    db::Recordset set(f.Db());
    set.Open(OpenType::Snapshot, "AllTypes");
    EXPECT_TRUE(set.GetFieldValue("Flag").GetBool());
    EXPECT_EQ(300, set.GetFieldValue("Short").GetI2());
    // Currency is a whole number of ten-thousandths, so 12.34 is held as 123400 and compares
    // exactly.
    EXPECT_EQ(123400, set.GetFieldValue("Money").GetCurrency().GetScaled());
    EXPECT_EQ(2011, set.GetFieldValue("Day").GetDate().GetYear());
    EXPECT_EQ(30, set.GetFieldValue("Day").GetDate().GetMinute());
    // The lower-case name is deliberate: fields are found without regard to case.
    EXPECT_EQ("Ёлка", set.GetFieldValue("name").GetText());
    const db::FieldInfo info = set.GetFieldInfo(set.GetFieldIndex("Name"));
    EXPECT_EQ(db::FieldType::Text, info.type);
    // The declared width of TEXT(40), not the length of the four-letter value in the row.
    EXPECT_EQ(40, info.size);
    EXPECT_EQ("AllTypes", info.table);
    EXPECT_TRUE(set.GetFieldInfo(0).counter);
    EXPECT_EQ(db::kErrorItemNotFound, CodeOf([&] { set.GetFieldValue("NoSuchField"); }));
}

// Besides the rows there are two positions without a current record, one before the first row and
// one after the last. A single step may enter either of them; a further step outwards throws.
TEST_F(RecordsetTest, NavigationKeepsTheOldBoundsRules)
{
    db::Recordset empty(f.Db());
    // Counters start at 1, so this condition matches nothing. An empty set is at both ends at
    // once, and even MoveFirst throws instead of doing nothing.
    empty.Open(OpenType::Dynaset, "SELECT * FROM [Clients] WHERE [ID] < 0");
    EXPECT_TRUE(empty.IsBOF());
    EXPECT_TRUE(empty.IsEOF());
    EXPECT_EQ(0, empty.GetRecordCount());
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { empty.MoveFirst(); }));
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { empty.MoveNext(); }));

    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    EXPECT_EQ(4, set.GetRecordCount());
    EXPECT_FALSE(set.IsBOF());
    EXPECT_EQ(1, IdOf(set));
    // Stepping back from the first row is allowed and leaves the set before it, with IsEOF still
    // false. Reading a field there, or stepping back once more, throws.
    set.MovePrev();
    EXPECT_TRUE(set.IsBOF());
    EXPECT_FALSE(set.IsEOF());
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { set.GetFieldValue("ID"); }));
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { set.MovePrev(); }));
    // The position before the first row is one step away from it, so this lands on ID 1 and not on
    // ID 2.
    set.MoveNext();
    EXPECT_EQ(1, IdOf(set));
    set.MoveLast();
    EXPECT_EQ(4, IdOf(set));
    // Positions count from zero, so the last of four rows is 3. Past the end the position reads
    // -1.
    EXPECT_EQ(3, set.GetAbsolutePosition());
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    EXPECT_EQ(-1, set.GetAbsolutePosition());
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { set.MoveNext(); }));
    // From past the end, one step back returns to the last row.
    set.MovePrev();
    EXPECT_EQ(4, IdOf(set));
    set.MoveFirst();
    // Moves are relative to the current row: from ID 1 by 2 to ID 3, then by -1 to ID 2. The move
    // by 10 overshoots and stops at the end without an error.
    set.Move(2);
    EXPECT_EQ(3, IdOf(set));
    set.Move(-1);
    EXPECT_EQ(2, IdOf(set));
    set.Move(10);
    EXPECT_TRUE(set.IsEOF());
    set.SetAbsolutePosition(2);
    EXPECT_EQ(3, IdOf(set));
    // Position 4 equals the row count and is one past the last valid position, 3. Unlike Move, an
    // absolute position out of range throws instead of stopping at the end.
    EXPECT_EQ(db::kErrorNoCurrentRecord, CodeOf([&] { set.SetAbsolutePosition(4); }));
}

// Follows one dynaset through edit, cancel, add, delete and a conflict with a deletion made
// outside it. After each write both the set and a separate query are checked.
TEST_F(RecordsetTest, DynasetEditsAddsAndDeletesWithItsOwnChangesVisible)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    ASSERT_TRUE(set.CanUpdate());
    // Both a field write and Update need a preceding Edit or AddNew; without one they fail with
    // the same error code.
    EXPECT_EQ(db::kErrorUpdateWithoutEdit, CodeOf([&] { set.SetFieldValue("Discount", Variant(1.0)); }));
    EXPECT_EQ(db::kErrorUpdateWithoutEdit, CodeOf([&] { set.Update(); }));

    set.Edit();
    EXPECT_EQ(db::Recordset::EditMode::Edit, set.GetEditMode());
    set.SetFieldValue("Discount", Variant(7.5));
    set.SetFieldValue("Birthday", Variant(ole::DateTime(2001, 2, 3)));
    set.SetFieldValue("LastName", Variant(wxString("Иванова-Петрова")));
    EXPECT_EQ(7.5, set.GetFieldValue("Discount").GetR8()) << "the edit buffer reads back";
    // An existing row keeps its counter: the number cannot be changed during Edit, although a row
    // being added may be given its own.
    EXPECT_EQ(db::kErrorNotUpdatable, CodeOf([&] { set.SetFieldValue("ID", Variant(int32_t(99))); }));
    set.Update();
    EXPECT_EQ(db::Recordset::EditMode::None, set.GetEditMode());
    EXPECT_EQ(7.5, set.GetFieldValue("Discount").GetR8());
    // The number helper drops the fraction, so the stored 7.5 compares as 7. The WHERE clause also
    // proves that the other two fields were written, with the date literal read as month, day,
    // year: #2/3/2001# is 3 February.
    EXPECT_EQ(7, Number(f.Db(), "SELECT [Discount] FROM [Clients] WHERE [LastName] = 'Иванова-Петрова' "
                                "AND [Birthday] = #2/3/2001#"));

    set.Edit();
    set.SetFieldValue("Discount", Variant(99.0));
    // Cancelling throws the edit buffer away, so the field reads 7.5 again and 99 never reaches
    // the table.
    set.CancelUpdate();
    EXPECT_EQ(7.5, set.GetFieldValue("Discount").GetR8());

    // Moves off the first row, so that the check after Update can tell staying on ID 2 from
    // jumping to the start or to the new row.
    set.MoveNext();
    set.AddNew();
    EXPECT_EQ(db::Recordset::EditMode::Add, set.GetEditMode());
    EXPECT_EQ(5, IdOf(set)) << "the counter is known before Update";
    set.SetFieldValue("LastName", Text("Новикова"));
    set.SetFieldValue("IsVip", Variant(true));
    set.Update();
    EXPECT_EQ(2, IdOf(set)) << "the row current before AddNew stays current";
    EXPECT_EQ(5, set.GetRecordCount());
    // Update does not move to the added row. This bookmark is the way to reach it without a
    // search.
    set.SetBookmark(set.GetLastModifiedBookmark());
    EXPECT_EQ(5, IdOf(set));
    EXPECT_EQ("Новикова", set.GetFieldValue("LastName").GetText());
    EXPECT_TRUE(set.GetFieldValue("IsVip").GetBool());
    EXPECT_EQ(-1, Number(f.Db(), "SELECT [IsVip] FROM [Clients] WHERE [ID] = 5")) << "Yes is stored as -1";

    set.SetAbsolutePosition(1); // ID 2
    // The position stays on the deleted row, which can no longer be read. The next move goes on
    // from there to ID 3, and the count falls from 5 to 4.
    set.Delete();
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.GetFieldValue("ID"); }));
    set.MoveNext();
    EXPECT_EQ(3, IdOf(set));
    EXPECT_EQ(4, set.GetRecordCount());
    EXPECT_EQ(0, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [ID] = 2"));

    // Another workstation deleted the row meanwhile: the edit fails instead of vanishing.
    f.Db().Execute("DELETE * FROM [Clients] WHERE [ID] = 3");
    // The set still holds the row it read earlier, so Edit succeeds. The missing row is noticed
    // only when Update tries to write.
    set.Edit();
    set.SetFieldValue("Discount", Variant(1.0));
    EXPECT_EQ(db::kErrorRecordDeleted, CodeOf([&] { set.Update(); }));

    // Rereading drops the row deleted from outside, which leaves IDs 1, 4 and 5. The bookmark of
    // the last modified row belonged to the old reading and becomes invalid.
    set.Requery();
    EXPECT_EQ(3, set.GetRecordCount());
    EXPECT_FALSE(set.GetLastModifiedBookmark().IsValid());
}

// A counter value is taken when AddNew is called, not when the row is stored. Two connections with
// unsaved rows open at the same time show that the reservation is shared.
TEST_F(RecordsetTest, CountersAreReservedAtAddNew)
{
    auto second = f.Db().OpenSecondConnection();
    db::Recordset mine(f.Db()), theirs(*second);
    mine.Open(OpenType::Dynaset, "Clients");
    theirs.Open(OpenType::Dynaset, "Clients");
    mine.AddNew();
    theirs.AddNew();
    EXPECT_EQ(5, IdOf(mine));
    EXPECT_EQ(6, IdOf(theirs)) << "two connections never get the same number";
    // Number 5 is given up without being stored. Nothing may take it later, so the next insert
    // gets 7, above both reservations.
    mine.CancelUpdate();
    theirs.SetFieldValue("LastName", Text("Орлова"));
    theirs.Update();
    f.Db().Execute("INSERT INTO [Clients] ([LastName]) VALUES ('Белова')");
    EXPECT_EQ(7, Number(f.Db(), "SELECT [ID] FROM [Clients] WHERE [LastName] = 'Белова'"))
        << "plain inserts continue after the reserved numbers";
    EXPECT_EQ(0, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [ID] = 5")) << "a cancelled AddNew leaves a gap";
    // Removes the row with the highest stored number. A counter computed as the current maximum
    // plus one would hand out 7 again here.
    f.Db().Execute("DELETE * FROM [Clients] WHERE [ID] = 7");
    mine.AddNew();
    EXPECT_EQ(8, IdOf(mine)) << "numbers are never reused";
    mine.Update();

    // A row loaded with its own number keeps it, and the counter goes on above it.
    mine.AddNew();
    // Replaces the number AddNew reserved. The counter must then move past 20, or later rows would
    // climb towards it and collide.
    mine.SetFieldValue("ID", Variant(int32_t(20)));
    mine.Update();
    mine.AddNew();
    EXPECT_EQ(21, IdOf(mine));
    mine.CancelUpdate();
}

// Which columns of a join can be written depends on whether the key of their table is in the
// result, since a write has to find its row again by that key.
TEST_F(RecordsetTest, SavedQueryOverAJoinIsUpdatableForItsBaseTable)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "ClientsQuery");
    ASSERT_TRUE(set.CanUpdate());
    ASSERT_TRUE(set.CanAppend());
    const auto info = [&](const char* name) { return set.GetFieldInfo(set.GetFieldIndex(name)); };
    EXPECT_TRUE(info("LastName").updatable);
    EXPECT_EQ("Clients", info("LastName").table);
    EXPECT_TRUE(info("ID").counter);
    EXPECT_FALSE(info("AdvName").updatable) << "the other table's key is not in the result";
    EXPECT_FALSE(info("NameForList").updatable);
    EXPECT_EQ(db::FieldType::Text, info("NameForList").type);

    ASSERT_TRUE(set.FindFirst("[ID] = 3"));
    EXPECT_EQ("Радио", set.GetFieldValue("AdvName").GetText());
    set.Edit();
    set.SetFieldValue("FirstName", Text("Ольга Петровна"));
    // A refused field does not end the edit: the first name set before it is still stored by the
    // Update that follows.
    EXPECT_EQ(db::kErrorNotUpdatable, CodeOf([&] { set.SetFieldValue("AdvName", Text("ТВ")); }));
    set.Update();
    EXPECT_EQ("Ольга Петровна", dbtest::Value(f.Db(), "SELECT [FirstName] FROM [Clients] WHERE [ID] = 3").GetText());
    EXPECT_EQ("Сидорова Ольга Петровна", set.GetFieldValue("NameForList").GetText()) << "computed columns follow";

    set.AddNew();
    // Read before Update, so the query below can check that the row is stored under the number
    // announced at AddNew.
    const long id = IdOf(set);
    set.SetFieldValue("LastName", Text("Громова"));
    set.SetFieldValue("AdvertisementID", Variant(int32_t(2)));
    set.Update();
    EXPECT_EQ(id, Number(f.Db(), "SELECT [ID] FROM [Clients] WHERE [LastName] = 'Громова'"));
    // Only the Clients row was written. AdvName can be read only if the new row is fetched again
    // through the join.
    set.SetBookmark(set.GetLastModifiedBookmark());
    EXPECT_EQ("Радио", set.GetFieldValue("AdvName").GetText()) << "the joined table's columns of a new row";

    // With both keys in the result both tables can be written.
    db::Recordset join(f.Db());
    join.Open(OpenType::Dynaset, "SELECT c.[ID], c.[LastName], a.[ID] AS [AdvID], a.[Name] FROM [Clients] c "
                                 "INNER JOIN [Advertisements] a ON c.[AdvertisementID] = a.[ID] ORDER BY c.[ID]");
    // Column 3 is the advertisement's name. It is writable here because a.[ID] is selected as
    // AdvID, unlike in the saved query above.
    EXPECT_TRUE(join.GetFieldInfo(3).updatable);
    join.Edit();
    join.SetFieldValue("Name", Text("Газета «Вечер»"));
    join.Update();
    EXPECT_EQ("Газета «Вечер»", dbtest::Value(f.Db(), "SELECT [Name] FROM [Advertisements] WHERE [ID] = 1").GetText());

    // The written table's row shows in several rows of the result: the row read again is this
    // one, not the first with that key, or the next edit would reach another client.
    db::Recordset shared(f.Db());
    shared.Open(OpenType::Dynaset, "SELECT a.[ID] AS [AdvID], a.[Name], c.[ID], c.[LastName] FROM [Advertisements] a "
                                   "INNER JOIN [Clients] c ON c.[AdvertisementID] = a.[ID] ORDER BY c.[ID]");
    // Clients 3 and 5 both point at advertisement 2. Going to the later one matters: a row fetched
    // again by the advertisement's key alone would be client 3, and the change of last name below
    // would hit the wrong client.
    shared.MoveLast();
    ASSERT_EQ(5, IdOf(shared));
    shared.Edit();
    shared.SetFieldValue("Name", Text("Радио «Мир»"));
    shared.Update();
    EXPECT_EQ(5, IdOf(shared));
    shared.Edit();
    shared.SetFieldValue("LastName", Text("Громова-Смирнова"));
    shared.Update();
    EXPECT_EQ("Громова-Смирнова", dbtest::Value(f.Db(), "SELECT [LastName] FROM [Clients] WHERE [ID] = 5").GetText());
    EXPECT_EQ("Сидорова", dbtest::Value(f.Db(), "SELECT [LastName] FROM [Clients] WHERE [ID] = 3").GetText());
    db::Recordset moved(f.Db());
    moved.Open(OpenType::Dynaset, "SELECT c.[ID], c.[AdvertisementID], a.[ID] AS [AdvID], a.[Name] FROM [Clients] c "
                                  "INNER JOIN [Advertisements] a ON c.[AdvertisementID] = a.[ID] WHERE c.[ID] = 1");
    moved.Edit();
    // Changes the link and not the advertisement itself. After Update the joined columns must come
    // from advertisement 2, under the name it was given a few steps above.
    moved.SetFieldValue("AdvertisementID", Variant(int32_t(2)));
    moved.Update();
    EXPECT_EQ("Радио «Мир»", moved.GetFieldValue("Name").GetText()) << "the joined row the edit points at";

    db::Recordset keyless(f.Db());
    keyless.Open(OpenType::Dynaset, "SELECT [LastName] FROM [Clients]");
    EXPECT_FALSE(keyless.CanUpdate()) << "without its key a row cannot be found again";
}

// The criteria are Access expressions evaluated against the rows of the set. They may name
// computed columns, columns of the joined table, and even the alias c from inside the saved query.
TEST_F(RecordsetTest, FindWithJetCriteria)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [ClientsQuery] ORDER BY [ID]");
    // One search and its expected outcome. Steps are not independent, because each starts from the
    // row on which the previous one ended.
    struct Step
    {
        enum { First, Next, Last, Prev } direction;
        const char* criteria;
        long expected; // 0: no match, the current row stays
        long currentAfter;
    };
    // The first four steps show the walk: FindFirst stops at 1, FindNext at 4, another FindNext
    // finds nothing and stays on 4, and FindPrev returns to 1. Upper case in the criteria matches
    // both spellings of the name. The last step fails as well and stays on 2, where the step
    // before it stopped.
    const Step steps[] = {
        {Step::First, "[LastName] = 'ИВАНОВА'", 1, 1},
        {Step::Next, "[LastName] = 'ИВАНОВА'", 4, 4},
        {Step::Next, "[LastName] = 'ИВАНОВА'", 0, 4},
        {Step::Prev, "LastName='иванова'", 1, 1},
        {Step::First, "[LastName] LIKE 'сид*'", 3, 3},
        {Step::First, "[Birthday] = #3/5/1980#", 1, 1},
        {Step::Last, "[Birthday] = #3/5/1980#", 4, 4},
        {Step::First, "[Birthday] > #12/31/1975 14:00# AND [Birthday] < #1/1/1976#", 3, 3},
        {Step::First, "[Birthday] Is Null", 2, 2},
        {Step::First, "IsNull([AdvName])", 2, 2},
        {Step::First, "c.[FirstName] = 'ольга'", 3, 3},
        {Step::First, "[Discount] > 7 AND [IsVip] = True", 4, 4},
        {Step::First, "[NameForList] = 'Петрова Мария'", 2, 2},
        {Step::Last, "[Discount] > 100", 0, 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.criteria);
        bool found = false;
        switch (step.direction)
        {
        case Step::First: found = set.FindFirst(step.criteria); break;
        case Step::Next: found = set.FindNext(step.criteria); break;
        case Step::Last: found = set.FindLast(step.criteria); break;
        case Step::Prev: found = set.FindPrev(step.criteria); break;
        }
        EXPECT_EQ(step.expected != 0, found);
        EXPECT_EQ(step.currentAfter, IdOf(set));
    }
    // An unknown field is an error and must not be mistaken for a search without a match.
    EXPECT_THROW(set.FindFirst("[NoSuchField] = 1"), db::Exception);
}

// A bookmark belongs to one reading of one set. It survives moves and the deletion of other rows,
// but not the deletion of its own row or a Requery.
TEST_F(RecordsetTest, BookmarksReturnToTheirRow)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [LastName], [FirstName]");
    set.MoveLast();
    const db::Bookmark last = set.GetBookmark();
    const long lastId = IdOf(set);
    set.MoveFirst();
    const db::Bookmark first = set.GetBookmark();
    EXPECT_NE(first, last);
    set.SetBookmark(last);
    EXPECT_EQ(lastId, IdOf(set));
    EXPECT_EQ(last, set.GetBookmark());
    set.Delete();
    EXPECT_EQ(db::kErrorInvalidBookmark, CodeOf([&] { set.SetBookmark(last); }));
    EXPECT_EQ(db::kErrorInvalidBookmark, CodeOf([&] { set.SetBookmark(db::Bookmark()); }));
    // Deleting the last row leaves the bookmark of the first one valid, and it leads back to
    // position 0.
    set.SetBookmark(first);
    EXPECT_EQ(0, set.GetAbsolutePosition());

    db::Recordset other(f.Db());
    // The same statement over the same table, so only the identity of the set can make the
    // bookmark invalid.
    other.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [LastName], [FirstName]");
    EXPECT_EQ(db::kErrorInvalidBookmark, CodeOf([&] { other.SetBookmark(first); })) << "another set's bookmark";
    set.Requery();
    EXPECT_EQ(db::kErrorInvalidBookmark, CodeOf([&] { set.SetBookmark(first); })) << "a bookmark from before Requery";
}

TEST_F(RecordsetTest, FilterAndSortApplyOnRequery)
{
    db::Recordset set(f.Db());
    // Set before Open, so they already apply to the first reading; once the set is open, a change
    // waits for Requery.
    set.SetFilter("[Discount] >= 5");
    set.SetSort("[LastName] DESC, [ID]");
    set.Open(OpenType::Dynaset, "SELECT c.* FROM [Clients] AS c");
    std::vector<long> ids;
    for (; !set.IsEOF(); set.MoveNext())
        ids.push_back(IdOf(set));
    // Clients 1, 2 and 4 have a discount of at least 5. Descending by last name puts client 2
    // first. Clients 1 and 4 differ only in case, so they tie and the ID decides.
    EXPECT_EQ((std::vector<long>{2, 1, 4}), ids) << "Cyrillic sorts without case, then by ID";
    EXPECT_TRUE(set.CanUpdate()) << "a filtered dynaset stays updatable";

    // The filter and sort may use the alias c of the statement itself. The new filter matches
    // client 2 by the missing birthday and client 3 by the zero discount; sorting by discount
    // downwards puts 2 first.
    set.SetFilter("c.[Birthday] Is Null OR c.[Discount] = 0");
    set.SetSort("c.[Discount] DESC");
    EXPECT_EQ(3, set.GetRecordCount()) << "nothing changes before Requery";
    set.Requery();
    ASSERT_EQ(2, set.GetRecordCount());
    EXPECT_EQ(2, IdOf(set));

    // A row with no birthday and a zero discount meets both halves of the filter, so the next
    // reading must count three rows.
    f.Db().Execute("INSERT INTO [Clients] ([LastName], [Discount]) VALUES ('Новая', 0)");
    set.Requery();
    EXPECT_EQ(3, set.GetRecordCount());
    // The filter and sort are kept apart from the statement, so they can be replaced without
    // piling up in its text.
    EXPECT_EQ("SELECT c.* FROM [Clients] AS c", set.GetSQL());
}

// Covers the ways of opening that limit a set: snapshot, read-only, append-only and forward-only.
TEST_F(RecordsetTest, SnapshotAndForwardOnlyAreReadOnly)
{
    db::Recordset snapshot(f.Db());
    snapshot.Open(OpenType::Snapshot, "Clients");
    EXPECT_FALSE(snapshot.CanUpdate());
    EXPECT_EQ(db::kErrorNotUpdatable, CodeOf([&] { snapshot.Edit(); }));
    EXPECT_EQ(db::kErrorNotUpdatable, CodeOf([&] { snapshot.AddNew(); }));
    snapshot.MoveLast();
    EXPECT_EQ(4, IdOf(snapshot));
    EXPECT_TRUE(snapshot.GetFieldInfo(0).counter) << "field information is complete for a read-only set too";

    db::Recordset readOnly(f.Db());
    readOnly.Open(OpenType::Dynaset, "Clients", db::ReadOnly);
    EXPECT_FALSE(readOnly.CanUpdate());

    db::Recordset appendOnly(f.Db());
    appendOnly.Open(OpenType::Dynaset, "Clients", db::AppendOnly);
    EXPECT_TRUE(appendOnly.IsEOF()) << "an append-only set shows only what it adds";
    appendOnly.AddNew();
    appendOnly.SetFieldValue("LastName", Text("Новая"));
    appendOnly.Update();
    // The set counts only the row it added itself, while the table now holds five.
    EXPECT_EQ(1, appendOnly.GetRecordCount());
    EXPECT_EQ(5, Number(f.Db(), "SELECT Count(*) FROM [Clients]"));

    db::Recordset stream(f.Db());
    stream.Open(OpenType::ForwardOnly, "SELECT [ID] FROM [Clients] ORDER BY [ID]");
    long sum = 0;
    for (; !stream.IsEOF(); stream.MoveNext())
        sum += IdOf(stream);
    // 1 + 2 + 3 + 4 + 5, including the row just added by the append-only set.
    EXPECT_EQ(15, sum);
    // The count is checked after the loop has read to the end. A forward-only set refuses any step
    // backwards and any search, even for a row that exists.
    EXPECT_EQ(5, stream.GetRecordCount());
    EXPECT_EQ(db::kErrorNotSupportedHere, CodeOf([&] { stream.MovePrev(); }));
    EXPECT_EQ(db::kErrorNotSupportedHere, CodeOf([&] { stream.FindFirst("[ID] = 1"); }));
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());

    // Closing the database while a forward-only set is open leaves the set safe to drop.
    db::Recordset open(f.Db());
    open.Open(OpenType::ForwardOnly, "Clients");
    // The set above is still open and is destroyed only at the end of the test, after its database
    // has closed. Its destructor has to cope with that.
    f.Db().Close();
}

// A value is converted to the field's type when it is set, so a bad value fails at that line and
// not at Update. All writes go to the first row, client 1.
TEST_F(RecordsetTest, ValuesAreConvertedToTheFieldType)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "Clients");
    set.Edit();
    set.SetFieldValue("Discount", Text("12.5"));
    set.SetFieldValue("Birthday", Text("2011-03-05 14:30"));
    // A fraction for a Long field is rounded and not cut off: 2.6 is stored as 3.
    set.SetFieldValue("AdvertisementID", Variant(2.6));
    set.SetFieldValue("FirstName", Variant(1.5));
    set.SetFieldValue("IsVip", Variant(int32_t(1)));
    // The failed conversion leaves the buffer as it was, so Discount still holds the 12.5 set
    // earlier. The numbers tried below lie above the Long maximum of 2147483647, one below its
    // minimum, or are not a number at all.
    EXPECT_EQ(db::kErrorConversion, CodeOf([&] { set.SetFieldValue("Discount", Text("много")); }));
    // A number the field cannot hold is refused, never stored to be read back as another one.
    for (const Variant& tooLarge : {Variant(3e9), Text("-2147483649"), Variant(std::nan(""))})
        EXPECT_EQ(db::kErrorConversion, CodeOf([&] { set.SetFieldValue("AdvertisementID", tooLarge); }));
    set.SetFieldValueNull("LastName");
    set.Update();
    EXPECT_EQ(12.5, set.GetFieldValue("Discount").GetR8());
    EXPECT_EQ(14, set.GetFieldValue("Birthday").GetDate().GetHour());
    // Shows the rounding, and also that the refused values left the field untouched.
    EXPECT_EQ(3, set.GetFieldValue("AdvertisementID").GetI4());
    EXPECT_EQ("1.5", set.GetFieldValue("FirstName").GetText()) << "a decimal point whatever the locale";
    EXPECT_TRUE(set.GetFieldValue("IsVip").GetBool());
    EXPECT_TRUE(set.GetFieldValue("LastName").IsNull());
    // The 1 written to the Yes/No field is normalised to -1, the stored form of True, so a
    // comparison with True in SQL finds the row.
    EXPECT_EQ(-1, Number(f.Db(), "SELECT [IsVip] FROM [Clients] WHERE [ID] = 1"));
    EXPECT_EQ(1, Number(f.Db(), "SELECT Count(*) FROM [Clients] WHERE [FirstName] = '1.5' AND [Discount] = 12.5"));
}

namespace {

// Joins the IDs with commas in the order the query returns them, as in "1,2,3,5". No rows give an
// empty string, which the test below uses as the expected result for a comparison with Null.
std::string Ids(db::Database& database, const wxString& sql)
{
    db::Recordset set(database);
    set.Open(OpenType::ForwardOnly, sql);
    std::string ids;
    for (; !set.IsEOF(); set.MoveNext())
        ids += (ids.empty() ? "" : ",") + std::to_string(IdOf(set));
    return ids;
}

} // namespace

// The layer binds the literals of plain values as parameters; a saved query keeps them in its
// text, so it reads the literal form of the same statement.
TEST_F(RecordsetTest, LiftedLiteralsGiveTheRowsOfTheLiteralForm)
{
    db::Database& d = f.Db();
    // Row 5 has an apostrophe, doubled in the SQL, and the same text in two columns. Its
    // fractional discount of 2.5 is the target of another case.
    d.Execute("INSERT INTO [Clients] ([LastName], [FirstName], [Discount]) VALUES ('O''Brien', 'O''Brien', 2.5)");
    struct Case
    {
        const char* where;
        const char* ids;
    };
    // The expected IDs hold for both forms of the statement. The cases cover whole and fractional
    // numbers, negative values, text in either case, dates with a time, Null, lists and function
    // arguments. A discount above -1 and below 10.5 matches 5, 10, 0 and 2.5, that is rows 1, 2, 3
    // and 5.
    const Case cases[] = {
        {"[Discount]=5", "1"},
        {"[Discount]=5.0", "1"},
        {"[Discount]=2.5", "5"},
        {"[Discount]>-1 AND [Discount]<10.5", "1,2,3,5"},
        {"[LastName]='ИВАНОВА'", "1,4"},
        {"[LastName] & '' = 'ИВАНОВА'", "1,4"},
        {"[LastName] IN ('петрова', 'o''brien')", "2,5"},
        {"[LastName]=[FirstName] AND [LastName]='O''Brien'", "5"},
        {"[Birthday]=#3/5/1980#", "1,4"},
        {"[Birthday] BETWEEN #12/31/1975# AND #12/31/1975 23:59#", "3"},
        {"[Birthday]=Null", ""},
        {"[AdvertisementID] IN (1, -1)", "1,4"},
        {"[IsVip]=True AND [Discount]<>15", "1"},
        {"Format([Birthday], 'yyyy')='1980' AND DatePart('d', [Birthday])=5", "1,4"},
        {"[Discount]=10 OR [FirstName]='ольга'", "2,3"},
    };
    for (const Case& c : cases)
    {
        const wxString sql = wxString::FromUTF8("SELECT [ID] FROM [Clients] WHERE ") + wxString::FromUTF8(c.where) +
                             " ORDER BY [ID]";
        // The saved query is deleted at the end of each turn because the next case reuses its name
        // for other text.
        d.CreateQueryDef("LiteralFormQuery", sql);
        EXPECT_EQ(c.ids, Ids(d, sql)) << c.where;
        EXPECT_EQ(c.ids, Ids(d, "SELECT * FROM [LiteralFormQuery]")) << c.where;
        d.DeleteQueryDef("LiteralFormQuery");
    }

    // Statements that differ only in their values, one after another on one prepared statement.
    d.Execute("UPDATE [Clients] SET [FirstName]='Ира', [Discount]=7.5 WHERE [LastName]='петрова'");
    // Two equal values and then two different ones in a statement of the same shape. If equal
    // literals had been merged into one parameter, the second insert could not store both One and
    // Other. The rows get IDs 6 and 7.
    d.Execute("INSERT INTO [Clients] ([LastName], [FirstName]) VALUES ('Same', 'Same')");
    d.Execute("INSERT INTO [Clients] ([LastName], [FirstName]) VALUES ('One', 'Other')");
    EXPECT_EQ("Ира", dbtest::Value(d, "SELECT [FirstName] FROM [Clients] WHERE [ID]=2").GetText());
    EXPECT_EQ(7.5, dbtest::Value(d, "SELECT [Discount] FROM [Clients] WHERE [ID]=2").GetR8());
    EXPECT_EQ("Same|Same;One|Other",
              dbtest::Value(d, "SELECT [LastName] & '|' & [FirstName] FROM [Clients] WHERE [ID]=6").GetText() + ";" +
                  dbtest::Value(d, "SELECT [LastName] & '|' & [FirstName] FROM [Clients] WHERE [ID]=7").GetText());
}

// Fetching the row again after Update has to supply the bound values of the WHERE clause once
// more, here the name and the number 1.
TEST_F(RecordsetTest, ADynasetOverBoundValuesRereadsItsComputedColumns)
{
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset,
             "SELECT [ID], [Discount], [Discount] * 2 AS [Twice] FROM [Clients] WHERE [LastName]='Петрова' AND [ID]>1");
    ASSERT_FALSE(set.IsEOF());
    set.Edit();
    set.SetFieldValue("Discount", Variant(11.0));
    set.Update();
    // Twice is computed by the database, so it becomes 11 * 2 = 22 only if the row is really read
    // again; a kept value would still be 20.
    EXPECT_EQ(22.0, set.GetFieldValue("Twice").GetR8());
}

TEST_F(RecordsetTest, ColumnsFollowAChangeOfTheTable)
{
    db::Database& d = f.Db();
    // The identical text is used before and after the change, so a column list remembered for this
    // statement would still show two fields.
    const wxString sql = "SELECT * FROM [Advertisements] WHERE [ID]=1";
    {
        // The inner scope closes the first set before the table is altered.
        db::Recordset set(d);
        set.Open(OpenType::ForwardOnly, sql);
        EXPECT_EQ(2, set.GetFieldCount());
    }
    d.Execute("ALTER TABLE [Advertisements] ADD COLUMN [Phone] TEXT(20)");
    d.Execute("UPDATE [Advertisements] SET [Phone]='123' WHERE [ID]=1");
    db::Recordset set(d);
    set.Open(OpenType::ForwardOnly, sql);
    ASSERT_EQ(3, set.GetFieldCount());
    EXPECT_EQ(db::FieldType::Text, set.GetFieldInfo(2).type);
    EXPECT_EQ("123", set.GetFieldValue("Phone").GetText());
}

// Another workstation drops a column: what this one kept from before (prepared statements,
// translations, table descriptions) must not show or write values under the wrong names.
TEST_F(RecordsetTest, ColumnsFollowAnotherWorkstationsChangeOfTheTable)
{
    db::Database& d = f.Db();
    const wxString sql = "SELECT * FROM [Clients] WHERE [ID]=1";
    {
        db::Recordset set(d);
        set.Open(OpenType::Dynaset, sql);
        EXPECT_EQ(7, set.GetFieldCount());
    }
    // Reads the table description once before the change, so that there is an earlier answer that
    // could be wrongly repeated afterwards.
    EXPECT_EQ(7u, d.GetTableFields("Clients").size());
    auto other = d.OpenSecondConnection();
    // Birthday stands in the middle of the table, so the columns after it move up: Discount from
    // index 4 to 3, AdvertisementID from 6 to 5. Values fetched by the old positions would appear
    // under the wrong names.
    other->Execute("ALTER TABLE [Clients] DROP COLUMN [Birthday]");

    EXPECT_EQ(6u, d.GetTableFields("Clients").size());
    db::Recordset set(d);
    set.Open(OpenType::Dynaset, sql);
    ASSERT_EQ(6, set.GetFieldCount());
    EXPECT_EQ(5.0, set.GetFieldValue("Discount").GetR8());
    EXPECT_EQ(1, set.GetFieldValue("AdvertisementID").GetI4());
    set.Edit();
    set.SetFieldValue("Discount", Variant(7.0));
    set.Update();
    EXPECT_EQ(7, Number(*other, "SELECT [Discount] FROM [Clients] WHERE [ID]=1"));
    // The edit touched only Discount. A write with shifted columns could have changed the
    // advertisement instead.
    EXPECT_EQ(1, Number(*other, "SELECT [AdvertisementID] FROM [Clients] WHERE [ID]=1"));
}

// A table without a key finds its row again by the values: one that differs only in case from
// another row is that row, not the other.
TEST_F(RecordsetTest, RowsOfATableWithoutAKeyDifferingInCaseAreKeptApart)
{
    db::Database& d = f.Db();
    d.Execute("CREATE TABLE [Notes] ([Line] TEXT(50))");
    d.Execute("INSERT INTO [Notes] ([Line]) VALUES ('Анна')");
    d.Execute("INSERT INTO [Notes] ([Line]) VALUES ('АННА')");
    d.Execute("INSERT INTO [Notes] ([Line]) VALUES ('анна')");
    // Opens a new set on each call, so it shows what is stored and not what the dynaset under test
    // remembers.
    const auto lines = [&] {
        db::Recordset set(d);
        set.Open(OpenType::ForwardOnly, "Notes");
        std::string all;
        for (; !set.IsEOF(); set.MoveNext())
            all += (all.empty() ? "" : ",") + set.GetFieldValue(0).GetText().utf8_string();
        return all;
    };
    db::Recordset set(d);
    set.Open(OpenType::Dynaset, "Notes");
    // Updatable without a key because the set contains the table's only column, so the values
    // describe the whole row.
    ASSERT_TRUE(set.CanUpdate());
    // Moves to the second spelling. The three rows are equal when case is ignored, so a lookup by
    // such a comparison could change the first row instead.
    set.MoveNext();
    set.Edit();
    set.SetFieldValue("Line", Text("Мария"));
    set.Update();
    EXPECT_EQ("Анна,Мария,анна", lines());
    set.MoveNext();
    // Deletes the lower-case row, and the first row must remain although it differs only in case.
    set.Delete();
    EXPECT_EQ("Анна,Мария", lines());

    // Without every column of the table two rows may show the same values.
    d.Execute("ALTER TABLE [Notes] ADD COLUMN [Author] TEXT(50)");
    // The value of Line now occurs twice, and only Author tells the two rows apart. A set that
    // selects Line alone cannot know which of them it would write.
    d.Execute("INSERT INTO [Notes] ([Line], [Author]) VALUES ('Анна', 'Ольга')");
    db::Recordset part(d);
    part.Open(OpenType::Dynaset, "SELECT [Line] FROM [Notes]");
    EXPECT_FALSE(part.CanUpdate());
}

// A set sorted by a computed name reads the same order whether an index on that computation holds
// it (read in order) or not (sorted here): Null and empty parts, leading blanks, case, a last name of
// two words (which an order by the parts would put elsewhere) and two rows that sort alike, which
// keep their order in the table. An edit moves the row on the next reading.
TEST(RecordsetIndexOrder, AnIndexOnTheSortedComputationGivesTheOrderSortingGives)
{
    DatabaseFixture f;
    db::Database& d = f.Db();
    d.Execute("CREATE TABLE [People] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50), [FirstName] TEXT(50), "
              "[Patronymic] TEXT(50))");
    // The rows get IDs 1 to 9 in this order. A null pointer becomes Null in the table and an empty
    // string stays an empty text, since the sorted expression has to handle both.
    const char* const names[][3] = {
        {"Иванов", "Пётр", nullptr}, {"Иванова", "Анна", "Сергеевна"}, {nullptr, "Анна", nullptr},
        {"", "Борис", ""},           {"иванов", "пётр", nullptr},      {nullptr, nullptr, nullptr},
        {"Van Der", "Berg", nullptr}, {"Van", "Zed", nullptr},         {"  Ким", "Ли", nullptr},
    };
    for (const auto& name : names)
    {
        wxString values;
        // The parts go straight between quotes with no doubling, which works because none of the
        // names contains an apostrophe.
        for (const char* part : name)
            values += (values.empty() ? "" : ", ") + (part ? "'" + wxString::FromUTF8(part) + "'" : wxString("Null"));
        d.Execute("INSERT INTO [People] ([LastName], [FirstName], [Patronymic]) VALUES (" + values + ")");
    }
    // & treats Null as empty text, while + gives Null if either side is Null, so a missing part
    // also drops its separating blank. Row 4 has two empty texts and comes out as a blank, its
    // first name and a blank, which Trim reduces to the first name. Trim also removes the leading
    // blanks of row 9.
    const wxString name = "Trim([LastName] & (' ' + [FirstName]) & (' ' + [Patronymic]))";
    wxString qualified = name;
    // Puts the alias before every column for use in the query: [LastName] becomes p.[LastName].
    // The index is created on the unqualified text, so the two have to be recognised as the same
    // computation.
    qualified.Replace("[", "p.[");
    d.CreateQueryDef("PeopleQuery", "SELECT p.*, " + qualified + " AS [NameForList] FROM [People] AS p");
    // Rewinds first, so the same set can be listed again after an edit or Requery.
    const auto order = [&](db::Recordset& set) {
        std::vector<long> ids;
        for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
            ids.push_back(IdOf(set));
        return ids;
    };
    // Row 6 has no parts and comes first, then Latin before Cyrillic. Rows 7 and 8 compare as Van
    // Der Berg and Van Zed; ordering by last name alone would put 8 before 7. Rows 1 and 5 differ
    // only in case and keep their table order.
    const std::vector<long> expected{6, 7, 8, 3, 4, 1, 5, 2, 9};
    db::Recordset sorted(d);
    sorted.SetSort("[NameForList]");
    sorted.Open(OpenType::Dynaset, "SELECT * FROM [PeopleQuery]");
    EXPECT_EQ(expected, order(sorted));

    // The first set was read without this index. The same query is now opened again and has to
    // give the same order, whichever way it is reached.
    d.Execute("CREATE INDEX [PeopleName] ON [People] (" + name + ")");
    db::Recordset indexed(d);
    indexed.SetSort("[NameForList]");
    indexed.Open(OpenType::Dynaset, "SELECT * FROM [PeopleQuery]");
    EXPECT_EQ(expected, order(indexed));
    ASSERT_TRUE(indexed.CanUpdate());
    indexed.MoveFirst();
    // Three rows past the first is the fourth entry of the expected order, ID 3, a row with only a
    // first name.
    indexed.Move(3);
    ASSERT_EQ(3, IdOf(indexed));
    indexed.Edit();
    indexed.SetFieldValue("LastName", Text("Яковлева"));
    indexed.Update();
    // The edited row is still current and shows its new computed name, even though its place in
    // the order is only corrected by Requery.
    EXPECT_EQ(Text("Яковлева Анна").GetText(), indexed.GetFieldValue("NameForList").GetText());
    indexed.Requery();
    // With the new last name row 3 moves from fourth place to the end, and the others keep their
    // relative order.
    EXPECT_EQ((std::vector<long>{6, 7, 8, 4, 1, 5, 2, 9, 3}), order(indexed));

    // A descending order, and one the index does not hold, are sorted here still.
    indexed.SetSort("[NameForList] DESC");
    indexed.Requery();
    // Not simply the ascending list reversed: rows 1 and 5 tie, so they stay in table order, 1
    // before 5, in this direction too.
    EXPECT_EQ((std::vector<long>{3, 9, 2, 1, 5, 4, 8, 7, 6}), order(indexed));
}
