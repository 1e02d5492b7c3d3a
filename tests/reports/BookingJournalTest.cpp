// The booking journal of a day on the demonstration database with a fixture day of its own: which
// master column and row each visit lands in, the visits that are not placed, the takings, the
// notices of a day that cannot be drawn, and the month calendar.
#include <gtest/gtest.h>

#include <wx/regex.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "reports/BookingJournal.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// A Thursday far from the demonstration's days: shift 1 ("Будни", 9 to 21) through its work days.
const char* const kDay = "#3/14/2030#";

class BookingJournalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterReportPages();
        Execute("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#3/14/2030#, 1, 1)");
        Execute("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#3/14/2030#, 2, 1)");
        goods = SelectString(shipped.Get(), "SELECT TOP 1 Articul FROM Products WHERE IsService=False AND TypeID=10");
        ASSERT_FALSE(goods.empty());
    }

    void Execute(const wxString& sql) { shipped.Get().Execute(sql); }

    void AddVisit(int id, const char* time, const char* duration, int employee, int client)
    {
        Execute(wxString::Format("INSERT INTO SalesMaster (ID, [Time], Duration, EmployeeID, ClientID) VALUES (%d, "
                                 "#3/14/2030 %s#, %s, %d, %d)",
                                 id, time, duration, employee, client));
    }
    void AddLine(int visit, const char* time, int employee, const wxString& articul, double quantity, double income)
    {
        Execute(wxString::Format("INSERT INTO Sales ([Number], [Time], EmployeeID, ProductArticul, Quantity, "
                                 "UnitQuantity, Income) VALUES (%d, #3/14/2030 %s#, %d, '%s', %g, %g, %g)",
                                 visit, time, employee, articul, quantity, quantity, income));
    }

    wxString Page(const char* day)
    {
        CReportEngine engine(shipped.Get());
        wxString path;
        EXPECT_TRUE(engine.RunBySysName({"plan_sales", day}, path, false)) << DescribeErrorReports();
        EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
        const wxString page = ReportsDatabase::ReadFile(path);
        if (getenv("DUMP_PAGE"))
            printf("%s\n", page.utf8_str().data());
        return page;
    }

    ShippedDatabase shipped;
    wxString goods;
};

