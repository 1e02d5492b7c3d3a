// The stock pages on a place of their own added to the demonstration database: FIFO lots across a
// stocktaking and receipts, the turnover's moving average and a missing currency rate, the stock
// by each valuation, the balances before a day, and two connections computing at once.
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "../reports/ReportsDatabase.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/ReportHandlers.h"
#include "reports/WorkTables.h"
#include "stock/StockPages.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

constexpr int kPlace = 900;
constexpr int kSupplier = 901;
constexpr int kOther = 902;

class StockPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStockPages();
        Execute(wxString::Format("INSERT INTO Places (ID, Name, HasBalance) VALUES (%d, 'Склад теста', True)", kPlace));
        Execute(wxString::Format("INSERT INTO Places (ID, Name, IsPurchase) VALUES (%d, 'Поставщик', True)", kSupplier));
        Execute(wxString::Format("INSERT INTO Places (ID, Name, HasBalance) VALUES (%d, 'Салон теста', True)", kOther));
        for (const char* month : {"1", "2"})
            Execute(wxString::Format("INSERT INTO CurrencyRates ([Month], [Year], Currency, Rate) VALUES (%s, 2030, "
                                     "'RUR', 1)",
                                     month));
        Execute("INSERT INTO CurrencyRates ([Month], [Year], Currency, Rate) VALUES (1, 2030, 'USD', 100)");
    }

    void Execute(const wxString& sql) { shipped.Get().Execute(sql); }

    void AddProduct(int id, const char* articul, double norma, const char* normaCurrency, double price)
    {
        Execute(wxString::Format("INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Norma, NormaCurrency, "
                                 "Price, PriceCurrency, MeasureUnit) VALUES (%d, '%s', 'Товар %s', 10, False, %g, "
                                 "'%s', %g, 'RUR', 'шт')",
                                 id, articul, articul, norma, normaCurrency, price));
    }
    // An invoice of one line; a stocktaking counts at `to`.
    void Move(int transfer, const char* time, int from, int to, const char* articul, double quantity, double price,
              const char* currency = "RUR", bool count = false)
    {
        Execute(wxString::Format("INSERT INTO Transfers (ID, [Time], FromID, ToID, IsStocktaking) VALUES (%d, #%s#, "
                                 "%s, %d, %s)",
                                 transfer, time, count ? wxString("Null") : IntToText(from), to,
                                 count ? "True" : "False"));
        Execute(wxString::Format("INSERT INTO TransfersDetails (TransferID, ProductArticul, Quantity, Price, Currency) "
                                 "VALUES (%d, '%s', %g, %g, '%s')",
                                 transfer, articul, quantity, price, currency));
    }

    // Runs the page bound to the name on a row made of the SQL's columns, as the handler dispatch
    // passes it.
    wxString RunHandler(const char* name, const wxString& rowSql, int* result = nullptr)
    {
        const ReportHandlerEntry* entry = FindReportHandler(name);
        if (!entry || !entry->handler)
        {
            ADD_FAILURE() << name << " is not bound";
            return wxString();
        }
        CReportEngine engine(shipped.Get());
        const wxString path = shipped.Folder() + "/page.htm";
        engine.GetOutput().Create(path);
        db::Recordset row(shipped.Get());
        row.Open(db::Recordset::OpenType::Snapshot, rowSql, db::ReadOnly);
        CReportComponentsSet* components = nullptr;
        CReportTableStylesSet* styles = nullptr;
        const int answer = entry->handler(engine, row, *components, *styles);
        if (result)
            *result = answer;
        engine.GetOutput().Close();
        return ReportsDatabase::ReadFile(path);
    }

    // "articul:quantity@price#box" of every row, in the table's order.
    wxString StockRows()
    {
        wxString text;
        db::Recordset rows(shipped.Get());
        rows.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT Articul, Quantity, Price, Box, IsError, ErrorTransfer FROM TempStockBalanceResults ORDER BY ID",
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            text += VariantToText(rows.GetFieldValue(0)) + ":";
            if (OleVariantToBool(rows.GetFieldValue(4)))
                text += "error " + VariantToText(rows.GetFieldValue(5));
            else
                text += VariantToText(rows.GetFieldValue(1)) + "@" + VariantToText(rows.GetFieldValue(2)) + "#" +
                        VariantToText(rows.GetFieldValue(3));
            text += " ";
        }
        return text.Trim();
    }

    ShippedDatabase shipped;
};

