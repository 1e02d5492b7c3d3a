// The rerun command and the compatible reports: values by name and the conversions between a
// day, a month and a period.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/ErrorReport.h"
#include "reports/ReportEngine.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class CompatibleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Group 1: the current reports and one by day; group 2: by period and by month.
        database.AddReport(1, "by_day", "By day", "", "", "", 1);
        database.AddParameter(1, "Day", "DATE", "Day", "", false, true);
        database.AddReport(2, "other_day", "Other day", "", "", "", 1);
        database.AddParameter(2, "Day", "DATE", U("День").utf8_str(), "", false, true);
        database.AddReport(3, "by_period", "By period", "", "", "", 2);
        database.AddParameter(3, "FromDate", "DATE", "From", "", false, true);
        database.AddParameter(3, "ToDate", "DATE", "To", "", false, true);
        database.AddReport(4, "by_month", "By month", "", "", "", 2);
        database.AddParameter(4, "Month", "INT", "M", "", false, true);
        database.AddParameter(4, "Year", "INT", "Y", "", false, true);
        database.AddReport(5, "no_params", "No params", "", "", "", 2);
        database.AddReport(6, "masters", "Masters", "", "", "", 3);
        database.AddParameter(6, "Masters", "INT_MULTI", "Masters", "", false, false);
        database.AddParameter(6, "Day", "DATE", "Day", "", false, false);
    }

    void Load(int reportId, const std::vector<const char*>& values)
    {
        engine.SetReportId(reportId);
        ASSERT_TRUE(engine.LoadReport());
        ASSERT_EQ(engine.ReadParameters(false), 0);
        for (size_t i = 0; i < values.size(); ++i)
            engine.GetParam(static_cast<int>(i)).SetValue(values[i]);
        labels.clear();
        commands.clear();
        engine.GetCompatibleReports(labels, commands);
    }

    ReportsDatabase database;
    CReportEngine engine{database.Get()};
    std::vector<wxString> labels, commands;
};

TEST_F(CompatibleTest, ADayFillsAPeriodAndAnotherDayButNoMonth)
{
    Load(1, {"#6/22/2011#"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(other_day,#6/22/2011#)", "",
                                               "Report(by_period,#6/22/2011#,#6/22/2011#)"}));
    EXPECT_EQ(labels[0], U("Other day\tДень 22 06 2011"));
    EXPECT_EQ(labels[1], "");
    EXPECT_EQ(labels[2], U("By period\tс 22 06 2011 по 22 06 2011"));
}

