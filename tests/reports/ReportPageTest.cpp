// Pages written from small definitions: the page's frame, the parameter block, rights, statistics
// and the run log, and each component kind on the parts of the page that matter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "ReportsDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "chartviewer/ChartDataFile.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportHandlers.h"
#include "reports/ReportPage.h"
#include "reports/ReportRunner.h"
#include "reports/ReportViewLogic.h"
#include "tests/support/TempFolder.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

int CountOf(const wxString& text, const wxString& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length()))
        ++count;
    return count;
}

class ReportPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database.Execute("CREATE TABLE [Items] ([ID] LONG, [Name] TEXT(50), [Qty] DOUBLE, [Note] MEMO)");
        database.Execute("INSERT INTO [Items] VALUES (1, 'a', 10, Null)");
        database.Execute("INSERT INTO [Items] VALUES (2, 'a', 50, '')");
        database.Execute("INSERT INTO [Items] VALUES (3, 'b & <c>', 20, 'line1\r\nline2')");
        database.AddStyle(1, "T");
    }

    // Runs the report and gives its page; no error report may have been shown.
    wxString Run(int reportId, const std::vector<const char*>& values = {}, bool expectErrors = false)
    {
        std::vector<wxString> arguments = {SqlNameOf(reportId)};
        for (const char* value : values)
            arguments.push_back(U(value));
        wxString path;
        engine = std::make_unique<CReportEngine>(database.Get());
        const bool written = engine->RunBySysName(arguments, path, false);
        if (!expectErrors)
        {
            EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
        }
        if (!written)
            return wxString();
        return ReportsDatabase::ReadFile(path);
    }
    wxString SqlNameOf(int reportId)
    {
        return QueryNameOf(reportId);
    }
    wxString QueryNameOf(int reportId)
    {
        db::Recordset report(database.Get());
        report.Open(db::Recordset::OpenType::Snapshot, wxString::Format("SELECT SysName FROM Reports WHERE ID=%d", reportId));
        return report.GetFieldValue(0).GetText();
    }

    ReportsDatabase database;
    std::unique_ptr<CReportEngine> engine;
};

TEST_F(ReportPageTest, ThePageIsUtf8WithItsFrameAroundTheComponents)
{
    database.Constants().SetConstant("%apptitle%", U("Салон «Zoë & 花»"), false);
    database.AddReport(1, "frame", "Отчёт 花", "AHBAHA", "<i>prefix</i>", "<i>suffix</i><p>%apptitle%</p>");
    database.AddComponent(1, "SELECT Name FROM Items WHERE ID=1", 1);
    const wxString page = Run(1);
    EXPECT_TRUE(page.StartsWith("<html>\n<head>\n   <meta http-equiv=\"Content-Type\" content=\"text/html; "
                                "charset=utf-8\">"));
    EXPECT_TRUE(page.Contains(U("<title>Отчёт 花</title>\n")));
    EXPECT_TRUE(page.Contains("<STYLE TYPE=\"text/css\">\nbody{}  \n</STYLE><body text=\"#000000\""));
    EXPECT_TRUE(page.Contains(U(".header_class { display: none }")));
    EXPECT_TRUE(page.Contains(U("Салон «Zoë &amp; 花»\n")));
    // Title before and after the prefix, then the component, the suffix and the script.
    const wxString body = page.AfterFirst('\n');
    EXPECT_EQ(CountOf(page, U("<h1>Отчёт 花</h1>\n\n")), 2);
    EXPECT_TRUE(page.Contains(U("<h1>Отчёт 花</h1>\n\n<i>prefix</i>\n\n<h1>Отчёт 花</h1>\n\n")));
    EXPECT_LT(page.find("<td >a</td>"), page.find("<i>suffix</i>"));
    // A setting put in by its macro is text, escaped as the rest of the page.
    EXPECT_TRUE(page.Contains(U("<i>suffix</i><p>Салон «Zoë &amp; 花»</p>\n\n<!-- сценарий инициализации -->\n<script language=JavaScript>\n"
                                "</script>\n</body>\n</html>\n")));
}

TEST_F(ReportPageTest, FlagsAndAMissingPrefixShapeTheFrame)
{
    database.AddReport(1, "plain", "Plain", "P", "", "", 1);
    const wxString page = Run(1);
    EXPECT_FALSE(page.Contains("header_class"));
    EXPECT_FALSE(page.Contains("<h1>"));
    // The empty prefix still writes its two line feeds.
    EXPECT_TRUE(page.Contains("<body text=\"#000000\" bgcolor=\"#FFFFFF\" link=\"#0000EE\" vlink=\"#551A8B\" "
                              "alink=\"#FF0000\">\n\n\n\n"));
}