TEST_F(BookingJournalTest, PlacesEachVisitInItsMastersColumnAtItsTime)
{
    // The columns come by job, then name: master 2 in column 0, master 1 in column 1, each
    // (1000 − 60) / 2 = 470 px wide; rows of 40 px from top 50, 10:00 being the third row.
    AddVisit(9001, "10:00:00", "#1:00:00#", 2, 5);        // a booking of an hour
    AddVisit(9002, "12:00:00", "Null", 1, 5);             // served: one service
    AddLine(9002, "12:00:00", 1, U("У-001"), 1, 1500);
    AddVisit(9006, "14:00:00", "#0:30:00#", 1, 12);       // goods only: a marker
    AddLine(9006, "14:00:00", 1, goods, 2.5, 300);
    AddVisit(9003, "21:30:00", "Null", 1, 12);            // after working time, master of the day
    AddVisit(9004, "11:00:00", "Null", 3, 12);            // master without a column
    AddVisit(9005, "22:00:00", "Null", 3, 12);            // both: not listed at all
    AddVisit(9007, "16:00:00", "#0:00:00#", 2, 7);        // a booking of no length
    const wxString page = Page(kDay);

    EXPECT_TRUE(page.Contains(U("SessionName.innerHTML = \"Будни\"")));
    // 24 half-hour rows from 9:00: the grid box is 24 × 40 + 140 high.
    EXPECT_TRUE(page.Contains("class=\"big_box\" style=\"position: relative; width: 1000px; height: 1100px;\""));
    EXPECT_TRUE(page.Contains("rc:PlanSaleNew(2, 20300314203000)"));
    EXPECT_FALSE(page.Contains("rc:PlanSaleNew(2, 20300314210000)"));

    // The booking: column 0 (left 60 + 3), from 10:00 (top 130 − 1) to 10:59:59 (row 10:30 at 170,
    // 39 px into it): 80 px high; the appointment texts on its icons.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"position: absolute; width: 453px; height: 80px; left: 63px; "
                              "top: 129px\""));
    EXPECT_TRUE(page.Contains(U("edit.gif\" title=\"Открыть предварительную запись\"")));
    // The served visit without a length: 15 px at 12:00 in column 1; the lamp names the client's
    // other master of the day with the number and time of that visit.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"position: absolute; width: 453px; height: 15px; left: 533px; "
                              "top: 289px\""));
    EXPECT_TRUE(page.Contains(U("edit.gif\" title=\"Открыть карточку обслуживания\"")));
    // A booking of no length is drawn at its start too (16:00, the fifteenth row), not listed as
    // outside the working time.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"position: absolute; width: 453px; height: 15px; left: 63px; "
                              "top: 609px\""));
    EXPECT_EQ(page.find("<td class=\"cell_border\">9007</td>"), wxString::npos);
    EXPECT_TRUE(page.Contains(U("\n № 9001( 10:00 )\"></img>")));
    EXPECT_TRUE(page.Contains(U("\n № 9002( 12:00 )\"></img>")));
    EXPECT_TRUE(page.Contains(U("1500р</span>")));
    // Goods only: a marker 30 px left of the card's right edge; its tooltip gives the quantity.
    EXPECT_TRUE(page.Contains("class=\"task_product\"  style=\"z-index: 2; position: absolute; left: 956px; top: "
                              "449px\""));
    EXPECT_TRUE(page.Contains(" 2.5"));
    // Takings per master: master 2 has none, master 1 1500 of services and 300 of goods.
    EXPECT_TRUE(page.Contains("left: 60px; top: 1010px\" >&nbsp;</div>"));
    EXPECT_TRUE(page.Contains("left: 530px; top: 1010px\" >1500</div>"));
    EXPECT_TRUE(page.Contains("left: 530px; top: 1040px\">300</div>"));

    // Not placed: 9003 after working time, 9004 of a master outside the shift; 9005 nowhere.
    const size_t outOfTime = page.find(U("Карточки не вошедшие в рабочее время:"));
    const size_t outOfShift = page.find(U("Карточки мастеров, не входящих в смену:"));
    ASSERT_NE(outOfTime, wxString::npos);
    ASSERT_NE(outOfShift, wxString::npos);
    const size_t row9003 = page.find("<td class=\"cell_border\">9003</td>");
    const size_t row9004 = page.find("<td class=\"cell_border\">9004</td>");
    EXPECT_TRUE(outOfTime < row9003 && row9003 < outOfShift && outOfShift < row9004);
    EXPECT_EQ(page.find(">9005<"), wxString::npos);
    EXPECT_TRUE(page.Contains("out_sales_warning.innerHTML"));
}