TEST_F(StockPagesTest, FifoLotsAcrossAStocktakingAndReceipts)
{
    // Z-1: 10 at 5 and 10 at 6 come in, 15 go: 5 of the second lot remain.
    Move(9001, "1/5/2030 10:00", kSupplier, kPlace, "Z-1", 10, 5);
    Move(9002, "1/6/2030 10:00", kSupplier, kPlace, "Z-1", 10, 6);
    Move(9003, "1/7/2030 10:00", kPlace, kOther, "Z-1", 15, 5);
    // Z-2: a receipt before the count does not count; the count (3 at 7) is the first lot, a
    // receipt of 2 at 9 the second; an issue of 4 empties the first and takes 1 of the second.
    Move(9004, "1/5/2030 11:00", kSupplier, kPlace, "Z-2", 4, 10);
    Move(9005, "1/8/2030 11:00", 0, kPlace, "Z-2", 3, 7, "RUR", true);
    Move(9006, "1/9/2030 11:00", kSupplier, kPlace, "Z-2", 2, 9);
    Move(9007, "1/10/2030 11:00", kPlace, kOther, "Z-2", 4, 9);
    // Z-3 leaves the place without ever entering it; Z-4's issue exceeds its one lot.
    Move(9008, "1/5/2030 12:00", kPlace, kOther, "Z-3", 2, 1);
    Move(9009, "1/5/2030 13:00", kSupplier, kPlace, "Z-4", 10, 1);
    Move(9010, "1/6/2030 13:00", kPlace, kOther, "Z-4", 25, 1);

    RunHandler("StockBalanceFIFO", "SELECT 0 AS nShort, 900 AS nPlaceID, 'RUR' AS strCurrency");
    EXPECT_EQ(StockRows(), "Z-1:5@6#2 Z-2:1@9#2 Z-3:error 9008 Z-4:error 9010") << DescribeErrorReports();

    // One row per product at the average of its lots, and the total of the place's stock.
    const wxString page = RunHandler("StockBalanceFIFO", "SELECT 1 AS nShort, 900 AS nPlaceID, 'RUR' AS strCurrency");
    EXPECT_EQ(StockRows(), "Z-1:5@6#0 Z-2:1@9#0 Z-3:error 9008 Z-4:error 9010");
    EXPECT_TRUE(page.Contains(U("Общая сумма остатков по складу равна <b>39.00 RUR</b>"))) << page;

    // Before the 8th: Z-2 has only its first receipt, the count not yet made.
    RunHandler("StockBalanceFIFODate",
               "SELECT 0 AS nShort, 900 AS nPlaceID, 'RUR' AS strCurrency, #1/8/2030# AS nCurrentDay");
    EXPECT_EQ(StockRows(), "Z-1:5@6#2 Z-2:4@10#1 Z-3:error 9008 Z-4:error 9010");
}

TEST_F(StockPagesTest, FifoStopsAtAMissingRateAndSendsToTheMonthsRates)
{
    Move(9001, "1/5/2030 10:00", kSupplier, kPlace, "Z-1", 2, 3, "USD");
    Move(9002, "2/5/2030 10:00", kSupplier, kPlace, "Z-2", 2, 3, "USD"); // no February rate
    const wxString page = RunHandler("StockBalanceFIFO", "SELECT 0 AS nShort, 900 AS nPlaceID, 'RUR' AS strCurrency");
    EXPECT_EQ(StockRows(), "Z-1:2@300#1");
    EXPECT_TRUE(page.Contains("USD")) << page;
    EXPECT_TRUE(page.Contains("rc:Report(edit_currency,2,2030)")) << page;

    const wxString noCurrency = RunHandler("StockBalanceFIFO", "SELECT 0 AS nShort, 900 AS nPlaceID, '' AS strCurrency");
    EXPECT_EQ(StockRows(), "");
    EXPECT_TRUE(noCurrency.Contains(GetMessageText("re/missing-assesment-currency")));

    // A line without a currency has no rate to convert at: the page stops at it as at a missing
    // rate instead of taking its price as if it were in roubles.
    Execute("DELETE FROM TransfersDetails WHERE TransferID=9002");
    Move(9003, "1/6/2030 10:00", kSupplier, kPlace, "Z-2", 2, 3, "");
    const wxString noLineCurrency =
        RunHandler("StockBalanceFIFO", "SELECT 1 AS nShort, 900 AS nPlaceID, 'RUR' AS strCurrency");
    EXPECT_EQ(StockRows(), "Z-1:2@300#0");
    EXPECT_TRUE(noLineCurrency.Contains("rc:Report(edit_currency,1,2030)")) << noLineCurrency;
    EXPECT_FALSE(noLineCurrency.Contains(U("Общая сумма"))) << noLineCurrency;
}

