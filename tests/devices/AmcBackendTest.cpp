// The AMC-100K back-end against the emulated driver library, loaded as the program loads it: the
// calls it makes, in order and with the exact bytes and numbers, for connect and the cheque.
#include <gtest/gtest.h>

#include "KkmFixture.h"
#include "devices/AMCkkm.h"

namespace kkmtest {
namespace {

// The back-end is a member, so each test starts with one that has not connected; the constants set
// here are those its Connect needs.
class AmcBackendTest : public KkmTest
{
protected:
    void SetUp() override
    {
        KkmTest::SetUp();
        // A connect needs a supplier code that is not empty and a port that is a number; tests of
        // a failing connect override these.
        SetConstant("%kkm_amc_supplcode%", "12345");
        SetConstant("%kkm_amc_port%", "1");
        SetConstant("%kkm_topline%", Text("Салон «Велмора»"));
        SetConstant("%kkm_bottomline%", Text("Ждём вас снова!"));
    }

    // Connects, then forgets the calls of the connect.
    void Connect()
    {
        // A failed ASSERT leaves only this helper: the test that called it goes on with its next
        // line.
        ASSERT_TRUE(m_backend.Connect());
        // The library's log is not cleared but measured. ReceiptCalls later takes the calls from
        // this position on.
        m_connectCalls = m_amc->GetCalls().size();
    }
    Calls ReceiptCalls() const { return CallsFrom(m_amc->GetCalls(), m_connectCalls); }