TEST_F(ReportPageTest, AUserWithoutTheRightGetsTheRefusalAndTheRunIsStillCounted)
{
    database.AddReport(1, "secret", "Secret");
    database.AddComponent(1, "SELECT Name FROM Items", 1);
    database.LogInAs("clerk");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains(U("<p><b>У пользователя «Клерк &lt;b&gt;» нет прав на просмотр этого отчёта.</b></p>\n")));
    EXPECT_FALSE(page.Contains("<table >"));
    EXPECT_TRUE(page.EndsWith("</body>\n</html>\n"));
    EXPECT_EQ(database.Count("SELECT RunCount FROM ReportsRun WHERE ReportID=1 AND Login='clerk'"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Reports WHERE ID=1 AND NOT IsNull(MinTime)"), 1);

    // With the right the same user gets the table.
    database.Execute("INSERT INTO [RolesRightsForReports] ([RoleSysName], [ReportSysName]) VALUES ('staff', 'secret')");
    EXPECT_TRUE(Run(1).Contains("<td >a</td>"));
}

// A run without a page is a computation the program makes for its own use (a service card's
// salary): it runs for a user who may not view the report, whose page stays refused.
TEST_F(ReportPageTest, AComputationWithoutAPageRunsWhateverTheUsersRightToViewTheReport)
{
    database.AddStyle(3, "Q");
    database.AddReport(1, "step", "Step");
    database.AddComponent(1, "INSERT INTO Items (ID, Name) VALUES (9, 'step')", 3);
    database.LogInAs("clerk");
    CReportEngine engine(database.Get());
    EXPECT_TRUE(engine.RunWithoutPage({"step"}));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items WHERE Name='step'"), 1);
    EXPECT_TRUE(Run(1).Contains(U("нет прав на просмотр этого отчёта")));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items WHERE Name='step'"), 1);
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

TEST_F(ReportPageTest, StatisticsKeepTheLeastTheMostAndAHalvedAverage)
{
    database.AddReport(1, "timed", "Timed");
    UpdateReportStatistics(database.Get(), 1, 4);
    UpdateReportStatistics(database.Get(), 1, 10);
    EXPECT_EQ(database.Count("SELECT MinTime FROM Reports WHERE ID=1"), 4);
    EXPECT_EQ(database.Count("SELECT MaxTime FROM Reports WHERE ID=1"), 10);
    EXPECT_EQ(database.Count("SELECT AvgTime FROM Reports WHERE ID=1"), 7);
    UpdateReportStatistics(database.Get(), 1, 1);
    EXPECT_EQ(database.Count("SELECT MinTime FROM Reports WHERE ID=1"), 1);
    EXPECT_EQ(database.Count("SELECT AvgTime FROM Reports WHERE ID=1"), 4);
}

TEST_F(ReportPageTest, TheRunLogKeepsOneRowPerLoginWithTheLatestCommand)
{
    database.AddReport(1, "logged", "Logged");
    database.AddParameter(1, "N", "INT", U("Число").utf8_str(), "", false, true);
    Run(1, {"5"});
    Run(1, {"6"});
    EXPECT_EQ(database.Count("SELECT RunCount FROM ReportsRun WHERE ReportID=1 AND Login='boss'"), 2);
    db::Recordset log(database.Get());
    log.Open(db::Recordset::OpenType::Snapshot, "SELECT LastCommand, LastTitle FROM ReportsRun");
    EXPECT_EQ(log.GetFieldValue(0).GetText(), "Report(logged,6)");
    EXPECT_EQ(log.GetFieldValue(1).GetText(), U("Logged\tЧисло 6"));
}

TEST_F(ReportPageTest, TheParameterBlockListsShownValuesEscaped)
{
    database.AddReport(1, "params", "Params");
    database.AddParameter(1, "Client", "STRING", "Client", "", true);
    database.AddParameter(1, "Place", "INT", "Place", "", true);
    database.AddParameter(1, "Hidden", "INT", "Hidden", "", false);
    const wxString page = Run(1, {"'<Anna>'", "-1", "3"});
    // The place's -1 is left out; a comma parts the values shown, and none follows the last one
    // shown, whatever is left out after it.
    EXPECT_TRUE(page.Contains("<p align=center><b>Client</b>&nbsp;=&nbsp;&lt;Anna&gt;</p>"));
    const wxString both = Run(1, {"'<Anna>'", "4", "3"});
    EXPECT_TRUE(both.Contains("<p align=center><b>Client</b>&nbsp;=&nbsp;&lt;Anna&gt;, <b>Place</b>&nbsp;=&nbsp;4</p>"))
        << both;

    ReportsDatabase other;
    other.AddReport(2, "none", "None");
    other.AddComponent(2, "", 1);
    wxString path;
    CReportEngine plain(other.Get());
    ASSERT_TRUE(plain.RunBySysName({"none"}, path, false));
    EXPECT_FALSE(ReportsDatabase::ReadFile(path).Contains("<p align=center>"));
}

TEST_F(ReportPageTest, ParametersReachComponentSqlOnlyAsLiterals)
{
    database.AddReport(1, "lit", "Lit");
    database.AddParameter(1, "Name", "STRING");
    database.AddParameter(1, "Id", "INT");
    database.AddComponent(1, "SELECT ID FROM Items WHERE Name=%Name% OR ID=%Id%", 1);
    const wxString page = Run(1, {"'x'' OR ''1''=''1'", "3 OR 1=1"});
    // Neither value widened the query: no row matches.
    EXPECT_FALSE(page.Contains("<td >1</td>"));
    EXPECT_FALSE(page.Contains("<td >3</td>"));
}

TEST_F(ReportPageTest, NoValuePutIntoComponentSqlIsReadAgainAsAMacro)
{
    // A value naming another parameter, a constant or a field of the parent row stays the text it
    // is: expanded inside its literal, the quote of the other value would end that literal.
    database.Constants().SetConstant("%quote%", "' OR 1=1 OR '", false);
    database.Execute("CREATE TABLE [Quoted] ([ID] LONG, [Name] TEXT(50))");
    database.Execute("INSERT INTO [Quoted] VALUES (1, ''' OR 1=1 OR ''')");
    database.AddStyle(2, "TC");
    database.AddReport(1, "nested", "Nested");
    database.AddParameter(1, "A", "STRING");
    database.AddParameter(1, "B", "TEXT");
    database.AddComponent(1, "SELECT 'widened' AS M FROM Items WHERE Name=%A% OR Name=%B%", 1);
    database.AddComponent(1, "SELECT 'by constant' AS M FROM Items WHERE Name=%A%", 1);
    database.AddComponent(1, "SELECT ID, Name FROM Quoted", 2, 5);
    database.AddComponent(1, "SELECT 'by parent' AS M FROM Items WHERE Name=%A%", 1, 0, 5);
    wxString page = Run(1, {"'x%B%'", "' OR 1=1 OR '"});
    EXPECT_FALSE(page.Contains("widened"));
    page = Run(1, {"'%quote%'", "-"});
    EXPECT_FALSE(page.Contains("by constant"));
    page = Run(1, {"'%ParentSql.Name%'", "-"});
    EXPECT_FALSE(page.Contains("by parent"));
    EXPECT_TRUE(page.Contains("<td >1</td>"));
}

TEST_F(ReportPageTest, ATableWritesHeaderCellsEscapesAndStandIns)
{
    database.AddStyle(2, "T", "border=1", "[", "]");
    database.AddReport(1, "table", "Table");
    database.AddComponent(1, "SELECT ID, Name AS [Имя & фамилия], Note FROM Items ORDER BY ID", 2, 0, -1, "Header",
                          "R|L,F", "", "", "10, ,30");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<h2>Header</h2>\n<table border=1>\n"));
    EXPECT_TRUE(page.Contains(U("<tr><td  align=\"right\" width=\"10\">ID</td><td  align=\"left\" width=\"30\">"
                                "Имя &amp; фамилия</td><td >Note</td></tr>\n")));
    // Null shows "-", an empty text "&nbsp", markup in data is escaped, F breaks lines.
    EXPECT_TRUE(page.Contains("<tr><td  align=\"right\">[1]</td><td  align=\"left\">[a]</td><td >[-]</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<td >[&nbsp]</td>"));
    EXPECT_TRUE(page.Contains("[b &amp; &lt;c&gt;]"));
    EXPECT_TRUE(page.Contains("[line1<br>\r\nline2]"));
    EXPECT_TRUE(page.Contains("</tr>\n</table>\n"));
}

TEST_F(ReportPageTest, HiddenColumnsRepeatedAndMissingHeadersAndEmptyResults)
{
    database.AddStyle(2, "TE");
    database.AddStyle(3, "TN");
    database.AddReport(1, "shapes", "Shapes");
    database.AddComponent(1, "SELECT ID, Name FROM Items ORDER BY ID", 2, 0, -1, "", "", " ID ");
    database.AddComponent(1, "SELECT ID FROM Items WHERE ID=0", 1);
    database.AddComponent(1, "SELECT ID FROM Items WHERE ID=0", 3);
    const wxString page = Run(1);
    EXPECT_FALSE(page.Contains("<td >1</td>"));
    EXPECT_EQ(CountOf(page, "<tr><td >Name</td></tr>\n"), 3);
    // An empty table keeps its header row, or with N a blank.
    EXPECT_TRUE(page.Contains("<table >\n<tr><td >ID</td></tr>\n</table>\n"));
    EXPECT_TRUE(page.Contains("<table >\n&nbsp;</table>\n"));
}

TEST_F(ReportPageTest, EqualRunsOfAGroupedColumnShareOneCell)
{
    database.AddReport(1, "grouped", "Grouped");
    database.Execute("INSERT INTO [Items] VALUES (4, 'a', 1, Null)");
    database.AddComponent(1, "SELECT Name, ID FROM Items ORDER BY ID", 1, 0, -1, "", "G");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<tr><td  rowspan=2 >a</td><td >1</td></tr>\n<tr><td >2</td></tr>\n"
                              "<tr><td >b &amp; &lt;c&gt;</td><td >3</td></tr>\n<tr><td >a</td><td >4</td></tr>\n"));
}