// What a salon's style sheet and script rely on: the journal's pieces with their classes, ids,
// positions and click_card calls, in the page's order; from the last row of the grid to the list
// of visits not placed, the header, the takings and the cards follow each other with nothing
// between them. The pictures are the program's resources wherever the program lies.
TEST_F(BookingJournalTest, ThePageIsTheJournalsMarkupInItsOrder)
{
    AddVisit(9001, "10:00:00", "#1:00:00#", 2, 5); // a booking of an hour, column 0
    AddVisit(9002, "12:00:00", "Null", 1, 5);      // served, column 1; the same client
    AddLine(9002, "12:00:00", 1, U("У-001"), 1, 1500);
    AddVisit(9004, "11:00:00", "Null", 3, 12);     // a master without a column
    wxString page = Page(kDay);
    wxRegEx picture("src=\"file://[^\"]*/resources/([a-z_]+\\.gif)\"");
    ASSERT_TRUE(picture.IsValid());
    EXPECT_GT(picture.ReplaceAll(&page, "src=\"resources/\\1\""), 0);

    const auto name = [this](const char* sql) { return SelectString(shipped.Get(), sql); };
    const wxString master1 = name("SELECT NameForList FROM EmployeesQuery WHERE ID=1");
    const wxString master2 = name("SELECT NameForList FROM EmployeesQuery WHERE ID=2");
    const wxString master3 = name("SELECT NameForList FROM EmployeesQuery WHERE ID=3");
    const wxString client5 = name("SELECT ClientNameForList FROM SalesAppointmentsQuery WHERE ID=9001");
    const wxString client12 = name("SELECT ClientNameForList FROM SalesAppointmentsQuery WHERE ID=9004");
    const wxString service = name("SELECT ProductName FROM SalesReportQuery WHERE [Number]=9002");
    const wxString product = name("SELECT ProductName FROM SalesAppointmentsQuery WHERE ID=9002");
    ASSERT_FALSE(master1.empty() || master2.empty() || client5.empty() || service.empty());

    // A booking cell of the grid: master, slot, left, top, time.
    const auto slot = [](int master, const char* time, int left, int top) {
        const wxString digits = wxString(time).Left(2) + wxString(time).Right(2);
        return wxString::Format(U("<div onClick=\"window.navigate('rc:PlanSaleNew(%d, 20300314%s00)')\" class=\"cell\" "
                                  "style=\"position: absolute; width: 470px; height: 40px; left: %dpx; top: %dpx\" "
                                  "title=\"Записать клиента на %s\">\n</div>\n"),
                                master, digits, left, top, time);
    };
    const wxString cardHead = "<table style=\"width: 100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"left\">\n" +
                              GetMessageText("common/number");
    const auto links = [](int visit, const char* edit, const char* remove, const char* align) {
        return wxString::Format(U("<a href=\"rc:PlanSaleSale(%d)\"><img %ssrc=\"resources/edit.gif\" title=\"%s\"></img></a>"
                                  "<a href=\"rc:PlanSaleDelete(%d)\"><img %ssrc=\"resources/delete.gif\" title=\"%s\"></img></a>"),
                                visit, align, U(edit), visit, align, U(remove));
    };
    const wxString lamp = "<img src=\"resources/lamp.gif\" title=\"" + GetMessageText("re/edit-masters-card") + "\n\n";
    const std::vector<wxString> pieces = {
        U("<script>document.all.SessionName.innerHTML = \"Будни\";</script><table  cellspacing=0 "),
        "</table>\n<br><div class=\"big_box\" style=\"position: relative; width: 1000px; height: 1100px;\">"
        "<div class=\"cell\" style=\"position: absolute; width: 60px; height: 40px; left: 0px; top: 50px \">\n09:00\n</div>\n" +
            slot(2, "09:00", 60, 50) + slot(1, "09:00", 530, 50) +
            "<div class=\"cell\" style=\"position: absolute; width: 60px; height: 40px; left: 0px; top: 90px \">\n09:30\n</div>\n",
        slot(1, "20:30", 530, 970) +
            "<div class=\"tab_head\" style=\"position: absolute; width: 60px; height: 53px; left: 0px; top: 0px\">&nbsp;</div>\n"
            "<div id=\"main\" class=\"header_box\" style=\"position: absolute; left : 60px; width: 940px; height: 53px; top : 0px\">"
            "<div class=\"tab_head\" style=\"position: absolute; width: 470px; height: 53px; left: 0px; top: 0px;overflow:hidden\">" +
            master2 +
            "</div>\n<div class=\"tab_head\" style=\"position: absolute; width: 470px; height: 53px; left: 470px; top: "
            "0px;overflow:hidden\">" +
            master1 + "</div>\n</div>\n" +
        U("<div class=\"tab_foot\" style=\"position: absolute; width: 60px; height: 30px; left: 0px; top: 1010px\">Услуги</div>\n"
          "<div class=\"tab_foot\" style=\"position: absolute; width: 470px; height: 30px; left: 60px; top: 1010px\" >&nbsp;</div>\n"
          "<div class=\"tab_foot\" style=\"position: absolute; width: 470px; height: 30px; left: 530px; top: 1010px\" >1500</div>\n"
          "<div class=\"tab_foot\" style=\"position: absolute; width: 60px; height: 30px; left: 0px; top: 1040px\">Товары</div>\n"
          "<div class=\"tab_foot\" style=\"position: absolute; width: 470px; height: 30px; left: 60px; top: 1040px\">&nbsp;</div>\n"
          "<div class=\"tab_foot\" style=\"position: absolute; width: 470px; height: 30px; left: 530px; top: 1040px\">&nbsp;</div>\n") +
        "<div onclick=\"click_card(this)\" class=\"task\" style=\"position: absolute; width: 453px; height: 80px; left: 63px; "
        "top: 129px\">\n" + cardHead + "9001\n</td><td align=\"right\">\n" + lamp + master1 + U("\n № 9002( 12:00 )\"></img>") +
            links(9001, "Открыть предварительную запись", "Удалить предварительную запись", "") +
            "</td></tr></table>\n<div class=\"task_line\">" + client5 + "</div>\n</div>\n" +
        "<div onclick=\"click_card(this)\" class=\"task\" style=\"position: absolute; width: 453px; height: 15px; left: 533px; "
        "top: 289px\">\n" + cardHead + "9002\n</td><td align=\"right\">\n" + lamp + master2 + U("\n № 9001( 10:00 )\"></img>") +
            links(9002, "Открыть карточку обслуживания", "Удалить карточку обслуживания", "") +
            "</td></tr></table>\n<div class=\"task_line\">" + client5 + "</div>\n" +
            (product.empty() ? wxString() : "<div class=\"task_line\">" + product + "</div>\n") + "<nobr><span title=\"" +
            service + U("\"><img src=\"resources/service_icon.gif\"></img>1500р</span></nobr>\n</div>\n") +
        U("</div>\n<a name=\"out_sales_table\"></a><script>document.all.out_sales_warning.innerHTML = \"* есть карточки, не "
          "вошедшие в смену\";</script><br><b>Карточки мастеров, не входящих в смену:</b><br><br><table class=\"table_border\" "
          "style=\"width: 1000px\" cellspacing=\"0\" cellpadding=\"4\"><tr><td class=\"cell_border\" "
          "style=\"width:10%\"><strong>№</strong></td>"),
        "<tr><td class=\"cell_border\">9004</td><td class=\"cell_border\">11:00</td><td class=\"cell_border\">" + master3 +
            "</td><td class=\"cell_border\">" + client12 +
            "</td><td class=\"cell_border\">&nbsp;</td><td class=\"cell_border\"><div>&nbsp;</div>\n</td><td "
            "class=\"cell_border\">" +
            links(9004, "Открыть карточку обслуживания", "Удалить карточку обслуживания", "align=\"left\" ") +
            "</td></tr></table>",
    };
    size_t at = 0;
    for (const wxString& piece : pieces)
    {
        const size_t found = page.find(piece, at);
        ASSERT_NE(found, wxString::npos) << "not found after " << at << ":\n" << piece << "\nin\n" << page.Mid(at);
        at = found + piece.length();
    }
    EXPECT_FALSE(page.Mid(at).Contains("class=\"")) << page.Mid(at);
    // Each card answers a click through the report's own function.
    size_t cards = 0;
    for (size_t next = page.find("onclick=\"click_card(this)\""); next != wxString::npos;
         next = page.find("onclick=\"click_card(this)\"", next + 1))
        ++cards;
    EXPECT_EQ(cards, 2u);
}

