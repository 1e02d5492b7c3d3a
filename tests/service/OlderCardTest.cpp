// The older client-service card without a window: its lines through CSalesSet, the numbers of new
// cards, storing and editing a card, and what the rest of the program does with such cards.

#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "OlderCardDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "scripting/Scripter.h"
#include "service/Sale.h"
#include "service/SalesJournal.h"
#include "service/ServiceDoc.h"

namespace {

CSale MakeSale(const wxString& articul, double income, int number = 500)
{
    CSale sale;
    sale.m_Number = number;
    sale.m_Time = ole::DateTime(2026, 12, 17, 10, 30, 0);
    sale.m_ProductArticul = articul;
    sale.m_Quantity = 1;
    sale.m_SinglePrice = income;
    sale.m_Income = income;
    sale.m_CalculationType = U("фин");
    sale.m_ClientID = 7;
    sale.m_EmployeeID = 1;
    return sale;
}

class OlderCardTest : public ::testing::Test
{
protected:
    OlderCardDatabase m_db;
};

// HasClientEmployee decides what ClientEmployeeID holds; a stored value reads back as it was.
TEST_F(OlderCardTest, ServedEmployeeIsStoredAndReadByItsFlag)
{
    struct Case
    {
        bool has;
        int stored;
        const char* expectedColumn; // the column's value as text, "" for Null
        int readId;
        bool readHas;
    };
    const Case cases[] = {
        {false, 25, "", -1, false},
        {false, 0, "", -1, false},
        {true, 0, "0", 0, true},
        {true, 2, "2", 2, true},
    };
    CSalesSet sales(m_db.Get());
    sales.Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("has %d, value %d", c.has, c.stored).utf8_string());
        CSale sale = MakeSale("S1", 200);
        sale.m_HasClientEmployee = c.has;
        sale.m_ClientEmployeeID = c.stored;
        ASSERT_TRUE(sales.StoreSale(sale));
        const int id = m_db.Count("SELECT Max(ID) FROM Sales");
        EXPECT_EQ(m_db.Text(wxString::Format("SELECT ClientEmployeeID FROM Sales WHERE ID=%d", id)), c.expectedColumn);
        CSalesSet read(m_db.Get());
        read.Open(db::Recordset::OpenType::Snapshot, wxString::Format("SELECT * FROM Sales WHERE ID=%d", id),
                  db::ReadOnly);
        const CSale back = read.ReadSale();
        EXPECT_EQ(back.m_ClientEmployeeID, c.readId);
        EXPECT_EQ(back.m_HasClientEmployee, c.readHas);
        EXPECT_EQ(back.m_ID, id);
    }
    // Every store adds a row of its own, whatever the sale's ID says.
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=500"), 4);
    EXPECT_EQ(m_db.Count("SELECT Count(DISTINCT ID) FROM Sales WHERE Number=500"), 4);
}

TEST_F(OlderCardTest, RefusedRowIsReportedAndNotAdded)
{
    m_db.Execute("CREATE UNIQUE INDEX OneLinePerArticul ON Sales (ProductArticul)");
    CSalesSet sales(m_db.Get());
    sales.Open();
    ClearRecentErrorReports();
    EXPECT_FALSE(sales.StoreSale(MakeSale("S1", 200)));
    EXPECT_TRUE(OlderCardDatabase::Errors().Contains("CSalesSet::StoreSale()"));
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=500"), 0);
    EXPECT_TRUE(sales.StoreSale(MakeSale("S10", 150)));
    EXPECT_EQ(m_db.Lines(500), "S10:1:150");
}

// Two workstations taking numbers at the same moment never share one, and no service card, made
// before or after, has a number an older card took.
TEST_F(OlderCardTest, NewNumbersAreReservedAcrossConnections)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul) VALUES (60, 'S1')");
    std::unique_ptr<db::Database> second = m_db.Get().OpenSecondConnection();
    std::vector<int> first, other;
    std::atomic<bool> go{false};
    auto take = [&go](db::Database& database, std::vector<int>& numbers) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 15; ++i)
            numbers.push_back(ReserveServiceCardNumber(database));
    };
    std::thread a(take, std::ref(m_db.Get()), std::ref(first));
    std::thread b(take, std::ref(*second), std::ref(other));
    go = true;
    a.join();
    b.join();
    std::set<int> all(first.begin(), first.end());
    all.insert(other.begin(), other.end());
    EXPECT_EQ(all.size(), 30u);
    // Above every card and every line, the older card 60 included.
    EXPECT_GT(*all.begin(), 60);
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM SalesMaster"), 1);
    const int card = AddNewRow(m_db.Get(), "SalesMaster", {});
    EXPECT_GT(card, *all.rbegin());
}