TEST_F(CompatibleTest, AMonthFillsThePeriodOfItsDays)
{
    Load(4, {"2", "2012"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(by_period,#2/01/2012#,#2/29/2012#)"}));
    EXPECT_EQ(labels[0], U("By period\tс 01 02 2012 по 29 02 2012"));
    Load(4, {"0", "2012"});
    EXPECT_TRUE(commands.empty());
}

TEST_F(CompatibleTest, OnlyAWholeMonthPeriodFillsAMonth)
{
    Load(3, {"#3/1/2011#", "#3/31/2011#"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(by_month,3,2011)"}));
    EXPECT_EQ(labels[0], U("By month\tМесяц 3 Год 2011"));
    Load(3, {"#3/1/2011#", "#3/30/2011#"});
    EXPECT_TRUE(commands.empty());
}

// Of two pairs only the first is looked at: a first pair that converts to nothing is not
// replaced by the second.
TEST_F(CompatibleTest, OnlyTheFirstMonthOrPeriodPairConverts)
{
    database.AddReport(8, "two_months", "Two months", "", "", "", 2);
    database.AddReport(9, "two_periods", "Two periods", "", "", "", 2);
    for (const char* name : {"Month", "Year", "Month", "Year"})
        database.AddParameter(8, name, "INT", name, "", false, true);
    for (const char* name : {"FromDate", "ToDate", "FromDate", "ToDate"})
        database.AddParameter(9, name, "DATE", name, "", false, true);

    const auto offered = [this] {
        wxString all;
        for (const wxString& command : commands)
            all += (all.empty() ? "" : " ") + command;
        return all.utf8_string();
    };
    Load(8, {"0", "2012", "2", "2012"});
    EXPECT_EQ(offered(), "Report(by_month,0,2012)");
    Load(8, {"3", "2012", "2", "2012"});
    EXPECT_EQ(offered(), "Report(by_period,#3/01/2012#,#3/31/2012#) Report(by_month,3,2012) "
                         "Report(two_periods,#3/01/2012#,#3/31/2012#,#3/01/2012#,#3/31/2012#)");

    Load(9, {"#3/1/2011#", "#3/30/2011#", "#4/1/2011#", "#4/30/2011#"});
    EXPECT_EQ(offered(), "Report(by_period,#3/1/2011#,#3/30/2011#)");
    Load(9, {"#3/1/2011#", "#3/31/2011#", "#4/1/2011#", "#4/30/2011#"});
    EXPECT_EQ(offered(), "Report(by_period,#3/1/2011#,#3/31/2011#) Report(by_month,3,2011) "
                         "Report(two_months,3,2011,3,2011)");
}

TEST_F(CompatibleTest, LabelsWithoutShownParametersAndListsInCommands)
{
    Load(6, {"3/5/8", "#6/22/2011#"});
    EXPECT_EQ(engine.GetReportCommand(false), "Report(masters,3/5/8,#6/22/2011#)");
    EXPECT_EQ(engine.GetReportCommand(true), "ReportAskParameters(masters,3/5/8,#6/22/2011#)");
    // The reports of one group follow each other; by_period has no Masters, so only the days.
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(by_day,#6/22/2011#)", "Report(other_day,#6/22/2011#)", "",
                                               "Report(by_period,#6/22/2011#,#6/22/2011#)"}));

    database.AddReport(7, "masters_too", "Masters too", "", "", "", 3);
    database.AddParameter(7, "Masters", "INT_MULTI", "Masters", "", false, false);
    Load(6, {"3/5/8", "#6/22/2011#"});
    EXPECT_EQ(commands.back(), "Report(masters_too,3/5/8)");
    EXPECT_EQ(labels.back(), "Masters too\t");
}

// A hidden parameter is never asked, so a report with one the current values lack is still offered:
// its run takes the default, which the command carries only where a value follows it. A report of
// hidden parameters alone takes nothing from the current values and is not offered.
TEST_F(CompatibleTest, HiddenParametersTheValuesLackTakeTheirDefaults)
{
    database.AddReport(14, "only_hidden", "Only hidden", "", "", "", 2);
    database.AddParameter(14, "TableName", "TEXT", "Table", "Places", false, false, "", "", true);
    database.AddParameter(14, "QueryFilter", "TEXT", "Filter", "NULL", false, false, "", "", true);
    database.AddReport(10, "in_parts", "In parts", "", "", "", 2);
    database.AddParameter(10, "FromDate", "DATE", "From", "", false, true);
    database.AddParameter(10, "ToDate", "DATE", "To", "", false, true);
    database.AddParameter(10, "FirstID", "INT", "First", "", false, false, "", "", true);
    database.AddReport(11, "hidden_between", "Hidden between", "", "", "", 2);
    database.AddParameter(11, "Scale", "INT", "Scale", "7", false, false, "", "", true);
    database.AddParameter(11, "Day", "DATE", "Day", "", false, true);
    database.AddReport(12, "visible_missing", "Visible missing", "", "", "", 2);
    database.AddParameter(12, "Day", "DATE", "Day", "", false, true);
    database.AddParameter(12, "Client", "INT", "Client", "", false, false);
    Load(1, {"#6/22/2011#"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(other_day,#6/22/2011#)", "",
                                               "Report(by_period,#6/22/2011#,#6/22/2011#)",
                                               "Report(in_parts,#6/22/2011#,#6/22/2011#)",
                                               "Report(hidden_between,7,#6/22/2011#)"}));
    EXPECT_EQ(labels.back(), U("Hidden between	Day 22 06 2011"));

    // The current report's own value of the hidden parameter is passed on like any other.
    database.AddReport(13, "in_parts_too", "In parts too", "", "", "", 2);
    database.AddParameter(13, "FromDate", "DATE", "From", "", false, true);
    database.AddParameter(13, "ToDate", "DATE", "To", "", false, true);
    database.AddParameter(13, "FirstID", "INT", "First", "", false, false, "", "", true);
    Load(10, {"#3/1/2011#", "#3/30/2011#", "120"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(by_period,#3/1/2011#,#3/30/2011#)",
                                               "Report(in_parts_too,#3/1/2011#,#3/30/2011#,120)"}));
}

TEST_F(CompatibleTest, ReportsTheUserMayNotRunAreNotOffered)
{
    database.LogInAs("clerk");
    database.Execute("INSERT INTO [RolesRightsForReports] ([RoleSysName], [ReportSysName]) VALUES ('staff', 'by_period')");
    Load(1, {"#6/22/2011#"});
    EXPECT_EQ(commands, (std::vector<wxString>{"Report(by_period,#6/22/2011#,#6/22/2011#)"}));
}

TEST_F(CompatibleTest, AReportWithoutParametersHasABareRerunCommandAndNoCompanions)
{
    Load(5, {});
    EXPECT_EQ(engine.GetReportCommand(false), "Report(no_params)");
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

} // namespace
