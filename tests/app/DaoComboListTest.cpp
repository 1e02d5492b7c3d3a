// The query side of the query-filled combo box on a small real database: keys and texts of the
// items, the null item, the row limit, failures, the searches and writing the key back.
#include <gtest/gtest.h>

#include <memory>

#include "app/DaoComboList.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/TempFolder.h"

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

struct Item
{
    wxString text;
    int data;
    bool operator==(const Item& other) const { return text == other.text && data == other.data; }
};

std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << item.text.utf8_string() << "/" << item.data;
}

class DaoComboListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_database = db::Database::Create(m_folder.File("combo.mdb"), "secret");
        for (const char* sql : {
                 "CREATE TABLE Staff (ID LONG CONSTRAINT PK PRIMARY KEY, Name TEXT(50), Code TEXT(10))",
                 "INSERT INTO Staff (ID, Name, Code) VALUES (7, 'Петров', 'P')",
                 "INSERT INTO Staff (ID, Name, Code) VALUES (3, 'Иванов', Null)",
                 "INSERT INTO Staff (ID, Name, Code) VALUES (12, 'Сидоров', 'S')",
                 "CREATE TABLE Visits (ID LONG CONSTRAINT PK PRIMARY KEY, StaffID LONG, Code TEXT(10))",
                 "INSERT INTO Visits (ID, StaffID, Code) VALUES (1, 7, 'P')",
             })
            m_database->Execute(Text(sql));
        ClearRecentErrorReports();
    }

    void TearDown() override
    {
        m_database.reset();
    }

    std::vector<Item> Fill(DaoComboList& list, const char* sql, bool addNull = false,
                           const wxString& nullText = wxString())
    {
        std::vector<Item> items;
        list.Fill(*m_database, Text(sql), addNull, nullText, [&](const wxString& text, int data) {
            items.push_back({text, data});
            return static_cast<int>(items.size() - 1);
        });
        return items;
    }

    testsupport::TempFolder m_folder{"combo"};
    std::unique_ptr<db::Database> m_database;
};

TEST_F(DaoComboListTest, NumericKeysAreTheItemDataAndTheSecondColumnTheText)
{
    DaoComboList list;
    const auto items = Fill(list, "SELECT ID, Name FROM Staff ORDER BY Name", true, Text("<нет>"));
    EXPECT_EQ(items, (std::vector<Item>{{Text("<нет>"), 0}, {Text("Иванов"), 3},
                                        {Text("Петров"), 7}, {Text("Сидоров"), 12}}));
    EXPECT_EQ(list.GetNullItemIndex(), 0);
    EXPECT_EQ(list.GetKeyText(12), "12");
    EXPECT_EQ(list.GetLastSql(), "SELECT ID, Name FROM Staff ORDER BY Name");
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(DaoComboListTest, TextKeysAreKeptAndANullKeyBecomesTheEmptyKey)
{
    DaoComboList list(false);
    const auto items = Fill(list, "SELECT Code, Name FROM Staff ORDER BY ID", true, "-");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (Item{"-", 0}));
    EXPECT_EQ(list.GetTextKey(items[0].data), "");
    EXPECT_EQ(items[1].text, Text("Иванов"));
    EXPECT_EQ(list.GetTextKey(items[1].data), "");
    EXPECT_EQ(list.GetTextKey(items[2].data), "P");
    EXPECT_TRUE(list.HasTextKey(items[3].data, "S"));
    EXPECT_FALSE(list.HasTextKey(items[3].data, "s"));
    EXPECT_EQ(list.GetKeyText(items[2].data), "P");

    // A refill starts the keys again.
    const auto again = Fill(list, "SELECT Code FROM Staff WHERE ID = 7");
    EXPECT_EQ(again, (std::vector<Item>{{"P", 0}}));
    EXPECT_EQ(list.GetNullItemIndex(), -1);
}

TEST_F(DaoComboListTest, TheSpinCriterionTakesTheKeyAsALiteral)
{
    DaoComboList numbers;
    Fill(numbers, "SELECT ID, Name FROM Staff");
    EXPECT_EQ(numbers.MakeFindCriterion("ID=%s", 12), "ID=12");

    m_database->Execute(Text("INSERT INTO Staff (ID, Name, Code) VALUES (20, 'Х', 'O''B'' OR ''1''=''1')"));
    DaoComboList texts(false);
    const auto items = Fill(texts, "SELECT Code, Name FROM Staff ORDER BY ID");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(texts.MakeFindCriterion("[Code]=%s", items[1].data), "[Code]='P'");
    EXPECT_EQ(texts.MakeFindCriterion("[Code]=%s", items[0].data), "[Code]=Null");
    // A quote in a key stays inside the literal: the criterion finds that one row and no other.
    const wxString criterion = texts.MakeFindCriterion("[Code]=%s", items[3].data);
    EXPECT_EQ(criterion, "[Code]='O''B'' OR ''1''=''1'");
    db::Recordset staff(*m_database);
    staff.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM Staff ORDER BY ID");
    ASSERT_TRUE(staff.FindFirst(criterion));
    EXPECT_EQ(staff.GetFieldValue("ID").GetI4(), 20);
    EXPECT_FALSE(staff.FindNext(criterion));
}