TEST_F(ReportPageTest, AGroupedTableWithChildrenWritesEachRowsChildrenWithThatRow)
{
    database.AddStyle(2, "TC");
    database.AddReport(1, "grouped-tree", "Grouped tree");
    database.AddComponent(1, "SELECT Name, ID FROM Items ORDER BY ID", 2, 5, -1, "", "G");
    database.AddComponent(1, "SELECT Qty FROM Items", 1, 0, 5, "", "", "", "ID=%ID%");
    const wxString page = Run(1);
    const wxString child = "<tr><td colspan=2 >\n<table >\n<tr><td >Qty</td></tr>\n<tr><td >%s</td></tr>\n</table>\n";
    EXPECT_TRUE(page.Contains("<tr><td  rowspan=2 >a</td><td >1</td></tr>\n" + wxString::Format(child, "10")));
    EXPECT_TRUE(page.Contains("<tr><td >2</td></tr>\n" + wxString::Format(child, "50")));
    EXPECT_TRUE(page.Contains("<tr><td >b &amp; &lt;c&gt;</td><td >3</td></tr>\n" + wxString::Format(child, "20")));
}

// Each drawing of the progress window lets the window's events through: a long table draws it
// now and then, not once a row, and still ends full.
TEST_F(ReportPageTest, ALongTableDrawsItsProgressNowAndThenNotOnEveryRow)
{
    for (int i = 0; i < 10; ++i)
        database.Execute("INSERT INTO [Items] SELECT [ID] + 3 * 1024, [Name], [Qty], [Note] FROM [Items]");
    database.AddReport(1, "long", "Long");
    database.AddComponent(1, "SELECT ID, Name FROM Items ORDER BY ID", 1);
    Run(1);
    using Kind = ui::TestResponder::Kind;
    std::vector<int> drawn;
    for (const ui::TestResponder::Record& record : database.Responder().GetLog())
        if (record.kind == Kind::ProgressValue)
            drawn.push_back(record.value);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LT(drawn.size(), 50u) << "of 3072 rows";
    EXPECT_EQ(drawn.back(), 100);
}

TEST_F(ReportPageTest, MarkupColumnsOfTheDefinitionAreWrittenAsTheyAre)
{
    database.AddStyle(2, "TU");
    database.AddReport(1, "markup", "Markup");
    database.AddComponent(1, "SELECT '<b>' & Name & '</b>' AS Bold, Name FROM Items WHERE ID=3", 1, 0, -1, "", "U");
    database.AddComponent(1, "SELECT '<i>x</i>' AS Own FROM Items WHERE ID=1", 2);
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<td ><b>b & <c></b></td><td >b &amp; &lt;c&gt;</td>"));
    EXPECT_TRUE(page.Contains("<td ><i>x</i></td>"));
}

TEST_F(ReportPageTest, VerticalAndListKinds)
{
    database.AddStyle(2, "V");
    database.AddStyle(3, "VN");
    database.AddStyle(4, "L");
    database.AddReport(1, "vl", "VL");
    database.AddComponent(1, "SELECT ID, Note FROM Items WHERE ID<3 ORDER BY ID", 2);
    database.AddComponent(1, "SELECT Name FROM Items WHERE ID=3", 3);
    database.AddComponent(1, "SELECT ID, Note FROM Items WHERE ID<3 ORDER BY ID", 4);
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<tr>\n<td >ID</td>\n<td >1</td><td >2</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<tr>\n<td >Note</td>\n<td >-</td><td >&nbsp</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<tr>\n<td >b &amp; &lt;c&gt;</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<tr><td >ID: 1 Note: - </td></tr>\n<tr><td >ID: 2 Note:  </td></tr>\n"));
}

TEST_F(ReportPageTest, ChildrenAreWrittenOncePerParentRowWithItsValues)
{
    database.AddStyle(2, "TC");
    database.AddStyle(3, "A");
    database.AddReport(1, "tree", "Tree");
    const int parent = database.AddComponent(1, "SELECT ID, Name FROM Items ORDER BY ID", 2, 5);
    const int child = database.AddComponent(1, "SELECT Qty FROM Items", 1, 0, 5, "", "", "", "ID=%ID%");
    database.AddComponent(1, "SELECT Name FROM Items WHERE ID=%ParentSql.ID%", 3, 0, 5);
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<tr><td >1</td><td >a</td></tr>\n<tr><td colspan=2 >\n<table >\n<tr><td >Qty</td>"
                              "</tr>\n<tr><td >10</td></tr>\n</table>\n"));
    EXPECT_TRUE(page.Contains("<tr><td >20</td></tr>"));
    // A tab component written as a child has a path of its own for each parent row.
    const wxString tabs = wxString::Format("TabAnchorC%dC%dL", parent, child + 1);
    EXPECT_TRUE(page.Contains(tabs + "0" + "0"));
    EXPECT_TRUE(page.Contains(tabs + "2" + "0"));
    EXPECT_EQ(CountOf(engine->GetInitScript(), "switchTab('TabAnchor"), 3);
}

