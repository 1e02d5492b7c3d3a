// The staff work calendar on the demonstration database with work days of its own.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

size_t Count(const wxString& text, const wxString& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

wxString Calendar(ShippedDatabase& shipped, const char* from, const char* to)
{
    CReportEngine engine(shipped.Get());
    wxString path;
    EXPECT_TRUE(engine.RunBySysName({"work_team", from, to}, path, false)) << DescribeErrorReports();
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
    return ReportsDatabase::ReadFile(path);
}

TEST(StaffCalendar, MonthBandsDaysAndWorkDays)
{
    RegisterReportPages();
    ShippedDatabase shipped;
    db::Database& database = shipped.Get();
    // Saturday 26 January and Monday 28 January 2030: employee 1 works the Saturday only.
    database.Execute("INSERT INTO WorkDays ([Day], EmployeeID, SessionID) VALUES (#1/26/2030#, 1, 2)");
    database.Execute("UPDATE Employees SET DismissDate=#1/1/2030# WHERE ID=7");
    const int employees = SelectInt(database, "SELECT Count(*) FROM Employees");

    // 25 January to 5 February: bands of 7 and 5 days, 12 day columns.
    const wxString page = Calendar(shipped, "#1/25/2030#", "#2/5/2030#");
    EXPECT_TRUE(page.Contains(wxString::Format("class=\"big_box\" style=\"position: relative; width: %dpx; height: "
                                               "%dpx;\"",
                                               30 * 12 + 237, 30 * (employees + 2))));
    EXPECT_TRUE(page.Contains("class=\"cell_month\" style=\"position: absolute; width: 210px; height: 30px; left: "
                              "0px; top: 0px \">\n" + MonthName(1) + " 2030"));
    EXPECT_TRUE(page.Contains("class=\"cell_month\" style=\"position: absolute; width: 150px; height: 30px; left: "
                              "210px; top: 0px \">\n" + MonthName(2) + " 2030"));
    EXPECT_EQ(Count(page, "onmousedown=\"mdown(this, 1, "), 12u);
    EXPECT_TRUE(page.Contains("mdown(this, 1, '#1/26/2030#')\" onmousemove=\"onmmove(this, 1, '#1/26/2030#')\" "
                              "class=\"cell_day_we_work\""));
    EXPECT_TRUE(page.Contains("mdown(this, 1, '#1/28/2030#')\" onmousemove=\"onmmove(this, 1, '#1/28/2030#')\" "
                              "class=\"cell_day_wd_empty\""));
    EXPECT_TRUE(page.Contains("rc:OpenForm(employees,ID=1)"));
    // The dismissed employee has no row.
    EXPECT_FALSE(page.Contains("rc:OpenForm(employees,ID=7)"));
    EXPECT_TRUE(page.Contains(U("title=\"26.01.2030 ")));

    // A period of one day shows three weeks from it.
    EXPECT_EQ(Count(Calendar(shipped, "#1/25/2030#", "#1/25/2030#"), "onmousedown=\"mdown(this, 1, "), 21u);
    // A period that ends before it begins: the names without days.
    const wxString none = Calendar(shipped, "#2/5/2030#", "#1/25/2030#");
    EXPECT_EQ(Count(none, "onmousedown"), 0u);
    EXPECT_TRUE(none.Contains("rc:OpenForm(employees,ID=1)"));
}

} // namespace
