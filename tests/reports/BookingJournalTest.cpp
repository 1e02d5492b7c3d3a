// The booking journal of a day on the demonstration database with a fixture day of its own: which
// master column and row each visit lands in, the visits that are not placed, the takings, the
// notices of a day that cannot be drawn, and the month calendar.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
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
    // 24 half-hour rows from 9:00 of 40 px, the masters' columns 470 px wide: the grid box is
    // 24 × 40 + 140 high; each row holds its time and, per master, the link that books him then.
    EXPECT_TRUE(page.Contains("class=\"big_box\" style=\"position: relative; width: 1000px; height: 1100px;\""));
    EXPECT_TRUE(page.Contains("grid-template-columns: 60px repeat(2, 470px); grid-auto-rows: 40px;"));
    const wxString row2030 = U("<div class=\"cell\">20:30</div><a class=\"cell\" href=\"rc:PlanSaleNew(2, 20300314203000)\" "
                               "title=\"Записать клиента на 20:30\"></a><a class=\"cell\" href=\"rc:PlanSaleNew(1, "
                               "20300314203000)\" title=\"Записать клиента на 20:30\"></a>\n");
    EXPECT_TRUE(page.Contains(row2030));
    EXPECT_FALSE(page.Contains("rc:PlanSaleNew(2, 20300314210000)"));
    size_t slots = 0;
    for (size_t at = page.find("rc:PlanSaleNew("); at != wxString::npos; at = page.find("rc:PlanSaleNew(", at + 1))
        ++slots;
    EXPECT_EQ(slots, 48u);
    // The masters' names head their columns in the same order.
    EXPECT_TRUE(page.Matches(U("*<div id=\"main\" class=\"header_box\"*><div class=\"tab_head\">*</div>"
                               "<div class=\"tab_head\">*</div></div>*")));
    // Cards react to a click through one listener of the page, not a script of their own.
    EXPECT_FALSE(page.Lower().Contains("onclick"));
    EXPECT_TRUE(page.Contains("closest(\".task, .task_product\")"));

    // The booking: column 0 (left 60 + 3), from 10:00 (top 130 − 1) to 10:59:59 (row 10:30 at 170,
    // 39 px into it): 80 px high; the appointment texts on its icons.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"width: 453px; height: 80px; left: 63px; top: 129px\""));
    EXPECT_TRUE(page.Contains(U("<a class=\"icon edit\" href=\"rc:PlanSaleSale(9001)\" title=\"Открыть предварительную "
                                "запись\"></a><a class=\"icon delete\" href=\"rc:PlanSaleDelete(9001)\" title=\"Удалить "
                                "предварительную запись\"></a></span>№9001</div>")));
    // The served visit without a length: 15 px at 12:00 in column 1; the lamp names the client's
    // other master of the day with the number and time of that visit.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"width: 453px; height: 15px; left: 533px; top: 289px\""));
    EXPECT_TRUE(page.Contains(U("<a class=\"icon edit\" href=\"rc:PlanSaleSale(9002)\" title=\"Открыть карточку "
                                "обслуживания\"></a><a class=\"icon delete\" href=\"rc:PlanSaleDelete(9002)\" "
                                "title=\"Удалить карточку обслуживания\"></a>")));
    // A booking of no length is drawn at its start too (16:00, the fifteenth row), not listed as
    // outside the working time.
    EXPECT_TRUE(page.Contains("class=\"task\" style=\"width: 453px; height: 15px; left: 63px; top: 609px\""));
    EXPECT_EQ(page.find("<td class=\"cell_border\">9007</td>"), wxString::npos);
    EXPECT_TRUE(page.Contains(U("<i class=\"icon lamp\" title=\"")));
    EXPECT_TRUE(page.Contains(U("\n № 9001( 10:00 )\"></i>")));
    EXPECT_TRUE(page.Contains(U("\n № 9002( 12:00 )\"></i>")));
    EXPECT_TRUE(page.Contains(U("<i class=\"icon services\"></i>1500р</span>")));
    // Goods only: a marker 30 px left of the card's right edge, its link opening the card; its
    // tooltip gives the quantity.
    EXPECT_TRUE(page.Contains("class=\"task_product\" style=\"left: 956px; top: 449px\""));
    EXPECT_TRUE(page.Contains("<a class=\"icon goods\" href=\"rc:PlanSaleSale(9006)\""));
    EXPECT_TRUE(page.Contains(" 2.5"));
    // Takings per master, in the columns' order: master 2 has none, master 1 1500 of services and
    // 300 of goods.
    EXPECT_TRUE(page.Contains(U("<div class=\"totals\" style=\"top: 1010px\"><div class=\"tab_foot\">Услуги</div><div "
                                "class=\"tab_foot\">&nbsp;</div><div class=\"tab_foot\">1500</div></div>")));
    EXPECT_TRUE(page.Contains(U("<div class=\"totals\" style=\"top: 1040px\"><div class=\"tab_foot\">Товары</div><div "
                                "class=\"tab_foot\">&nbsp;</div><div class=\"tab_foot\">300</div></div>")));

    // Not placed: 9003 after working time, 9004 of a master outside the shift; 9005 nowhere.
    const size_t outOfTime = page.find(U("Карточки не вошедшие в рабочее время:"));
    const size_t outOfShift = page.find(U("Карточки мастеров, не входящих в смену:"));
    ASSERT_NE(outOfTime, wxString::npos);
    ASSERT_NE(outOfShift, wxString::npos);
    const size_t row9003 = page.find("<td class=\"cell_border\">9003</td>");
    const size_t row9004 = page.find("<td class=\"cell_border\">9004</td>");
    EXPECT_TRUE(outOfTime < row9003 && row9003 < outOfShift && outOfShift < row9004);
    // Their rows keep the links to the card.
    EXPECT_TRUE(page.Contains(U("<a class=\"icon edit\" href=\"rc:PlanSaleSale(9004)\" title=\"Открыть карточку "
                                "обслуживания\"></a><a class=\"icon delete\" href=\"rc:PlanSaleDelete(9004)\"")));
    EXPECT_EQ(page.find(">9005<"), wxString::npos);
    EXPECT_TRUE(page.Contains("out_sales_warning.innerHTML"));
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