TEST_F(ReportPageTest, CellsNamingChildrenHoldThemWhenTheStyleAllows)
{
    database.AddStyle(2, "TI");
    database.AddReport(1, "cells", "Cells");
    database.AddComponent(1, "SELECT ID, 7 AS Child FROM Items WHERE ID=1", 2, 0, -1, "", ",I");
    database.AddComponent(1, "SELECT 'inner' AS X FROM Items WHERE ID=%ParentSql.ID%", 1, 0, 7);
    database.AddComponent(1, "SELECT 7 AS Child FROM Items WHERE ID=1", 1, 0, -1, "", "I");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<td >\n<table >\n<tr><td >X</td></tr>\n<tr><td >inner</td></tr>\n</table>\n</td>"));
    // Without C or I in the style the cell stays empty and the user is told once per cell.
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, wxString::Format("Component %d has no style flag C or I", 3));
}

TEST_F(ReportPageTest, ACrossTableGroupsRunsOfKeysUnderSortedColumns)
{
    database.Execute("CREATE TABLE [Cross] ([N] LONG, [K] TEXT(5), [H] TEXT(5), [V] TEXT(5), [S] TEXT(5))");
    const char* rows[][4] = {{"a", "10", "x", "s1"}, {"a", "10", "y", "s2"}, {"b", "2", "z", "s3"}, {"a", "9", "<w>", "s4"}};
    for (int i = 0; i < 4; ++i)
        database.Execute(wxString::Format("INSERT INTO [Cross] VALUES (%d, '%s', '%s', '%s', '%s')", i, rows[i][0],
                                          rows[i][1], rows[i][2], rows[i][3]));
    database.AddStyle(2, "B");
    database.AddReport(1, "cross", "Cross");
    database.AddComponent(1, "SELECT K, H, V, S FROM [Cross] ORDER BY N", 2, 0, -1, "", "VK,H,B,S");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<tr><td >K</td>\n<td >10</td>\n<td >2</td>\n<td >9</td>\n<td >S</td>\n</tr>\n"));
    EXPECT_TRUE(page.Contains("<tr><td >a</td><td >xy</td><td >&nbsp;</td><td >&nbsp;</td><td >s2</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<tr><td >b</td><td >&nbsp;</td><td >z</td><td >&nbsp;</td><td >s3</td></tr>\n"));
    EXPECT_TRUE(page.Contains("<tr><td >a</td><td >&nbsp;</td><td >&nbsp;</td><td >&lt;w&gt;</td><td >s4</td></tr>\n"));

    ReportsDatabase other;
    other.AddStyle(2, "B");
    other.AddReport(1, "empty", "Empty");
    other.AddComponent(1, "SELECT 1 AS A, 2 AS B FROM Users WHERE 1=0", 2);
    wxString path;
    CReportEngine empty(other.Get());
    ASSERT_TRUE(empty.RunBySysName({"empty"}, path, false));
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains("<table >\n</table>\n"));
}

TEST_F(ReportPageTest, TabsSpansAndAmountsInWords)
{
    database.AddStyle(2, "A");
    database.AddStyle(3, "SP", "class=s", "(", ")", " | ");
    database.AddStyle(4, "W");
    database.AddReport(1, "texts", "Texts");
    const int tabs = database.AddComponent(1, "SELECT Name FROM Items ORDER BY ID", 2);
    database.AddComponent(1, "SELECT Name, ID FROM Items ORDER BY ID", 3);
    database.AddComponent(1, "SELECT '1234.50' AS Amount, 'RUR' AS Cur FROM Items WHERE ID=1", 4);
    database.AddComponent(1, "SELECT Name FROM Items WHERE ID=0", 2);
    const wxString page = Run(1);
    const wxString path = wxString::Format("C%d", tabs);
    EXPECT_TRUE(page.Contains("<tr><td class=inactiveTab><a class=tabLink id=TabAnchor" + path +
                              "0 href=\"javascript:switchTab('TabAnchor" + path +
                              "0')\" style=\"display: inline-block\">a</a><span style=\"display: none\">a</span>"
                              "<input type=hidden value=Tab" + path + "0></td>"));
    EXPECT_TRUE(page.Contains(">b &amp; &lt;c&gt;</a>"));
    EXPECT_TRUE(page.Contains("<td  class=inactiveTab style=\"width: 20%;\">&nbsp;</td></tr>\n<tr><td  "
                              "class=tabChildCell colspan=4><span id=Tab" + path + "0 style=\"display: none\">"));
    EXPECT_TRUE(engine->GetInitScript().StartsWith("switchTab('TabAnchor" + path + "0');\n"));
    // A tab component without rows still opens its first tab.
    EXPECT_TRUE(page.Contains("class=tabChildCell colspan=1></td></tr>\n"));
    EXPECT_EQ(CountOf(engine->GetInitScript(), "switchTab("), 2);

    EXPECT_TRUE(page.Contains("<span class=s>\n<span>(a)(1)</span> | <span>(a)(2)</span> | "
                              "<span>(b &amp; &lt;c&gt;)(3)</span></span>\n"));
    EXPECT_TRUE(page.Contains(U("<span >\n<b><i>одна тысяча двести тридцать четыре рубля 50 копеек</i></b></span>")));
}

TEST_F(ReportPageTest, BarChartsScaleToTheLargestValueOrTheMaximumColumn)
{
    database.Execute("CREATE TABLE [Bars] ([N] LONG, [L] TEXT(10), [V] DOUBLE, [M] DOUBLE)");
    const double values[] = {50, 10, 1234.56, 7, 0, 3};
    for (int i = 0; i < 6; ++i)
        database.Execute(wxString::Format("INSERT INTO [Bars] VALUES (%d, 'r%d', %s, 200)", i, i,
                                          wxString::FromCDouble(values[i])));
    database.AddStyle(2, "D");
    database.AddReport(1, "bars", "Bars");
    database.AddComponent(1, "SELECT L, V FROM Bars WHERE N<2 ORDER BY N", 2, 0, -1, "", "", "", "", "20,80");
    database.AddComponent(1, "SELECT L, M, V FROM Bars WHERE N<2 ORDER BY N", 2, 0, -1, "", ",M,D");
    database.AddComponent(1, "SELECT L, V FROM Bars ORDER BY N", 2);
    database.AddComponent(1, "SELECT L, V FROM Bars WHERE N=4", 2);
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains("<tr>\n<td  width=20>r0</td>\n<td  width=80><span class=chartBar style=\"width: 100%; "
                              "background-color: #FFAEAE;\">50</span></td></tr>\n"));
    EXPECT_TRUE(page.Contains("<span class=chartBar style=\"width: 20%; background-color: #CACAFF;\">&nbsp;</span>"
                              "<span class=chartInfo>10</span>"));
    EXPECT_TRUE(page.Contains("width: 25%; background-color: #FFAEAE;\">&nbsp;</span><span class=chartInfo>50<"));
    EXPECT_TRUE(page.Contains("width: 5%; background-color: #CACAFF;\">&nbsp;</span><span class=chartInfo>10<"));
    // Colours go round; a point cuts the value; a full length of 0 draws an empty bar.
    EXPECT_TRUE(page.Contains("width: 100%; background-color: #FFFFC4;\">1234.</span>") ||
                page.Contains("background-color: #CCFFCC;\">1234.</span>"));
    EXPECT_TRUE(page.Contains("width: 0%; background-color: #FFAEAE;\">&nbsp;</span><span class=chartInfo>3<"));
    EXPECT_TRUE(page.Contains("width: 0%; background-color: #FFAEAE;\">&nbsp;</span><span class=chartInfo>0<"));

    // A tiny maximum under a huge value: the share is far beyond any whole number, and the bar is
    // drawn full rather than with an overflowed width.
    database.Execute("INSERT INTO [Bars] VALUES (9, 'r9', 1e300, 1e-300)");
    database.AddReport(2, "huge", "Huge");
    database.AddComponent(2, "SELECT L, M, V FROM Bars WHERE N=9", 2, 0, -1, "", ",M,D");
    const wxString huge = Run(2);
    EXPECT_TRUE(huge.Contains("<span class=chartBar style=\"width: 100%; ")) << huge;
}

