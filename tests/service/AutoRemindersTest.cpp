// The reminders the program makes at start-up and the due flag, on a fixture database with a set
// clock.
#include <gtest/gtest.h>

#include "ServiceDatabase.h"
#include "app/ErrorReport.h"
#include "platform/ole/Clock.h"
#include "service/Reminders.h"

namespace {

// Holds the state the start-up reminder tests share: a database in which the optional reminder
// constants are zero, and a clock stopped at 10 June 2025, 10:00. A test adds rows, raises the
// constant it is about, calls CreateAutoReminders and counts what appeared in [Reminders]. All
// dates in the cases are chosen relative to that moment, so moving the clock here shifts which of
// them count as due.
class AutoRemindersTest : public ::testing::Test
{
protected:
    AutoRemindersTest()
    {
        // Only what a case switches on makes reminders.
        for (const char* key : {"%clients_plus%", "%employees_plus%", "%remind_client_card_gap%",
                                "%remind_client_card_clear%", "%certificates_plus%"})
            db.SetConstant(key, "0");
        SetNow(ole::DateTime(2025, 6, 10, 10, 0, 0));
    }
    // The fixed time belongs to ole::Clock, not to this object, so it would outlast the fixture
    // and reach later tests in the same run.
    ~AutoRemindersTest() override { ole::Clock::Reset(); }

    static void SetNow(const ole::DateTime& now) { ole::Clock::SetFixed(now); }

    // The condition is pasted into Access SQL as it stands; the default, True, counts the whole
    // table.
    int Reminders(const char* where = "True")
    {
        return db.Count(wxString("SELECT Count(*) FROM Reminders WHERE ") + where);
    }

    // The birthday goes into the SQL unquoted, so it must be an Access date literal with its #
    // signs, month first.
    void AddClient(int id, const char* birthday)
    {
        db.Execute(wxString::Format("INSERT INTO Clients (ID, Code, LastName, Birthday) VALUES (%d, '%d', 'C%d', %s)",
                                    id, id, id, birthday));
    }

    ServiceDatabase db;
};

// Zero, empty and negative settings all act as one day ahead: from 10 June the range ends on 11
// June and takes clients 1 and 2. With three days it reaches 13 June and takes client 3 as well.
TEST_F(AutoRemindersTest, ClientBirthdaysFallFromTodayToTheDaysAheadAndBelowOneCountAsOne)
{
    AddClient(1, "#6/10/1990#"); // today, although the program starts at 10:00
    AddClient(2, "#6/11/1985#"); // tomorrow
    AddClient(3, "#6/12/1985#"); // in two days
    AddClient(4, "#6/9/1985#");  // yesterday: next year's
    for (const char* days : {"0", "", "-5"})
    {
        SCOPED_TRACE(days);
        // Reminders left from the previous pass would keep new ones from being made, and the
        // counts would then prove nothing about this setting.
        db.Execute("DELETE FROM Reminders");
        db.SetConstant("%clients_plus%", days);
        CreateAutoReminders();
        EXPECT_EQ(Reminders(), 2);
        // The reminder stands at midnight of the birthday, ten hours before the fixed now, so
        // today's birthday is found only if the range starts at the beginning of the day.
        EXPECT_EQ(Reminders("ClientID=1 AND TypeID=200 AND EmployeeID=0 AND [Time]=#6/10/2025#"), 1);
        EXPECT_EQ(Reminders("ClientID=2 AND TypeID=200 AND EmployeeID=0 AND [Time]=#6/11/2025#"), 1);
    }
    db.SetConstant("%clients_plus%", "3");
    CreateAutoReminders();
    // Clients 1 and 2 keep their reminders from the last pass and only client 3 gets a new one:
    // three, not five.
    EXPECT_EQ(Reminders("TypeID=200"), 3);
    // A second start the same day adds nothing; a reminder of any type at that Time counts.
    CreateAutoReminders();
    EXPECT_EQ(Reminders("TypeID=200"), 3);
    // Client 2's reminder stays at its Time under another type. It still blocks a new one, so type
    // 200 drops from three to two and client 2 keeps a single row.
    db.Execute("UPDATE Reminders SET TypeID=100 WHERE ClientID=2");
    CreateAutoReminders();
    EXPECT_EQ(Reminders("TypeID=200"), 2);
    EXPECT_EQ(Reminders("ClientID=2"), 1);
    // The next day today's birthday is behind: it is reminded once.
    SetNow(ole::DateTime(2025, 6, 11, 0, 30, 0));
    CreateAutoReminders();
    EXPECT_EQ(Reminders("ClientID=1"), 1);
    // CreateAutoReminders reports a failing section instead of throwing, so the counts alone could
    // hide a failure.
    EXPECT_EQ(ServiceDatabase::Errors(), "");
}

// Employee 7's birthday on 13 June is the last day of a three-day range, which shows that the end
// is included. Employee 8's falls on 11 June, but the DismissDate keeps it out. The second call
// must add nothing.
TEST_F(AutoRemindersTest, EmployeeBirthdaysNameTheEmployee)
{
    db.Execute("INSERT INTO Employees (ID, Code, LastName, Birthday) VALUES (7, '7', 'E', #6/13/1980#)");
    db.Execute("INSERT INTO Employees (ID, Code, LastName, Birthday, DismissDate) VALUES (8, '8', 'G', #6/11/1980#, "
               "#1/1/2020#)");
    db.SetConstant("%employees_plus%", "3");
    CreateAutoReminders();
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 1);
    EXPECT_EQ(Reminders("EmployeeID=7 AND ClientID=0 AND TypeID=300 AND [Time]=#6/13/2025#"), 1);
}

