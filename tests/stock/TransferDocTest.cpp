// The transfer invoice without a window: the average cost of a line, the catalogue write-back and
// its warnings, the header's refusals, the totals, the fills from the balances and from the
// sales, and the balances kept equal to a full rebuild through a run of forms.
#include <map>
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include "../products/CatalogueDatabase.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DocumentLocks.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Recordset.h"
#include "reports/ReportDialogs.h"
#include "stock/StockBalance.h"
#include "stock/TransferDoc.h"
#include "stock/TransferLines.h"
#include "StockBalanceRows.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

using Balances = StockBalanceRows;

struct Line
{
    const char* articul;
    double quantity;
    double price;
    const char* currency;
};

// A document whose fill parameters are given by the test (cancelled when none).
class TestTransferDoc : public CTransferDoc
{
public:
    std::vector<wxString> parameters;
    bool asked = false;

protected:
    bool AskFillParameters(int, std::vector<wxString>& values) override
    {
        asked = true;
        if (parameters.empty())
            return false;
        values = parameters;
        return true;
    }
};

// Answers as told, presses Esc at a given poll, and counts what was asked or shown while a
// transaction held the file.
class WatchResponder : public ui::TestResponder
{
public:
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        if (GetAppDatabase() && GetAppDatabase()->GetTransactionDepth() > 0)
            ++askedInTransaction;
        return ui::TestResponder::MessageBox(text, caption, style);
    }
    bool PollEscape() override { return ++polls == escapeAt; }
    int askedInTransaction = 0;
    int polls = 0;
    int escapeAt = -1;
};

// Another workstation reading the file (a backup copy, a long report) from Begin to End: while it
// reads, a commit here cannot finish.
class FileReader
{
public:
    explicit FileReader(const wxString& path)
    {
        const std::string file = path.utf8_string();
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_key(m_db, "test-key", 8);
    }
    ~FileReader()
    {
        End();
        sqlite3_close(m_db);
    }
    void Begin()
    {
        char* error = nullptr;
        m_reading = sqlite3_exec(m_db, "BEGIN; SELECT Count(*) FROM sqlite_master;", nullptr, nullptr, &error) == SQLITE_OK;
        EXPECT_TRUE(m_reading) << (error ? error : "");
        sqlite3_free(error);
    }
    void End()
    {
        if (m_reading)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        m_reading = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_reading = false;
};

class TransferDocTest : public ::testing::Test
{
protected:
    // Places: 1 hall and 2 store keep balances, 3 a supplier, 4 the clients (no balance).
    // Products: A (group 1, minimal rest 5), B (group 2, no minimal rest), C (group 1, never
    // moved), D (group 1, minimal rest 5), S a service.
    void SetUp() override
    {
        base.Execute(U("INSERT INTO [Places] ([ID], [Name], [HasBalance], [IsFrom], [IsTo]) VALUES (1, 'Зал', True, True, True)"));
        base.Execute(U("INSERT INTO [Places] ([ID], [Name], [HasBalance], [IsFrom], [IsTo]) VALUES (2, 'Склад', True, True, True)"));
        base.Execute(U("INSERT INTO [Places] ([ID], [Name], [IsFrom], [IsPurchase]) VALUES (3, 'Поставщик', True, True)"));
        base.Execute(U("INSERT INTO [Places] ([ID], [Name], [IsTo]) VALUES (4, 'Клиенты', True)"));
        AddProduct("A", 1, "5", 100, 150);
        AddProduct("B", 2, "Null", 40, 60);
        AddProduct("C", 1, "Null", 10, 20);
        AddProduct("D", 1, "5", 10, 20);
        base.Execute(U("INSERT INTO [Products] ([Articul], [Name], [TypeID], [IsService], [Price], [PriceCurrency]) "
                       "VALUES ('S', 'Стрижка', 20, True, 500, 'RUR')"));
        const ole::DateTime now = ole::DateTime::Now();
        for (const char* currency : {"RUR", "USD"})
            base.Execute(wxString::Format("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES "
                                          "(%d, %d, '%s', %s)",
                                          now.GetMonth(), now.GetYear(), currency,
                                          wxString(currency) == "RUR" ? "1" : "90"));
        ReportEngineHooks hooks;
        hooks.runReportCommand = [this](const wxString& command) { reportCommands.push_back(command); };
        SetReportEngineHooks(std::move(hooks));
        base.Responder().SetDefaultAnswer(ui::IDYES);
    }

    void TearDown() override
    {
        SetReportEngineHooks({});
        SetRecordDocHooks({});
        CTransferDoc::SetBusyShower({});
    }

    // The program's own wiring of the document-type lock (taken by whoever opens an existing
    // invoice) and of the marks of new forms.
    CDocumentLocks& WireLocks()
    {
        locks = std::make_unique<CDocumentLocks>(base.Get(), "this-workstation");
        RecordDocHooks hooks = GetRecordDocHooks();
        hooks.unlockDocumentType = [this](const wxString& type) {
            locks->UnlockDocumentType(CDocumentLocks::GetLockName(type));
        };
        hooks.markNewDocument = [this](const wxString& type, long id, bool mark) { locks->MarkNewDocument(type, id, mark); };
        SetRecordDocHooks(hooks);
        return *locks;
    }

    void AddProduct(const char* articul, int group, const char* minimal, double norma, double price)
    {
        base.Execute(wxString::Format("INSERT INTO [Products] ([Articul], [Name], [GroupID], [TypeID], [IsService], "
                                      "[MinimalRest], [Norma], [NormaCurrency], [Price], [PriceCurrency], "
                                      "[MeasureUnit]) VALUES ('%s', 'Товар %s', %d, 10, False, %s, %s, 'RUR', %s, "
                                      "'RUR', '%s')",
                                      articul, articul, group, minimal, DoubleToText(norma), DoubleToText(price),
                                      U("шт")));
    }

