// Preparing component SQL: conditional blocks and macros in their order, the join condition and
// the parent row's fields, and where a condition goes into a statement.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "reports/ReportSql.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

struct BlockCase
{
    const char* text;
    const char* expected;
};

class ConditionalBlocksTest : public testing::TestWithParam<BlockCase>
{
};

// A, B and True hold; Off does not.
TEST_P(ConditionalBlocksTest, BlocksStayOrGoOuterFirst)
{
    wxString text = U(GetParam().text);
    // The callback gets the bare name: ExpandConditionalBlocks deals with a leading ! itself, or
    // !Off would be looked up as an unknown name and its block dropped.
    ExpandConditionalBlocks(text, [](const wxString& name) { return name == "A" || name == "B" || name == "True"; });
    EXPECT_EQ(text, U(GetParam().expected));
}

// A block that stays loses only its name and braces, so its blanks remain. In A{{ x B{{ y }} }}
// the outer block is opened first and leaves B{{ y }} to be opened next. A block that goes takes
// its inner blocks with it, even if their names hold. The # marks a comment, which goes with or
// without the !.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionalBlocksTest,
    testing::Values(BlockCase{"SELECT * FROM T WHERE 1=1 Off{{AND X=1}}", "SELECT * FROM T WHERE 1=1 "},
                    BlockCase{"SELECT * FROM T WHERE 1=1 A{{AND X=1}}", "SELECT * FROM T WHERE 1=1 AND X=1"},
                    BlockCase{"x !Off{{ kept}} !A{{ gone}}", "x  kept "},
                    BlockCase{"#{{ any text }}end", "end"},
                    BlockCase{"!#{{ a comment stays a comment }}", ""},
                    BlockCase{"A{{ x B{{ y }} }}", " x  y  "},
                    BlockCase{"Off{{ x A{{ y }} }}z", "z"},
                    BlockCase{"A{{ x Off{{ y }} }}", " x  "},
                    // An unclosed block ends the work there.
                    BlockCase{"A{{ok}} B{{ never closed", "ok B{{ never closed"},
                    // A line break also ends a name, as a blank does (the HTML around a report).
                    BlockCase{"<p>\nA{{shown}}</p>", "<p>\nshown</p>"}));

class MacrosTest : public testing::Test
{
protected:
    // Both dates end a month, and Day also ends the year, so adding a day has to carry over.
    // Client is stored quoted, with a doubled apostrophe and markup characters, which makes its
    // SQL and HTML forms differ.
    void SetUp() override
    {
        slots[0].Name = "ToDate";
        slots[0].Type = "DATE";
        slots[0].SetValue("#1/31/2011#");
        slots[1].Name = "Client";
        slots[1].Type = "STRING";
        slots[1].SetValue(U("'O''Brien <b>'"));
        slots[2].Name = "ShowAll";
        slots[2].Type = "DEF";
        slots[2].SetValue("0");
        slots[3].Name = "Day";
        slots[3].Type = "DATE";
        slots[3].SetValue("#12/31/2011#");
    }
    CReportParamInfo slots[4];
};

TEST_F(MacrosTest, ParametersEnterSqlAsLiteralsWithTheirDateForms)
{
    // Plain and Next macros bring their own delimiters; the Str forms give only day.month.year, so
    // the statement puts the quotes round them. From 31 January, Next gives #2/1/2011#. ShowAll is
    // a DEF, whose macro is not replaced here and stays in the text.
    wxString sql = "WHERE D<%ToDateNext% AND N=%Client% AND S='%ToDateStr%' AND X='%ToDateNextStr%' AND "
                   "Y=%Day% AND Z=%DayNext% AND W='%DayNextStr%' AND %ShowAll% AND C=%CurrentDate%";
    ExpandParamAndDateMacros(sql, slots, 4, MacroTarget::Sql);
    EXPECT_EQ(sql, "WHERE D<#2/1/2011# AND N='O''Brien <b>' AND S='31.01.2011' AND X='01.02.2011' AND "
                   "Y=#12/31/2011# AND Z=#1/1/2012# AND W='01.01.2012' AND %ShowAll% AND C=" +
                       SqlDateLiteral(ole::DateTime::Today()));
}

TEST_F(MacrosTest, InTheHtmlAroundAReportValuesAreTheirStoredTextsWithoutMarkup)
{
    wxString html = "<p>%Client% %ToDate%</p>";
    ExpandParamAndDateMacros(html, slots, 4, MacroTarget::Html);
    // HTML gets the stored value, quotes included, so each apostrophe of the doubled pair becomes
    // an entity of its own.
    EXPECT_EQ(html, "<p>&#39;O&#39;&#39;Brien &lt;b&gt;&#39; #1/31/2011#</p>");
    // Nor can a value leave the attribute it stands in.
    html = "<a href=\"rc:Find(%Client%)\">";
    ExpandParamAndDateMacros(html, slots, 4, MacroTarget::Html);
    EXPECT_FALSE(html.Contains("'")) << html;
}