    CAMCkkm m_backend;
    // Length of the library's log at the end of the last Connect().
    size_t m_connectCalls = 0;
};

TEST_F(AmcBackendTest, ConnectSetsThePortAndTheCutTitleAndBottomLines)
{
    // One connect: the constants it reads, then the whole list of calls, the result and the
    // message. A null message means that none may be shown.
    struct Case
    {
        const char* what;
        const char* topLine;
        const char* bottomLine;
        const char* supplierCode;
        const char* port;
        Calls calls;
        bool connected;
        const char* message;
    };
    // The cut counts characters, not UTF-8 bytes: "Салон" and a space are 6, "красоты" and a space
    // make 14, the quote and "Вел" make 18. On failure the driver's error text is asked for before
    // DisconnectKKM, and IsLoaded is false afterwards.
    const Case cases[] = {
        {"a title of 25 characters is cut to 18, a bottom line of 10 sent whole",
         "Салон красоты «Велмора»!!", "До встречи", "12345", "1",
         {"SetSupplierCode(cp1251\"12345\")", "ConnectKKM(1)", "cbClearTitle()",
          "cbAddTitleLine(cp1251\"Салон красоты «Вел\")", "cbClearBottom()",
          "cbAddBottomLine(cp1251\"До встречи\")"},
         true, nullptr},
        {"an empty supplier code fails before the register is asked", "x", "y", "", "1",
         {"GetErrorMsg()", "DisconnectKKM()"}, false, "KKM: не задан код поставщика"},
        {"a port that is not a number is port 0, which the register does not have", "x", "y", "12345",
         "x", {"SetSupplierCode(cp1251\"12345\")", "ConnectKKM(0)", "GetErrorMsg()", "DisconnectKKM()"},
         false, "KKM: нет порта COM0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log is compared as a whole, so calls left from the case before, its Disconnect
        // included, have to go first.
        m_amc->Reset();
        m_responder.ClearLog();
        SetConstant("%kkm_topline%", Text(c.topLine));
        SetConstant("%kkm_bottomline%", Text(c.bottomLine));
        SetConstant("%kkm_amc_supplcode%", Text(c.supplierCode));
        SetConstant("%kkm_amc_port%", Text(c.port));
        // A new back-end for each case, so that a library loaded by the case before cannot count
        // as loaded here.
        CAMCkkm backend;
        EXPECT_EQ(backend.Connect(), c.connected);
        EXPECT_EQ(m_amc->GetCalls(), c.calls);
        EXPECT_EQ(backend.IsLoaded(), c.connected);
        EXPECT_EQ(Messages(), c.message ? std::vector<wxString>{Text(c.message)} : std::vector<wxString>{});
        // Comes after the comparisons, so the calls it makes are not part of the expected list.
        backend.Disconnect();
    }
}

TEST_F(AmcBackendTest, ARefusedTitleLineShowsTheDriversTextAndUnloads)
{
    // A result of 0 is how a driver function reports refusal; the reason is then fetched with
    // GetErrorMsg.
    m_amc->ScriptResult("cbAddTitleLine", 0);
    m_amc->ScriptErrorText(Text("Принтер не готов"));
    EXPECT_FALSE(m_backend.Connect());
    // The connect stops at the refused line: the bottom line is neither cleared nor set. The title
    // has 15 characters, under the limit of 18, and goes whole.
    EXPECT_EQ(m_amc->GetCalls(),
              (Calls{"SetSupplierCode(cp1251\"12345\")", "ConnectKKM(1)", "cbClearTitle()",
                     "cbAddTitleLine(cp1251\"Салон «Велмора»\")", "GetErrorMsg()", "DisconnectKKM()"}));
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("KKM: Принтер не готов")});
    EXPECT_FALSE(m_backend.IsLoaded());
}

TEST_F(AmcBackendTest, ALibraryThatCannotBeLoadedIsNamed)
{
    SetSetting("AmcLibrary", m_folder.File("no-such-driver.so"));
    EXPECT_FALSE(m_backend.Connect());
    ASSERT_EQ(Messages().size(), 1u);
    // Only the beginning is compared, up to the line break; what follows is left open.
    EXPECT_TRUE(Messages()[0].StartsWith(Text("Ошибка подключения библиотеки \"") +
                                         m_folder.File("no-such-driver.so") + "\"\n"))
        << Messages()[0];
}

TEST_F(AmcBackendTest, Cheques)
{
    // 41 Cyrillic characters: the name goes as its first 40, one byte each.
    const char* const longName = "Окрашивание волос в два тона, тонирование";
    // refusedLine counts the cbAddSale calls from 1; 0 lets all of them succeed.
    struct Case
    {
        const char* what;
        std::vector<CardLine> lines;
        Calls calls;
        bool printed;
        std::vector<const char*> messages;
        int refusedLine = 0;
    };
    // A card line holds the sum, not the price, so the price sent is sum divided by quantity: 1000
    // / 3 gives 333.33..., 200 / 2 gives 100. Sums are first rounded to kopecks, 0.997 to 1.0.
    // Lines of zero quantity are skipped, which also avoids a division by zero. The last argument
    // is 1 whatever the card line's own number is.
    const Case cases[] = {
        {"a long Cyrillic name, a price of a third and a discount line",
         {{longName, 1000, 3, 1}, {"Скидка", -100, 1, 0}},
         {"cbAddSale(cp1251\"Окрашивание волос в два тона, тонировани\", 333.3333333333333, 3.0, 1)",
          "cbAddSale(cp1251\"Скидка\", -100.0, 1.0, 1)", "cbGetSalesCount()", "SendSales()"},
         true,
         {}},
        {"a card of zero quantities only prints nothing", {{"Бонус", 50, 0, 0}, {"Материал", 10, 0, 0}},
         {"cbGetSalesCount()"}, true, {}},
        {"a refused second line: the third is not offered, the lines are dropped",
         {{"Стрижка", 100, 1, 0}, {"Укладка", 200, 2, 0}, {"Маска", 300, 1, 0}},
         {"cbAddSale(cp1251\"Стрижка\", 100.0, 1.0, 1)", "cbAddSale(cp1251\"Укладка\", 100.0, 2.0, 1)",
          "cbGetSalesCount()", "GetErrorMsg()", "cbClearSales()"},
         false,
         {"KKM: Строка отклонена"},
         2},
        {"sums go in whole kopecks: a typed price of 0.997 and a bonus of 1",
         {{"A", 0.997, 1, 1}, {"Бонусы", -1, 1, 0}},
         {"cbAddSale(cp1251\"A\", 1.0, 1.0, 1)", "cbAddSale(cp1251\"Бонусы\", -1.0, 1.0, 1)", "cbGetSalesCount()",
          "SendSales()"},
         true,
         {}},
        {"an empty card", {}, {"cbGetSalesCount()"}, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_amc->Reset();
        m_responder.ClearLog();
        Connect();
        if (c.refusedLine)
        {
            // The third argument picks which cbAddSale call is refused, so the lines before it are
            // accepted. Those are what cbClearSales must then drop, or they would still be waiting
            // when the next cheque is sent.
            m_amc->ScriptResult("cbAddSale", 0, c.refusedLine);
            m_amc->ScriptErrorText(Text("Строка отклонена"));
        }
        db::Recordset* card = OpenCard(c.lines);
        EXPECT_EQ(m_backend.PrintReceipt(card), c.printed);
        // SendSales is called only when there are lines to send. A card that leaves none still
        // counts as printed, with cbGetSalesCount as its only call.
        EXPECT_EQ(ReceiptCalls(), c.calls);
        std::vector<wxString> messages;
        for (const char* message : c.messages)
            messages.push_back(Text(message));
        EXPECT_EQ(Messages(), messages);
        m_backend.Disconnect();
    }
}

// PrintReceipt goes through the whole card on the caller's own recordset, so it has to put the
// current line back when it is done.
TEST_F(AmcBackendTest, TheCardStaysOnItsLine)
{
    Connect();
    db::Recordset* card = OpenCard({{"Стрижка", 100, 1, 0}, {"Укладка", 200, 1, 0}, {"Маска", 300, 1, 0}});
    card->MoveNext();
    EXPECT_TRUE(m_backend.PrintReceipt(card));
    EXPECT_EQ(card->GetFieldValue("ProductName").GetText(), Text("Укладка"));
    // Past the end it stays past the end.
    card->MoveLast();
    // MoveLast and one step more leaves no current record, a position that has to be restored
    // without a line to return to.
    card->MoveNext();
    EXPECT_TRUE(m_backend.PrintReceipt(card));
    EXPECT_TRUE(card->IsEOF());
}

// All lines were accepted and only the sending fails. The error text is read first and the lines
// are cleared after it, so that a second attempt does not send them twice.
TEST_F(AmcBackendTest, AFailedSendSalesIsAFailedCheque)
{
    Connect();
    m_amc->ScriptResult("SendSales", 0);
    m_amc->ScriptErrorText(Text("Нет бумаги"));
    EXPECT_FALSE(m_backend.PrintReceipt(OpenCard({{"Стрижка", 100, 1, 0}})));
    EXPECT_EQ(ReceiptCalls(), (Calls{"cbAddSale(cp1251\"Стрижка\", 100.0, 1.0, 1)", "cbGetSalesCount()",
                                     "SendSales()", "GetErrorMsg()", "cbClearSales()"}));
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("KKM: Нет бумаги")});
}