TEST_F(BookingJournalTest, DayWithoutAShiftOrWithWrongConstantsSaysSo)
{
    // No work day, no calendar row: the shift is unnamed and no grid is drawn.
    const wxString empty = Page("#3/15/2030#");
    EXPECT_TRUE(empty.Contains(U("SessionName.innerHTML = \"не указан!\"")));
    EXPECT_TRUE(empty.Contains(U("<p>Не сформирована смена</p><div id=\"main\"></div>")));
    EXPECT_FALSE(empty.Contains("class=\"big_box\""));

    // A shift whose end hour is 24 is no time of day.
    Execute("INSERT INTO Sessions (Name, FromHour, ToHour) VALUES ('Ночь', 20, 24)");
    Execute("INSERT INTO Calendar ([Day], SessionID) SELECT #3/14/2030#, Max(ID) FROM Sessions");
    EXPECT_TRUE(Page(kDay).Contains(U("<p>Неверно указаны константы временных интервалов журнала.</p>")));
    // One that ends where it begins has no interval.
    Execute("UPDATE Sessions SET FromHour=10, ToHour=10 WHERE Name='Ночь'");
    EXPECT_TRUE(Page(kDay).Contains(U("<p>Не заданы временные интервалы</p>")));
}

TEST(BookingJournalRows, RowsOfTheWorkingDay)
{
    // 9:00 to 21:00 in half hours: 24 rows; to 21:10 one more of ten minutes at full height.
    EXPECT_EQ(MakeAppointmentRows(9 * 3600, 21 * 3600, 30, 40).size(), 24u);
    const std::vector<CAppointmentTime> longer = MakeAppointmentRows(9 * 3600, 21 * 3600 + 600, 30, 40);
    ASSERT_EQ(longer.size(), 25u);
    EXPECT_EQ(longer.back().to - longer.back().from, 600);
    EXPECT_EQ(longer.back().height, 40);
    EXPECT_EQ(longer.back().top, 50 + 24 * 40);
    EXPECT_TRUE(MakeAppointmentRows(9 * 3600, 0, 30, 40).empty());
    EXPECT_TRUE(MakeAppointmentRows(9 * 3600, 21 * 3600, 0, 40).empty());
    // A row holds its start, not its end.
    EXPECT_TRUE(longer[0].Contains(ole::DateTime(2030, 3, 14, 9, 29, 59)));
    EXPECT_FALSE(longer[0].Contains(ole::DateTime(2030, 3, 14, 9, 30, 0)));
}