TEST(InsertSqlCondition, TheConditionJoinsTheLastFromsWhereOrMakesOne)
{
    EXPECT_EQ(InsertSqlCondition("SELECT a FROM t GROUP BY a", "b=1"), "SELECT a FROM t WHERE b=1 GROUP BY a");
    // The new condition goes ahead of the existing one, joined by AND. The lower-case where is
    // found, though FindKeywordBackward alone is case-sensitive.
    EXPECT_EQ(InsertSqlCondition("SELECT a FROM t where x=2", "b=1"), "SELECT a FROM t where b=1 AND x=2");
    EXPECT_EQ(InsertSqlCondition("SELECT a FROM t", "b=1"), "SELECT a FROM t WHERE b=1");
    EXPECT_EQ(InsertSqlCondition("SELECT a FROM t ORDER BY a HAVING", "b=1"),
              "SELECT a FROM t WHERE b=1 ORDER BY a HAVING");
    // The last FROM counts: a sub-query's WHERE before it is not the statement's.
    EXPECT_EQ(InsertSqlCondition("SELECT (SELECT 1 FROM u WHERE k=1) AS z FROM t", "b=1"),
              "SELECT (SELECT 1 FROM u WHERE k=1) AS z FROM t WHERE b=1");
}

TEST(FindKeywordBackward, OnlyAWholeKeywordBetweenDelimitersCounts)
{
    // Positions count from 0. FROMAGE is passed over since the A after FROM is no delimiter. An
    // empty delimiter set accepts the word anywhere, as in xFROM below.
    EXPECT_EQ(FindKeywordBackward("SELECT FROMAGE FROM t", "FROM", " ()"), 15);
    EXPECT_EQ(FindKeywordBackward("xFROM", "FROM", " "), -1);
    EXPECT_EQ(FindKeywordBackward("xFROM", "FROM", ""), 1);
    EXPECT_EQ(FindKeywordBackward("(FROM)", "FROM", "()"), 1);
    EXPECT_EQ(FindKeywordBackward("from", "FROM", " "), -1);
}

class ParentRowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database.Execute("CREATE TABLE [P] ([ID] LONG, [Name] TEXT(50), [Day] DATETIME, [Missing] LONG)");
        database.Execute("INSERT INTO [P] VALUES (17, 'O''Brien', #6/22/2011#, Null)");
        row.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM P");
    }
    ReportsDatabase database;
    // Declared after database, so it is destroyed first, while the database it was built on still
    // exists.
    db::Recordset row{database.Get()};
};

TEST_F(ParentRowTest, JoinConditionMacrosBecomeLiteralsOfTheParentRow)
{
    EXPECT_EQ(ExpandJoinConditionMacros("ClientID=%ID%", row), "ClientID=17");
    EXPECT_EQ(ExpandJoinConditionMacros("N=%Name% AND D=%Day% AND M=%Missing%", row),
              "N='O''Brien' AND D=#06/22/2011# AND M=Null");
    // The percent sign in quotes doesn't open a macro, so the next one still pairs with the right
    // end.
    EXPECT_EQ(ExpandJoinConditionMacros("X=\"%\" AND ID=%ID%", row), "X=\"%\" AND ID=17");
    // On failure the message itself comes back in place of the condition. The case after this one
    // shows that field names are matched by case: the row has ID, not id.
    EXPECT_EQ(ExpandJoinConditionMacros("ID=%ID", row),
              FormatMessageText("re/cannot-find-closing-percent", "ID=%ID"));
    EXPECT_EQ(ExpandJoinConditionMacros("ID=%id%", row),
              FormatMessageText("re/unknown-param-in-join-condition", "id", "ID=%id%"));
}

TEST_F(ParentRowTest, ParentMacrosKeepTheirTextInsideQuotesOrGiveTypedLiterals)
{
    // The Parent form gives a text for quotes the statement already has, doubling the apostrophe;
    // ParentSql adds the quotes, or the # of a date, itself. An unknown field stays as written,
    // unlike in a join condition, where it gives an error message.
    wxString sql = "WHERE N='%Parent.Name%' AND I=%Parent.ID% AND M=%Parent.Missing% AND T=%ParentSql.Name% "
                   "AND D=%ParentSql.Day% AND %Parent.Other%";
    ExpandParentMacros(sql, row);
    EXPECT_EQ(sql, "WHERE N='O''Brien' AND I=17 AND M=Null AND T='O''Brien' AND D=#06/22/2011# AND %Parent.Other%");
}

} // namespace
