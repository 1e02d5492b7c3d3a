// The move of demonstration dates to this month: the example of 17 March 2008 on 5 June 2009, the
// eleven columns and the currency months, the title, the answers that stop it, a failure half-way
// that leaves every date as it was, and the refusal on real data.
#include <gtest/gtest.h>

#include <wx/dir.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "maintenance/DemoActualize.h"
#include "platform/ole/Clock.h"
#include "scripting/MaintenanceDatabase.h"

namespace {

// Fills a small database in the fixture, runs RunDemoDateShift on it and compares the stored dates
// as formatted strings. The clock is fixed for the life of each test, so the expected dates are
// constants. AllDates reads the dates in one fixed order, and some tests pick entries out of it by
// index, so a change of that order must be carried into them. TakeMessages empties the list of
// messages between runs, and SafetyCopies counts the backups the runs have left on disk.
class DemoActualizeTest : public testing::Test
{
protected:
    DemoActualizeTest()
    {
        // Today is 5 June 2009 for the code under test, which makes 1 June 2009 the target of the
        // shift. The setting outlives the fixture unless the destructor resets it.
        ole::Clock::SetFixed(ole::DateTime(2009, 6, 5, 11, 0, 0));
        const wxString march = SqlDateTimeLiteral(ole::DateTime(2008, 3, 17, 10, 30, 0));
        const wxString april = SqlDateTimeLiteral(ole::DateTime(2008, 4, 30, 9, 0, 0));
        db.Execute("INSERT INTO [SalesMaster] ([ID], [Time], [AccountingDate]) VALUES (1, " + march + ", #3/17/2008#)");
        // The second card has no accounting date: the shift must leave Null as Null.
        db.Execute("INSERT INTO [SalesMaster] ([ID], [Time], [AccountingDate]) VALUES (2, " + april + ", Null)");
        db.Execute("INSERT INTO [Sales] ([ID], [Number], [Time], [AccountingDate]) VALUES (1, 1, " + march + ", #3/17/2008#)");
        db.Execute("INSERT INTO [Sales] ([ID], [Number], [Time]) VALUES (2, 2, " + april + ")");
        db.Execute("INSERT INTO [Transfers] ([ID], [Time], [PayDate]) VALUES (1, " + april + ", #5/2/2008#)");
        // A table without a key of its own.
        db.Execute("INSERT INTO [WorkDays] ([EmployeeID], [Day]) VALUES (1, #3/20/2008#)");
        // Neighbouring days in the table without a key show that each row moves from its own
        // value: 20 and 21 March become 4 and 5 June.
        db.Execute("INSERT INTO [WorkDays] ([EmployeeID], [Day]) VALUES (2, #3/21/2008#)");
        db.Execute("INSERT INTO [Expenses] ([ID], [Day]) VALUES (1, #4/1/2008#)");
        db.Execute("INSERT INTO [EmpPayments] ([ID], [PayDay], [FromDate], [ToDate]) VALUES (1, #4/5/2008#, #3/1/2008#, #3/31/2008#)");
        // Month and year are separate numbers here, so the shift goes by whole months. With 15
        // months, September 2008 gives 9 + 15 = 24, which must read as December 2009 and not as
        // month 0 of 2010.
        db.Execute("INSERT INTO [CurrencyRates] ([ID], [Month], [Year], [Currency], [Rate]) VALUES (1, 9, 2008, 'USD', 30)");
        db.Execute("INSERT INTO [CurrencyRates] ([ID], [Month], [Year], [Currency], [Rate]) VALUES (2, 10, 2008, 'USD', 31)");
        db.Execute("INSERT INTO [CurrencyRates] ([ID], [Month], [Year], [Currency], [Rate]) VALUES (3, 12, 2007, 'USD', 29)");
        // Without this flag a run stops at the "not-demo" message.
        db.Constants().SetConstant("%is_demo_data%", "TRUE", true);
    }
    ~DemoActualizeTest() override { ole::Clock::Reset(); }

    // WorkDays rows are found by employee, which works because the fixture gives each employee one
    // day. A date that is not valid comes back as the text "Null", so it can stand in the compared
    // lists.
    wxString Date(const char* column, const char* table, int id)
    {
        const wxString key = wxString(table) == "WorkDays" ? "EmployeeID" : "ID";
        const ole::DateTime value =
            VariantToDate(QueryValue(wxString::Format("SELECT [%s] FROM [%s] WHERE [%s]=%d", column, table, key, id)));
        return value.IsValid() ? value.Format("%Y-%m-%d %H:%M") : wxString("Null");
    }
    wxString Rate(int id)
    {
        return db.String(wxString::Format("SELECT [Month] & '/' & [Year] FROM [CurrencyRates] WHERE [ID]=%d", id));
    }
    // The position of an entry matters: index 2 is the time of the first sale, and 11 to 13 are
    // the three EmpPayments dates.
    std::vector<wxString> AllDates()
    {
        return {Date("Time", "Transfers", 1),     Date("PayDate", "Transfers", 1), Date("Time", "Sales", 1),
                Date("AccountingDate", "Sales", 1), Date("Time", "Sales", 2),      Date("Time", "SalesMaster", 1),
                Date("AccountingDate", "SalesMaster", 1), Date("AccountingDate", "SalesMaster", 2),
                Date("Day", "WorkDays", 1),        Date("Day", "WorkDays", 2),     Date("Day", "Expenses", 1),
                Date("PayDay", "EmpPayments", 1),  Date("FromDate", "EmpPayments", 1), Date("ToDate", "EmpPayments", 1),
                Rate(1), Rate(2), Rate(3)};
    }
    // Looks in the backup folder alone, since wxDIR_FILES without wxDIR_DIRS does not descend into
    // subfolders.
    int SafetyCopies()
    {
        wxArrayString found;
        wxDir::GetAllFiles(db.GetFolder() + "/backup", &found, Utf8("ПередАктуализациейДемоДанных_*.mdb"), wxDIR_FILES);
        return int(found.size());
    }

