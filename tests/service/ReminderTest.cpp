// The reminder page's rules without a window, and the reminders journal's commands with an editor
// that stands in for the sheet.
#include <gtest/gtest.h>

#include "ServiceDatabase.h"
#include "app/ErrorReport.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordsetDoc.h"
#include "service/RemindDoc.h"
#include "service/Reminder.h"

namespace {

// Exercises reminder editing and the reminders journal against real rows of a test database. The
// tests load a reminder through PrepareEditReminder, or through SetNewReminder followed by Load,
// change its public fields, then call Check and Save and read the stored row back with SQL.
// ReminderTest supplies the fixed clock and two seeded reminders, 1 automatic and 2 manual.
// RemindDocTest builds on it with a journal document whose callbacks record what the commands did.
class ReminderTest : public ::testing::Test
{
protected:
    ReminderTest()
    {
        ole::Clock::SetFixed(ole::DateTime(2025, 6, 10, 10, 15, 0));
        db.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (3, '3', 'C')");
        db.Execute("INSERT INTO Employees (ID, Code, LastName) VALUES (6, '6', 'E')");
        // A birthday the program made, a call typed by hand with nobody chosen yet.
        db.Execute("INSERT INTO Reminders (ID, [Time], TypeID, ClientID, EmployeeID) VALUES (1, #6/12/2025#, 200, 3, 0)");
        db.Execute("INSERT INTO Reminders (ID, [Time], TypeID, EmployeeID, Comments) VALUES "
                   "(2, #6/11/2025 9:30:00#, 120, 6, 'order')");
    }
    // The fixed time is static state of the clock, so without this reset it would carry over into
    // tests that run later in the same process.
    ~ReminderTest() override { ole::Clock::Reset(); }

    ServiceDatabase db;
};

TEST_F(ReminderTest, AnAutomaticReminderChangesOnlyItsCommentsAndDoneFlag)
{
    CReminder reminder;
    ASSERT_TRUE(PrepareEditReminder(reminder, 1));
    EXPECT_TRUE(reminder.IsAutomatic());
    EXPECT_EQ(reminder.clientId, 3);
    const ReminderTypeRules rows = reminder.GetRowRules();
    EXPECT_FALSE(rows.client || rows.employee);
    // The page offers the manual types and this reminder's own.
    EXPECT_EQ(db.Count("SELECT Count(*) FROM (" + reminder.GetTypesQuery() + ")"), 6);

    reminder.comments = U("купить цветы");
    reminder.done = true;
    // Type, client and date are changed on purpose: the query after the save still expects type
    // 200, client 3 and 12 June, so only the comment and the flag may get through.
    reminder.typeId = 100;
    reminder.clientId = 0;
    reminder.SetDate(ole::DateTime(2025, 7, 1));
    // A manual reminder of type 100 with client 0 is refused with NoClient, as the next test
    // shows; an automatic one passes with the same values.
    EXPECT_EQ(reminder.Check(), CReminder::Refusal::None);
    ASSERT_TRUE(reminder.Save());
    EXPECT_EQ(db.Count(U("SELECT Count(*) FROM Reminders WHERE ID=1 AND TypeID=200 AND ClientID=3 AND "
                         "[Time]=#6/12/2025# AND IsDone=True AND Comments='купить цветы'")),
              1);
}

TEST_F(ReminderTest, TheTypeSaysWhoMustBeChosenAndTheOtherIsStoredAsNull)
{
    CReminder reminder;
    ASSERT_TRUE(PrepareEditReminder(reminder, 2));
    EXPECT_FALSE(reminder.IsAutomatic());
    EXPECT_EQ(reminder.employeeId, 6);
    EXPECT_EQ(reminder.clientId, 0);

    struct Case
    {
        int type;
        int client;
        int employee;
        CReminder::Refusal refusal;
    } cases[] = {
        {100, 0, 6, CReminder::Refusal::NoClient},   // a client only
        {120, 3, 0, CReminder::Refusal::NoEmployee}, // an employee only
        {130, 0, 0, CReminder::Refusal::NoEmployee}, // both: the employee is asked for first
        {130, 0, 6, CReminder::Refusal::NoClient},
        {140, 0, 0, CReminder::Refusal::None},       // nobody
        {100, 3, 6, CReminder::Refusal::None},
    };
    // One reminder object goes through all the rows, so the last row (100, 3, 6) is what the save
    // below writes. Reordering the table changes what that save must store.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        reminder.typeId = c.type;
        reminder.clientId = c.client;
        reminder.employeeId = c.employee;
        EXPECT_EQ(reminder.Check(), c.refusal);
    }
    // The client-only type keeps its client; the employee chosen before goes as Null.
    ASSERT_TRUE(reminder.Save());
    EXPECT_EQ(db.Count("SELECT Count(*) FROM Reminders WHERE ID=2 AND TypeID=100 AND ClientID=3 AND "
                       "EmployeeID Is Null AND [Time]=#6/11/2025 9:30:00#"),
              1);
}

TEST_F(ReminderTest, ANewReminderKeepsThePickersDateAndTheOpeningTime)
{
    CReminder reminder;
    reminder.SetNewReminder();
    // Load runs while the clock stands at 10:15. The clock then moves to 10:20, so that the
    // reminder's own time (10:15) can be told from its CreateTime, taken at the save.
    ASSERT_TRUE(reminder.Load());
    EXPECT_EQ(reminder.typeId, 100) << "the lowest type";
    ole::Clock::SetFixed(ole::DateTime(2025, 6, 10, 10, 20, 0));
    // The date passed in has a midnight time, yet 20 June 10:15 is stored: the day comes from here
    // and the time of day from the loaded reminder.
    reminder.SetDate(ole::DateTime(2025, 6, 20));
    reminder.typeId = 140;
    // Longer than what is stored: the 300 characters are cut to 255 and the save still succeeds.
    reminder.comments = wxString('x', 300);
    ASSERT_TRUE(reminder.Save());
    EXPECT_EQ(db.Count("SELECT Count(*) FROM Reminders WHERE TypeID=140 AND [Time]=#6/20/2025 10:15:00# AND "
                       "CreateTime=#6/10/2025 10:20:00# AND ClientID Is Null AND EmployeeID Is Null AND "
                       "IsDone=False AND Len(Comments)=255"),
              1);
}