TEST(BookingJournalCalendar, MonthInSixWeeksMondayFirst)
{
    ShippedDatabase shipped; // week-day and month names
    // February 2027 begins on a Monday and fills four weeks; two weeks of March follow.
    const wxString february = GetMonthCalendar(ole::DateTime(2027, 2, 10), 1000);
    EXPECT_TRUE(february.Contains("left: 895px;"));
    EXPECT_TRUE(february.Contains(" <tr><td class=\"day_cell\"><a class=\"day_a\" "
                                  "href=\"rc:ReportThisWindow(plan_sales,#2/1/2027#)\">1</a>"));
    EXPECT_TRUE(february.Contains("class=\"day_c\" href=\"rc:ReportThisWindow(plan_sales,#2/10/2027#)\">10<"));
    EXPECT_TRUE(february.Contains("class=\"day_p\" href=\"rc:ReportThisWindow(plan_sales,#3/14/2027#)\">14<"));
    EXPECT_FALSE(february.Contains("#1/31/2027#"));
    // A month that begins on a Sunday starts with six days of the month before.
    const wxString august = GetMonthCalendar(ole::DateTime(2027, 8, 5), 1000);
    EXPECT_TRUE(august.Contains(" <tr><td class=\"day_cell\"><a class=\"day_p\" "
                                "href=\"rc:ReportThisWindow(plan_sales,#7/26/2027#)\">26<"));
    // 31 January goes back to 31 December and on to the last day of February.
    const wxString january = GetMonthCalendar(ole::DateTime(2028, 1, 31), 1000);
    EXPECT_TRUE(january.Contains("rc:ReportThisWindow(plan_sales,#12/31/2027#)\">&lt;&lt;"));
    EXPECT_TRUE(january.Contains("rc:ReportThisWindow(plan_sales,#2/29/2028#)\">&gt;&gt;"));
    // Saturday and Sunday are red in the week-day row only.
    EXPECT_TRUE(january.Matches("*style=\"color:red\"*style=\"color:red\"*"));
    EXPECT_FALSE(january.Matches("*style=\"color:red\"*style=\"color:red\"*style=\"color:red\"*"));
    // Today is marked wherever it stands among the 42 days.
    const ole::DateTime today = ole::DateTime::Today();
    EXPECT_TRUE(GetMonthCalendar(today, 1000).Contains("<td class=\"day_cell_current\">"));
}

} // namespace
