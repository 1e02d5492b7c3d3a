// Parameter values: the four texts of every type, empty values, check-box switches, literals in
// SQL, and loading definitions into the engine's ten slots.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/ErrorReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportParamInfo.h"
#include "reports/ReportSets.h"

namespace {

// An implicit conversion from char* goes by the current locale, so the UTF-8 literals with
// Cyrillic text have to pass through here.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// The value goes in through SetValue, so the parameter no longer counts as unset.
CReportParamInfo Param(const char* type, const char* value, const char* label = "")
{
    CReportParamInfo param;
    param.Type = type;
    param.Label = U(label);
    param.SetValue(U(value));
    return param;
}

// Here sql is the stored value as GetSqlValue gives it, which may still hold text that is no value
// of the type, while literal is what GetSqlLiteral rebuilds for a statement.
struct TextsCase
{
    const char* type;
    const char* value;
    const char* sql;
    const char* edit;
    const char* display;
    const char* literal;
    bool empty;
};

class ParamTextsTest : public testing::TestWithParam<TextsCase>
{
};

TEST_P(ParamTextsTest, EachTypeGivesItsTexts)
{
    const TextsCase& c = GetParam();
    const CReportParamInfo param = Param(c.type, c.value, "Мастера");
    EXPECT_EQ(param.GetSqlValue(), U(c.sql));
    EXPECT_EQ(param.GetEditText(), U(c.edit));
    EXPECT_EQ(param.GetDisplayText(), U(c.display));
    EXPECT_EQ(param.GetSqlLiteral(), U(c.literal));
    EXPECT_EQ(param.IsEmpty(), c.empty);
}

// The STRING row 'x'' OR ''1''=''1' shows the steps: the edit text loses the outer quotes, the
// display text also turns each doubled quote into one, and the literal doubles the apostrophes
// again inside new quotes. For INT_MULTI 3/x/12 the display counts all three pieces, but the
// literal drops x and gives 3,12. For DEF, yes is off without being empty.
INSTANTIATE_TEST_SUITE_P(
    Types, ParamTextsTest,
    testing::Values(
        TextsCase{"DATE", "#6/2/2011#", "#6/2/2011#", "02 06 2011", "02 06 2011", "#6/2/2011#", false},
        // A date that is no date never reaches SQL as text.
        TextsCase{"DATE", "#6/2/2011# OR 1=1", "#6/2/2011# OR 1=1", "02 06 2011", "02 06 2011", "Null", false},
        // A day as the booking service writes it is the same day.
        TextsCase{"DATE", "2011-06-02", "#6/2/2011#", "02 06 2011", "02 06 2011", "#6/2/2011#", false},
        TextsCase{"STRING", "'abc'", "'abc'", "abc", "abc", "'abc'", false},
        TextsCase{"STRING", "\"O\"\"Brien\"", "\"O\"\"Brien\"", "O\"\"Brien", "O\"Brien", "'O\"Brien'", false},
        TextsCase{"STRING", "'x'' OR ''1''=''1'", "'x'' OR ''1''=''1'", "x'' OR ''1''=''1", "x' OR '1'='1",
                  "'x'' OR ''1''=''1'", false},
        TextsCase{"STRING", "''", "''", "", "", "''", true},
        TextsCase{"STRING", "abc", "abc", "abc", "b", "'abc'", false},
        TextsCase{"FILE_NAME", "'a.txt'", "'a.txt'", "a.txt", "a.txt", "'a.txt'", false},
        TextsCase{"TEXT", "O'Brien", "O'Brien", "O'Brien", "O'Brien", "'O''Brien'", false},
        TextsCase{"TEXT", "", "", "", "", "''", true},
        TextsCase{"INT", "42", "42", "42", "42", "42", false},
        TextsCase{"INT", "1; DROP", "1; DROP", "1; DROP", "1; DROP", "Null", false},
        TextsCase{"INT", "", "", "", "", "Null", true},
        TextsCase{"INT_MULTI", "3/8/12", "3,8,12", "3,8,12", "Мастера [список из 3]", "3,8,12", false},
        TextsCase{"INT_MULTI", "3/x/12", "3,x,12", "3,x,12", "Мастера [список из 3]", "3,12", false},
        TextsCase{"INT_MULTI", "", "", "", "", "Null", true},
        TextsCase{"DEF", "TRUE", "True", "1", "да", "True", false},
        TextsCase{"DEF", "-1", "True", "1", "да", "True", false},
        TextsCase{"DEF", "yes", "False", "0", "нет", "False", false},
        TextsCase{"DEF", "", "False", "0", "нет", "False", true}));

// Assignment carries the value but not the unset mark: the source was set through SetValue, yet
// the fresh target stays unset while it already holds 7.
TEST(ParamTexts, CopyingKeepsTheUnsetMarkOfTheTarget)
{
    CReportParamInfo source = Param("INT", "7");
    CReportParamInfo target;
    target = source;
    EXPECT_TRUE(target.IsUnset());
    EXPECT_EQ(target.GetValue(), "7");
    target.SetValue("8");
    EXPECT_FALSE(target.IsUnset());
    // MarkUnset touches the mark alone and leaves the value in place.
    target.MarkUnset();
    EXPECT_EQ(target.GetValue(), "8");
}

TEST(ParamTexts, ACountOnlyWhileEveryCheckBoxOfItsDefIsOn)
{
    CReportParamInfo slots[3];
    slots[0] = Param("DEF", "1");
    slots[0].Name = "ShowA";
    slots[1] = Param("DEF", "0");
    slots[1].Name = "ShowB";
    slots[2] = Param("INT", "5");
    // Def is a comma-separated list of check-box names, matched without regard to case or the
    // blanks around them. Missing names no slot and holds nothing back, so only ShowB, still 0,
    // makes the first check fail.
    slots[2].Def = "showa, SHOWB, Missing";
    EXPECT_FALSE(slots[2].AreSwitchesOn(slots, 3));
    slots[1].SetValue("True");
    EXPECT_TRUE(slots[2].AreSwitchesOn(slots, 3));
    // A DEF parameter itself and a parameter without Def always count.
    slots[1].Def = "ShowA";
    // ShowA is now off, which would stop an INT parameter that names it, but slots[1] is itself a
    // DEF.
    slots[0].SetValue("0");
    EXPECT_TRUE(slots[1].AreSwitchesOn(slots, 3));
    slots[2].Def.clear();
    EXPECT_TRUE(slots[2].AreSwitchesOn(slots, 3));
}

TEST(ParamTexts, AMultipleChoiceIsStoredJoinedBySlashes)
{
    // This is the stored form of INT_MULTI, which GetSqlValue turns into 3,8,12; no choice gives
    // an empty value, whose literal is Null.
    EXPECT_EQ(FormatIntMultiValue({3, 8, 12}), "3/8/12");
    EXPECT_EQ(FormatIntMultiValue({}), "");
}

class ParamListTest : public testing::Test
{
protected:
    // The parameters are handed no connection of their own: GetDisplayText runs their SQL against
    // this database.
    ReportsDatabase database;
};

TEST_F(ParamListTest, AListValueDisplaysTheTextOfItsRowOrItsOwnKey)
{
    database.Execute("CREATE TABLE [Cur] ([Code] TEXT(10), [Title] TEXT(50), [N] LONG)");
    database.Execute("INSERT INTO [Cur] VALUES ('RUR', 'Рубли', 1)");
    database.Execute("INSERT INTO [Cur] VALUES ('USD', 'Доллары', 2)");
    // The first column of the query holds the key and the second the text. The quotes round the
    // stored USD are not part of the key; a TEXT_LIST key, as below, is stored bare.
    CReportParamInfo text = Param("STRING_LIST", "'USD'");
    text.SQL = "SELECT Code, Title FROM Cur";
    EXPECT_EQ(text.GetDisplayText(), U("Доллары"));
    text.SetValue("\"EUR\"");
    EXPECT_EQ(text.GetDisplayText(), "EUR");
    CReportParamInfo number = Param("INT_LIST", "2");
    number.SQL = "SELECT N, Title FROM Cur";
    EXPECT_EQ(number.GetDisplayText(), U("Доллары"));
    CReportParamInfo key = Param("TEXT_LIST", "RUR");
    key.SQL = "SELECT Code, Title FROM Cur";
    EXPECT_EQ(key.GetDisplayText(), U("Рубли"));
}

TEST_F(ParamListTest, AnUnknownTypeIsReportedAndGivesNoText)
{
    const CReportParamInfo param = Param("MONEY", "5");
    EXPECT_EQ(param.GetEditText(), "");
    EXPECT_EQ(param.GetDisplayText(), "");
    // There is one report for each of the two getters above, since neither remembers that the type
    // was already reported.
    ASSERT_EQ(GetRecentErrorReports().size(), 2u);
    EXPECT_TRUE(GetRecentErrorReports()[0].description.Contains("MONEY"));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/unknown-param-type");
    // In SQL it is still only a quoted text.
    EXPECT_EQ(param.GetSqlLiteral(), "'5'");
}

TEST_F(ParamListTest, ElevenDefinitionsFillTenSlotsAndTheWalkCountsEleven)
{
    for (int i = 0; i < 11; ++i)
        database.AddParameter(7, ("P" + std::to_string(i)).c_str(), "INT");
    CReportParametersSet definitions(database.Get());
    definitions.OpenForReport(7);
    CReportParamInfo slots[CReportEngine::kMaxParams];
    int count = 0;
    // LoadParameters returns the number of definitions it walked over, while count is the number
    // of slots filled. The limit keeps P10 out of the array, and a result above count shows that
    // something was left out.
    EXPECT_EQ(definitions.LoadParameters(slots, count, CReportEngine::kMaxParams), 11);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(slots[9].Name, "P9");

    // The engine refuses such a report.
    CReportEngine engine(database.Get());
    EXPECT_FALSE(engine.PrepareParameters(7));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/too-many-params");
    EXPECT_EQ(database.Dialogs().sheetsShown, 0);
}

} // namespace