// A driver without one of its functions never counts a cheque as printed, and says which is missing.
TEST_F(AmcBackendTest, AMissingFunctionFailsTheOperationNamingIt)
{
    // A function absent from the driver, and the calls the cheque still makes without it.
    struct Case
    {
        const char* missing;
        Calls calls;
    };
    // Without SendSales the line has already been added and is cleared again. Without cbAddSale
    // nothing was added, so there is nothing to count or clear and no call is made.
    const Case cases[] = {
        {"SendSales", {"cbAddSale(cp1251\"Стрижка\", 100.0, 1.0, 1)", "cbGetSalesCount()", "cbClearSales()"}},
        {"cbAddSale", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        UseAmcLibrary(c.missing);
        m_responder.ClearLog();
        CAMCkkm backend;
        // The connect succeeds all the same: a missing function counts only once an operation
        // needs it.
        ASSERT_TRUE(backend.Connect());
        // The fixture's Connect() works on m_backend, so the position in the log is taken here by
        // hand for the local one.
        const size_t connectCalls = m_amc->GetCalls().size();
        EXPECT_FALSE(backend.PrintReceipt(OpenCard({{"Стрижка", 100, 1, 0}})));
        EXPECT_EQ(CallsFrom(m_amc->GetCalls(), connectCalls), c.calls);
        // Read back from the setting, because the message names the library that was in use for
        // this case.
        const wxString library = GetSetting("AmcLibrary");
        EXPECT_EQ(Messages(), std::vector<wxString>{Text("ККМ: в библиотеке драйвера «") + library +
                                                    Text("» нет функции ") + c.missing + "."});
        backend.Disconnect();
    }

    // Without GetErrorMsg a failed connect still says why it failed.
    UseAmcLibrary("GetErrorMsg");
    m_responder.ClearLog();
    // An empty supplier code makes the connect fail before the register is asked, which is when
    // GetErrorMsg is needed and not found.
    SetConstant("%kkm_amc_supplcode%", "");
    EXPECT_FALSE(m_backend.Connect());
    // The missing GetErrorMsg does not keep the clean-up from running: DisconnectKKM is still
    // called.
    EXPECT_EQ(m_amc->GetCalls(), Calls{"DisconnectKKM()"});
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].EndsWith(Text("» нет функции GetErrorMsg."))) << Messages()[0];
}

} // namespace
} // namespace kkmtest
