// The fixes of every start (orphan sale lines, this month's rate of the base currency, also done
// aside with the automatic reminders) and the clearing of the assistant's history.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "MaintenanceDatabase.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "scripting/BackgroundStartupWork.h"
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
    AddLine(12, 16, "1", "Null");                             // a card an earlier release composes
    const wxString running = CDocumentLocks::MakePresentHolder("WS2_2024_05_21_10_00_00_7");
    const db::PresenceMark presence(db.GetPath(), running);
    {
        auto other = db::Database::Open(db.GetPath(), db.Password());
        CDocumentLocks(*other, running).MarkNewDocument("reserv", 11, true);
        CDocumentLocks(*other, CDocumentLocks::MakePresentHolder("WS3_2024_05_21_10_00_00_8"))
            .MarkNewDocument("reserv", 15, true);
        // An earlier release makes no mark of presence: nothing tells whether it still runs.
        CDocumentLocks(*other, "WS4_2024_05_21_10_00_00_9").MarkNewDocument("reserv", 16, true);
    }
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), (std::vector<int>{2, 3, 4, 5, 6, 7, 9, 12}));
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Locks]"), 2) << "the killed workstation's mark went";

    // Once those forms have closed without saving, their lines are orphans too.
    db.Execute("DELETE * FROM [Locks]");
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_TRUE(db.TakeMessages().empty());
}

// The numbers without a card are named a few hundred at a time: every one of them goes, and a line
// without a number with them.
TEST_F(StartupFixesTest, TheOrphansOfManyNumbersGoWithTheLinesWithoutANumber)
{
    db.Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (10, #5/10/2024#)");
    AddLine(1, 10, "1", "#5/10/2024#");
    {
        db::Transaction together(db.Get());
        for (int number = 1000; number < 2201; ++number)
            AddLine(number, number, "1", "#5/22/2024#");
        together.Commit();
    }
    AddLine(3000, 0, "1", "Null");
    db.Execute("UPDATE [Sales] SET [Number]=Null WHERE [ID]=3000");
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(), std::vector<int>{1});
    EXPECT_TRUE(db.TakeMessages().empty());
}

// The start's work aside, on a connection of its own: each part's failure (this fixture has no
// saved queries for the reminders) ends only that part, and what it met is told on the program's
// thread once the work is over, and only then; the work waited for before the database closes is
// finished once.
TEST_F(StartupFixesTest, TheWorkAsideTellsWhatItMetOnTheProgramsThreadOnceOver)
{
    db.Constants().SetConstant("%certificates_plus%", "3", true);
    db.Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (10, #5/10/2024#)");
    AddLine(1, 10, "1", "#5/10/2024#");
    AddLine(2, 12, "1", "#5/22/2024#");
    ClearRecentErrorReports();

    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    int done = 0;
    {
        CBackgroundStartupWork work([&](std::function<void()> function) {
            std::lock_guard<std::mutex> lock(mutex);
            posted.push_back(std::move(function));
        });
        ASSERT_TRUE(work.Start([&done] { ++done; }));
        EXPECT_FALSE(work.Start([&done] { done += 100; })) << "one at a time";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!posted.empty() || std::chrono::steady_clock::now() > end)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_TRUE(work.IsRunning());
        EXPECT_EQ(done, 0);
        EXPECT_EQ(MaintenanceDatabase::Errors(), "") << "nothing told on the work's thread";
        EXPECT_EQ(Lines(), std::vector<int>{1}) << "the lines went after the reminders failed";
        posted[0]();
        EXPECT_FALSE(work.IsRunning());
        EXPECT_EQ(done, 1);
    }
    const wxString told = MaintenanceDatabase::Errors();
    EXPECT_TRUE(told.StartsWith("velmoraapp/remidnersfilling-birthdays: ")) << told;
    EXPECT_TRUE(told.Contains("\nvelmoraapp/remidnersfilling-certificates: ")) << told;
    EXPECT_EQ(told.Freq('\n'), 2) << told;

    // Waited for (the database closing), the work is over at once; its own finish then does nothing.
    posted.clear();
    done = 0;
    CBackgroundStartupWork work([&posted](std::function<void()> function) { posted.push_back(std::move(function)); });
    ASSERT_TRUE(work.Start([&done] { ++done; }));
    work.Wait();
    EXPECT_FALSE(work.IsRunning());
    EXPECT_EQ(done, 1);
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    EXPECT_EQ(done, 1);
    ClearRecentErrorReports();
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