TEST_F(OlderCardTest, NewCardIsStoredWithItsNumberAndServedEmployee)
{
    CServiceDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    const int number = document.GetNewNumber();
    CSale sale = MakeSale("S1", 200, number);
    document.AddSale(sale);
    document.AddSale(MakeSale("G7", 95, number));
    document.SetCommonFields(number, ole::DateTime(2026, 12, 17, 11, 0, 0), 2, true);
    ASSERT_TRUE(document.StoreSales());
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(m_db.Lines(number), "S1:1:200 G7:1:95");
    EXPECT_EQ(m_db.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d AND ClientID=1 AND "
                                           "ClientEmployeeID=2 AND LineNumber=0",
                                           number)),
              2);
    EXPECT_EQ(m_db.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", number)), 0);
    EXPECT_DOUBLE_EQ(document.GetTotal(), 295);
}

// The lines count for a day by the service card's rule: a visit before the end of the working
// day ("%midnight_time%") belongs to the day before, so that the totals by day find them.
TEST_F(OlderCardTest, StoredLinesTakeTheAccountingDayOfTheServiceCardsRule)
{
    m_db.SetConstant("%midnight_time%", "03:00");
    struct Case
    {
        ole::DateTime time;
        const char* day;
    };
    const Case cases[] = {
        {ole::DateTime(2026, 12, 17, 11, 0, 0), "17.12.2026"},
        {ole::DateTime(2026, 12, 17, 1, 30, 0), "16.12.2026"},
        {ole::DateTime(2026, 12, 17, 3, 0, 0), "16.12.2026"},
        {ole::DateTime(2026, 12, 17, 3, 1, 0), "17.12.2026"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.day);
        CServiceDoc document;
        ASSERT_TRUE(document.OnNewDocument());
        const int number = document.GetNewNumber();
        document.AddSale(MakeSale("S1", 200, number));
        document.SetCommonFields(number, c.time, 7, false);
        ASSERT_TRUE(document.StoreSales());
        const wxString day = wxString::Format("SELECT Format(AccountingDate, 'dd.mm.yyyy') FROM Sales WHERE Number=%d",
                                              number);
        EXPECT_EQ(SelectString(m_db.Get(), day), c.day);

        // Edited and stored again at another time, the day follows.
        document.SetCommonFields(number, ole::DateTime(2026, 12, 20, 12, 0, 0), 7, false);
        document.Modify(true);
        ASSERT_TRUE(document.StoreSales());
        EXPECT_EQ(SelectString(m_db.Get(), day), "20.12.2026");
    }
}

TEST_F(OlderCardTest, ReadingNamesLinesOfUnknownMastersAndProducts)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID, ClientEmployeeID) "
                 "VALUES (70, 'S1', 2, 400, 1, 99, 2)");
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID, ClientEmployeeID) "
                 "VALUES (70, 'NONE', 1.5, 10.25, 1, 1, 2)");
    CServiceDoc document;
    document.OpenServiceCardForEdit(70);
    ASSERT_EQ(document.GetSaleCount(), 2u);
    EXPECT_EQ(document.GetSales()[0].m_EmployeeName, U("<ошибочный код работника>"));
    EXPECT_EQ(document.GetSales()[0].m_ProductName, U("Стрижка"));
    EXPECT_EQ(document.GetSales()[1].m_ProductName, U("<ошибочный артикул>"));
    EXPECT_EQ(document.GetSales()[1].m_EmployeeName, U("Смирнова Ольга"));
    EXPECT_TRUE(document.IsInternalSale());
    EXPECT_FALSE(document.IsModified());
    // Stored again as they are, the fraction of a unit and the kopecks included.
    document.Modify(true);
    ASSERT_TRUE(document.StoreSales());
    EXPECT_EQ(m_db.Lines(70), "S1:2:400 NONE:1.5:10.25");
}