// "articul: opening quantity/value, issued quantity/cost/own value, received quantity/value,
// closing quantity/value".
wxString TurnoverRows(db::Database& database)
{
    wxString text;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT Articul, Quantity, CostPrice, SaleQuantity, SaleCostSum, SaleSum, PurchaseQuantity, PurchaseSum, "
              "EndQuantity, CostPriceEnd FROM TempTurnoverBalance ORDER BY ID",
              db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        text += VariantToText(rows.GetFieldValue(0)) + ":";
        const char* separators[] = {" ", "/", " ", "/", "/", " ", "/", " ", "/"};
        for (int i = 1; i < 10; ++i)
            text += separators[i - 1] + VariantToText(rows.GetFieldValue(i));
        text += "; ";
    }
    return text;
}

TEST_F(StockPagesTest, TurnoverByMovingAverage)
{
    const char* const row = "SELECT 900 AS nPlaceID, 'RUR' AS strCurrency, #2/1/2030# AS FromDate, #2/28/2030# AS "
                            "ToDate, -1 AS GroupID";
    // Before February 10 come in worth 100; in February 4 go out (their own value 70).
    Move(9001, "1/5/2030 10:00", kSupplier, kPlace, "Z-1", 10, 10);
    Move(9002, "2/5/2030 10:00", kPlace, kOther, "Z-1", 4, 17.5);
    // Z-2: an issue of 3 at no stock in the period, then 3 come in worth 30.
    Move(9003, "2/6/2030 10:00", kPlace, kOther, "Z-2", 3, 5);
    Move(9004, "2/7/2030 10:00", kSupplier, kPlace, "Z-2", 3, 10);
    // Z-3: a count before the period opens it; what came before the count does not count.
    Move(9005, "1/2/2030 10:00", kSupplier, kPlace, "Z-3", 50, 1);
    Move(9006, "1/3/2030 10:00", 0, kPlace, "Z-3", 5, 2, "RUR", true);
    // Z-4 moves only after the period: not listed.
    Move(9007, "3/3/2030 10:00", kSupplier, kPlace, "Z-4", 5, 2);
    int result = -1;
    RunHandler("TurnoverBalance", row, &result);
    EXPECT_EQ(result, 0);
    // Products come in the order they first moved.
    EXPECT_EQ(TurnoverRows(shipped.Get()), "Z-3: 5/10 0/0/0 0/0 5/10; "
                                           "Z-1: 10/100 4/40/70 0/0 6/60; "
                                           "Z-2: 0/0 3/0/15 3/30 0/0; ")
        << DescribeErrorReports();

    // A receipt in dollars without a February rate: the page says which month lacks its rate and
    // stops; the products walked before keep their rows.
    Move(9008, "2/20/2030 10:00", kSupplier, kPlace, "Z-2", 1, 1, "USD");
    const wxString page = RunHandler("TurnoverBalance", row, &result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(page.Contains("rc:Report(edit_currency,2,2030)")) << page;
    EXPECT_EQ(TurnoverRows(shipped.Get()), "Z-3: 5/10 0/0/0 0/0 5/10; Z-1: 10/100 4/40/70 0/0 6/60; ");
}

// The rows of a page's tables as the user reads them: one line a row, its cells each followed by
// "|", the markup left out.
wxString PageRows(const wxString& page)
{
    wxString text;
    bool inTag = false;
    wxString tag;
    for (const wxUniChar c : page)
    {
        if (c == '<')
        {
            inTag = true;
            tag.clear();
            continue;
        }
        if (c == '>')
        {
            inTag = false;
            const wxString name = tag.BeforeFirst(' ').Lower();
            if (name == "/td" || name == "/th")
                text += "|";
            else if (name == "/tr")
                text += "\n";
            continue;
        }
        if (inTag)
            tag += c;
        else if (c != '\n' && c != '\r')
            text += c;
    }
    return text;
}

class StockValuationTest : public StockPagesTest
{
protected:
    // The report's page as the user reads it, run with its parameters in their order.
    wxString Page(const std::vector<wxString>& arguments)
    {
        CReportEngine engine(shipped.Get());
        wxString path;
        EXPECT_TRUE(engine.RunBySysName(arguments, path, false)) << DescribeErrorReports();
        EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
        // From the report's own title on, past the style sheet of the page's head.
        const wxString rows = PageRows(ReportsDatabase::ReadFile(path));
        const int title = rows.Find("\n");
        return title == wxNOT_FOUND ? rows : rows.Mid(title);
    }
    // "Оценка остатков склада" of the test's place on a day, without zeros.
    wxString Valuation(const char* price, const char* day)
    {
        return Page({"stock_valuation", "\"" + U(price) + "\"", "\"RUR\"", "900", "0", day, "0", "1"});
    }
    // "Инвентаризационная опись" of the same.
    wxString Inventory(const char* price, const char* day)
    {
        return Page({"stocktaking_list", "0", "\"" + U(price) + "\"", "\"RUR\"", "900", day, "0", "1"});
    }
};

// Each valuation lists the stock with its price and value and totals it, and the inventory list
// shows the same price and sum, whichever price the page values by.
TEST_F(StockValuationTest, EachPriceListsTheStockWithItsValueAndTotal)
{
    AddProduct(9101, "Z-1", 8, "USD", 15);
    AddProduct(9102, "Z-2", 2, "RUR", 3);
    Move(9001, "1/5/2030 10:00", kSupplier, kPlace, "Z-1", 10, 10);
    Move(9002, "1/6/2030 10:00", kPlace, kOther, "Z-1", 4, 10);
    Move(9003, "1/7/2030 10:00", kSupplier, kPlace, "Z-2", 1, 3);
    Move(9004, "1/31/2030 18:00", kPlace, kOther, "Z-2", 1, 3);
    Move(9005, "2/2/2030 10:00", kSupplier, kPlace, "Z-1", 1, 10);
    // Half a unit of Z-3 is in stock.
    AddProduct(9103, "Z-3", 2, "RUR", 4);
    Move(9006, "1/8/2030 10:00", kSupplier, kPlace, "Z-3", 0.5, 4);

    const struct
    {
        const char* price;
        std::vector<const char*> rows;
        const char* total;
        std::vector<const char*> inventory;
    } cases[] = {
        // The average keeps the stock's value (6 of 10 worth 100); Z-2 went out on the 31st and a
        // stock of nothing is left out; February's receipt comes after the date.
        {"Средняя цена",
         {"Z-1|Товар Z-1|6|шт|10.00|60.00|", "Z-3|Товар Z-3|0.5|шт|4.00|2.00|"},
         "Стоимость остатков|62.00 RUR|",
         {"1|Z-1|Товар Z-1|шт|6|10.00|60.00 RUR|&nbsp|", "2|Z-3|Товар Z-3|шт|0.5|4.00|2.00 RUR|&nbsp|"}},
        // The purchase price in dollars at January's rate, the selling price as it stands; without
        // zeros a catalogue price leaves out a balance under one whole unit too.
        {"Закупочная цена",
         {"Z-1|Товар Z-1|6|шт|800.00|4800.00|"},
         "Стоимость остатков|4800.00 RUR|",
         {"1|Z-1|Товар Z-1|шт|6|800.00|4800.00 RUR|&nbsp|"}},
        {"Отпускная цена",
         {"Z-1|Товар Z-1|6|шт|15.00|90.00|"},
         "Стоимость остатков|90.00 RUR|",
         {"1|Z-1|Товар Z-1|шт|6|15.00|90.00 RUR|&nbsp|"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.price);
        const wxString valuation = Valuation(c.price, "#1/31/2030#");
        for (const char* row : c.rows)
            EXPECT_TRUE(valuation.Contains("\n" + U(row) + "\n")) << row << "\n" << valuation;
        EXPECT_FALSE(valuation.Contains("Z-2|")) << valuation;
        EXPECT_TRUE(valuation.Contains(U(c.total))) << valuation;
        const wxString inventory = Inventory(c.price, "#1/31/2030#");
        for (const char* row : c.inventory)
            EXPECT_TRUE(inventory.Contains("\n" + U(row) + "\n")) << row << "\n" << inventory;
    }

    // With zeros kept, a stock of nothing that still has a value (it went out before it came in)
    // has no unit price on the inventory list either, as on the valuation.
    AddProduct(9107, "Z-7", 2, "RUR", 4);
    Move(9007, "1/9/2030 10:00", kPlace, kOther, "Z-7", 2, 15);
    Move(9008, "1/10/2030 10:00", kSupplier, kPlace, "Z-7", 2, 15);
    const wxString average = U("\"Средняя цена\"");
    EXPECT_TRUE(Page({"stock_valuation", average, "\"RUR\"", "900", "0", "#1/31/2030#", "0", "0"})
                    .Contains(U("\nZ-7|Товар Z-7|0|шт|0.00|30.00|\n")));
    const wxString zeros = Page({"stocktaking_list", "0", average, "\"RUR\"", "900", "#1/31/2030#", "0", "0"});
    EXPECT_TRUE(zeros.Contains(U("|Z-7|Товар Z-7|шт|0|0.00|30.00 RUR|"))) << zeros;

    // "Остатки на дату": every articul that moved before February 1, zero balances kept.
    const wxString before = Page({"stock_balance_date", "900", "#1/31/2030#"});
    for (const char* row : {"Z-1|Товар Z-1|6|шт|", "Z-2|Товар Z-2|0|шт|", "Z-3|Товар Z-3|0.5|шт|", "Z-7|Товар Z-7|0|шт|"})
        EXPECT_TRUE(before.Contains("\n" + U(row) + "\n")) << row << "\n" << before;
}

// A product whose month lacks its currency rate has no value on the page, which says which rate
// is missing and sends to that month's rates; the products after it are valued at their rates.
TEST_F(StockValuationTest, AMissingRateLeavesOneProductWithoutAValueAndIsShown)
{
    AddProduct(9104, "Z-4", 1, "RUR", 1);
    AddProduct(9105, "Z-5", 1, "RUR", 1);
    AddProduct(9106, "Z-6", 1, "RUR", 1);
    Move(9001, "2/5/2030 10:00", kSupplier, kPlace, "Z-4", 2, 3, "USD"); // no February rate
    Move(9002, "1/5/2030 10:00", kSupplier, kPlace, "Z-5", 2, 3, "USD");
    Move(9003, "1/5/2030 10:00", kSupplier, kPlace, "Z-6", 1, 7);
    const wxString average = Valuation("Средняя цена", "#2/28/2030#");
    for (const char* row : {"Z-4|Товар Z-4|2|шт|-|-|", "Z-5|Товар Z-5|2|шт|300.00|600.00|", "Z-6|Товар Z-6|1|шт|7.00|7.00|"})
        EXPECT_TRUE(average.Contains("\n" + U(row))) << row << average;
    EXPECT_TRUE(average.Contains(U("Стоимость остатков|607.00 RUR|"))) << average;
    EXPECT_TRUE(average.Contains(U("Не указан курс валюты USD"))) << average;
    EXPECT_TRUE(average.Contains(U("Перейти к журналу валют за указанный месяц"))) << average;

    // A catalogue price in dollars in a month without their rate: the same.
    Execute("UPDATE Products SET NormaCurrency='USD' WHERE ID=9105");
    const wxString purchase = Valuation("Закупочная цена", "#2/28/2030#");
    for (const char* row : {"Z-4|Товар Z-4|2|шт|1.00|2.00|", "Z-5|Товар Z-5|2|шт|-|-|", "Z-6|Товар Z-6|1|шт|1.00|1.00|"})
        EXPECT_TRUE(purchase.Contains("\n" + U(row))) << row << purchase;
    EXPECT_TRUE(purchase.Contains(U("Стоимость остатков|3.00 RUR|"))) << purchase;
    EXPECT_TRUE(purchase.Contains(U("Не указан курс валюты USD"))) << purchase;

    // The link opens February's rates.
    CReportEngine engine(shipped.Get());
    wxString path;
    ASSERT_TRUE(engine.RunBySysName({"stock_valuation", U("\"Средняя цена\""), "\"RUR\"", "900", "0", "#2/28/2030#",
                                     "0", "1"},
                                    path, false));
    EXPECT_TRUE(ReportsDatabase::ReadFile(path).Contains("rc:Report(edit_currency,2,2030)"));
}

TEST_F(StockPagesTest, BalancesInOneUnit)
{
    // A tube of 250 ml converts to millilitres; a piece without a rule keeps its own unit; a
    // balance of an articul the catalogue lacks counts in the default unit.
    AddProduct(9101, "Z-1", 1, "RUR", 1);
    AddProduct(9102, "Z-2", 1, "RUR", 1);
    Execute(U("UPDATE Products SET MeasureUnit='туба' WHERE ID=9101"));
    Execute(U("INSERT INTO UnitsRates (ProductID, SourceRate, SourceUnit, DestRate, DestUnit) VALUES (9101, 1, 'туба', "
              "250, 'мл')"));
    Execute("INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('Z-1', 900, 2.5)");
    Execute("INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('Z-2', 900, 3)");
    Execute("INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('Z-9', 900, 4)");
    Execute("INSERT INTO StockBalance (ProductArticul, PlaceID, InStock) VALUES ('Z-1', 902, 7)");
    RunHandler("StockBalanceInOneUnit", U("SELECT 900 AS nPlaceID, 'мл' AS strDestUnit"));
    wxString text;
    db::Recordset rows(shipped.Get());
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT Articul, Quantity, MeasureUnit FROM TempStockBalanceResults ORDER BY Articul", db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        text += VariantToText(rows.GetFieldValue(0)) + ":" + VariantToText(rows.GetFieldValue(1)) +
                VariantToText(rows.GetFieldValue(2)) + " ";
    EXPECT_EQ(text, U("Z-1:625мл Z-2:3шт Z-9:4") + GetMessageText("common/unit") + " ") << DescribeErrorReports();
    EXPECT_TRUE(shipped.Responder().GetQuestions().empty());
}

TEST_F(StockPagesTest, TwoConnectionsComputeTheSamePageEachForItself)
{
    Move(9001, "1/5/2030 10:00", kSupplier, kPlace, "Z-1", 10, 10);
    Move(9002, "1/5/2030 10:00", kSupplier, kOther, "Z-2", 7, 10);
    std::unique_ptr<db::Database> second = db::Database::Open(shipped.Get().GetPath(), GetDatabasePassword());
    const auto run = [](db::Database& database, const char* place) {
        CReportEngine engine(database);
        wxString path;
        EXPECT_TRUE(engine.RunBySysName({"stock_balance_date", place, "#2/1/2030#"}, path, false))
            << DescribeErrorReports();
        return ReportsDatabase::ReadFile(path);
    };
    // The first workstation's page, then the second's on another place: each shows its own rows,
    // and the first one's table still holds its own.
    EXPECT_TRUE(run(shipped.Get(), "900").Contains("Z-1"));
    const wxString other = run(*second, "902");
    EXPECT_TRUE(other.Contains("Z-2"));
    EXPECT_FALSE(other.Contains("Z-1"));
    EXPECT_EQ(StockRows(), "Z-1:10@#");
    EXPECT_EQ(SelectInt(*second, "SELECT Count(*) FROM TempStockBalanceResults"), 1);
}

} // namespace
