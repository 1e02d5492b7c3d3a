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
    EXPECT_LE(SelectInt(open, "SELECT Count(*) FROM Clients WHERE IsSystem=False"), demotrim::kKeptClients);
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM Clients WHERE Phones<>' '"), 0);
    EXPECT_EQ(SelectInt(open, "SELECT Count(*) FROM SalesMaster sm WHERE NOT EXISTS (SELECT * FROM Sales WHERE "
                              "Number=sm.ID)"),
              0);
    EXPECT_LE(SelectInt(open, "SELECT Max(n) FROM (SELECT Count(*) AS n FROM Employees WHERE JobID<>24 GROUP BY "
                              "JobID)"),
              2);
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
}

} // namespace