// An invoice took the first line: the other line may change and the card may be stored, the
// taken line keeps its row; removing the taken line is refused.
TEST_F(OlderCardTest, LineTakenByAnInvoiceStaysAsItIs)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID, TransferID, "
                 "CertificateID, ProductUnit, CalculationType) VALUES (80, 'G7', 1, 95, 7, 1, 12, 0, 'шт', 'фин')");
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID, "
                 "ProductUnit, PosUnit, CalculationType) VALUES (80, 'S1', 1, 200, 7, 1, 'шт', 'шт', 'фин')");
    const int takenId = m_db.Count("SELECT ID FROM Sales WHERE Number=80 AND TransferID=12");
    CServiceDoc document;
    document.OpenServiceCardForEdit(80);
    ASSERT_EQ(document.GetSaleCount(), 2u);

    EXPECT_FALSE(document.RemoveSale(0));
    const auto questions = m_db.Responder().GetQuestions();
    ASSERT_FALSE(questions.empty());
    EXPECT_TRUE(questions.back().text.Contains(U("накладная №12")));
    EXPECT_EQ(document.GetSaleCount(), 2u);

    ASSERT_TRUE(document.RemoveSale(1));
    document.AddSale(MakeSale("S10", 150, 80));
    ASSERT_TRUE(document.StoreSales());
    EXPECT_EQ(m_db.Lines(80), "G7:1:95 S10:1:150");
    EXPECT_EQ(m_db.Count(wxString::Format("SELECT TransferID FROM Sales WHERE ID=%d", takenId)), 12);
    EXPECT_EQ(m_db.Text(wxString::Format("SELECT ProductUnit FROM Sales WHERE ID=%d", takenId)), U("шт"));
}

// Changing the card-wide values of a taken line is refused at the store, and nothing changes.
TEST_F(OlderCardTest, StoreRefusesToRewriteATakenLine)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID, TransferID) "
                 "VALUES (81, 'G7', 1, 95, 7, 1, 12)");
    CServiceDoc document;
    document.OpenServiceCardForEdit(81);
    document.SetCommonFields(81, ole::DateTime(2026, 1, 1, 0, 0, 0), 8, false);
    document.Modify(true);
    EXPECT_FALSE(document.StoreSales());
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(m_db.Count("SELECT ClientID FROM Sales WHERE Number=81"), 7);
}

// The columns this window does not show stay with the lines that stay.
TEST_F(OlderCardTest, EditingKeepsUnshownColumnsOfKeptLines)
{
    m_db.Execute("INSERT INTO Sales (Number, LineNumber, ProductArticul, Quantity, Income, ClientID, EmployeeID, "
                 "CertificateID, CertificateOperation, PosUnit, ParentID) VALUES (82, 3, 'S1', 1, 200, 7, 1, 5, -10, "
                 "'шт', 0)");
    CServiceDoc document;
    document.OpenServiceCardForEdit(82);
    document.AddSale(MakeSale("G7", 95, 82));
    document.SetCommonFields(82, ole::DateTime(2026, 12, 18, 9, 0, 0), 8, false);
    ASSERT_TRUE(document.StoreSales());
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=82 AND ClientID=8"), 2);
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=82 AND LineNumber=3 AND CertificateID=5 AND "
                         "CertificateOperation=-10 AND PosUnit='шт'"),
              1);
}

// A line the database refuses fails the whole store: the removed line is back, nothing added. The
// refusal is told once the store's transaction is over, not while it holds the file.
TEST_F(OlderCardTest, FailureAfterTheDeletionLeavesTheOldRows)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID) "
                 "VALUES (83, 'S10', 1, 150, 7, 1)");
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID) "
                 "VALUES (83, 'XS1', 1, 300, 7, 1)");
    m_db.Execute("CREATE UNIQUE INDEX OneLinePerArticul ON Sales (ProductArticul)");
    CServiceDoc document;
    document.OpenServiceCardForEdit(83);
    ASSERT_TRUE(document.RemoveSale(0));
    document.AddSale(MakeSale("G7", 95, 83));
    document.AddSale(MakeSale("XS1", 300, 83)); // refused: XS1 is taken by the kept line
    std::vector<std::pair<std::string, int>> told;
    SetErrorReportSink([&](const ErrorReportInfo& report) {
        told.emplace_back(report.description.utf8_string(), m_db.Get().GetTransactionDepth());
    });
    EXPECT_FALSE(document.StoreSales());
    SetErrorReportSink({});
    EXPECT_EQ(told, (std::vector<std::pair<std::string, int>>{{"CSalesSet::StoreSale()", 0}}));
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(m_db.Lines(83), "S10:1:150 XS1:1:300");
}

TEST_F(OlderCardTest, EmptiedCardIsDeletedWhenStored)
{
    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income, ClientID, EmployeeID) "
                 "VALUES (84, 'S10', 1, 150, 7, 1)");
    CServiceDoc document;
    document.OpenServiceCardForEdit(84);
    ASSERT_TRUE(document.RemoveSale(0));
    m_db.Responder().Answer(U("Вы удалили все продажи"), ui::IDYES);
    EXPECT_TRUE(document.CanCloseFrame());
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=84"), 0);
}