TEST_F(ReportPageTest, AChartDataFileReadsBackThroughTheViewersReader)
{
    database.Execute("CREATE TABLE [Chart] ([N] LONG, [B] TEXT(10), [S] TEXT(10), [X] TEXT(10), [V] DOUBLE)");
    database.Execute("INSERT INTO [Chart] VALUES (1, 'A', 's1', 'x1', 5)");
    database.Execute("INSERT INTO [Chart] VALUES (2, 'A', 's1', 'x2', 7.5)");
    database.Execute("INSERT INTO [Chart] VALUES (3, 'A', 's;2', 'x2', 1)");
    database.Execute("INSERT INTO [Chart] VALUES (4, 'B', 's1', '', Null)");
    database.AddStyle(2, "G", "", "", "", "class=go");
    database.AddReport(1, "chart", "Chart 10%+");
    database.AddParameter(1, "Place", "INT", U("Склад").utf8_str(), "", true);
    database.AddComponent(1, "SELECT B AS SerieName, S AS SubValueName, X AS XValueName, V FROM Chart ORDER BY N", 2,
                          0, -1, U("Выручка").utf8_str());
    database.AddComponent(1, "SELECT B AS SerieName, S AS SubValueName, X AS XValueName, V FROM Chart WHERE N=0", 2);
    const wxString page = Run(1, {"3"});

    const wxString name = engine->MakeReportFileName() + U(" данные диаграммы ") +
                          wxString::Format("C%d.txt", database.Count("SELECT Min(ID) FROM ReportComponents"));
    const wxString file = database.Folder() + "/" + name;
    ASSERT_TRUE(wxFileExists(file));
    EXPECT_EQ(ReportsDatabase::ReadFile(file), U("Выручка\n Склад =3\nx1;x2;<>\nA\ns1;s,2\n5;7.5;null;null;1;null\n"
                                                 "B\ns1\nnull;null;null\n"));
    EXPECT_EQ(database.TempFiles().GetFiles().size(), 2u);
    // The link names the file in a form no character of the name can break.
    EXPECT_TRUE(page.Contains("<a class=go href=\"rc:OpenExternDiagram(" ));
    EXPECT_TRUE(page.Contains("Chart%2010%25%2B.htm%20%D0%B4") && page.Contains(U(">Показать график</a>")));
    EXPECT_EQ(CountOf(page, "OpenExternDiagram"), 1);

    ChartData data;
    wxString error;
    ASSERT_TRUE(ReadChartDataFile(file, data, error)) << error;
    EXPECT_EQ(data.title, U("Выручка"));
    ASSERT_EQ(data.categoryLabels.size(), 3u);
    ASSERT_EQ(data.strips.size(), 2u);
    EXPECT_EQ(data.strips[0].seriesNames.size(), 2u);
    // Point-major: x1 of s1 and s,2, then x2 of both.
    EXPECT_EQ(data.strips[0].values, (std::vector<double>{5, 0, 7.5, 1, 0, 0}));
}

TEST_F(ReportPageTest, StopConditionsCommandsAndActionQueries)
{
    std::vector<wxString> commands;
    ReportEngineHooks hooks;
    hooks.runReportCommand = [&](const wxString& command) { commands.push_back(command); };
    SetReportEngineHooks(hooks);
    database.AddStyle(2, "R");
    database.AddStyle(3, "X");
    database.AddStyle(4, "Q");
    database.AddReport(1, "actions", "Actions");
    database.AddComponent(1, "UPDATE Items SET Qty=Qty+1 WHERE ID=1", 4, 0, -1, "Adding");
    database.AddComponent(1, "SELECT 'Report(x,' & ID & ')' FROM Items ORDER BY ID", 3);
    for (const char* condition : {"SELECT False FROM Items WHERE ID=1", "SELECT 0 FROM Items WHERE ID=1",
                                  "SELECT Note FROM Items WHERE ID=1", "SELECT 1 FROM Items WHERE ID=0"})
        database.AddComponent(1, condition, 2);
    database.AddComponent(1, "SELECT 'before stop' AS M FROM Items WHERE ID=1", 1);
    database.AddComponent(1, "SELECT True FROM Items WHERE ID=1", 2);
    database.AddComponent(1, "SELECT 'after stop' AS M FROM Items WHERE ID=1", 1);
    const wxString page = Run(1);
    SetReportEngineHooks({});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(x,1)", "Report(x,2)", "Report(x,3)"}));
    EXPECT_EQ(database.Count("SELECT Qty FROM Items WHERE ID=1"), 11);
    EXPECT_TRUE(page.Contains("<h2>Adding</h2>\n"));
    EXPECT_TRUE(page.Contains("before stop"));
    EXPECT_FALSE(page.Contains("after stop"));
    EXPECT_FALSE(page.Contains("<table >\n</table>"));
}

int g_handlerRuns = 0;
int WriteMarker(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components, CReportTableStylesSet&)
{
    ++g_handlerRuns;
    engine.GetOutput().Write(wxString::Format("<p>handler %d of component %d</p>", g_handlerRuns, components.GetId()));
    return row.GetFieldValue(1).IsNull() ? 0 : 1;
}

