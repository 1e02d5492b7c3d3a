// The database's texts between Russian and English on a copy of the demonstration database: the
// collection with its marks and borrowed translations, and both ways back.
#include "ScriptingDatabase.h"

#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Localisation.h"

#include <gtest/gtest.h>

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

TEST(Localisation, HasCyrillicLooksAtLettersNotBytes)
{
    EXPECT_TRUE(localisation::HasCyrillic(U("Стрижка")));
    EXPECT_TRUE(localisation::HasCyrillic(U("ёж")));
    EXPECT_TRUE(localisation::HasCyrillic(U("Ё")));
    EXPECT_FALSE(localisation::HasCyrillic(U("12-40")));
    EXPECT_FALSE(localisation::HasCyrillic(U("Café ÀÿĀ")));
    EXPECT_FALSE(localisation::HasCyrillic(wxString()));
}

class LocalisationTest : public testing::Test
{
protected:
    LocalisationTest()
    {
        database.Execute("DELETE * FROM TablesLocalization");
        database.Execute("DELETE * FROM MultilangValues");
        database.Execute("CREATE TABLE [TL] ([ID] LONG PRIMARY KEY, [Name] TEXT(50), [Note] TEXT(50))");
        database.Execute("CREATE TABLE [TM] ([ID] LONG PRIMARY KEY, [Title] TEXT(50))");
        database.Execute("INSERT INTO TablesLocalization ([Table], [Field]) VALUES ('TL', 'Name')");
        database.Execute("INSERT INTO TablesLocalization ([Table], [Field]) VALUES ('TM', 'Title')");
        database.Execute("INSERT INTO TablesLocalization ([Table], [Field]) VALUES ('Nowhere', 'Name')");
        database.Execute("INSERT INTO TL ([ID], [Name]) VALUES (1, 'Стрижка')");
        database.Execute("INSERT INTO TL ([ID], [Name]) VALUES (2, '1234')");
        database.Execute("INSERT INTO TL ([ID], [Name]) VALUES (3, 'Окрашивание')");
        database.Execute("INSERT INTO TM ([ID], [Title]) VALUES (7, 'Стрижка')");
        database.Execute("INSERT INTO TM ([ID], [Title]) VALUES (1, 'Стрижка')");
    }

    wxString Value(const char* sql) { return SelectString(database.Get(), U(sql)); }
    int Int(const char* sql) { return SelectInt(database.Get(), U(sql)); }

    ScriptingDatabase database;
};

TEST_F(LocalisationTest, CollectMarksBorrowsAndAppliesBothWays)
{
    localisation::CollectRussianTexts();
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);  // the row naming no table
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues"), 5);
    EXPECT_EQ(Value("SELECT ValueEN FROM MultilangValues WHERE [Table]='TL' AND ID=2"), "1234");
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues WHERE [Table]='TL' AND ID=2 AND (IsNew OR IsChanged)"), 0);
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues WHERE IsNew=True AND IsChanged=True"), 4);

    // A translator fills one English text; a changed Russian text and a new row come next.
    database.Execute("UPDATE MultilangValues SET ValueEN='Haircut' WHERE [Table]='TL' AND ID=1");
    database.Execute("UPDATE TL SET [Name]='Окраска' WHERE ID=3");
    database.Execute("DELETE * FROM TM WHERE ID=1");
    database.Execute("INSERT INTO TM ([ID], [Title]) VALUES (9, 'Стрижка')");
    localisation::CollectRussianTexts();
    // Same text as before: neither changed nor gone, its English kept.
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues WHERE [Table]='TL' AND ID=1 AND IsChanged=False AND "
                  "IsDead=False AND ValueEN='Haircut'"),
              1);
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues WHERE [Table]='TL' AND ID=3 AND IsChanged=True AND "
                  "ValueRU='Окраска'"),
              1);
    EXPECT_EQ(Int("SELECT Count(*) FROM MultilangValues WHERE [Table]='TM' AND ID=1 AND IsDead=True"), 1);
    // A new text equal to one translated in another table, column and ID borrows the translation.
    EXPECT_EQ(Value("SELECT ValueEN FROM MultilangValues WHERE [Table]='TM' AND ID=9"), "Haircut");

    localisation::ApplyEnglishTexts();
    EXPECT_EQ(Value("SELECT [Name] FROM TL WHERE ID=1"), "Haircut");
    EXPECT_EQ(Value("SELECT [Name] FROM TL WHERE ID=3"), U("Окраска"));
    EXPECT_EQ(Value("SELECT [Title] FROM TM WHERE ID=9"), "Haircut");

    // Back to Russian, each change confirmed: No keeps the first one asked.
    database.Responder().Answer(U("заменяется на"), ui::IDNO);
    database.Responder().AnswerAlways(U("заменяется на"), ui::IDYES);
    localisation::ApplyRussianTexts(true);
    EXPECT_EQ(Int("SELECT Count(*) FROM TL WHERE [Name]='Haircut'") + Int("SELECT Count(*) FROM TM WHERE "
                                                                          "[Title]='Haircut'"),
              1);
    localisation::ApplyRussianTexts(false);
    EXPECT_EQ(Value("SELECT [Name] FROM TL WHERE ID=1"), U("Стрижка"));
    EXPECT_EQ(Int("SELECT Count(*) FROM TM WHERE [Title]='Haircut'"), 0);
}

} // namespace

#include "scripting/ReportTools.h"

namespace {

TEST(ReportTools, ComponentsAreRenumberedInTheOrderOfTheirIds)
{
    ScriptingDatabase database;
    database.Execute("DELETE * FROM ReportComponents");
    database.Execute("INSERT INTO ReportComponents ([ID], [ReportID], [SQL], [LocalID]) VALUES (40, 1, 'b', 2)");
    database.Execute("INSERT INTO ReportComponents ([ID], [ReportID], [SQL], [LocalID]) VALUES (3, 1, 'a', 1)");
    database.Execute("INSERT INTO ReportComponents ([ID], [ReportID], [SQL], [LocalID]) VALUES (60, 1, 'c', 3)");
    ASSERT_TRUE(reporttools::RenumberReportComponents());
    wxString order;
    db::Recordset rows(database.Get());
    rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM ReportComponents ORDER BY [ID]");
    for (; !rows.IsEOF(); rows.MoveNext())
        order += GetFieldString(rows, "ID") + GetFieldString(rows, "SQL") + " ";
    EXPECT_EQ(order, "20a 40b 60c ");
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

} // namespace