// A database whose lowest type is automatic offers nothing chosen: the page refuses to save a
// reminder of no type until one is chosen.
TEST_F(ReminderTest, ANewReminderOfNoTypeIsRefused)
{
    // ID 50 sorts below type 100, which is otherwise the lowest, so the automatic type comes first
    // and typeId stays 0.
    db.Execute("INSERT INTO RemindersTypes (ID, Name, IsClient, IsEmployee, IsAuto) VALUES (50, 'A', True, False, True)");
    CReminder reminder;
    reminder.SetNewReminder();
    ASSERT_TRUE(reminder.Load());
    EXPECT_EQ(reminder.typeId, 0);
    EXPECT_EQ(reminder.Check(), CReminder::Refusal::NoType);
    reminder.typeId = 140;
    EXPECT_EQ(reminder.Check(), CReminder::Refusal::None);
}

TEST_F(ReminderTest, AFailedSaveIsReportedAndSaysSo)
{
    CReminder reminder;
    ASSERT_TRUE(PrepareEditReminder(reminder, 2));
    // The table is dropped only after the reminder has loaded, so the failure falls on the save
    // and not on the load.
    db.Execute("DROP TABLE Reminders");
    EXPECT_FALSE(reminder.Save()) << "the page keeps its sheet open";
    EXPECT_NE(ServiceDatabase::Errors(), "");
}

TEST_F(ReminderTest, AReminderDeletedMeanwhileIsSaidToBeGone)
{
    CReminder reminder;
    EXPECT_FALSE(PrepareEditReminder(reminder, 99));
    ASSERT_EQ(db.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(db.Responder().GetQuestions()[0].text.Contains(U("не найдено")));
}

class RemindDocTest : public ReminderTest
{
protected:
    RemindDocTest()
        : document(
              [this](int id) {
                  // The row is inserted whatever the answer, even for a cancel, so the journal's
                  // row count grows only if the document really reads its rows again.
                  edited.push_back(id);
                  db.Execute("INSERT INTO Reminders ([Time], TypeID) VALUES (#6/15/2025#, 140)");
                  return answer;
              },
              [this] { ++changed; })
    {
        document.SetTemplateNames("Remind", U("Журнал напоминаний"));
    }

    std::vector<int> edited;
    bool answer = true;
    int changed = 0;
    // Declared last, so the members its callbacks use are constructed before it and destroyed
    // after it.
    CRemindDoc document;
};

TEST_F(RemindDocTest, NewAndEditOpenTheEditorAndReadTheJournalAgainOnlyAfterOk)
{
    ASSERT_TRUE(document.OnNewDocument());
    db::Recordset* rows = document.GetRecordset();
    // Walks the document's own recordset rather than querying the table, so it counts what the
    // journal has read, and leaves the cursor past the last row.
    const auto count = [rows] {
        long n = 0;
        for (rows->MoveFirst(); !rows->IsEOF(); rows->MoveNext())
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 2);
    bool handled = false;
    EXPECT_FALSE(document.IsCommandEnabled(ID_REMIND_EDIT, handled)) << "no row chosen";
    EXPECT_TRUE(handled);

    answer = false;
    document.OnCommand(ID_REMIND_NEW);
    EXPECT_EQ(count(), 2) << "cancelled: not requeried";
    answer = true;
    document.OnCommand(ID_REMIND_NEW);
    // Two seeded rows, one inserted during the cancelled call and one during this call: 2 + 1 + 1
    // = 4.
    EXPECT_EQ(count(), 4);

    document.OnCommand(ID_REMIND_EDIT);
    EXPECT_EQ(edited, (std::vector<int>{0, 0})) << "nothing chosen, nothing edited";
    // Of the two chosen ids the editor gets just the first, 2, and it is called once.
    document.GetSelectedIds() = {2, 1};
    EXPECT_TRUE(document.IsCommandEnabled(ID_REMIND_EDIT, handled));
    document.OnCommand(ID_REMIND_EDIT);
    EXPECT_EQ(edited, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(changed, 0) << "the editor's own save recomputes the flag";
    EXPECT_EQ(ServiceDatabase::Errors(), "");
}

// Deleted in the journal, a due reminder takes "Активные напоминания" with it: the flag is
// recomputed after one row and after several.
TEST_F(RemindDocTest, DeletingRowsRecomputesTheDueFlag)
{
    ASSERT_TRUE(document.OnNewDocument());
    db.Responder().AnswerAlways(wxString(), ui::IDYES);
    document.GetRecordset()->MoveFirst();
    document.OnCommand(ID_RECORD_DELETE);
    EXPECT_EQ(db.Count("SELECT Count(*) FROM Reminders"), 1);
    EXPECT_EQ(changed, 1);
    // The argument is a row position, not an ID: 0 is the first remaining row, and the result is
    // the number of rows deleted.
    EXPECT_EQ(document.DeleteRows({0}), 1);
    EXPECT_EQ(db.Count("SELECT Count(*) FROM Reminders"), 0);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(ServiceDatabase::Errors(), "");
}

} // namespace