    // An invoice at the day (from 1 January 2024) with its lines; its ID.
    int AddInvoice(int day, int from, int to, bool stocktaking, const std::vector<Line>& lines, bool draft = false)
    {
        base.Execute(wxString::Format("INSERT INTO [Transfers] ([Time], [FromID], [ToID], [IsStocktaking], [IsDraft], "
                                      "[EmployeeID]) VALUES (#1/1/2024# + %d + 0.5, %s, %d, %s, %s, 1)",
                                      day, from ? IntToText(from) : wxString("Null"), to, SqlBoolLiteral(stocktaking),
                                      SqlBoolLiteral(draft)));
        const int id = base.Int("SELECT Max(ID) FROM Transfers");
        for (const Line& line : lines)
            base.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], "
                                          "[Price], [Currency]) VALUES (%d, '%s', %s, %s, '%s')",
                                          id, line.articul, DoubleToText(line.quantity), DoubleToText(line.price),
                                          line.currency));
        return id;
    }

    Balances ReadBalances() { return ReadStockBalanceRows(base.Get()); }

    // The balances as they stand equal a full rebuild of them.
    void ExpectBalancesAsRebuilt(const char* when)
    {
        const Balances kept = ReadBalances();
        ASSERT_TRUE(RecalcAllStockBalances()) << when;
        const Balances rebuilt = ReadBalances();
        EXPECT_EQ(kept.size(), rebuilt.size()) << when;
        for (const auto& [key, stock] : rebuilt)
        {
            const auto found = kept.find(key);
            EXPECT_TRUE(found != kept.end() && std::abs(found->second - stock) < 1e-4)
                << when << ": place " << key.first << " " << key.second.utf8_string() << " rebuilt " << stock
                << " kept " << (found == kept.end() ? 0.0 : found->second);
        }
    }

    double Stock(int place, const char* articul)
    {
        return base.Double(wxString::Format("SELECT Nz(Sum(InStock), 0) FROM StockBalance WHERE PlaceID=%d AND "
                                            "ProductArticul='%s'",
                                            place, articul));
    }

    template <typename Doc = CTransferDoc>
    std::unique_ptr<Doc> NewForm()
    {
        auto doc = std::make_unique<Doc>();
        doc->SetTemplateNames("Transfer", U("Накладная перемещения товаров"));
        closed = false;
        doc->SetCloseHandler([this, raw = doc.get()] {
            closed = true;
            raw->OnCloseDocument();
        });
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }

    std::unique_ptr<CTransferDoc> OpenForm(int id, bool readOnly = false)
    {
        auto doc = std::make_unique<CTransferDoc>();
        doc->SetTemplateNames(readOnly ? "Transfer_ro" : "Transfer", U("Накладная перемещения товаров"));
        doc->SetCloseHandler([raw = doc.get()] { raw->OnCloseDocument(); });
        EXPECT_TRUE(doc->OnOpenDocument(wxString::Format("[ID]=%d", id)));
        return doc;
    }

    // The balances as stored equal a rebuild of them, which is made and undone without a trace.
    ::testing::AssertionResult StoredEqualRebuilt()
    {
        const Balances kept = ReadBalances();
        const Balances rebuilt = RebuiltStockBalanceRows(base.Get());
        for (const auto& [key, stock] : rebuilt)
        {
            const auto found = kept.find(key);
            if (found == kept.end() || std::abs(found->second - stock) > 1e-4)
                return ::testing::AssertionFailure() << "place " << key.first << " " << key.second.utf8_string()
                                                     << " rebuilt " << stock << " kept "
                                                     << (found == kept.end() ? 0.0 : found->second);
        }
        if (kept.size() != rebuilt.size())
            return ::testing::AssertionFailure() << kept.size() << " rows kept, " << rebuilt.size() << " rebuilt";
        return ::testing::AssertionSuccess();
    }
    wxString Expired() { return base.Text("SELECT [Value] FROM [Constants] WHERE [Name]='%stock_balance_expired%'"); }

    // The header fields the form would write.
    void SetHeader(CTransferDoc& doc, int from, int to, bool draft = false, int day = 60)
    {
        db::Recordset* master = doc.GetMasterRecordset();
        if (from)
            SetFieldInt(*master, "FromID", from);
        else
            SetFieldNull(*master, "FromID");
        SetFieldInt(*master, "ToID", to);
        SetFieldInt(*master, "EmployeeID", 1);
        SetFieldBool(*master, "IsDraft", draft);
        SetFieldDateOrNull(*master, "Time", ole::DateTime(2024, 1, 1, 12, 0, 0) + day, false);
    }

    void AddLine(CTransferDoc& doc, const char* articul, double quantity, double price = 10, const char* currency = "RUR")
    {
        base.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], "
                                      "[Price], [Currency]) VALUES (%d, '%s', %s, %s, '%s')",
                                      doc.GetHeaderId(), articul, DoubleToText(quantity), DoubleToText(price), currency));
        doc.GetRecordset()->Requery();
    }

    int LineCount(int id) { return base.Int(wxString::Format("SELECT Count(*) FROM TransfersDetails WHERE TransferID=%d", id)); }

    CatalogueDatabase base;
    std::unique_ptr<CDocumentLocks> locks;
    std::vector<wxString> reportCommands;
    bool closed = false;
};

TEST(TransferAverageCost, MovingAverageOfArrivalsCutToTwoDecimals)
{
    const struct
    {
        std::vector<CostMovement> movements;
        double average;
    } cases[] = {
        {{{100, 10}, {0, -4}, {130, 6}}, 115.00},
        {{{12.3456f, 3}}, 12.34},
        {{{-12.3456f, 1}}, -12.34},
        // An arrival that brings a negative stock back to 0 leaves its value, undivided.
        {{{0, -2}, {10, 2}}, 20.00},
        {{}, 0.0},
        // Prices in whole cents keep them, though as floats they lie a shade below themselves.
        {{{2.30f, 1}}, 2.30},
        {{{1.13f, 5}}, 1.13},
        {{{0.29f, 10}, {0.29f, 3}}, 0.29},
        {{{4.35f, 2}, {0, -2}, {4.35f, 1}}, 4.35},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AverageCostOfMovements(c.movements), c.average);
}

TEST_F(TransferDocTest, AverageCostStartsAtTheLatestCountAndLeavesTheInvoicesOwnDayOut)
{
    const ole::DateTime invoiceDay(2024, 1, 11);
    base.Execute("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES (1, 2024, 'USD', 90)");
    base.Execute("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) VALUES (1, 2024, 'RUR', 1)");
    // Receipt 10 at 100, issue 4, receipt 6 at 130: 115; a receipt on the invoice's own day is left out.
    AddInvoice(1, 3, 1, false, {{"A", 10, 100, "RUR"}});
    AddInvoice(2, 1, 2, false, {{"A", 4, 100, "RUR"}});
    AddInvoice(3, 3, 1, false, {{"A", 6, 130, "RUR"}});
    AddInvoice(10, 3, 1, false, {{"A", 50, 1000, "RUR"}});
    double price = -1;
    EXPECT_TRUE(ComputeAverageCost("A", 1, invoiceDay, price));
    EXPECT_DOUBLE_EQ(price, 115.00);

    // A count of 5 at 90 before two receipts: only the count and what came after it.
    AddInvoice(1, 3, 2, false, {{"B", 10, 500, "RUR"}});
    AddInvoice(4, 0, 2, true, {{"B", 5, 90, "RUR"}});
    AddInvoice(5, 3, 2, false, {{"B", 5, 110, "RUR"}});
    AddInvoice(6, 3, 2, false, {{"B", 10, 100, "RUR"}});
    EXPECT_TRUE(ComputeAverageCost("B", 2, invoiceDay, price));
    EXPECT_DOUBLE_EQ(price, 100.00);

    // A receipt in USD counts at the month's rate, in roubles.
    AddInvoice(2, 3, 2, false, {{"D", 1, 2, "USD"}});
    EXPECT_TRUE(ComputeAverageCost("D", 2, invoiceDay, price));
    EXPECT_DOUBLE_EQ(price, 180.00);

    // A product that never came has no average; a missing rate stops with its message.
    EXPECT_TRUE(ComputeAverageCost("C", 2, invoiceDay, price));
    EXPECT_EQ(price, 0.0);
    AddInvoice(2, 3, 1, false, {{"C", 1, 2, "EUR"}});
    wxString message;
    EXPECT_FALSE(ComputeAverageCost("C", 1, invoiceDay, price, &message));
    EXPECT_EQ(price, 0.0);
    EXPECT_TRUE(message.Contains("EUR")) << message;
}