// One card and one start of the program: the reminder is expected or not at exactly that moment.
struct ClearCase
{
    // An Access date literal with its # signs, since it enters the INSERT unquoted.
    const char* created;
    int days;
    ole::DateTime now;
    bool reminded;
};

class CardClearTest : public AutoRemindersTest, public ::testing::WithParamInterface<ClearCase>
{
};

// The reminder is made from midnight, the set number of days before the first anniversary, up to
// midnight of the anniversary itself, both included.
TEST_P(CardClearTest, AccumulationIsClearedBeforeTheFirstAnniversary)
{
    const ClearCase& c = GetParam();
    db.SetConstant("%remind_client_card_clear%", wxString::Format("%d", c.days));
    db.Execute(wxString::Format("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (5, 1, %s)", c.created));
    // This closed card has the same date as the open one in the first five cases; if closed cards
    // counted, the total below would be two.
    db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate, IsClosed) VALUES (6, 1, #2/29/2024#, True)");
    SetNow(c.now);
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), c.reminded ? 1 : 0);
    EXPECT_EQ(Reminders("ClientID=5 AND TypeID=210 AND ObjID=0"), c.reminded ? 1 : 0);
    // Never a second one for the client, also on a later start.
    CreateAutoReminders();
    // Adding 0.5 to a DateTime moves it half a day. A start at 23:59:59 on 17 February becomes
    // 11:59:59 on the 18th, inside the range, so a case that expected nothing may now get its
    // first reminder. Hence the check for at most one.
    SetNow(c.now + 0.5);
    CreateAutoReminders();
    EXPECT_LE(Reminders(), 1);
}

// A year after 29 February 2024 is 28 February 2025, and ten days earlier is the 18th; the first
// five cases stand on either side of these two edges. For 10 March 2025 and 30 days the range
// opens on 8 February 2026. The last card is near its second anniversary, which brings no
// reminder.
INSTANTIATE_TEST_SUITE_P(
    Windows, CardClearTest,
    ::testing::Values(ClearCase{"#2/29/2024#", 10, ole::DateTime(2025, 2, 17, 23, 59, 59), false},
                      ClearCase{"#2/29/2024#", 10, ole::DateTime(2025, 2, 18, 0, 0, 0), true},
                      ClearCase{"#2/29/2024#", 10, ole::DateTime(2025, 2, 27, 23, 59, 59), true},
                      ClearCase{"#2/29/2024#", 10, ole::DateTime(2025, 2, 28, 0, 0, 0), true},
                      ClearCase{"#2/29/2024#", 10, ole::DateTime(2025, 2, 28, 0, 0, 1), false},
                      ClearCase{"#3/10/2025#", 30, ole::DateTime(2026, 2, 7, 23, 59, 0), false},
                      ClearCase{"#3/10/2025#", 30, ole::DateTime(2026, 2, 8, 0, 0, 0), true},
                      ClearCase{"#3/10/2025#", 30, ole::DateTime(2026, 3, 9, 23, 59, 0), true},
                      ClearCase{"#3/10/2024#", 30, ole::DateTime(2026, 3, 1, 10, 0, 0), false}));

