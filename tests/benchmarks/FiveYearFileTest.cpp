// The benchmarks' five-year file at a small scale: the counts the scale asks for, the
// demonstration data's shapes kept (cards of clients, lines of service cards, the weekly automatic
// invoices that took the lines), and a file the program's own layer reads whole.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/DbFunctions.h"
#include "app/Secrets.h"
#include "benchmarks/FiveYearFile.h"
#include "platform/db/Database.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

class FiveYearFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new testsupport::TempFolder("velmora-five-year");
        s_counts = bench::MakeFiveYearFile(testsupport::ShippedDatabase(), s_folder->File("five.mdb"), 0.003);
        s_database = db::Database::Open(s_folder->File("five.mdb"), GetDatabasePassword()).release();
        auto demo = db::Database::Open(testsupport::ShippedDatabase(), GetDatabasePassword());
        s_demoCards = SelectInt(*demo, "SELECT Max([ID]) FROM [SalesMaster]");
    }
    static void TearDownTestSuite()
    {
        delete s_database;
        delete s_folder;
    }
    static int Count(const char* sql) { return SelectInt(*s_database, wxString::FromUTF8(sql)); }
    // The same over the generated service cards and their lines alone.
    static int CountMade(const char* sql)
    {
        wxString text = wxString::FromUTF8(sql);
        text.Replace("{made}", wxString::Format("s.[Number] > %d", s_demoCards));
        return SelectInt(*s_database, text);
    }

    static testsupport::TempFolder* s_folder;
    static db::Database* s_database;
    static bench::FiveYearCounts s_counts;
    static int s_demoCards; // the last service card of the demonstration data
};

testsupport::TempFolder* FiveYearFileTest::s_folder = nullptr;
db::Database* FiveYearFileTest::s_database = nullptr;
bench::FiveYearCounts FiveYearFileTest::s_counts;
int FiveYearFileTest::s_demoCards = 0;

TEST_F(FiveYearFileTest, CountsFollowTheScale)
{
    // 0.003 of a chain's five years, never less than the demonstration holds.
    EXPECT_NEAR(s_counts.clients, 300, 2);
    EXPECT_NEAR(s_counts.serviceCards, 1200, 2);
    EXPECT_NEAR(static_cast<double>(s_counts.saleLines) / s_counts.serviceCards, 2.8, 0.3);
    EXPECT_NEAR(s_counts.transfers, 522 + 11 + 10, 2); // the weekly automatic invoices at any scale
    EXPECT_NEAR(s_counts.reminders, 90, 8);
    EXPECT_NEAR(s_counts.workDays, 240, 20);
    EXPECT_GE(s_counts.products, 45 + 6);
    EXPECT_GE(s_counts.employees, 7 + 3);
    // Nine clients in ten hold an open card.
    const int withCard = Count("SELECT Count(*) FROM [Clients] AS c WHERE EXISTS (SELECT * FROM [ClientCards] AS cc "
                               "WHERE cc.[ClientID] = c.[ID] AND cc.[IsClosed] = False)");
    EXPECT_NEAR(static_cast<double>(withCard) / s_counts.clients, 0.9, 0.02);
    // Five years up to a week ahead.
    EXPECT_EQ(1, Count("SELECT IIf(Min([Time]) < Date() - 5 * 365 + 3 AND Max([Time]) > Date() + 5, 1, 0) "
                       "FROM [SalesMaster]"));
    wxString problems;
    EXPECT_TRUE(s_database->CheckIntegrity(&problems)) << problems;
}

TEST_F(FiveYearFileTest, LinesBelongToTheirCardsAndTheWeeklyInvoices)
{
    // Every line has its card and carries its card's client, master and day.
    EXPECT_EQ(0, Count("SELECT Count(*) FROM [Sales] AS s LEFT JOIN [SalesMaster] AS sm ON s.[Number] = sm.[ID] "
                       "WHERE sm.[ID] Is Null OR sm.[ClientID] <> s.[ClientID] OR sm.[EmployeeID] <> s.[EmployeeID] "
                       "OR sm.[Time] <> s.[Time]"));
    // Bookings of the coming days have no lines yet.
    EXPECT_EQ(0, CountMade("SELECT Count(*) FROM [Sales] AS s WHERE {made} AND s.[Time] >= Date()"));
    EXPECT_GT(Count("SELECT Count(*) FROM [SalesMaster] WHERE [Time] >= Date() + 1"), 0);
    // A line of the last week waits for its automatic invoice; an older one names it: goods the
    // one of sold goods, services and materials the one of used materials.
    EXPECT_EQ(0, CountMade("SELECT Count(*) FROM [Sales] AS s WHERE {made} AND s.[TransferID] Is Not Null "
                           "AND s.[Time] > Date() - 7"));
    EXPECT_EQ(0, CountMade("SELECT Count(*) FROM [Sales] AS s LEFT JOIN [Transfers] AS t ON s.[TransferID] = t.[ID] "
                       "WHERE {made} AND s.[Time] < Date() - 8 AND (t.[ID] Is Null OR t.[TypeID] <> IIf(s.[ProductArticul] "
                       "Like 'Т-*', 120, 130))"));
    // A material line hangs on its service line of the same card.
    EXPECT_EQ(0, Count("SELECT Count(*) FROM [Sales] AS m LEFT JOIN [Sales] AS s ON m.[ParentID] = s.[ID] "
                       "WHERE m.[IsMaterial] = True AND (s.[ID] Is Null OR s.[Number] <> m.[Number])"));
    // The invoice of used materials moves what its lines used, product by product.
    EXPECT_EQ(0, CountMade("SELECT Count(*) FROM (SELECT s.[TransferID], s.[ProductArticul], Sum(s.[Quantity]) AS Used "
                       "FROM [Sales] AS s WHERE {made} AND s.[IsMaterial] = True AND s.[TransferID] Is Not Null "
                       "GROUP BY s.[TransferID], s.[ProductArticul]) AS u LEFT JOIN [TransfersDetails] AS d "
                       "ON d.[TransferID] = u.[TransferID] AND d.[ProductArticul] = u.[ProductArticul] "
                       "WHERE d.[ID] Is Null OR d.[Quantity] <> u.[Used]"));
}

} // namespace