    MaintenanceDatabase db;
};

TEST_F(DemoActualizeTest, TheEarliestCardMovesToTheFirstDayOfThisMonthAndEverythingWithIt)
{
    // From 17 March 2008 to 17 March 2009 is 365 days, and 76 more lead to 1 June: 441. The months
    // are counted from March 2008 to June 2009, 12 + 3 = 15, whatever the day of the month.
    const DemoShift shift = ComputeDemoShift(ole::DateTime(2008, 3, 17, 10, 30, 0), ole::Clock::Now());
    EXPECT_EQ(shift.days, 441);
    EXPECT_EQ(shift.months, 15);

    RunDemoDateShift();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("scripter/demo-add-time/first")});
    // Whole days are added, so the time of day survives: 30 April 2008 09:00 plus 441 days is 15
    // July 2009 09:00.
    EXPECT_EQ(AllDates(), (std::vector<wxString>{
                              "2009-07-15 09:00", "2009-07-17 00:00", "2009-06-01 10:30", "2009-06-01 00:00",
                              "2009-07-15 09:00", "2009-06-01 10:30", "2009-06-01 00:00", "Null",
                              "2009-06-04 00:00", "2009-06-05 00:00", "2009-06-16 00:00", "2009-06-20 00:00",
                              "2009-05-16 00:00", "2009-06-15 00:00", "12/2009", "1/2010", "3/2009"}));
    EXPECT_EQ(db.String("SELECT [Value] FROM [Constants] WHERE [Name]='%apptitle%'"),
              GetMessageText("app/demo-title") + Utf8(" Июнь 2009 - Июль 2009"));
    EXPECT_EQ(SafetyCopies(), 1);

    // Now the data begin this month.
    RunDemoDateShift();
    // The earliest card now lies on 1 June, in the current month, so there is nothing left to
    // shift.
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{Utf8("Данные уже актуализированы.")});
    EXPECT_EQ(SafetyCopies(), 2) << "the second copy of the same second stays beside the first";
    // When both ends are the same month, the period is written once and not as a range.
    EXPECT_EQ(MakeDemoPeriod("3", "3", "2009", "2009"), Utf8("Март 2009"));
}

TEST_F(DemoActualizeTest, AFailureHalfWayLeavesEveryDateAsItWas)
{
    const std::vector<wxString> before = AllDates();
    // The ninth of the eleven columns belongs to a table that is gone.
    db.Get().DeleteTable("EmpPayments");
    RunDemoDateShift();
    const std::vector<wxString> messages = db.TakeMessages();
    // One message comes before the failure, as in a successful run, and the second reports it.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].StartsWith(Utf8("Ошибка переноса данных. Восстановите базу из резервной копии.")));
    std::vector<wxString> after = AllDates();
    // The EmpPayments dates went with their table, so their old values are put in and the
    // comparison covers the rest, including the columns shifted before the failure.
    for (size_t i = 11; i < 14; ++i)
        after[i] = before[i];
    EXPECT_EQ(after, before);
    // The title held in memory must agree with the table after the failure too.
    EXPECT_EQ(db.Constants().GetConstant("%apptitle%"), db.String("SELECT [Value] FROM [Constants] WHERE [Name]='%apptitle%'"));
    // A transaction left open would swallow whatever the program writes next.
    EXPECT_EQ(db.Get().GetTransactionDepth(), 0);
}

TEST_F(DemoActualizeTest, NoRightNoDemonstrationDataNoCardsOrNoChangeNothing)
{
    const std::vector<wxString> before = AllDates();
    db.Responder().Answer(wxString(), ui::IDNO);
    RunDemoDateShift();
    EXPECT_EQ(AllDates(), before);
    // The copy exists although the answer was No.
    EXPECT_EQ(SafetyCopies(), 1);
    db.TakeMessages();

    db.Constants().SetConstant("%is_demo_data%", "FALSE", true);
    RunDemoDateShift();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("scripter/demo-add-time/not-demo")});
    // The flag is accepted in this spelling as well: the last run below, made with full rights,
    // does not end in the "not-demo" message.
    db.Constants().SetConstant("%is_demo_data%", "True", true);
    db.LogInAs("clerk");
    RunDemoDateShift();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    db.LogInAs("boss");
    EXPECT_EQ(AllDates(), before);
    // With no cards there is no earliest date to count from, so the run ends silently even though
    // Sales still holds dates.
    db.Execute("DELETE * FROM [SalesMaster]");
    RunDemoDateShift();
    EXPECT_TRUE(db.TakeMessages().empty());
    EXPECT_EQ(Date("Time", "Sales", 1), before[2]);
}

} // namespace
