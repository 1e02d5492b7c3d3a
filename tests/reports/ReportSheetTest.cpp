// The parameter sheet without its window: which pages a report gets, what each page starts from
// and stores, the check-box rules and the date buttons; and the chooser's and the menu's lists.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/ErrorReport.h"
#include "reports/ReportChoice.h"
#include "reports/ReportEngine.h"
#include "reports/ReportParamSheet.h"

namespace {

using Kind = ReportParamPageKind;

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// No SetValue here, so the parameter stays unset and the helpers that fill a page start from
// DefaultValue; a test that wants a value to win calls SetValue itself.
CReportParamInfo Param(const char* name, const char* type, const char* defaultValue = "")
{
    CReportParamInfo param;
    param.Name = name;
    param.Type = type;
    param.DefaultValue = U(defaultValue);
    return param;
}

class SheetTest : public testing::Test
{
protected:
    // Lets the engine build the sheet and reads the page kinds that the test's dialogs noted.
    // Earlier notes are cleared first, so entry 0 belongs to this call. With no answer set the
    // sheet counts as refused, so the result of PrepareParameters says nothing about the pages and
    // is ignored. The list is empty when no sheet was shown.
    std::vector<Kind> PagesOf(int reportId)
    {
        CReportEngine engine(database.Get());
        database.Dialogs().sheetPages.clear();
        engine.PrepareParameters(reportId);
        return database.Dialogs().sheetPages.empty() ? std::vector<Kind>{} : database.Dialogs().sheetPages[0];
    }
    ReportsDatabase database;
};

// FromDate and ToDate make the Period page, PriceType and ToCur the PriceCur page. The check box
// comes first though it is defined fifth, the pairs come next, and the others follow in the order
// of their definitions: Place, Name, Masters, Count. The hidden Secret gets no page.
TEST_F(SheetTest, PairsShareAPageAndCheckBoxesComeFirst)
{
    database.AddReport(1, "pairs", "Pairs");
    database.AddParameter(1, "ToDate", "DATE");
    database.AddParameter(1, "Place", "INT_LIST");
    database.AddParameter(1, "FromDate", "DATE");
    database.AddParameter(1, "PriceType", "STRING_LIST");
    database.AddParameter(1, "Short", "DEF");
    database.AddParameter(1, "ToCur", "TEXT_LIST");
    database.AddParameter(1, "Name", "TEXT");
    database.AddParameter(1, "Masters", "INT_MULTI");
    database.AddParameter(1, "Count", "INT");
    database.AddParameter(1, "Secret", "INT", "", "42", false, false, "", "", true);
    EXPECT_EQ(PagesOf(1), (std::vector<Kind>{Kind::Def, Kind::Period, Kind::PriceCur, Kind::IntList, Kind::String,
                                             Kind::IntMulti, Kind::Int}));

    // Without its partner, each half of a pair gets the plain page of its type.
    database.AddReport(2, "single", "Single");
    database.AddParameter(2, "FromDate", "DATE");
    database.AddParameter(2, "Cur", "STRING_LIST");
    EXPECT_EQ(PagesOf(2), (std::vector<Kind>{Kind::Date, Kind::StringList}));
}

TEST_F(SheetTest, AHiddenParameterTakesItsDefaultAndAReportWithoutParametersAsksNothing)
{
    database.AddReport(1, "hidden", "Hidden");
    database.AddParameter(1, "Secret", "INT", "", "42", false, false, "", "", true);
    database.AddReport(2, "none", "None");
    CReportEngine engine(database.Get());
    // Only a hidden parameter is left, so there is nothing to ask: the default 42 becomes the
    // value and the call succeeds without a sheet.
    EXPECT_TRUE(engine.PrepareParameters(1));
    EXPECT_EQ(engine.GetParamValue("Secret"), "42");
    EXPECT_TRUE(engine.PrepareParameters(2));
    EXPECT_EQ(database.Dialogs().sheetsShown, 0);
    // A parameter of the report loaded before is gone.
    EXPECT_EQ(engine.GetParamValue("Secret"), "");
}

// FILE_NAME has its texts in CReportParamInfo but no page, so the engine reports it and returns
// false rather than show a sheet that lacks the parameter.
TEST_F(SheetTest, ATypeWithoutAPageStopsBeforeTheSheet)
{
    database.AddReport(1, "odd", "Odd");
    database.AddParameter(1, "Name", "FILE_NAME");
    CReportEngine engine(database.Get());
    EXPECT_FALSE(engine.PrepareParameters(1));
    EXPECT_EQ(database.Dialogs().sheetsShown, 0);
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_TRUE(GetRecentErrorReports()[0].description.Contains("FILE_NAME"));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/unknown-param-type");
}

TEST_F(SheetTest, PreparedParametersAreReadByName)
{
    database.AddReport(1, "prepared", "Prepared");
    database.AddParameter(1, "FromDate", "DATE");
    database.AddParameter(1, "ToDate", "DATE");
    database.AddParameter(1, "PriceType", "STRING");
    // Answers in place of the user. The slots point at the engine's own parameters, so what is
    // written here is what GetParamValue reads once the sheet is accepted by returning true.
    database.Dialogs().answerSheet = [](CReportParamSheet& sheet) {
        EXPECT_EQ(sheet.caption, U("Параметры отчёта"));
        sheet.pages[0].slots[0]->SetValue("#3/1/2011#");
        sheet.pages[0].slots[1]->SetValue("#3/31/2011#");
        // The stored form is quoted, with the inner quotes doubled. GetParamValue takes off only
        // the outer pair, so the doubled ones are still there below, while GetDisplayText gives
        // the text as typed.
        sheet.pages[1].slots[0]->SetValue(StringStoredValue(*sheet.pages[1].slots[0], U("Средняя \"цена\"")));
        return true;
    };
    CReportEngine engine(database.Get());
    ASSERT_TRUE(engine.PrepareParameters(1));
    EXPECT_EQ(engine.GetParamValue("FromDate"), "#3/1/2011#");
    EXPECT_EQ(engine.GetParamValue("ToDate"), "#3/31/2011#");
    EXPECT_EQ(engine.GetParamValue("PriceType"), U("Средняя \"\"цена\"\""));
    EXPECT_EQ(engine.GetParam(2).GetDisplayText(), U("Средняя \"цена\""));
    EXPECT_EQ(engine.GetParamValue("Missing"), "");
    database.Dialogs().answerSheet = nullptr;
    EXPECT_FALSE(engine.PrepareParameters(1));
}

TEST(SheetPages, CheckBoxesStartFromTheirDefaultOrValueAndFollowTheirRules)
{
    CReportParamInfo a = Param("A", "DEF", "1"), b = Param("B", "DEF", "0"), c = Param("C", "DEF", "1");
    // On a DEF parameter Def holds rules, each a box name and the state to give it, not the list
    // of conditions it is on other types.
    a.Def = "B=1,C=0";
    EXPECT_TRUE(DefInitialCheck(a));
    EXPECT_FALSE(DefInitialCheck(b));
    b.SetValue("1");
    EXPECT_TRUE(DefInitialCheck(b));
    std::vector<bool> checks = {true, false, true};
    // Index 0 is the box whose rules run: they put B on and C off, and the box itself keeps its
    // state.
    ApplyDefRules({&a, &b, &c}, 0, checks);
    EXPECT_EQ(checks, (std::vector<bool>{true, true, false}));
    // The rules apply whether the box was ticked or cleared.
    checks = {false, false, true};
    ApplyDefRules({&a, &b, &c}, 0, checks);
    EXPECT_EQ(checks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(DefStoredValue(true), "1");
}

TEST(SheetPages, DateButtonsFillMonthsAroundToday)
{
    const ole::DateTime today(2011, 3, 15), now(2011, 3, 15, 14, 30, 0);
    // The parameter's name decides what the buttons give: FromDate the first day of a month,
    // ToDate the last, here 28 February for the month before March 2011. A plain name such as Day
    // has no caption for the button.
    CReportParamInfo from = Param("FromDate", "DATE"), to = Param("ToDate", "DATE"), day = Param("Day", "DATE");
    EXPECT_EQ(DateStoredValue(DatePageButtonDate(from, kButtonThisMonth, today)), "#03/01/2011#");
    EXPECT_EQ(DateStoredValue(DatePageButtonDate(from, kButtonLastMonth, today)), "#02/01/2011#");
    EXPECT_EQ(DateStoredValue(DatePageButtonDate(to, kButtonThisMonth, today)), "#03/31/2011#");
    EXPECT_EQ(DateStoredValue(DatePageButtonDate(to, kButtonLastMonth, today)), "#02/28/2011#");
    EXPECT_EQ(DatePageButtonCaptionKey(to, kButtonLastMonth), "re/end-of-last-month");
    EXPECT_EQ(DatePageButtonCaptionKey(day, kButtonThisMonth), "");
    ole::DateTime start, end;
    PeriodButtonDates(kButtonLastMonth, now, start, end);
    EXPECT_EQ(DateStoredValue(start) + DateStoredValue(end), "#02/01/2011##02/28/2011#");
    // The Today button keeps the clock time of now in start, but the stored text holds only the
    // day.
    PeriodButtonDates(kButtonToday, now, start, end);
    EXPECT_EQ(start.GetHour(), 14);
    EXPECT_EQ(DateStoredValue(end), "#03/15/2011#");
}

TEST(SheetPages, NumbersListsAndTextsStartAndStoreInTheirForms)
{
    CReportParamInfo number = Param("N", "INT", "7");
    EXPECT_EQ(IntInitial(number), 7);
    number.SetValue("12");
    EXPECT_EQ(IntInitial(number), 12);
    int value = 0;
    // A partly numeric text is refused whole, while blanks around the number and a sign are
    // accepted.
    EXPECT_FALSE(ParseIntPageText("12a", value));
    EXPECT_TRUE(ParseIntPageText(" -3 ", value));
    EXPECT_EQ(value, -3);

    // With neither a value nor a default there is no key to select. The returned bool has to say
    // so, as the key itself is only an int.
    CReportParamInfo list = Param("L", "INT_LIST");
    int key = 0;
    EXPECT_FALSE(IntListInitialKey(list, key));
    list.DefaultValue = "4";
    EXPECT_TRUE(IntListInitialKey(list, key));
    EXPECT_EQ(key, 4);
    // With false as the first argument the key 4 is ignored and -1 is stored.
    EXPECT_EQ(IntListStoredValue(false, 4), "-1");

    CReportParamInfo multi = Param("M", "INT_MULTI");
    multi.SetValue("2/5");
    EXPECT_EQ(IntMultiInitialKeys(multi), (std::vector<int>{2, 5}));

    // Quoting depends on the type: for STRING the text is stored in double quotes with the inner
    // one doubled, and StringInitial undoes that, while TEXT keeps the text as typed.
    CReportParamInfo text = Param("S", "STRING", "abc");
    EXPECT_EQ(StringInitial(text), "abc");
    text.SetValue(StringStoredValue(text, "a\"b"));
    EXPECT_EQ(text.GetValue(), "\"a\"\"b\"");
    EXPECT_EQ(StringInitial(text), "a\"b");
    CReportParamInfo raw = Param("T", "TEXT");
    EXPECT_EQ(StringStoredValue(raw, "a\"b"), "a\"b");

    CReportParamInfo cur = Param("ToCur", "TEXT_LIST", "RUR");
    wxString textKey;
    EXPECT_TRUE(TextListInitialKey(cur, textKey));
    EXPECT_EQ(textKey, "RUR");
    EXPECT_EQ(TextListStoredValue(cur, "USD", false), "USD");
    EXPECT_EQ(TextListStoredValue(cur, "USD", true), "\"USD\"");
}

// The default %SQL% makes each helper run the parameter's SQL and start from the value it returns,
// read as the parameter's type. The date #5/4/2011# is 4 May, month first, and is stored with two
// digits each as #05/04/2011#.
TEST_F(SheetTest, DefaultsMayComeFromTheParametersOwnQuery)
{
    database.Execute("CREATE TABLE [D] ([Day] DATETIME, [N] LONG, [T] TEXT(10))");
    database.Execute("INSERT INTO [D] VALUES (#5/4/2011#, 17, 'seventeen')");
    CReportParamInfo day = Param("Day", "DATE", "%SQL%");
    day.SQL = "SELECT Day FROM D";
    EXPECT_EQ(DateStoredValue(DateInitial(day)), "#05/04/2011#");
    CReportParamInfo number = Param("N", "INT", "%SQL%");
    number.SQL = "SELECT N FROM D";
    EXPECT_EQ(IntInitial(number), 17);
    CReportParamInfo text = Param("T", "STRING", "%SQL%");
    text.SQL = "SELECT T FROM D";
    EXPECT_EQ(StringInitial(text), "seventeen");
}

class ChooserTest : public testing::Test
{
protected:
    // Zeta goes in before Beta, so the order Beta, Zeta in their tab isn't that of insertion. Beta
    // is hidden from the menu only: the chooser still lists it.
    void SetUp() override
    {
        database.Execute("INSERT INTO ReportGroups (ID, Name) VALUES (1, 'Продажи')");
        database.Execute("INSERT INTO ReportGroups (ID, Name) VALUES (2, 'Склад')");
        database.AddReport(3, "zeta", "Zeta", "", "", "", 1);
        database.AddReport(1, "alpha", "Alpha", "", "", "", 2);
        database.AddReport(2, "beta", "Beta", "", "", "", 1);
        database.Execute("UPDATE Reports SET Comments='About beta', IsHiddenFromMenu=True WHERE ID=2");
        database.AddParameter(2, "Day", "DATE", U("День").utf8_str());
        database.AddParameter(2, "Count", "INT", "Count");
        database.AddParameter(2, "Who", "STRING", "Who");
        database.Execute("UPDATE ReportParameters SET Comments='one day' WHERE Name='Day'");
    }
    ReportsDatabase database;
};

TEST_F(ChooserTest, TabsListReportsAndAChosenReportShowsItsParameters)
{
    CReportChoiceModel chooser(database.Get());
    chooser.LoadGroups();
    // The -1 leaves no report chosen. Tab 0 lists all reports, so the groups start at tab 1.
    chooser.LoadReports(-1);
    EXPECT_EQ(chooser.GetTabNames(), (std::vector<wxString>{U("Все отчёты"), U("Продажи"), U("Склад")}));
    EXPECT_EQ(chooser.GetReportNames().size(), 3u);
    chooser.SelectTab(1);
    EXPECT_EQ(chooser.GetReportNames(), (std::vector<wxString>{"Beta", "Zeta"}));
    // The argument is a position in the current tab, not an ID: 0 is Beta, whose ID is 2.
    chooser.SelectReport(0);
    EXPECT_EQ(chooser.GetReportId(), 2);
    EXPECT_EQ(chooser.GetDescription(), "About beta");
    // A line holds label, type and comment split by tabs; a parameter without a comment still ends
    // in the tab.
    EXPECT_EQ(chooser.GetParamLines(), (std::vector<wxString>{U("День\tДата\tone day"), U("Count\tЦелое число\t"),
                                                              U("Who\tСтрока\t")}));
    // Another tab empties the description but keeps the report chosen.
    chooser.SelectTab(2);
    EXPECT_EQ(chooser.GetReportNames(), (std::vector<wxString>{"Alpha"}));
    EXPECT_EQ(chooser.GetDescription(), "");
    EXPECT_TRUE(chooser.GetParamLines().empty());
    EXPECT_EQ(chooser.GetReportId(), 2);
    EXPECT_TRUE(chooser.CanAccept());
}

TEST_F(ChooserTest, OkWithoutAReportIsRefused)
{
    CReportChoiceModel chooser(database.Get());
    chooser.LoadGroups();
    chooser.LoadReports(-1);
    EXPECT_FALSE(chooser.CanAccept());
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, U("Выберите отчёт из списка."));
}

TEST_F(ChooserTest, TheMenuHasAGroupPerTabWithoutHiddenReports)
{
    // The tab with all reports has no group here, hence two groups against the chooser's three
    // tabs. Beta is left out of the first, which leaves only Zeta.
    const std::vector<ReportMenuGroup> menu = ReadReportsMenu(database.Get());
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].name, U("Продажи"));
    ASSERT_EQ(menu[0].items.size(), 1u);
    EXPECT_EQ(menu[0].items[0].reportId, 3);
    EXPECT_EQ(menu[1].items[0].name, "Alpha");
    // The hidden report keeps its command.
    EXPECT_EQ(ReadReportMenuCommands(database.Get()), (std::vector<int>{50001, 50002, 50003}));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

} // namespace
