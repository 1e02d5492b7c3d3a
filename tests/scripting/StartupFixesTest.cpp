// The fixes of every start (orphan sale lines, this month's rate of the base currency) and the
// clearing of the assistant's history.
#include <gtest/gtest.h>

#include "MaintenanceDatabase.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "scripting/Scripter.h"

namespace {

class StartupFixesTest : public testing::Test
{
protected:
    ~StartupFixesTest() override { ole::Clock::Reset(); }

    void AddLine(int id, int number, const char* lineNumber, const char* time, const char* calculationType = "Null")
    {
        db.Execute(wxString::Format("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time], [CalculationType], "
                                    "[ProductArticul]) VALUES (%d, %d, %s, %s, %s, 'У-001')",
                                    id, number, lineNumber, time, Utf8(calculationType)));
    }

    std::vector<int> Lines()
    {
        std::vector<int> ids;
        auto set = OpenSqlRecordset(db::Recordset::OpenType::Snapshot, "SELECT [ID] FROM [Sales] ORDER BY [ID]");
        for (; set && !set->IsEOF(); set->MoveNext())
            ids.push_back(GetFieldInt(*set, "ID"));
        return ids;
    }

    MaintenanceDatabase db;
};

TEST_F(StartupFixesTest, OnlyTheLinesOfACardThatIsGoneAreDeleted)
{
    // Nothing has a card: the earliest line with a card is Null, nothing goes.
    AddLine(1, 12, "1", "#5/22/2024#");
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), std::vector<int>{1});

    db.Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (10, #5/10/2024#)");
    db.Execute("INSERT INTO [ArcSalesMaster] ([ID], [Time]) VALUES (14, #5/23/2024#)");
    AddLine(2, 10, "1", "#5/10/2024#");                       // a line of its card
    AddLine(3, 500, "0", "#5/20/2024#", "'фин'");             // the older window's card
    AddLine(4, 501, "0", "#5/20/2024#", "'упр'");
    AddLine(5, 11, "1", "#5/21/2024#");                       // a new card another workstation composes
    AddLine(9, 11, "2", "Null");
    AddLine(6, 13, "1", "#5/1/2024#");                        // older than every line with a card
    AddLine(7, 14, "1", "#5/23/2024#");                       // its card is in the archive
    AddLine(8, 12, "2", "#5/22/2024 10:30#");                 // the orphans
    AddLine(10, 15, "1", "Null");                             // a card whose workstation was killed
    AddLine(11, 15, "0", "Null");
    const wxString running = "WS2_2024_05_21_10_00_00_7";
    const db::PresenceMark presence(db.GetPath(), running);
    {
        auto other = db::Database::Open(db.GetPath(), db.Password());
        CDocumentLocks(*other, running).MarkNewDocument("reserv", 11, true);
        CDocumentLocks(*other, "WS3_2024_05_21_10_00_00_8").MarkNewDocument("reserv", 15, true);
    }
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), (std::vector<int>{2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Locks]"), 1) << "the killed workstation's mark went";

    // Once that form has closed without saving, its lines are orphans too.
    db.Execute("DELETE * FROM [Locks]");
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_TRUE(db.TakeMessages().empty());
}

TEST_F(StartupFixesTest, TheFirstStartOfAMonthAddsItsRateOfTheBaseCurrencyOnce)
{
    db.Execute("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES (5, 2024, 'RUR', 1)");
    db.Execute("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES (6, 2024, 'USD', 90)");
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 23, 59, 0));
    CScripter().EnsureCurrencyRate();
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [CurrencyRates]"), 2);
    ole::Clock::SetFixed(ole::DateTime(2024, 6, 1, 8, 0, 0));
    CScripter().EnsureCurrencyRate();
    CScripter().EnsureCurrencyRate();
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [CurrencyRates] WHERE [Currency]='RUR' AND [Month]=6 AND [Year]=2024"), 1);
    EXPECT_EQ(db.Double("SELECT [Rate] FROM [CurrencyRates] WHERE [Currency]='RUR' AND [Month]=6"), 1.0);
}

TEST_F(StartupFixesTest, TheAssistantsHistoryIsClearedOnlyWithTheRightAndAfterYes)
{
    db.Execute("INSERT INTO [AssistantVisited] ([PageName]) VALUES ('a.htm')");
    db.LogInAs("clerk");
    CScripter().ClearAssistantHistory();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    db.LogInAs("boss");
    db.Responder().Answer(wxString(), ui::IDNO);
    CScripter().ClearAssistantHistory();
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [AssistantVisited]"), 1);
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("scripter/assistant-clear-history/first")});
    CScripter().ClearAssistantHistory();
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [AssistantVisited]"), 0);
}

} // namespace