TEST_F(TransferDocTest, ACatalogueChangeAboveTheThresholdIsAskedTwice)
{
    const struct
    {
        const char* threshold;
        float linePrice;
        size_t questions;
    } cases[] = {
        {"5", 110, 2},  // 9.1 % of the line price
        {"15", 110, 1},
        {"15", 0, 2},   // a price of 0 is always too far
        {"15", 100, 0}, // the catalogue's own price asks nothing
    };
    for (const auto& c : cases)
    {
        base.Constants().SetConstant("%transfer_norma_warning_percent%", c.threshold, true);
        base.Responder().ClearLog();
        base.Responder().SetDefaultAnswer(ui::IDNO);
        EXPECT_FALSE(OfferCatalogueWriteBack("A", U("Товар A"), TransferPriceKind::Purchase, false, c.linePrice, "RUR"));
        EXPECT_EQ(base.Responder().GetQuestions().size(), c.questions) << c.threshold << " " << c.linePrice;
    }
    // A stocktaking asks once; Yes writes the price with its currency in full.
    base.Responder().ClearLog();
    EXPECT_FALSE(OfferCatalogueWriteBack("A", U("Товар A"), TransferPriceKind::Purchase, true, 0, "RUR"));
    EXPECT_EQ(base.Responder().GetQuestions().size(), 1u);
    base.Responder().SetDefaultAnswer(ui::IDYES);
    EXPECT_TRUE(OfferCatalogueWriteBack("A", U("Товар A"), TransferPriceKind::Selling, false, 123.25f, "USD"));
    EXPECT_DOUBLE_EQ(base.Double("SELECT Price FROM Products WHERE Articul='A'"), 123.25);
    EXPECT_EQ(base.Text("SELECT PriceCurrency FROM Products WHERE Articul='A'"), "USD");
    EXPECT_DOUBLE_EQ(base.Double("SELECT Norma FROM Products WHERE Articul='A'"), 100);
}

TEST(TransferHeader, RefusalsNameTheirMessageAndControl)
{
    const struct
    {
        int employee, source, destination;
        bool stocktaking;
        const char* key;
        int control;
    } cases[] = {
        {-1, 1, 2, false, "transfer/should-specify-transferer", 1131},
        {5, -1, 2, false, "transfer/should-specify-source", 1138},
        {5, 1, -1, false, "transfer/should-specify-destination", 1133},
        {5, 2, 2, false, "transfer/src-dest-should-differ", 1138},
        {5, -1, 2, true, "", 0},
        {5, 1, 2, false, "", 0},
    };
    for (const auto& c : cases)
    {
        const TransferHeaderRefusal refusal = CheckTransferHeader(c.employee, c.source, c.destination, c.stocktaking);
        EXPECT_EQ(refusal.key, c.key);
        EXPECT_EQ(refusal.control, c.control);
    }
}

TEST_F(TransferDocTest, PaymentBelongsToPurchasePlacesAndTotalsArePerCurrency)
{
    EXPECT_TRUE(IsPurchasePlace(3));
    EXPECT_FALSE(IsPurchasePlace(1));
    EXPECT_FALSE(IsPurchasePlace(-1));
    auto doc = NewForm();
    EXPECT_EQ(doc->GetTotalsText(), "");
    AddLine(*doc, "A", 2, 100, "RUR");
    AddLine(*doc, "B", 1, 50.5, "RUR");
    AddLine(*doc, "D", 3, 10, "USD");
    EXPECT_EQ(doc->GetTotalsText(), "250.50 RUR + 30.00 USD");
}

TEST_F(TransferDocTest, AnOrderTakesTheShortfallBelowTheMinimalRestAtPurchasePrices)
{
    AddInvoice(1, 3, 1, false, {{"A", 3, 100, "RUR"}, {"D", 5, 10, "RUR"}, {"B", 1, 40, "RUR"}});
    AddInvoice(2, 1, 4, false, {{"A", 5, 150, "RUR"}, {"B", 3, 60, "RUR"}});
    auto doc = NewForm<TestTransferDoc>();
    AddLine(*doc, "C", 1);
    // Cancelled parameters change nothing.
    EXPECT_FALSE(doc->FillOrderBelowMinimalRest(1));
    EXPECT_TRUE(doc->asked);
    EXPECT_EQ(LineCount(doc->GetHeaderId()), 1);

    // A at -2 with 5 wanted: 7; D at 5 with 5: none; B at -2 without a minimal rest: 2; C never moved.
    doc->parameters = {U("-1 — все группы"), "RUR"};
    ASSERT_TRUE(doc->FillOrderBelowMinimalRest(1));
    const int id = doc->GetHeaderId();
    EXPECT_EQ(LineCount(id), 2);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='A'", id)), 7);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Price FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='A'", id)), 100);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='B'", id)), 2);
    EXPECT_TRUE(GetFieldBool(*doc->GetMasterRecordset(), "IsDraft"));
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "ToID"), 1);

    // One group only; the prices in dollars.
    ASSERT_TRUE(doc->FillOrderWith(1, 2, "USD"));
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_NEAR(base.Double(wxString::Format("SELECT Price FROM TransfersDetails WHERE TransferID=%d", id)), 40.0 / 90, 1e-6);
    EXPECT_EQ(base.Text(wxString::Format("SELECT Currency FROM TransfersDetails WHERE TransferID=%d", id)), "USD");

    // A missing rate leaves the lines as they were.
    base.Responder().ClearLog();
    EXPECT_FALSE(doc->FillOrderWith(1, -1, "EUR"));
    EXPECT_EQ(LineCount(id), 1);
    ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(base.Responder().GetQuestions()[0].text.Contains("EUR"));
}

TEST_F(TransferDocTest, AStocktakingFillCountsEveryGoodsRowOfThePlace)
{
    AddInvoice(1, 3, 2, false, {{"A", 3, 100, "RUR"}, {"B", 4, 40, "RUR"}});
    auto doc = NewForm<TestTransferDoc>();
    doc->parameters = {U("1 — Группа"), U("Отпускная цена"), "RUR"};
    ASSERT_TRUE(doc->FillStocktakingFromStock(2));
    const int id = doc->GetHeaderId();
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d", id)), 3);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Price FROM TransfersDetails WHERE TransferID=%d", id)), 150);
    EXPECT_TRUE(doc->IsStocktaking());
    EXPECT_TRUE(GetFieldBool(*doc->GetMasterRecordset(), "IsStocktaking"));
    // Saved, the count stands at the place.
    SetHeader(*doc, 0, 2);
    SetFieldBool(*doc->GetMasterRecordset(), "IsStocktaking", true);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_TRUE(closed);
    ExpectBalancesAsRebuilt("after the count");
}