// Only a new card takes a number: a window refused for its rights or opened on a stored card
// leaves the numbering as it was.
TEST_F(OlderCardTest, RightsAreCheckedAndOnlyANewCardTakesANumber)
{
    const int before = ReserveServiceCardNumber(m_db.Get());
    m_db.LogInAs("clerk");
    CServiceDoc fresh;
    EXPECT_FALSE(fresh.OnNewDocument());
    EXPECT_FALSE(fresh.OnOpenDocument(ServiceCardPath(40)));
    m_db.Execute("INSERT INTO RolesRightsForObjects (RoleSysName, ObjectSysName) VALUES ('staff', 'Service')");
    m_db.LogInAs("clerk");
    // "Service" without "ServiceEdit": a new card, but no stored one.
    CServiceDoc edited;
    EXPECT_FALSE(edited.OnOpenDocument(ServiceCardPath(40)));
    edited.OpenServiceCardForEdit(40);
    EXPECT_FALSE(edited.IsEditMode());
    EXPECT_EQ(edited.GetSaleCount(), 0u);
    EXPECT_TRUE(fresh.OnNewDocument());
    EXPECT_EQ(fresh.GetNumber(), before + 1);

    m_db.Execute("INSERT INTO Sales (Number, ProductArticul, Quantity, Income) VALUES (70, 'S1', 1, 200)");
    m_db.LogInAs("boss");
    CServiceDoc stored;
    ASSERT_TRUE(stored.OnOpenDocument(ServiceCardPath(70)));
    EXPECT_TRUE(stored.IsEditMode());
    EXPECT_EQ(stored.GetNumber(), 70);
    EXPECT_EQ(stored.GetSaleCount(), 1u);
    // A path that names no card opens a new one, numbered above the stored older card.
    ASSERT_LT(before + 1, 70);
    CServiceDoc other;
    ASSERT_TRUE(other.OnOpenDocument("ID=70"));
    EXPECT_FALSE(other.IsEditMode());
    EXPECT_EQ(other.GetNumber(), 71);
}

// A window that could not take a number when it opened (the database busy or failing) shows none
// and takes one when its card is stored, never a number that may be another card's.
TEST_F(OlderCardTest, NumberNotTakenAtTheOpeningIsTakenAtTheStore)
{
    m_db.Execute("CREATE UNIQUE INDEX OneChequeState ON SalesMaster (ChequePrinted)");
    ClearRecentErrorReports();
    CServiceDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    EXPECT_EQ(document.GetNumber(), 0);
    EXPECT_FALSE(GetRecentErrorReports().empty());
    document.AddSale(MakeSale("S1", 200, document.GetNumber()));
    m_db.Execute("DROP INDEX OneChequeState ON SalesMaster");
    ASSERT_TRUE(document.StoreSales());
    const int number = document.GetNumber();
    EXPECT_GT(number, 40);
    EXPECT_EQ(m_db.Lines(number), "S1:1:200");
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number<=1"), 0);
}

// A card stored here has no header: the service journal lists the day's service cards only.
TEST_F(OlderCardTest, StoredCardIsNotListedByTheServiceJournal)
{
    const ole::DateTime day(2026, 12, 17, 10, 30, 0);
    m_db.Execute("UPDATE SalesMaster SET [Time]=#12/17/2026 09:00:00# WHERE ID=40");
    m_db.Execute("UPDATE Sales SET [Time]=#12/17/2026 09:00:00# WHERE Number=40");
    CServiceDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    const int number = document.GetNewNumber();
    document.AddSale(MakeSale("S10", 150, number));
    ASSERT_TRUE(document.StoreSales());
    std::vector<int> listed;
    for (const SalesJournalRow& row : ReadSalesJournal(m_db.Get(), day))
        listed.push_back(row.number);
    EXPECT_EQ(listed, (std::vector<int>{40, 40}));
}

// A card stored here has no header: the start-up clean-up of lines without a card spares it.
TEST_F(OlderCardTest, StoredCardSurvivesTheOrphanCleanUp)
{
    m_db.Execute("UPDATE Sales SET [Time]=#1/1/2020# WHERE Number=40");
    CServiceDoc document;
    ASSERT_TRUE(document.OnNewDocument());
    const int number = document.GetNewNumber();
    document.AddSale(MakeSale("S1", 200, number));
    ASSERT_TRUE(document.StoreSales());
    // A line of the newer card whose card is gone is an orphan: the clean-up does run.
    m_db.Execute("INSERT INTO Sales (Number, LineNumber, [Time], ProductArticul) VALUES (999, 1, #1/1/2026#, 'S1')");
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(m_db.Count("SELECT Count(*) FROM Sales WHERE Number=999"), 0);
    EXPECT_EQ(m_db.Lines(number), "S1:1:200");
}

} // namespace