TEST_F(ReportPageTest, HandlersRunOncePerRowByNameAndTheLastResultDecides)
{
    database.AddStyle(2, "K");
    database.AddReport(1, "handlers", "Handlers");
    database.AddComponent(1, "SELECT 'priceslist' AS H FROM Items WHERE ID=1", 2);
    database.AddComponent(1, "SELECT 'PricesList' AS H FROM Items WHERE ID=0", 2);
    const int twice = database.AddComponent(1, "SELECT 'PricesList' AS H, Null AS Stop FROM Items WHERE ID<3", 2);
    database.AddComponent(1, "SELECT 'PricesList' AS H, 1 AS Stop FROM Items WHERE ID=1", 2);
    database.AddComponent(1, "SELECT 'not written' AS M FROM Items WHERE ID=1", 1);

    // A name the table lacks is reported; a handler whose page is not part of the program yet
    // leaves a note in its place, once per row.
    wxString page = Run(1, {}, true);
    ASSERT_EQ(GetRecentErrorReports().size(), 1u) << DescribeErrorReports();
    EXPECT_TRUE(GetRecentErrorReports()[0].description.Contains("priceslist"));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/unknown-handler");
    EXPECT_EQ(CountOf(page, "<p class=\"note\">"), 3) << page;
    EXPECT_TRUE(page.Contains("not written"));

    ClearRecentErrorReports();
    ASSERT_TRUE(SetReportHandler("PricesList", &WriteMarker));
    g_handlerRuns = 0;
    page = Run(1, {}, true);
    SetReportHandler("PricesList", nullptr);
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(g_handlerRuns, 3);
    EXPECT_TRUE(page.Contains(wxString::Format("<p>handler 2 of component %d</p>", twice)));
    EXPECT_FALSE(page.Contains("not written"));
    EXPECT_FALSE(SetReportHandler("NoSuchHandler", &WriteMarker));
}

TEST_F(ReportPageTest, StylesWithoutAKindAndMissingStylesAreUnknownTableTypes)
{
    database.AddStyle(2, "CH");
    database.AddReport(1, "kinds", "Kinds");
    database.AddComponent(1, "SELECT ID FROM Items", 2);
    database.AddComponent(1, "SELECT ID FROM Items", 99);
    database.AddComponent(1, "SELECT 'still written' FROM Items WHERE ID=1", 1);
    const wxString page = Run(1, {}, true);
    ASSERT_EQ(GetRecentErrorReports().size(), 2u);
    EXPECT_TRUE(GetRecentErrorReports()[0].description.Contains("CH"));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/errors/unknown-table-type");
    EXPECT_EQ(CountOf(page, "<table >\n</table>\n"), 2);
    EXPECT_TRUE(page.Contains("still written"));
}

TEST_F(ReportPageTest, AFailingComponentEndsItsLevelAndTheParentGoesOn)
{
    database.AddStyle(2, "TC");
    database.AddReport(1, "failing", "Failing");
    database.AddComponent(1, "SELECT ID FROM Items WHERE ID<3 ORDER BY ID", 2, 4);
    database.AddComponent(1, "SELECT Nothing FROM NoTable", 1, 0, 4);
    database.AddComponent(1, "SELECT 'sibling of the failure' FROM Items", 1, 0, 4);
    database.AddComponent(1, "SELECT 'after the parent' AS M FROM Items WHERE ID=1", 1);
    const wxString page = Run(1, {}, true);
    ASSERT_EQ(GetRecentErrorReports().size(), 2u);
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/errors/make-report");
    EXPECT_TRUE(GetRecentErrorReports()[0].additional.Contains("--- SQL ---\nSELECT Nothing FROM NoTable\n"));
    EXPECT_FALSE(page.Contains("sibling of the failure"));
    // Both parent rows were written and the next top-level component too.
    EXPECT_TRUE(page.Contains("<td >2</td>"));
    EXPECT_TRUE(page.Contains("after the parent"));
}

TEST_F(ReportPageTest, HeadingsOnlyAndLineBreaks)
{
    database.AddStyle(2, "TCH");
    database.AddReport(1, "headings", "Headings");
    database.AddComponent(1, "", 1, 3, -1, U("Только заголовок").utf8_str());
    database.AddComponent(1, "SELECT 'child' FROM Items", 1, 0, 3);
    database.AddComponent(1, "", 1, 0, -1, "<br>");
    database.AddComponent(1, "SELECT ID FROM Items WHERE ID=1", 2, 0, -1, "Hidden heading");
    const wxString page = Run(1);
    EXPECT_TRUE(page.Contains(U("<h2>Только заголовок</h2>\n")));
    EXPECT_FALSE(page.Contains("child"));
    EXPECT_TRUE(page.Contains("\n<br>\n"));
    EXPECT_FALSE(page.Contains("Hidden heading"));
}

TEST_F(ReportPageTest, FileNamesAreCleanedAndEveryRunGetsItsOwnFile)
{
    database.AddReport(1, "sales", "Sales 1/2: total?");
    database.AddReport(2, "dated", "Dated");
    database.AddParameter(2, "Day", "DATE", "Day", "", false, true);
    database.AddParameter(2, "Note", "STRING", "Note", "", false, false);
    CReportEngine first(database.Get());
    wxString firstPath, secondPath;
    ASSERT_TRUE(first.RunBySysName({"sales"}, firstPath, false));
    EXPECT_EQ(wxFileName(firstPath).GetFullName(), "Sales 1_2- total--.htm");
    EXPECT_EQ(wxFileName(firstPath).GetPath(), database.Folder());
    CReportEngine second(database.Get());
    ASSERT_TRUE(second.RunBySysName({"sales"}, secondPath, false));
    EXPECT_EQ(wxFileName(secondPath).GetFullName(), "Sales 1_2- total-- (2).htm");
    EXPECT_TRUE(IsReportPageRegistered(firstPath));
    EXPECT_EQ(database.TempFiles().GetFiles().size(), 2u);

    // A refresh writes the same file again.
    database.Execute("UPDATE Reports SET Name='Changed' WHERE ID=1");
    ASSERT_TRUE(first.Refresh());
    EXPECT_EQ(first.GetOutputPath(), firstPath);
    EXPECT_TRUE(ReportsDatabase::ReadFile(firstPath).Contains("<title>Sales 1/2: total?</title>"));

    CReportEngine dated(database.Get());
    wxString datedPath;
    ASSERT_TRUE(dated.RunBySysName({"dated", "#6/22/2011#", "'x'"}, datedPath, false));
    EXPECT_EQ(dated.GetTitleWithParameters(false), "Dated Day 22 06 2011");
    EXPECT_EQ(dated.GetTitleWithParameters(true), "Dated\tDay 22 06 2011");

    // Saved by the user, a page keeps being one, whatever points its name has; the run's pages
    // are told from the user's files by their folder.
    const std::pair<const char*, const char*> saved[] = {
        {"/home/a/Sales", "/home/a/Sales.htm"},           {"/home/a/Articul SH.250", "/home/a/Articul SH.250.htm"},
        {"/home/a/Sales.HTM", "/home/a/Sales.HTM"},       {"/home/a/Sales.html", "/home/a/Sales.html"},
        {"/home/a/notes.txt", "/home/a/notes.txt.htm"},   {"/home/a.b/Sales", "/home/a.b/Sales.htm"},
    };
    for (const auto& [chosen, path] : saved)
        EXPECT_EQ(WithReportPageExtension(chosen), path) << chosen;
    EXPECT_TRUE(IsInReportPageFolder(firstPath));
    EXPECT_FALSE(IsInReportPageFolder(database.Folder() + "/sub/Sales.htm"));
    EXPECT_FALSE(IsInReportPageFolder(wxFileName(database.Folder()).GetPath() + "/Sales.htm"));
}

