// The trimming of a working database into demonstration material: the kept month's bounds, the
// moved prices, and a run on a copy of the demonstration database.
#include "ScriptingDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Secrets.h"
#include "platform/ole/DateTime.h"
#include "scripting/DemoTrim.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoTrimRules, TheMonthBoundsAndTheirRefusals)
{
    ole::DateTime start;
    ole::DateTime next;
    ASSERT_TRUE(demotrim::MonthBounds(12, 2008, start, next));
    EXPECT_EQ(start, ole::DateTime(2008, 12, 1));
    EXPECT_EQ(next, ole::DateTime(2009, 1, 1));
    ASSERT_TRUE(demotrim::MonthBounds(1, 2000, start, next));
    EXPECT_EQ(next, ole::DateTime(2000, 2, 1));
    for (const auto& [month, year] : {std::pair{0, 2008}, {13, 2008}, {5, 1999}, {5, 2201}})
        EXPECT_FALSE(demotrim::MonthBounds(month, year, start, next)) << month << " " << year;
}

TEST(DemoTrimRules, AValueMovesByWholePercentsCutToHundredthsAndNeverBelowZero)
{
    struct Case
    {
        double value;
        int k;
        int sign;
        double expected;
    };
    for (const Case& c : {Case{10.00, 20, 1, 12.00}, Case{10.00, 20, -1, 8.00}, Case{10.00, 0, 1, 10.00},
                          Case{0, 20, 1, 0}, Case{3.33, 10, 1, 3.66}, Case{0.05, 20, -1, 0.04}})
        EXPECT_NEAR(demotrim::MoveValue(c.value, c.k, c.sign), c.expected, 1e-9)
            << c.value << " " << c.k << " " << c.sign;
}

TEST(DemoTrim, OneMonthOfTheDemonstrationDatabaseRemainsWithBlankContacts)
{
    ScriptingDatabase database;
    db::Database& open = database.Get();
    const ole::DateTime latest = VariantToDate(SelectIntoVariant(open, "SELECT Max([Time]) FROM SalesMaster"));
    ASSERT_TRUE(latest.IsValid());
    const int month = latest.GetMonth();
    const int year = latest.GetYear();
    ole::DateTime start;
    ole::DateTime next;
    ASSERT_TRUE(demotrim::MonthBounds(month, year, start, next));
    // Each profession keeps two without a question.
    open.Execute("UPDATE Jobs SET JobIDCount=2");
    demotrim::SeedRandom(7);
    demotrim::TrimDatabase(month, year);
    EXPECT_TRUE(GetRecentErrorReports().empty()) << GetRecentErrorReports()[0].description.utf8_string() << " "
                                                 << GetRecentErrorReports()[0].additional.utf8_string();

    EXPECT_GT(SelectInt(open, "SELECT Count(*) FROM Sales"), 0);
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM Sales WHERE Time<" + SqlDateTimeLiteral(start) + " OR Time>" +
                                  SqlDateTimeLiteral(next)),
              0);
    // Every client left has lines of the month; the inner client's one line ranks it below the
    // 20 busiest, and the client pass ends there (the test below shows that pass).
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM Clients cl WHERE IsSystem=False AND NOT EXISTS (SELECT * FROM "
                              "Sales WHERE ClientID=cl.ID)"),
              0);
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM Clients WHERE Phones<>' '"), 0);
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM SalesMaster sm WHERE NOT EXISTS (SELECT * FROM Sales WHERE "
                              "Number=sm.ID)"),
              0);
    EXPECT_LE(SelectInt(open, "SELECT Max(n) FROM (SELECT Count(*) AS n FROM Employees WHERE JobID<>24 GROUP BY "
                              "JobID)"),
              2);
    for (const auto& question : database.Responder().GetQuestions())
        EXPECT_EQ(question.text, "Some errors in deleting clients.");
}

TEST(DemoTrim, TheBusiestClientsAndStaffStayAndTheClientPassEndsAtASystemClient)
{
    ScriptingDatabase database;
    db::Database& open = database.Get();
    open.Execute("UPDATE Jobs SET JobIDCount=2");
    // 24 clients with lines in June 2199 only, the first the busiest; the 22nd is a system client.
    const wxString day = SqlDateTimeLiteral(ole::DateTime(2199, 6, 10, 10, 0, 0));
    std::vector<int> ids;
    for (int i = 1; i <= 24; ++i)
    {
        open.Execute(wxString::Format("INSERT INTO Clients (LastName, IsSystem) VALUES ('Trim%d', %s)", i,
                                      i == 22 ? "True" : "False"));
        ids.push_back(SelectInt(open, wxString::Format("SELECT ID FROM Clients WHERE LastName='Trim%d'", i)));
        for (int line = 0; line < 30 - i; ++line)
            open.Execute(wxString::Format("INSERT INTO Sales ([Time], ClientID, Number) VALUES (%s, %d, 1)", day,
                                          ids.back()));
    }
    // A profession that keeps one: the first serves three lines, the second two and buys on three
    // more as the client employee, which makes her the busier.
    open.Execute("INSERT INTO Jobs (Name, JobIDCount) VALUES ('TrimJob', 1)");
    const int job = SelectInt(open, "SELECT ID FROM Jobs WHERE Name='TrimJob'");
    int staff[2];
    for (int i = 0; i < 2; ++i)
    {
        open.Execute(wxString::Format("INSERT INTO Employees (LastName, JobID) VALUES ('TrimStaff%d', %d)", i, job));
        staff[i] = SelectInt(open, wxString::Format("SELECT ID FROM Employees WHERE LastName='TrimStaff%d'", i));
    }
    const auto lines = [&](const char* column, int employee, int count) {
        for (int line = 0; line < count; ++line)
            open.Execute(wxString::Format("INSERT INTO Sales ([Time], %s, Number) VALUES (%s, %d, 2)", column, day,
                                          employee));
    };
    lines("EmployeeID", staff[0], 3);
    lines("EmployeeID", staff[1], 2);
    lines("ClientEmployeeID", staff[1], 3);
    demotrim::SeedRandom(3);
    demotrim::TrimDatabase(6, 2199);
    EXPECT_EQ(SelectInt(open, wxString::Format("SELECT Count(*) FROM Employees WHERE ID=%d", staff[0])), 0);
    EXPECT_EQ(SelectInt(open, wxString::Format("SELECT Count(*) FROM Sales WHERE EmployeeID=%d", staff[0])), 0);
    EXPECT_EQ(SelectInt(open, wxString::Format("SELECT Count(*) FROM Employees WHERE ID=%d", staff[1])), 1);

    // The 21st goes with its lines; the pass stops at the system client, and the two after it stay.
    wxString kept;
    for (const int id : ids)
        kept += SelectInt(open, wxString::Format("SELECT Count(*) FROM Clients WHERE ID=%d", id)) == 1 ? "x" : "-";
    EXPECT_EQ(kept, wxString(20, 'x') + "-xxx");
    EXPECT_EQ(SelectInt(open, wxString::Format("SELECT Count(*) FROM Sales WHERE ClientID=%d", ids[20])), 0);
    EXPECT_EQ(SelectInt(open, wxString::Format("SELECT Count(*) FROM Sales WHERE ClientID=%d", ids[23])), 6);
    const auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Some errors in deleting clients.");
}

} // namespace
