// What the main frame decides without a window: the reminder period, the run-time menu items,
// the undone-reminders check and its hint, the manuals' place, and the wx ids of commands.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "CoreDatabase.h"
#include "app/CommandIds.h"
#include "app/ErrorReport.h"
#include "app/MainFrameLogic.h"
#include "platform/db/Exception.h"
#include "platform/ole/DateTime.h"

namespace {

TEST(MainFrameLogic, ReminderPeriodIsWholeMinutesOrNone)
{
    // The number is read from the start of the text: a leading space and trailing letters are
    // accepted, and a fraction is cut off. Text without a number, a negative value and one as
    // large as 1e30 all give 0, which means no timer.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"0", 0}, {"text", 0}, {"2.9", 2}, {"10", 10}, {" 5", 5}, {"7min", 7}, {"-3", 0},
        {"1e30", 0},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(ParseReminderPeriod(text), minutes) << text;

    // Periods beyond what the timer counts (a year of minutes) run at its longest interval.
    const std::pair<int, int> intervals[] = {
        {0, 0}, {1, 60000}, {35791, 2147460000}, {35792, 2147460000}, {527040, 2147460000},
    };
    for (const auto& [minutes, interval] : intervals)
        EXPECT_EQ(ReminderIntervalMs(minutes), interval) << minutes;
    EXPECT_EQ(ReminderIntervalMs(ParseReminderPeriod("527040")), 2147460000);
}

TEST(MainFrameLogic, RunTimeItemsFollowTheSettings)
{
    // One set of settings with the items expected from it. A setting missing from the map reads as
    // an empty string.
    struct Case
    {
        std::map<wxString, wxString> constants;
        bool cashRegister, scanner, mailing;
    };
    // A flag counts as set when it says true in whatever case, but Yes and 1 do not count. The
    // cash register also depends on its model: with AMC100K its items stay out even when the flag
    // is on.
    const Case cases[] = {
        {{}, false, false, false},
        {{{"%use_kkm%", "True"}, {"%kkm_drv_model%", "AMC100K"}}, false, false, false},
        {{{"%use_kkm%", "TRUE"}, {"%kkm_drv_model%", "mercury"}}, true, false, false},
        {{{"%use_kkm%", "true"}, {"%kkm_drv_model%", "ATOL"}}, true, false, false},
        {{{"%use_kkm%", "False"}, {"%kkm_drv_model%", "ATOL"}}, false, false, false},
        {{{"%use_scaner%", "True"}, {"%use_messager%", "tRUE"}}, false, true, true},
        {{{"%use_scaner%", "Yes"}, {"%use_messager%", "1"}}, false, false, false},
    };
    for (const Case& c : cases)
    {
        // The settings come in through a function, so the rule can be tested from a map without a
        // database.
        const RunTimeMenuItems items = GetRunTimeMenuItems([&](const wxString& key) {
            const auto found = c.constants.find(key);
            return found == c.constants.end() ? wxString() : found->second;
        });
        EXPECT_EQ(items.cashRegister, c.cashRegister);
        EXPECT_EQ(items.scanner, c.scanner);
        EXPECT_EQ(items.mailing, c.mailing);
    }
}

TEST(MainFrameLogic, OnlyAnUndoneReminderOfTodayRaisesTheHint)
{
    CoreDatabase database;
    database.Execute("CREATE TABLE [Reminders] ([ID] COUNTER PRIMARY KEY, [Time] DATETIME, "
                     "[IsDone] YESNO)");
    // The time of day is put in the middle on purpose, so that a reminder earlier or later on the
    // same day can be told from one on another day.
    const ole::DateTime now(2011, 3, 5, 14, 30, 0);
    // The list of reports is global, so it is emptied first. The check at the end then shows that
    // none of the queries here reported a failure.
    ClearRecentErrorReports();
    EXPECT_FALSE(HasUndoneRemindersToday(now));
    // Yesterday, tomorrow and a done one of today count for nothing.
    database.Execute("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES (#3/4/2011 23:59:00#, False)");
    database.Execute("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES (#3/6/2011#, False)");
    database.Execute("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES (#3/5/2011 9:00:00#, True)");
    EXPECT_FALSE(HasUndoneRemindersToday(now));
    // 23:00 is later than the current 14:30 and still counts, because the whole day is looked at.
    database.Execute("INSERT INTO [Reminders] ([Time], [IsDone]) VALUES (#3/5/2011 23:00:00#, False)");
    EXPECT_TRUE(HasUndoneRemindersToday(now));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST(MainFrameLogic, ReminderHintLinksTheReportOfTodayAndTheJournal)
{
    // The date is written month first, so 5 March becomes 03/05/2011. It stands twice because the
    // report takes a period and today is both its start and its end.
    EXPECT_EQ(MakeReminderHintText(ole::DateTime(2011, 3, 5)),
              wxString::FromUTF8(
                  "Имеются несделанные напоминания.\nПожалуйста, проверьте <a "
                  "href=\"rc:Report(reminders_for_period,#03/05/2011#,#03/05/2011#)\">Отчет по "
                  "напоминаниям</a> \nили <a href=\"rc:OpenForm(Remind)\">Журнал напоминаний</a>."));
}

TEST(MainFrameLogic, ManualsLieBesideTheDatabase)
{
    const wxString manual = wxString::FromUTF8("Руководство пользователя.pdf");
    // The file name of the database is replaced and its folder kept, with either kind of
    // separator. A bare file name has no folder, so the manual's name comes back alone.
    EXPECT_EQ(MakeManualPath("D:\\data\\salon.mdb", manual), "D:\\data\\" + manual);
    EXPECT_EQ(MakeManualPath("/srv/salon/salon_2_8_0.mdb", manual), "/srv/salon/" + manual);
    EXPECT_EQ(MakeManualPath("salon.mdb", manual), manual);
}

TEST(CommandIds, EveryCommandGetsAMenuIdOfItsOwnThatLeadsBack)
{
    // Samples from both sides of 32767 and from the ends of the ranges. The commands go up to
    // 65535, while the menu ids must stay below 32767, so a plain copy would not do.
    const int commands[] = {32745, 32752, 32767, 32768, 32853, 34493, 45000, 45999, 50000,
                            50006, 50999, 57600, 57664, 59392, 59651, 65280, 65535};
    std::map<int, int> seen;
    for (int command : commands)
    {
        const int wxId = ToWxCommandId(command);
        EXPECT_LT(wxId, 0x7fff) << command;
        EXPECT_GE(wxId, 6000) << command;
        EXPECT_EQ(FromWxCommandId(wxId), command);
        // emplace reports false if the id is already in the map, which means that two commands
        // would share one menu id.
        EXPECT_TRUE(seen.emplace(wxId, command).second) << command;
    }
    // The ranges stay in one piece, so a range handler still covers them.
    EXPECT_EQ(ToWxCommandId(45999) - ToWxCommandId(45000), 999);
    EXPECT_EQ(ToWxCommandId(50999) - ToWxCommandId(50000), 999);
    // A small id is passed through unchanged.
    EXPECT_EQ(ToWxCommandId(1152), 1152);
}

TEST(MainFrameLogic, TheWindowMenuNumbersTheWindowsAndShowsTheirTitlesAsTheyAre)
{
    // Positions 1 to 9 get a mnemonic digit, 10 does not. An & in a title is doubled so that the
    // menu shows it as it is, and a tab becomes a space, since a menu would take what follows it
    // for a shortcut key.
    const struct
    {
        int position;
        const char* title;
        const char* label;
    } cases[] = {
        {1, "Журнал клиентов", "&1 Журнал клиентов"},
        {9, "Цены & скидки", "&9 Цены && скидки"},
        {10, "Отчёт\tна 18 12 2026", "10 Отчёт на 18 12 2026"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(MakeWindowMenuLabel(item.position, wxString::FromUTF8(item.title)), wxString::FromUTF8(item.label))
            << item.title;
}

} // namespace

// What an event handler lets out: a database failure and any standard exception are reported
// and the event loop goes on; an already reported failure passes quietly; anything else is not
// the program's to keep.
TEST(MainFrameLogic, AFailureLetOutOfAHandlerIsReportedAndTheLoopGoesOn)
{
    // Imitates an event handler that lets an exception out. ReportEscapedException takes no
    // argument and works on the exception being handled, so it must be called inside the catch
    // block. Its result tells whether the event loop may go on.
    const auto escape = [](const std::function<void()>& thrower) {
        try
        {
            thrower();
        }
        catch (...)
        {
            return ReportEscapedException();
        }
        // Reached when nothing was thrown. The result is then the same as for an exception that is
        // not accepted, so the functions passed here must throw.
        return false;
    };
    ClearRecentErrorReports();
    EXPECT_TRUE(escape([] { throw db::Exception(1, "locked", "UPDATE Clients SET X=1"); }));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].description, "locked");
    EXPECT_EQ(GetRecentErrorReports()[0].additional, "UPDATE Clients SET X=1");

    ClearRecentErrorReports();
    // CUserException stands for a failure already reported: the loop goes on, but no second report
    // is added.
    EXPECT_TRUE(escape([] { throw CUserException(); }));
    EXPECT_TRUE(GetRecentErrorReports().empty());

    // The percent sign must come through unchanged, which would fail if the message were used as a
    // format string.
    EXPECT_TRUE(escape([] { throw std::runtime_error("100% wrong"); }));
    ASSERT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(GetRecentErrorReports()[0].description, "100% wrong");

    ClearRecentErrorReports();
    // An int is not a standard exception, so it is neither accepted nor reported.
    EXPECT_FALSE(escape([] { throw 42; }));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}