// The user's save of a page asks whether to replace a file about the file it writes: a name typed
// without ".htm" is written with it, so that is the file asked about (the dialog would have asked
// about the name as typed, or nothing). No brings the dialog back.
TEST_F(ReportPageTest, SavingAPageAsksAboutTheFileItWrites)
{
    const wxString folder = database.Folder();
    const wxString kept = folder + "/kept.htm";
    wxFFile(kept, "w").Write("kept");
    const wxString title = U("Сохранить отчёт как");
    struct Case
    {
        const char* typed;
        int answer;  // to the question; 0: none is asked
        const char* written;
    };
    const Case cases[] = {
        {"kept", ui::IDYES, "kept.htm"},
        {"kept.htm", ui::IDYES, "kept.htm"},
        {"fresh", 0, "fresh.htm"},
        {"kept", ui::IDNO, nullptr},  // the dialog again, then cancelled
    };
    ui::TestResponder& responder = database.Responder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        responder.ClearLog();
        responder.AnswerFile(title, folder + "/" + c.typed);
        if (c.answer != 0)
            responder.Answer(wxString(), c.answer);
        if (!c.written)
            responder.AnswerFileCancel(title);
        const std::optional<wxString> path = ChooseReportSavePath(title, "Sales");
        EXPECT_EQ(path.value_or("(none)"), c.written ? folder + "/" + c.written : wxString("(none)"));
        const std::vector<ui::TestResponder::Question> questions = responder.GetQuestions();
        ASSERT_EQ(questions.size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0)
            EXPECT_EQ(questions[0].text, FormatMessageText("common/confirm-replace-file", kept));
    }
    EXPECT_EQ(ReportsDatabase::ReadFile(kept), "kept");
}

// The page folders of runs that ended without removing them (killed, crashed) go at the next
// start; a running program's, one without the mark of a run and anything else stay.
TEST(ReportPageFolders, TheFoldersOfEndedRunsAreRemoved)
{
    const testsupport::TempFolder parent("pagesweep");
    const auto makeFolder = [&](const char* name, bool marked) {
        const wxString folder = parent.File(name);
        EXPECT_TRUE(wxMkdir(folder));
        wxFFile(folder + "/page.htm", "w").Write("<html></html>");
        if (marked)
            wxFFile(folder + "/.run", "w").Write("");
        return folder;
    };
    const wxString ended = makeFolder("velmora-pages-ended", true);
    const wxString running = makeFolder("velmora-pages-running", true);
    const wxString unmarked = makeFolder("velmora-pages-unmarked", false);
    const wxString other = makeFolder("other-pages", true);
    // The running program holds its mark locked for as long as it runs.
    const int held = ::open((running + "/.run").fn_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // This run's own folder, made where the others are.
    RemoveReportPageFolder();
    wxString previousTemp;
    const bool hadTemp = wxGetEnv("TMPDIR", &previousTemp);
    wxSetEnv("TMPDIR", parent.GetPath());
    const wxString own = GetReportPageFolder();
    hadTemp ? wxSetEnv("TMPDIR", previousTemp) : wxUnsetEnv("TMPDIR");
    ASSERT_TRUE(own.StartsWith(parent.GetPath())) << own;

    RemovePageFoldersOfEndedRuns(parent.GetPath());
    EXPECT_FALSE(wxDirExists(ended));
    EXPECT_TRUE(wxFileExists(running + "/page.htm"));
    EXPECT_TRUE(wxFileExists(unmarked + "/page.htm"));
    EXPECT_TRUE(wxFileExists(other + "/page.htm"));
    EXPECT_TRUE(wxDirExists(own));

    // Once that program has ended, its folder goes at the next start too.
    ::close(held);
    RemovePageFoldersOfEndedRuns(parent.GetPath());
    EXPECT_FALSE(wxDirExists(running));
    EXPECT_TRUE(wxDirExists(own));
    RemoveReportPageFolder();
    EXPECT_FALSE(wxDirExists(own));
}

// A run reads the styles and components once; a rerun reads them again. Runs that share one cache of definitions
// (the steps of one computation) keep what the first of them read.
TEST_F(ReportPageTest, EveryRunReadsTheDefinitionsAgainUnlessItsStepsShareThem)
{
    database.AddStyle(2, "T", "class=\"before\"");
    database.AddReport(1, "styled", "Styled");
    database.AddComponent(1, "SELECT Name FROM Items WHERE ID=1", 2);
    CReportEngine window(database.Get());
    wxString path;
    ASSERT_TRUE(window.RunBySysName({"styled"}, path, false));
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains("class=\"before\""));
    database.Execute("UPDATE ReportTableStyles SET TableAttributes='class=\"after\"' WHERE ID=2");
    database.Execute("UPDATE ReportComponents SET [SQL]='SELECT Name FROM Items WHERE ID=3' WHERE ReportID=1");
    ASSERT_TRUE(window.Refresh());
    const wxString again = ReportsDatabase::ReadFile(path);
    EXPECT_TRUE(again.Contains("class=\"after\"")) << again;
    EXPECT_TRUE(again.Contains("b &amp; &lt;c&gt;")) << again;

    // Steps without a page that share one cache: the second step still sees the style the first
    // one read, an action query, although it has been changed meanwhile.
    database.AddStyle(3, "Q");
    database.AddReport(2, "step", "Step");
    database.AddComponent(2, "INSERT INTO Items (ID, Name) VALUES (9, 'step')", 3);
    CReportDefinitionCache definitions;
    for (int step = 0; step < 2; ++step)
    {
        CReportEngine engine(database.Get());
        engine.ShareDefinitions(&definitions);
        EXPECT_TRUE(engine.RunWithoutPage({"step"}));
        database.Execute("UPDATE ReportTableStyles SET Flags='T' WHERE ID=3");
    }
    EXPECT_EQ(SelectInt(database.Get(), "SELECT Count(*) FROM Items WHERE Name='step'"), 2);
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
}

