// The client visits page on clients of its own added to the demonstration database: which visits
// of June 2030 are primary, secondary or permanent, and for which master.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"

namespace {

class VisitsPageTest : public testing::Test
{
protected:
    void SetUp() override { RegisterReportPages(); }

    // A visit with a sale line, or a booking without one.
    void Visit(int client, const char* day, int employee, bool served = true)
    {
        ++m_card;
        Execute(wxString::Format("INSERT INTO SalesMaster (ID, [Time], ClientID, EmployeeID) VALUES (%d, #%s 10:00#, "
                                 "%d, %d)",
                                 m_card, day, client, employee));
        if (served)
            Execute(wxString::Format("INSERT INTO Sales ([Number], [Time], ProductArticul, Quantity, Income) VALUES "
                                     "(%d, #%s 10:00#, 'X', 1, 100)",
                                     m_card, day));
    }
    void Execute(const wxString& sql) { shipped.Get().Execute(sql); }

    ShippedDatabase shipped;
    int m_card = 9900;
};

TEST_F(VisitsPageTest, VisitsClassifiedAcrossTheHundredAndEightyDays)
{
    // New: the 3rd, the 10th and the 20th are primary, secondary and permanent.
    Visit(9901, "6/3/2030", 1);
    Visit(9901, "6/10/2030", 2);
    Visit(9901, "6/20/2030", 1);
    // Two visits on one day: both primary.
    Visit(9902, "6/5/2030", 1);
    Visit(9902, "6/5/2030", 1);
    // Back within 180 days of an earlier visit: secondary; after more than 180: primary.
    Visit(9903, "2/21/2030", 3);
    Visit(9903, "6/4/2030", 2);
    Visit(9904, "11/13/2029", 3);
    Visit(9904, "6/4/2030", 2);
    // A booking without lines counts nowhere and does not start the series.
    Visit(9906, "6/7/2030", 1, false);
    Visit(9906, "6/8/2030", 1);
    // Ten days before the period (and once long before that): the series goes on.
    Visit(9907, "6/1/2028", 3);
    Visit(9907, "5/22/2030", 3);
    Visit(9907, "6/9/2030", 2);

    CReportEngine engine(shipped.Get());
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"client_visits", "#6/1/2030#", "#6/30/2030#"}, path, false));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
    wxString counts;
    db::Recordset rows(shipped.Get());
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT EmployeeID, [Primary], Secondary, Permanent FROM TempVisits ORDER BY ID", db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        counts += wxString::Format("%d:%d/%d/%d ", VariantToInt(rows.GetFieldValue(0)),
                                   VariantToInt(rows.GetFieldValue(1)), VariantToInt(rows.GetFieldValue(2)),
                                   VariantToInt(rows.GetFieldValue(3)));
    // Masters in the order first met; master 3 had no visit in the period.
    EXPECT_EQ(counts, "1:4/0/1 2:1/3/0 ");
}

} // namespace