// The card's anniversary is 15 June 2025, so with ten days the reminder would be due on 10 June.
// The row from 2020 prevents it although it is done and years old: the one row counted is that old
// one.
TEST_F(AutoRemindersTest, ClearingIsNeverRemindedTwiceForAClient)
{
    db.SetConstant("%remind_client_card_clear%", "10");
    db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (5, 1, #6/15/2024#)");
    db.Execute("INSERT INTO Reminders ([Time], TypeID, ClientID, IsDone) VALUES (#1/1/2020#, 210, 5, True)");
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 1);
}

// Client 4 holds a card of type 1 and has 3000 + 1200 = 4200 in sales since it was made, 800 short
// of the 5000 for type 2. Counting the earlier 9000 would give 13200 and pass that mark.
class CardUpgradeTest : public AutoRemindersTest
{
protected:
    CardUpgradeTest()
    {
        db.Execute(U("INSERT INTO CardsType (ID, Name, Merit) VALUES (1, 'Серебряная', 1000)"));
        db.Execute(U("INSERT INTO CardsType (ID, Name, Merit) VALUES (2, 'Золотая', 5000)"));
        db.Execute(U("INSERT INTO CardsType (ID, Name, Merit) VALUES (3, 'Платиновая', 20000)"));
        db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate, PreAccumSum) VALUES (4, 1, #1/10/2025#, 0)");
        db.Execute("INSERT INTO Sales (ClientID, [Time], Income) VALUES (4, #2/1/2025#, 3000)");
        db.Execute("INSERT INTO Sales (ClientID, [Time], Income) VALUES (4, #3/1/2025#, 1200)");
        // Before the card was made: not counted.
        db.Execute("INSERT INTO Sales (ClientID, [Time], Income) VALUES (4, #1/1/2025#, 9000)");
    }
};

// The missing 800 is more than a gap of 500 and less than one of 1000, so only the second setting
// makes a reminder.
TEST_F(CardUpgradeTest, AClientWithinTheGapOfABetterTypeIsRemindedOnce)
{
    db.SetConstant("%remind_client_card_gap%", "500");
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 0);

    db.SetConstant("%remind_client_card_gap%", "1000");
    // The visits are added with the latest first and a past one last, so neither the first nor the
    // last row is the right one. The reminder has to take the nearest visit still ahead, 12 June
    // at 15:30.
    db.Execute("INSERT INTO SalesMaster (ClientID, [Time]) VALUES (4, #6/20/2025 12:00:00#)");
    db.Execute("INSERT INTO SalesMaster (ClientID, [Time]) VALUES (4, #6/12/2025 15:30:00#)");
    db.Execute("INSERT INTO SalesMaster (ClientID, [Time]) VALUES (4, #6/1/2025 15:30:00#)");
    CreateAutoReminders();
    ASSERT_EQ(Reminders(), 1);
    // AutoComments holds the ID of the target type, here 2, and Comments the names of the present
    // and the better type.
    EXPECT_EQ(db.Text("SELECT Comments FROM Reminders WHERE TypeID=205 AND ClientID=4 AND AutoComments='2'"),
              U("Серебряная -> Золотая"));
    EXPECT_EQ(Reminders("[Time]=#6/12/2025 15:30:00#"), 1);

    // Done or not, the same target is not reminded again.
    db.Execute("UPDATE Reminders SET IsDone=True");
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 1);
    EXPECT_EQ(ServiceDatabase::Errors(), "");
}

// With no row in [SalesMaster] for the client, the reminder takes the current moment with its time
// of day, not midnight as birthdays do.
TEST_F(CardUpgradeTest, WithoutABookedVisitTheReminderIsForNow)
{
    db.SetConstant("%remind_client_card_gap%", "1000");
    CreateAutoReminders();
    EXPECT_EQ(Reminders("[Time]=#6/10/2025 10:00:00#"), 1);
}

// Fourteen days from 10 June reach 24 June: C-1 is inside, C-2 ends in July, and C-3 ends in time
// but its ClientID of -1 gets no reminder. ObjID holds the certificate's ID and Comments its
// number.
TEST_F(AutoRemindersTest, CertificatesEndingWithinTheDaysAreRemindedOnce)
{
    db.SetConstant("%certificates_plus%", "14");
    db.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, EndDate) VALUES (1, 'C-1', 60, 3, #6/20/2025#)");
    db.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, EndDate) VALUES (2, 'C-2', 60, 3, #7/20/2025#)");
    db.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, EndDate) VALUES (3, 'C-3', 60, -1, #6/20/2025#)");
    CreateAutoReminders();
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 1);
    EXPECT_EQ(Reminders("TypeID=400 AND ObjID=1 AND ClientID=3 AND EmployeeID=0 AND Comments='C-1' AND "
                        "[Time]=#6/20/2025#"),
              1);
    EXPECT_EQ(ServiceDatabase::Errors(), "");
}