TEST_F(ReportPageTest, RunningBySysNameAsksOnlyForWhatIsMissing)
{
    database.AddReport(1, "three", "Three");
    for (const char* name : {"A", "B", "C"})
        database.AddParameter(1, name, "INT");
    FakeReportDialogs& dialogs = database.Dialogs();
    dialogs.answerSheet = [](CReportParamSheet& sheet) {
        for (ReportParamPage& page : sheet.pages)
            page.slots[0]->SetValue("9");
        return true;
    };
    wxString path;
    CReportEngine engine(database.Get());
    // Only the name: the sheet, no warning.
    ASSERT_TRUE(engine.RunBySysName({"three"}, path, false));
    EXPECT_EQ(dialogs.sheetsShown, 1);
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
    EXPECT_EQ(engine.GetReportCommand(false), "Report(three,9,9,9)");
    // All values and no asking: no dialog; five values for three parameters: the rest ignored.
    ASSERT_TRUE(engine.RunBySysName({"three", "1", "2", "3", "4", "5"}, path, false));
    EXPECT_EQ(dialogs.sheetsShown, 1);
    EXPECT_EQ(engine.GetReportCommand(true), "ReportAskParameters(three,1,2,3)");
    // Too few: a warning, then the sheet.
    ASSERT_TRUE(engine.RunBySysName({"three", "1"}, path, false));
    EXPECT_EQ(dialogs.sheetsShown, 2);
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, U("Указаны не все параметры отчёта. Укажите остальные значения."));
    // Cancelled sheet: no page.
    dialogs.answerSheet = nullptr;
    EXPECT_FALSE(engine.RunBySysName({"three"}, path, false));
    // An unknown name.
    EXPECT_FALSE(engine.RunBySysName({"nonesuch"}, path, false));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].description, U("Отчёт «nonesuch» не найден."));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/errors/report_not_found_by_sys_name");
}

TEST_F(ReportPageTest, HiddenParametersAreNeverMissingValues)
{
    database.AddReport(1, "editor", "Editor");
    database.AddParameter(1, "Month", "INT");
    database.AddParameter(1, "Year", "INT");
    database.AddParameter(1, "TableName", "TEXT", "", "CurrencyRates", false, false, "", "", true);
    database.AddComponent(1, "SELECT %TableName% AS T, %Month% AS M FROM Users WHERE Login='boss'", 1);
    wxString path;
    CReportEngine engine(database.Get());
    ASSERT_TRUE(engine.RunBySysName({"editor", "3", "2011"}, path, false));
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
    EXPECT_EQ(database.Dialogs().sheetsShown, 0);
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains("<td >CurrencyRates</td><td >3</td>"));
    // A missing value of a parameter the user is asked for is still missing.
    EXPECT_FALSE(engine.RunBySysName({"editor", "3"}, path, false));
    EXPECT_EQ(database.Responder().GetQuestions().size(), 1u);
}

TEST_F(ReportPageTest, TheChooserRunsTheChosenReportOrSavesItWhereTheUserSays)
{
    database.AddReport(4, "chosen", "Chosen");
    FakeReportDialogs& dialogs = database.Dialogs();
    wxString path;
    CReportEngine engine(database.Get());
    EXPECT_FALSE(engine.ChooseAndRun(path));

    dialogs.chosenReport = 4;
    ASSERT_TRUE(engine.ChooseAndRun(path));
    EXPECT_EQ(wxFileName(path).GetFullName(), "Chosen.htm");
    EXPECT_EQ(dialogs.busy, 0);

    dialogs.saveToFile = true;
    EXPECT_FALSE(engine.ChooseAndRun(path));
    EXPECT_EQ(engine.GetReportId(), -1);
    dialogs.savePath = database.Folder() + "/saved.html";
    ASSERT_TRUE(engine.ChooseAndRun(path));
    EXPECT_EQ(path, dialogs.savePath);
    EXPECT_EQ(dialogs.suggestedNames.back(), "Chosen.htm");
    EXPECT_TRUE(wxFileExists(path));
    // A saved page is the user's file, not a temporary one.
    EXPECT_EQ(database.TempFiles().GetFiles().size(), 1u);
}

TEST_F(ReportPageTest, TheReportListAndTheMenuHandTheirPageToTheWindowThatShowsIt)
{
    database.AddReport(4, "listed", "Listed");
    database.AddComponent(4, "SELECT Name FROM Items WHERE ID=1", 1);
    std::vector<wxString> events;
    ReportEngineHooks hooks;
    hooks.assistantEvent = [&](const wxString& kind, const wxString& text, const auto&) {
        events.push_back(kind + ":" + text);
    };
    SetReportEngineHooks(hooks);
    std::vector<wxString> shown;
    std::unique_ptr<CReportEngine> kept;
    // No window to show a page in: nothing is offered and nothing runs.
    EXPECT_FALSE(HasReportPageShower());
    SetReportPageShower([&](std::unique_ptr<CReportEngine> engine, const wxString& path) {
        shown.push_back(path);
        kept = std::move(engine);
    });
    database.Dialogs().chosenReport = 4;
    EXPECT_TRUE(RunReportList(database.Get()));
    EXPECT_TRUE(RunReportMenuItem(database.Get(), 4));
    database.Dialogs().chosenReport = -1;
    EXPECT_FALSE(RunReportList(database.Get()));
    SetReportPageShower(nullptr);
    SetReportEngineHooks({});

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_TRUE(ReportsDatabase::ReadFile(shown[1]).Contains("<td >a</td>"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetOutputPath(), shown[1]);
    EXPECT_EQ(events, (std::vector<wxString>{"command:id_reports_list_all", "make_report:listed",
                                             "command:id_reports_make_by_id", "make_report:listed",
                                             "command:id_reports_list_all"}));
}

TEST_F(ReportPageTest, APageThatCannotBeWrittenIsReportedAndGivesNoPath)
{
    database.AddReport(4, "nowhere", "Nowhere");
    database.Dialogs().chosenReport = 4;
    database.Dialogs().saveToFile = true;
    database.Dialogs().savePath = database.Folder() + "/no/such/folder/page.htm";
    wxString path;
    CReportEngine engine(database.Get());
    EXPECT_FALSE(engine.ChooseAndRun(path));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_TRUE(GetRecentErrorReports()[0].description.Contains("page.htm"));
    EXPECT_EQ(GetRecentErrorReports()[0].errorCode, "re/cannot-open-file-write");
}

} // namespace