TEST_F(DaoComboListTest, ASingleColumnShowsTheKeys)
{
    DaoComboList list;
    EXPECT_EQ(Fill(list, "SELECT ID FROM Staff ORDER BY ID"),
              (std::vector<Item>{{"3", 3}, {"7", 7}, {"12", 12}}));
}

TEST_F(DaoComboListTest, NullItemIndexFollowsItemsASortedControlPutsBeforeIt)
{
    DaoComboList list;
    std::vector<wxString> texts;
    list.Fill(*m_database, "SELECT ID, Name FROM Staff", true, Text("Не выбран"),
              [&](const wxString& text, int) {
                  auto at = std::lower_bound(texts.begin(), texts.end(), text);
                  const int index = static_cast<int>(at - texts.begin());
                  texts.insert(at, text);
                  return index;
              });
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[list.GetNullItemIndex()], Text("Не выбран"));
}

TEST_F(DaoComboListTest, OnlyTheFirstHundredThousandRowsAreAddedAndTheRestAreRead)
{
    m_database->Execute("CREATE TABLE Digits (D LONG)");
    for (int d = 0; d < 10; ++d)
        m_database->Execute(wxString::Format("INSERT INTO Digits (D) VALUES (%d)", d));
    m_database->Execute("CREATE TABLE Big (ID LONG, Name TEXT(20))");
    m_database->Execute(
        "INSERT INTO Big (ID, Name) SELECT a.D + 10*b.D + 100*c.D + 1000*d.D + 10000*e.D + "
        "100000*f.D, 'x' FROM Digits AS a, Digits AS b, Digits AS c, Digits AS d, Digits AS e, "
        "Digits AS f WHERE f.D < 2 AND a.D + 10*b.D + 100*c.D + 1000*d.D + 10000*e.D + 100000*f.D "
        "< 150000");
    DaoComboList list;
    long added = 0;
    int last = -1;
    list.Fill(*m_database, "SELECT ID, Name FROM Big ORDER BY ID", false, wxString(),
              [&](const wxString&, int data) {
                  last = data;
                  return static_cast<int>(added++);
              });
    EXPECT_EQ(added, DaoComboList::kMaxItems);
    EXPECT_EQ(last, 99999);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(DaoComboListTest, FailureIsReportedWithTheStatementAndKeepsWhatWasAdded)
{
    DaoComboList list;
    const auto items = Fill(list, "SELECT ID, Name FROM NoSuchTable", true, "-");
    EXPECT_EQ(items, (std::vector<Item>{{"-", 0}}));
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, GetMessageText("rec-combo/errors/in-populate"));
    EXPECT_EQ(reports[0].additional, "SELECT ID, Name FROM NoSuchTable");
    EXPECT_TRUE(reports[0].hasEngineError);
}

TEST_F(DaoComboListTest, StoringWritesTheKeyOrNull)
{
    DaoComboList numeric;
    Fill(numeric, "SELECT ID, Name FROM Staff", true, "-");
    DaoComboList text(false);
    const auto textItems = Fill(text, "SELECT Code, Name FROM Staff ORDER BY ID", true, "-");

    db::Recordset visits(*m_database);
    visits.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM Visits");
    const auto store = [&](auto&& write) {
        visits.Edit();
        write();
        visits.Update();
        visits.Requery();
    };

    store([&] { numeric.StoreKey(visits, "StaffID", 2, 12); });
    EXPECT_EQ(visits.GetFieldValue("StaffID").GetI4(), 12);
    store([&] { numeric.StoreKey(visits, "StaffID", numeric.GetNullItemIndex(), 0); });
    EXPECT_TRUE(visits.GetFieldValue("StaffID").IsNull());
    store([&] { numeric.StoreKey(visits, "StaffID", 1, 7); });
    store([&] { numeric.StoreKey(visits, "StaffID", -1, 0); });
    EXPECT_TRUE(visits.GetFieldValue("StaffID").IsNull());

    store([&] { text.StoreKey(visits, "Code", 3, textItems[3].data); });
    EXPECT_EQ(visits.GetFieldValue("Code").GetText(), "S");
    // Иванов's key is empty: it is written as Null.
    store([&] { text.StoreKey(visits, "Code", 1, textItems[1].data); });
    EXPECT_TRUE(visits.GetFieldValue("Code").IsNull());
}

TEST(FindListItemTest, SearchesStartAfterTheGivenItemAndWrapRoundWithoutRegardToCase)
{
    const std::vector<wxString> items = {Text("Иванов"), Text("иванов"), Text("Петров"),
                                         Text("Иваненко")};
    const struct
    {
        const char* text;
        bool exact;
        int after;
        int expected;
    } cases[] = {
        {"ИВАНОВ", true, 0, 1},     // item 0 is tried last
        {"петров", true, 0, 2},
        {"Иван", true, 0, -1},
        {"ив", false, 0, 1},
        {"Иване", false, 0, 3},
        {"Ив", false, 1, 3},
        {"Ив", false, -1, 0},
        {"Сидоров", false, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindListItem(items, Text(c.text), c.exact, c.after), c.expected)
            << c.text << " after " << c.after;
    EXPECT_EQ(FindListItem({Text("Иванов")}, Text("иванов"), true), 0);
    EXPECT_EQ(FindListItem({}, "a", false), -1);
}

} // namespace