TEST_F(TransferDocTest, AnAutomaticInvoiceStampsExactlyTheSalesItTook)
{
    base.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%products_sales_from_id%', '1')");
    base.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%products_sales_to_id%', '4')");
    const auto sale = [this](const char* articul, double quantity, double price, bool material = false) {
        base.Execute(wxString::Format("INSERT INTO [Sales] ([Time], [ProductArticul], [Quantity], [SinglePrice], "
                                      "[Income], [IsMaterial]) VALUES (#3/1/2024#, '%s', %s, %s, %s, %s)",
                                      articul, DoubleToText(quantity), DoubleToText(price),
                                      DoubleToText(price * quantity), SqlBoolLiteral(material)));
    };
    sale("A", 1, 100);
    sale("A", 2, 100);
    sale("A", 3, 100);
    sale("A", 1, 120);
    sale("S", 1, 500);

    // Cancel on the period abandons the invoice.
    CTransferDoc::SetPeriodAsker([](bool&, ole::DateTime&, ole::DateTime&) { return false; });
    auto cancelled = NewForm();
    cancelled->CreateTransferFromSales();
    EXPECT_TRUE(closed);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM TransfersDetails"), 0);

    CTransferDoc::SetPeriodAsker([](bool& allTime, ole::DateTime&, ole::DateTime&) {
        allTime = true;
        return true;
    });
    auto doc = NewForm();
    doc->CreateTransferFromSales();
    CTransferDoc::SetPeriodAsker({});
    const int id = doc->GetHeaderId();
    ASSERT_EQ(LineCount(id), 2);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d AND Price=100", id)), 6);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d AND Price=120", id)), 1);
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "TypeID"), 120);
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "FromID"), 1);
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "ToID"), 4);
    EXPECT_TRUE(doc->IsMarkSales());

    // A sale entered between the fill and the save stays for the next invoice.
    sale("A", 5, 100);
    SetHeader(*doc, 1, 4);
    ASSERT_TRUE(doc->SaveMaster());
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Sales WHERE TransferID=%d", id)), 4);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Sales WHERE TransferID Is Null"), 2);
    doc->OnEditFinished();
    doc->OnCloseDocument();
    doc.reset();

    // Reopened and saved again, the invoice stamps nothing more.
    auto again = OpenForm(id);
    ASSERT_TRUE(again->SaveMaster());
    again->OnEditFinished();
    again->OnCloseDocument();
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Sales WHERE TransferID Is Null"), 2);

    // Deleting the invoice releases its sales.
    auto deleted = OpenForm(id);
    deleted->DeleteDocument();
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Sales WHERE TransferID Is Null"), 6);
    ExpectBalancesAsRebuilt("after the deletion");
}

TEST_F(TransferDocTest, MaterialsComeFromTheServicesNormsAndTheMaterialLinesOfThePeriod)
{
    base.Execute("INSERT INTO [SetEntries] ([ProductArticul], [EntryArticul], [Quantity]) VALUES ('S', 'D', 0.5)");
    const auto sale = [this](const char* day, const char* articul, double quantity, double income, bool material) {
        base.Execute(wxString::Format("INSERT INTO [Sales] ([Time], [ProductArticul], [Quantity], [Income], "
                                      "[IsMaterial]) VALUES (%s, '%s', %s, %s, %s)",
                                      day, articul, DoubleToText(quantity), DoubleToText(income),
                                      SqlBoolLiteral(material)));
    };
    sale("#3/1/2024 10:00#", "S", 2, 1000, false);
    sale("#3/1/2024 11:00#", "B", 1, 35, true);
    sale("#3/1/2024 12:00#", "A", 1, 150, false);
    sale("#4/1/2024#", "S", 1, 500, false);
    auto doc = NewForm();
    // The first of March only; the day's end belongs to it.
    ASSERT_TRUE(doc->FillFromSetEntries(false, ole::DateTime(2024, 3, 1), ole::DateTime(2024, 3, 2)));
    const int id = doc->GetHeaderId();
    EXPECT_EQ(LineCount(id), 2);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='D'", id)), 1);
    EXPECT_DOUBLE_EQ(base.Double(wxString::Format("SELECT Price FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='D'", id)), 10);
    EXPECT_EQ(base.Text(wxString::Format("SELECT Currency FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='B'", id)), "RUR");
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "TypeID"), 130);
    // The place of the materials comes from its constant; no destination is set without one.
    EXPECT_EQ(GetFieldInt(*doc->GetMasterRecordset(), "FromID"), 2);
    EXPECT_EQ(doc->GetAutoKind(), 1);
    SetHeader(*doc, 2, 4);
    ASSERT_TRUE(doc->SaveMaster());
    // The service and the material line of the day are stamped; the goods sale and April stay.
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Sales WHERE TransferID=%d", id)), 2);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Sales WHERE TransferID Is Null"), 2);
    doc->OnEditFinished();
    doc->OnCloseDocument();
}