// Zero has two meanings here. For birthdays it still counts as one day, so client 1's birthday
// tomorrow is reminded; for certificates it switches the section off, so C-1, which also ends
// tomorrow, brings nothing.
TEST_F(AutoRemindersTest, WithTheCardAndCertificateConstantsZeroOnlyBirthdaysAreMade)
{
    AddClient(1, "#6/11/1990#");
    db.Execute("INSERT INTO CardsType (ID, Name, Merit) VALUES (1, 'A', 0)");
    db.Execute("INSERT INTO CardsType (ID, Name, Merit) VALUES (2, 'B', 10)");
    db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (1, 1, #6/12/2024#)");
    db.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, EndDate) VALUES (1, 'C-1', 60, 1, #6/11/2025#)");
    CreateAutoReminders();
    EXPECT_EQ(Reminders(), 1);
    EXPECT_EQ(Reminders("TypeID=200"), 1);
}

TEST_F(AutoRemindersTest, AFailingSectionIsReportedAndTheNextStillRuns)
{
    AddClient(1, "#6/11/1990#");
    db.SetConstant("%clients_plus%", "3");
    db.SetConstant("%certificates_plus%", "14");
    db.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, EndDate) VALUES (1, 'C-1', 60, 1, #6/11/2025#)");
    // Without this saved query the birthday section fails, while the certificate section does not
    // need it and must still make its reminder.
    db.Get().DeleteQueryDef("ClientsBirthdayQuery");
    CreateAutoReminders();
    EXPECT_NE(ServiceDatabase::Errors().Find("velmoraapp/remidnersfilling-birthdays"), wxNOT_FOUND);
    EXPECT_EQ(Reminders("TypeID=400"), 1);
}

// A clearing reminder the database refuses for one client is told once the section's writes are
// over, so that no other workstation waits on the box at start-up; the next client's still comes.
TEST_F(AutoRemindersTest, AClearingReminderThatFailsIsToldAfterTheSection)
{
    // Both cards reach their anniversary on 15 June 2025, so on 10 June both clients are due.
    db.SetConstant("%remind_client_card_clear%", "10");
    db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (5, 1, #6/15/2024#)");
    db.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (6, 1, #6/15/2024#)");
    // Being of type 100, this row does not count as a clearing reminder, so one is still tried for
    // client 5. Its text must equal the program's clearing text exactly, or the unique index would
    // have nothing to refuse.
    db.Execute(U("INSERT INTO Reminders ([Time], TypeID, ClientID, Comments) VALUES (#1/1/2020#, 100, 5, "
                 "'Нужно обнулить накопления по карте данного клиента.')"));
    db.Execute("CREATE UNIQUE INDEX [ReminderText] ON [Reminders] ([ClientID], [Comments])");
    std::vector<std::pair<wxString, int>> reports;
    // The transaction depth is taken at the moment of the report; zero shows that no transaction
    // was open then.
    SetErrorReportSink(
        [&](const ErrorReportInfo& report) { reports.emplace_back(report.errorCode, db.Get().GetTransactionDepth()); });
    CreateAutoReminders();
    // The sink refers to local variables, so it must be removed before the test returns.
    SetErrorReportSink({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(wxString("RemindersClientCardClear"), 0));
    EXPECT_EQ(Reminders("TypeID=210 AND ClientID=6"), 1);
}

// Due means not done and earlier than midnight tomorrow. A reminder at exactly 11 June 0:00 is not
// due yet, a done one does not count, and one overdue since 2 June does.
TEST_F(AutoRemindersTest, ADueReminderIsOneNotDoneBeforeTomorrow)
{
    EXPECT_FALSE(CheckActiveReminders());
    db.Execute("INSERT INTO Reminders ([Time], TypeID, IsDone) VALUES (#6/11/2025#, 100, False)");
    db.Execute("INSERT INTO Reminders ([Time], TypeID, IsDone) VALUES (#6/1/2025#, 100, True)");
    EXPECT_FALSE(CheckActiveReminders());
    db.Execute("INSERT INTO Reminders ([Time], TypeID, IsDone) VALUES (#6/2/2025 9:00:00#, 100, False)");
    EXPECT_TRUE(CheckActiveReminders());
}

} // namespace