TEST_F(TransferDocTest, TheBalancesEqualARebuildWheneverAFormCloses)
{
    AddInvoice(1, 3, 1, false, {{"A", 10, 100, "RUR"}, {"B", 5, 40, "RUR"}});
    AddInvoice(2, 1, 2, false, {{"A", 4, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());

    // A new invoice saved and closed.
    auto doc = NewForm();
    SetHeader(*doc, 1, 2);
    AddLine(*doc, "B", 2);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    ASSERT_TRUE(closed);
    const int saved = base.Int("SELECT Max(ID) FROM Transfers");
    EXPECT_DOUBLE_EQ(Stock(2, "B"), 2);
    ExpectBalancesAsRebuilt("new invoice saved");

    // Opened, a line added, saved.
    doc = OpenForm(saved);
    EXPECT_DOUBLE_EQ(Stock(2, "B"), 0);
    EXPECT_EQ(base.Text("SELECT [Value] FROM [Constants] WHERE [Name]='%stock_balance_expired%'"), "True");
    AddLine(*doc, "A", 1);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    doc.reset();
    EXPECT_DOUBLE_EQ(Stock(2, "A"), 5);
    ExpectBalancesAsRebuilt("edited and saved");

    // Printed new, then changed and closed without saving the header again. While the form stays
    // open the balances lack the written invoice and say so.
    ASSERT_TRUE(RecalcAllStockBalances());
    doc = NewForm();
    SetHeader(*doc, 1, 2);
    AddLine(*doc, "A", 3);
    doc->Print();
    EXPECT_EQ(base.Text("SELECT [Value] FROM [Constants] WHERE [Name]='%stock_balance_expired%'"), "True");
    ASSERT_EQ(reportCommands.size(), 1u);
    const int printed = doc->GetHeaderId();
    EXPECT_EQ(reportCommands[0], wxString::Format("Report(print_transfer_choice,%d)", printed));
    EXPECT_EQ(doc->GetMasterRecordset()->GetEditMode(), db::Recordset::EditMode::Edit);
    AddLine(*doc, "B", 1);
    base.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(doc->CanCloseFrame());
    doc->OnCloseDocument();
    doc.reset();
    ExpectBalancesAsRebuilt("printed and closed unsaved");

    // Printed new, then its line replaced, or the invoice deleted, in the same form: what the
    // print put on the balances goes when the form ends.
    for (const bool deleted : {false, true})
    {
        doc = NewForm();
        SetHeader(*doc, 1, 2);
        AddLine(*doc, "D", 2);
        doc->Print();
        if (deleted)
        {
            base.Responder().Answer("", ui::IDYES);
            doc->DeleteDocument();
            EXPECT_TRUE(closed);
        }
        else
        {
            base.Execute(wxString::Format("DELETE * FROM TransfersDetails WHERE TransferID=%d", doc->GetHeaderId()));
            AddLine(*doc, "B", 1);
            base.Responder().Answer("", ui::IDNO);
            EXPECT_TRUE(doc->CanCloseFrame());
            doc->OnCloseDocument();
        }
        doc.reset();
        ExpectBalancesAsRebuilt(deleted ? "printed and deleted" : "printed, its line replaced, closed unsaved");
    }

    // Viewed read-only: nothing moves.
    const Balances before = ReadBalances();
    doc = OpenForm(printed, true);
    EXPECT_EQ(ReadBalances(), before);
    doc->OnCloseDocument();
    doc.reset();
    EXPECT_EQ(ReadBalances(), before);

    // A draft moves nothing, also once it is saved; made a real invoice later it moves.
    doc = NewForm();
    SetHeader(*doc, 1, 2, true);
    AddLine(*doc, "A", 2);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    doc.reset();
    EXPECT_EQ(ReadBalances(), before);
    const int draft = base.Int("SELECT Max(ID) FROM Transfers");
    doc = OpenForm(draft);
    SetFieldBool(*doc->GetMasterRecordset(), "IsDraft", false);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    doc.reset();
    ExpectBalancesAsRebuilt("draft made real");

    // Deleted: its effect is gone with it.
    doc = OpenForm(printed);
    doc->DeleteDocument();
    doc.reset();
    ExpectBalancesAsRebuilt("deleted");
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", printed)), 0);

    // A count edited: its place is replayed.
    const int count = AddInvoice(3, 0, 1, true, {{"A", 7, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    doc = OpenForm(count);
    base.Execute(wxString::Format("UPDATE TransfersDetails SET Quantity=9 WHERE TransferID=%d", count));
    base.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(doc->CanCloseFrame());
    doc->OnCloseDocument();
    doc.reset();
    ExpectBalancesAsRebuilt("count edited");
}

// The wait cursor shows while an opened invoice is taken off the balances, and goes once it is
// off; the read-only form, which leaves the balances alone, shows none.
TEST_F(TransferDocTest, TheWaitCursorShowsWhileAnOpenedInvoiceIsTakenOff)
{
    const int id = AddInvoice(1, 1, 2, false, {{"A", 4, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    std::vector<double> seen; // the balance when the cursor showed, then when it went
    CTransferDoc::SetBusyShower([this, &seen] {
        seen.push_back(Stock(2, "A"));
        return std::shared_ptr<void>(nullptr, [this, &seen](void*) { seen.push_back(Stock(2, "A")); });
    });
    for (const bool readOnly : {true, false})
    {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        seen.clear();
        auto doc = OpenForm(id, readOnly);
        const std::vector<double> expected = readOnly ? std::vector<double>() : std::vector<double>{4, 0};
        EXPECT_EQ(seen, expected);
        doc->OnCloseDocument();
    }
}

TEST_F(TransferDocTest, ANewFormShutWithoutItsHeaderLeavesNoLinesBehind)
{
    // Forced shut (the program ending) or "saved" from the read-only form, which writes nothing.
    for (const char* name : {"Transfer", "Transfer_ro"})
    {
        auto doc = std::make_unique<CTransferDoc>();
        doc->SetTemplateNames(name, U("Накладная перемещения товаров"));
        ASSERT_TRUE(doc->OnNewDocument());
        AddLine(*doc, "A", 1);
        if (doc->IsReadOnly())
        {
            EXPECT_TRUE(doc->SaveMaster());
        }
        doc->OnCloseDocument();
        EXPECT_EQ(base.Int("SELECT Count(*) FROM TransfersDetails"), 0) << name;
        EXPECT_EQ(base.Int("SELECT Count(*) FROM Transfers"), 0) << name;
    }
    // A new form asks before it closes, whether or not anything was put on it: No drops it, Cancel
    // keeps it.
    auto empty = NewForm();
    base.Responder().ClearLog();
    base.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(empty->CanCloseFrame());
    EXPECT_EQ(base.Responder().GetQuestions().size(), 1u);
    auto filled = NewForm();
    AddLine(*filled, "A", 1);
    base.Responder().Answer("", ui::IDCANCEL);
    EXPECT_FALSE(filled->CanCloseFrame());
    EXPECT_EQ(base.Responder().GetQuestions().size(), 2u);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Transfers"), 0);
}

TEST_F(TransferDocTest, AStocktakingWithAProductTwiceIsNotSaved)
{
    auto doc = NewForm();
    SetHeader(*doc, 0, 1);
    doc->SetStocktaking(true);
    AddLine(*doc, "A", 1);
    AddLine(*doc, "A", 2);
    base.Responder().ClearLog();
    EXPECT_FALSE(doc->SaveMaster());
    ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(base.Responder().GetQuestions()[0].text.Contains(U("дважды")));
    // Printing it prints nothing.
    doc->Print();
    EXPECT_TRUE(reportCommands.empty());
    // An ordinary invoice may have a product twice.
    doc->SetStocktaking(false);
    SetHeader(*doc, 3, 1);
    EXPECT_TRUE(doc->SaveMaster());
}

// A rebuild while an invoice's form is open counts the invoice as it stands; the form's end then
// replays its rows instead of adding it again (a receipt of 10 stays 10), also after Print.
TEST_F(TransferDocTest, ARebuildWhileAFormIsOpenDoesNotCountTheInvoiceTwice)
{
    WireLocks();
    for (const bool printed : {false, true})
    {
        SCOPED_TRACE(printed ? "printed new" : "opened existing");
        base.Execute("DELETE * FROM [TransfersDetails]");
        base.Execute("DELETE * FROM [Transfers]");
        ASSERT_TRUE(RecalcAllStockBalances());
        auto doc = NewForm();
        SetHeader(*doc, 3, 1);
        AddLine(*doc, "A", 10);
        if (printed)
        {
            doc->Print();
        }
        else
        {
            doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
            ASSERT_TRUE(locks->LockDocumentType("transfer"));
            doc = OpenForm(base.Int("SELECT Max(ID) FROM Transfers"));
        }
        EXPECT_EQ(Expired(), "True");
        ASSERT_TRUE(RecalcAllStockBalances());
        EXPECT_DOUBLE_EQ(Stock(1, "A"), 10);
        // The form may still change the invoice: the rebuilt balances say they may be out of date.
        EXPECT_EQ(Expired(), "True");
        base.Responder().Answer("", ui::IDNO);
        EXPECT_TRUE(doc->CanCloseFrame());
        doc->OnCloseDocument();
        doc.reset();
        EXPECT_DOUBLE_EQ(Stock(1, "A"), 10);
        EXPECT_TRUE(StoredEqualRebuilt());
        EXPECT_EQ(base.Int("SELECT Count(*) FROM [Locks]"), 0);
        ASSERT_TRUE(RecalcAllStockBalances());
        EXPECT_EQ(Expired(), "False") << "nothing is open any more";
    }
}

// Invoices and counts dated before a count of the same place, and a transfer from a place to
// itself, leave the balances a rebuild gives.
TEST_F(TransferDocTest, InvoicesDatedBeforeACountAndTransfersToTheSamePlace)
{
    AddInvoice(10, 3, 1, false, {{"A", 5, 100, "RUR"}});
    AddInvoice(20, 0, 1, true, {{"A", 7, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());

    // A receipt dated before the count: the count still says 7.
    auto doc = NewForm();
    SetHeader(*doc, 3, 1, false, 15);
    AddLine(*doc, "A", 10);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);
    EXPECT_TRUE(StoredEqualRebuilt());

    // A count dated before the later count: the later one still says 7.
    doc = NewForm();
    SetHeader(*doc, 0, 1, false, 12);
    SetFieldBool(*doc->GetMasterRecordset(), "IsStocktaking", true);
    doc->SetStocktaking(true);
    AddLine(*doc, "A", 5);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);
    EXPECT_TRUE(StoredEqualRebuilt());

    // From a place to itself: refused at the save, nothing written or moved.
    const int invoices = base.Int("SELECT Count(*) FROM Transfers");
    doc = NewForm();
    SetHeader(*doc, 1, 1, false, 30);
    AddLine(*doc, "A", 4);
    base.Responder().ClearLog();
    EXPECT_FALSE(doc->SaveMaster());
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("transfer/src-dest-should-differ")});
    doc->OnCloseDocument();
    doc.reset();
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Transfers"), invoices);
    // One that another writer stored moves nothing, applied or rebuilt.
    const int same = AddInvoice(30, 1, 1, false, {{"A", 4, 100, "RUR"}});
    EXPECT_TRUE(ApplyTransfer(same));
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);
    EXPECT_TRUE(StoredEqualRebuilt());
}

// The invoice's form through random runs of what a user does, one workstation: at every step the
// stored balances equal a rebuild, or they say they are out of date; nothing is asked while a
// transaction holds the file.
TEST_F(TransferDocTest, RandomRunsOfFormsKeepTheBalancesTrue)
{
    WireLocks();
    WatchResponder responder;
    responder.SetDefaultAnswer(ui::IDYES);
    ui::ScopedHost host(responder);

    AddInvoice(5, 3, 1, false, {{"A", 10, 100, "RUR"}, {"B", 5, 40, "RUR"}});
    AddInvoice(8, 0, 2, true, {{"A", 4, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());

    std::mt19937 random(36);
    const char* const products[] = {"A", "B", "D"};
    const int places[] = {1, 2, 3, 4};
    std::unique_ptr<TestTransferDoc> doc;
    wxString trace;
    const auto close = [&] {
        responder.Answer("", random() % 2 ? ui::IDYES : ui::IDNO);
        if (doc->CanCloseFrame())
            doc->OnCloseDocument();
        else
            doc->OnCloseDocument();
        doc.reset();
    };
    const auto fillHeader = [&](bool sameAllowed) {
        const int from = places[random() % 4];
        int to = places[random() % 4];
        if (to == from && !(sameAllowed && random() % 3 == 0))
            to = from == 1 ? 2 : 1;
        SetHeader(*doc, from, to, random() % 7 == 0, static_cast<int>(random() % 20));
    };
    for (int step = 0; step < 400; ++step)
    {
        const int action = static_cast<int>(random() % 9);
        trace += wxString::Format(" %d", action);
        switch (action)
        {
        case 0: // open an existing invoice
            if (!doc && base.Int("SELECT Count(*) FROM Transfers") > 0 && locks->LockDocumentType("transfer"))
            {
                const int id = base.Int(wxString::Format("SELECT Min(ID) FROM Transfers WHERE ID>=%d",
                                                         1 + static_cast<int>(random() % base.Int("SELECT Max(ID) FROM Transfers"))));
                doc = std::make_unique<TestTransferDoc>();
                doc->SetTemplateNames("Transfer", U("Накладная перемещения товаров"));
                doc->SetCloseHandler([raw = doc.get()] { raw->OnCloseDocument(); });
                if (id <= 0 || !doc->OnOpenDocument(wxString::Format("[ID]=%d", id)))
                {
                    doc.reset();
                    locks->UnlockDocumentType("transfer");
                }
            }
            break;
        case 1: // a new invoice, its header and a line or two
            if (!doc)
            {
                doc = NewForm<TestTransferDoc>();
                fillHeader(true);
                for (int k = 0, n = 1 + static_cast<int>(random() % 2); k < n; ++k)
                    AddLine(*doc, products[random() % 3], static_cast<double>(1 + random() % 8));
            }
            break;
        case 2: // a line more
            if (doc)
                AddLine(*doc, products[random() % 3], static_cast<double>(1 + random() % 8));
            break;
        case 3: // print
            if (doc)
                doc->Print();
            break;
        case 4: // save and close
            if (doc)
            {
                doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
                if (closed || doc->IsExistingForm())
                    doc.reset();
            }
            break;
        case 5: // close, saving or not
            if (doc)
                close();
            break;
        case 6: // the menu's rebuild, whatever is open
            RecalcAllStockBalances();
            break;
        case 7: // a count of a place filled from its balances
            if (!doc)
            {
                doc = NewForm<TestTransferDoc>();
                const int place = 1 + static_cast<int>(random() % 2);
                doc->FillStocktakingWith(place, -1, U("Закупочная цена"), "RUR");
                SetHeader(*doc, 0, place, false, static_cast<int>(random() % 20));
                SetFieldBool(*doc->GetMasterRecordset(), "IsStocktaking", true);
                doc->SetStocktaking(true);
            }
            break;
        case 8: // delete the open invoice
            if (doc)
            {
                doc->DeleteDocument();
                doc.reset();
            }
            break;
        }
        if (doc && closed && !doc->IsExistingForm())
            doc.reset();
        ASSERT_TRUE(Expired() == "True" || StoredEqualRebuilt()) << "steps:" << trace.utf8_string();
        ASSERT_EQ(base.Constants().GetConstant("%stock_balance_expired%"), Expired()) << "steps:" << trace.utf8_string();
    }
    if (doc)
        close();
    EXPECT_TRUE(RecalcAllStockBalances());
    EXPECT_EQ(Expired(), "False");
    EXPECT_EQ(responder.askedInTransaction, 0);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// Two automatic invoices filled from the same sales (two workstations, or the window opened
// twice): the first one saved writes the goods off, the second is refused and says why.
TEST_F(TransferDocTest, SalesTakenByAnotherInvoiceMeanwhileAreNotWrittenOffTwice)
{
    base.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%products_sales_from_id%', '1')");
    base.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%products_sales_to_id%', '4')");
    AddInvoice(1, 3, 1, false, {{"A", 10, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    base.Execute("INSERT INTO [Sales] ([Time], [ProductArticul], [Quantity], [SinglePrice], [IsMaterial]) "
                 "VALUES (#3/1/2024#, 'A', 3, 150, False)");
    CTransferDoc::SetPeriodAsker([](bool& allTime, ole::DateTime&, ole::DateTime&) {
        allTime = true;
        return true;
    });
    WatchResponder responder;
    responder.SetDefaultAnswer(ui::IDNO);
    ui::ScopedHost host(responder);
    auto first = NewForm();
    first->CreateTransferFromSales();
    auto second = NewForm();
    second->CreateTransferFromSales();
    CTransferDoc::SetPeriodAsker({});
    ASSERT_EQ(LineCount(second->GetHeaderId()), 1);

    SetHeader(*first, 1, 4);
    // A line page left changed asks before the save's transaction, not inside it.
    first->SetModifiedFlag(true);
    first->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    ASSERT_TRUE(closed);
    first.reset();
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);

    closed = false;
    SetHeader(*second, 1, 4);
    responder.ClearLog();
    second->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_FALSE(closed);
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_EQ(responder.GetQuestions()[0].text, MessageText("transfer/sales-taken-meanwhile"));
    EXPECT_TRUE(second->IsNewMaster()) << "the header stays unwritten";
    second->OnCloseDocument();
    second.reset();
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Transfers"), 2);
    EXPECT_TRUE(StoredEqualRebuilt());
    EXPECT_EQ(responder.askedInTransaction, 0);
}

// An automatic invoice that finds nothing new says so and closes: no invoice of nothing is left to
// be stored.
TEST_F(TransferDocTest, AnAutomaticInvoiceOfNothingSaysSoAndCloses)
{
    base.Execute("INSERT INTO [Sales] ([Time], [ProductArticul], [Quantity], [SinglePrice], [IsMaterial], "
                 "[TransferID]) VALUES (#3/1/2024#, 'A', 1, 100, False, 77)");
    const int invoices = base.Int("SELECT Count(*) FROM Transfers");
    const int lines = base.Int("SELECT Count(*) FROM TransfersDetails");
    CTransferDoc::SetPeriodAsker([](bool& allTime, ole::DateTime&, ole::DateTime&) {
        allTime = true;
        return true;
    });
    for (const bool sales : {true, false})
    {
        SCOPED_TRACE(sales);
        base.Responder().ClearLog();
        auto doc = NewForm();
        if (sales)
            doc->CreateTransferFromSales();
        else
            doc->CreateTransferFromSetEntries();
        EXPECT_TRUE(closed);
        ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
        EXPECT_EQ(base.Responder().GetQuestions()[0].text, MessageText("transfer/nothing-to-fill"));
    }
    CTransferDoc::SetPeriodAsker({});
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Transfers"), invoices);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM TransfersDetails"), lines);
}

// The materials invoice takes every service line of its period, with or without a set: a service
// that had no set when it was sold gives no materials later, when a set was added.
TEST_F(TransferDocTest, AMaterialsInvoiceTakesEveryServiceLineOfItsPeriod)
{
    base.Execute("INSERT INTO [Sales] ([Time], [ProductArticul], [Quantity], [Income], [IsMaterial]) "
                 "VALUES (#3/1/2024 10:00#, 'S', 2, 1000, False)");
    auto doc = NewForm();
    base.Responder().ClearLog();
    ASSERT_TRUE(doc->FillFromSetEntries(true, ole::DateTime(), ole::DateTime()));
    const int id = doc->GetHeaderId();
    EXPECT_EQ(LineCount(id), 0);
    // No line to move is said; the service line taken keeps the invoice to be stored.
    ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(base.Responder().GetQuestions()[0].text, MessageText("transfer/nothing-to-fill"));
    SetHeader(*doc, 2, 4);
    ASSERT_TRUE(doc->SaveMaster());
    doc->OnEditFinished();
    doc->OnCloseDocument();
    doc.reset();
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Sales WHERE TransferID=%d", id)), 1);

    base.Execute("INSERT INTO [SetEntries] ([ProductArticul], [EntryArticul], [Quantity]) VALUES ('S', 'D', 0.5)");
    doc = NewForm();
    ASSERT_TRUE(doc->FillFromSetEntries(true, ole::DateTime(), ole::DateTime()));
    EXPECT_EQ(LineCount(doc->GetHeaderId()), 0);
}

// The fills from the balances: Esc during their rebuild and a missing rate are told after the
// rollback; the invoice keeps its lines, and the program's copy of the out-of-date mark is the
// file's.
TEST_F(TransferDocTest, AFillThatDoesNotFinishTellsAfterItsRollback)
{
    AddInvoice(1, 3, 1, false, {{"A", 3, 100, "RUR"}, {"B", 1, 40, "RUR"}});
    for (int i = 0; i < 12; ++i)
        AddProduct(wxString::Format("E%d", i).utf8_str(), 1, "Null", 1, 1);
    std::vector<Line> many;
    static const char* const names[] = {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11"};
    for (const char* name : names)
        many.push_back({name, 1, 1, "RUR"});
    AddInvoice(1, 3, 1, false, many);
    ASSERT_TRUE(RecalcAllStockBalances());
    MarkStockBalanceExpired();
    WatchResponder responder;
    ui::ScopedHost host(responder);
    auto doc = NewForm();
    AddLine(*doc, "C", 1);
    const int id = doc->GetHeaderId();

    responder.Answer("", ui::IDOK);
    EXPECT_FALSE(doc->FillOrderWith(1, -1, "EUR"));
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_TRUE(responder.GetQuestions()[0].text.Contains("EUR"));
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_EQ(Expired(), "True");
    EXPECT_EQ(base.Constants().GetConstant("%stock_balance_expired%"), "True");

    // Esc at the tenth product of the place: Yes stops, No fills after all.
    for (const int answer : {ui::IDYES, ui::IDNO})
    {
        responder.ClearLog();
        responder.polls = 0;
        responder.escapeAt = 2;
        responder.Answer(MessageText("transfer/ask-cancel"), answer);
        EXPECT_EQ(doc->FillStocktakingWith(1, -1, U("Закупочная цена"), "RUR"), answer == ui::IDNO);
        EXPECT_EQ(LineCount(id), answer == ui::IDYES ? 1 : 14);
        EXPECT_EQ(responder.GetQuestions()[0].text, MessageText("transfer/ask-cancel"));
        EXPECT_EQ(base.Constants().GetConstant("%stock_balance_expired%"), Expired());
    }
    EXPECT_EQ(responder.askedInTransaction, 0);
}

// Another workstation holds the file past the busy wait: an invoice does not open for editing
// (its movement would stay in balances marked current), and a delete does nothing; each says so
// once.
TEST_F(TransferDocTest, AFileHeldElsewhereStopsTheOpeningAndTheDelete)
{
    const int id = AddInvoice(1, 3, 1, false, {{"A", 3, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    base.Get().SetBusyTimeout(50);
    std::unique_ptr<db::Database> other = base.Get().OpenSecondConnection();
    const Balances before = ReadBalances();

    other->BeginTrans();
    ClearRecentErrorReports();
    {
        CTransferDoc doc;
        doc.SetTemplateNames("Transfer", U("Накладная перемещения товаров"));
        EXPECT_FALSE(doc.OnOpenDocument(wxString::Format("[ID]=%d", id)));
        doc.OnCloseDocument();
    }
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    other->Rollback();
    EXPECT_EQ(ReadBalances(), before);
    EXPECT_EQ(Expired(), "False");

    // The other workstation lets go of the file as soon as this one has said something: a delete
    // that went on without its transaction would then delete line by line.
    auto doc = OpenForm(id);
    other->BeginTrans();
    int reports = 0;
    SetErrorReportSink([&](const ErrorReportInfo&) {
        if (reports++ == 0)
            other->Rollback();
    });
    base.Responder().Answer("", ui::IDYES);
    doc->DeleteDocument();
    SetErrorReportSink({});
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), 1);
    doc->OnCloseDocument();
    doc.reset();
    EXPECT_TRUE(StoredEqualRebuilt());

    // A new invoice deleted while the other workstation holds the file for the whole wait: the
    // delete cannot start its transaction, so it does nothing and says so once; the form is still
    // the new invoice with its line, and is saved once the file is free.
    auto fresh = NewForm();
    SetHeader(*fresh, 3, 1);
    AddLine(*fresh, "A", 2);
    const int freshId = fresh->GetHeaderId();
    other->BeginTrans();
    ClearRecentErrorReports();
    base.Responder().Answer("", ui::IDYES);
    fresh->DeleteDocument();
    other->Rollback();
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(fresh->IsNewMaster());
    EXPECT_EQ(LineCount(freshId), 1);
    fresh->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_TRUE(closed);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", freshId)), 1);
    EXPECT_EQ(LineCount(freshId), 1);
    fresh.reset();
    EXPECT_TRUE(StoredEqualRebuilt());

    // A failure inside the delete's transaction (the sale lines cannot be freed) is told after
    // the rollback, and the invoice stays whole.
    base.Execute("DROP TABLE [Sales]");
    doc = OpenForm(id);
    std::vector<int> depths;
    SetErrorReportSink([&](const ErrorReportInfo&) { depths.push_back(base.Get().GetTransactionDepth()); });
    base.Responder().Answer("", ui::IDYES);
    doc->DeleteDocument();
    SetErrorReportSink({});
    EXPECT_EQ(depths, std::vector<int>{0});
    EXPECT_EQ(LineCount(id), 1);
    doc->OnCloseDocument();
}

// Another workstation reads the file while an invoice's save or delete commits: the commit fails
// and is told once, nothing changes, and the form still holds the invoice as entered, new or
// existing, so that the user can do it again once the file is free.
TEST_F(TransferDocTest, ASaveOrADeleteWhoseCommitFailsLeavesTheFormAsItWas)
{
    AddInvoice(1, 3, 1, false, {{"A", 3, 100, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    base.Get().SetBusyTimeout(50);
    FileReader reader(base.Get().GetPath());

    auto doc = NewForm();
    SetHeader(*doc, 3, 1);
    AddLine(*doc, "A", 4);
    const int id = doc->GetHeaderId();
    const Balances before = ReadBalances();
    reader.Begin();
    ClearRecentErrorReports();
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    reader.End();
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_FALSE(closed);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), 0);
    EXPECT_EQ(ReadBalances(), before);
    EXPECT_TRUE(doc->IsNewMaster());
    EXPECT_EQ(doc->GetHeaderId(), id);
    EXPECT_EQ(LineCount(id), 1);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_TRUE(closed);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d AND FromID=3 AND ToID=1", id)), 1);
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_DOUBLE_EQ(Stock(1, "A"), 7);
    doc.reset();
    EXPECT_TRUE(StoredEqualRebuilt());

    // An existing invoice keeps the comment entered.
    auto existing = OpenForm(id);
    SetFieldStringIfChanged(*existing->GetMasterRecordset(), "Comments", U("счёт 17"), true);
    reader.Begin();
    EXPECT_FALSE(existing->SaveMaster());
    reader.End();
    EXPECT_EQ(base.Text(wxString::Format("SELECT Nz([Comments], '') FROM Transfers WHERE ID=%d", id)), wxString());
    EXPECT_EQ(existing->GetMasterRecordset()->GetEditMode(), db::Recordset::EditMode::Edit);
    EXPECT_TRUE(existing->SaveMaster());
    EXPECT_EQ(base.Text(wxString::Format("SELECT [Comments] FROM Transfers WHERE ID=%d", id)), U("счёт 17"));
    existing->OnCloseDocument();

    // Deleted, it stays with its lines and its form goes on editing it.
    existing = OpenForm(id);
    reader.Begin();
    ClearRecentErrorReports();
    base.Responder().Answer("", ui::IDYES);
    existing->DeleteDocument();
    reader.End();
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), 1);
    EXPECT_EQ(LineCount(id), 1);
    EXPECT_EQ(existing->GetMasterRecordset()->GetEditMode(), db::Recordset::EditMode::Edit);
    EXPECT_EQ(existing->GetHeaderId(), id);
    base.Responder().Answer("", ui::IDYES);
    existing->DeleteDocument();
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), 0);
    existing.reset();
    EXPECT_TRUE(StoredEqualRebuilt());

    // A new invoice deleted stays new, with its line, and can be saved.
    doc = NewForm();
    SetHeader(*doc, 3, 2);
    AddLine(*doc, "D", 1);
    const int fresh = doc->GetHeaderId();
    reader.Begin();
    ClearRecentErrorReports();
    base.Responder().Answer("", ui::IDYES);
    doc->DeleteDocument();
    reader.End();
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(doc->IsNewMaster());
    EXPECT_EQ(LineCount(fresh), 1);
    doc->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_TRUE(closed);
    EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", fresh)), 1);
    doc.reset();
    EXPECT_TRUE(StoredEqualRebuilt());
}

// Lines of a new invoice that another workstation deleted while the form was composed (its mark
// had gone): the save is refused with a message, and no invoice is stored without them, whether or
// not the form read its lines again meanwhile (the line page's own lines: TransferGuiTest).
TEST_F(TransferDocTest, ANewInvoiceWhoseLinesVanishedIsNotSaved)
{
    WireLocks();
    AddInvoice(1, 3, 1, false, {{"A", 3, 100, "RUR"}, {"B", 1, 40, "RUR"}});
    ASSERT_TRUE(RecalcAllStockBalances());
    auto other = base.Get().OpenSecondConnection();
    for (const bool reread : {false, true})
    {
        SCOPED_TRACE(reread ? "read again" : "not read again");
        auto doc = NewForm();
        ASSERT_TRUE(doc->FillStocktakingWith(1, -1, U("Закупочная цена"), "RUR"));
        SetHeader(*doc, 0, 1);
        const int id = doc->GetHeaderId();
        ASSERT_EQ(LineCount(id), 2);
        other->Execute(wxString::Format("DELETE * FROM TransfersDetails WHERE TransferID=%d AND ProductArticul='B'", id));
        if (reread)
            doc->GetRecordset()->Requery();
        ClearRecentErrorReports();
        EXPECT_FALSE(doc->SaveMaster());
        const auto reports = GetRecentErrorReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].errorCode, "master-rec-doc/lines-gone");
        EXPECT_EQ(reports[0].description, FormatMessageText("master-rec-doc/lines-gone", doc->GetTitle()));
        EXPECT_EQ(base.Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), 0);
        EXPECT_EQ(base.Get().GetTransactionDepth(), 0);
        doc->OnCloseDocument();
    }

    // A line the form deleted itself is no line gone.
    auto doc = NewForm();
    ASSERT_TRUE(doc->FillStocktakingWith(1, -1, U("Закупочная цена"), "RUR"));
    SetHeader(*doc, 0, 1);
    ASSERT_TRUE(doc->GetRecordset()->FindFirst("ProductArticul='B'"));
    base.Responder().Answer("", ui::IDYES);
    doc->DeleteRecord();
    doc->GetRecordset()->Requery();
    EXPECT_TRUE(doc->SaveMaster());
    EXPECT_EQ(LineCount(doc->GetHeaderId()), 1);
}

} // namespace
