// The Mercury back-end against the emulated control: the settings it takes from the profile, the
// two command sets of the cheque with their line numbers and money in ten-thousandths, and the
// failures it shows.
#include <gtest/gtest.h>

#include "KkmFixture.h"
#include "devices/Mercurykkm.h"

namespace kkmtest {
namespace {


// The check of the connection, the type code, the beginning of the cheque and its header: the
// four programmed lines on 0 to 3, the fixed fields on 4 to 10.
Calls Header(const char* begin)
{
    return {"get 280",
            "get 257",
            begin,
            "call 216(1, 0, 0, 0)",
            "call 216(2, 0, 0, 1)",
            "call 216(3, 0, 0, 2)",
            "call 216(4, 0, 0, 3)",
            "call 215(0, 0, 4)",
            "call 217(0, 0, 5)",
            "call 218(0, 0, 0, 6)",
            "call 219(0, 0, 7)",
            "call 221(\"\", 0, 0, 8)",
            "call 220(0, 0, 9)",
            "call 222(0, 0, 10)"};
}
const Calls kHeaderA = Header("call 203(1)");
const Calls kHeaderB = Header("call 210(1)");

std::string SaleA(const char* name, const char* price, int department = 1, int quantity100 = 100)
{
    return "call 204(\"" + std::string(name) + "\", CY(" + price + "), FALSE, " + std::to_string(department) +
           ", 0, 0, " + std::to_string(quantity100) + ", 2, 0, \"\", 0)";
}

std::string PaymentA(const char* total)
{
    return "call 206(\"\", 0, CY(" + std::string(total) + "), CY(0), \"\", 0, 1)";
}

Calls SaleB(const char* name, const char* price, int line, int department = 1, int quantity100 = 100)
{
    return {"call 232(\"" + std::string(name) + "\", 0, 0, " + std::to_string(line) + ")",
            "call 223(0, CY(" + std::string(price) + "), FALSE, " + std::to_string(department) + ", 0, 0, " +
                std::to_string(quantity100) + ", 2, 0, \"\", 0, 0, " + std::to_string(line + 1) + ", 0)"};
}

class MercuryBackendTest : public KkmTest
{
protected:
    void SetUp() override
    {
        KkmTest::SetUp();
        SetSetting("PortNum", "0");
        SetSetting("BaudRate", "1");
        SetSetting("Password", "1234");
    }
    void Connect()
    {
        ASSERT_TRUE(m_backend.Connect(nullptr));
        m_mercury->ClearCalls();
    }
    void UseTypeCode(int code)
    {
        m_mercury->ScriptProperty(devices::mercury::kTypeCode, ole::Variant(int32_t(code)));
    }

    CMercurykkm m_backend;
};

TEST_F(MercuryBackendTest, ConnectAppliesTheProfilesSettings)
{
    struct Case
    {
        const char* what;
        const char* port;
        const char* baudRate;
        Calls calls;
        bool opened;
        const char* message;
    };
    const Case cases[] = {
        {"COM1 at 19200", "0", "1", {"put 266 19200", "put 265 1", "put 267 \"1234\"", "call 201()"}, true, nullptr},
        {"COM4 at 115200", "3", "3", {"put 266 115200", "put 265 4", "put 267 \"1234\"", "call 201()"}, true, nullptr},
        {"a speed the list does not have is not written", "1", "5", {"put 265 2", "put 267 \"1234\"", "call 201()"},
         true, nullptr},
        {"no port in the profile: nothing is written or opened", "", "1", {}, false,
         "Ошибка чтения настоек ККМ!"},
        {"no speed in the profile", "1", "", {}, false, "Ошибка чтения настоек ККМ!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_mercury = std::make_shared<devices::MercuryEmulator>();
        m_responder.ClearLog();
        SetSetting("PortNum", c.port);
        SetSetting("BaudRate", c.baudRate);
        CMercurykkm backend;
        EXPECT_EQ(backend.Connect(nullptr), c.opened);
        EXPECT_EQ(m_mercury->GetCalls(), c.calls);
        EXPECT_TRUE(backend.HasControl());
        EXPECT_EQ(backend.IsOpened(), c.opened);
        EXPECT_EQ(Messages(), c.message ? std::vector<wxString>{Text(c.message)} : std::vector<wxString>{});
    }
}

TEST_F(MercuryBackendTest, ConnectFailures)
{
    // Opening raises.
    m_mercury->ScriptError(4, Text("порт занят"));
    EXPECT_FALSE(m_backend.Connect(nullptr));
    EXPECT_TRUE(m_backend.HasControl());
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка подключения ККМ Open().")});

    // Applying the settings raises.
    m_mercury = std::make_shared<devices::MercuryEmulator>();
    m_mercury->ScriptError(2, Text("нет порта"));
    m_responder.ClearLog();
    EXPECT_FALSE(m_backend.Connect(nullptr));
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка подключения ККМ!")});

    // No control.
    devices::ScopedObjectClass none(devices::mercury::kClassId, {});
    m_responder.ClearLog();
    CMercurykkm backend;
    EXPECT_FALSE(backend.Connect(nullptr));
    EXPECT_FALSE(backend.HasControl());
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка создания объекта ККМ!")});
}

TEST_F(MercuryBackendTest, Cheques)
{
    struct Case
    {
        const char* what;
        int typeCode;
        std::vector<CardLine> lines;
        Calls calls;
    };
    const std::vector<CardLine> setCard = {{"A", 600, 1, 1}, {"B", 400, 1, 1}, {"Скидка", -100, 1, 1}};
    const std::vector<CardLine> kopeckCard = {{"A", 999.99, 1, 1}, {"B", 20.3, 1, 1}};
    const Case cases[] = {
        {"set A: the discount is shared out, the last line gets what is left", 1, setCard,
         kHeaderA + Calls{SaleA("A", "5400000"), SaleA("B", "3600000"), PaymentA("9000000")}},
        {"set A: a single line gets the whole net total", 1, {{"A", 1000, 1, 1}, {"Скидка", -100, 1, 1}},
         kHeaderA + Calls{SaleA("A", "9000000"), PaymentA("9000000")}},
        {"set B (type code 7): every line numbered, the discount on a line of its own", 7, setCard,
         kHeaderB + SaleB("A", "6000000", 11) + SaleB("B", "4000000", 13) +
             Calls{"call 225(CY(-1000000), 0, 0, 0, 15, 0)", "call 226(0, 0, 16, 0)",
                   "call 227(0, CY(9000000), CY(0), \"\", 0, 0, 17, 0)", "call 228(0, 0, 18, 0)", "call 213()"}},
        {"a price of 100 / 3 is cut toward zero, not rounded", 1, {{"A", 100, 3, 1}},
         kHeaderA + Calls{SaleA("A", "333333", 1, 300), PaymentA("1000000")}},
        {"departments 0 and 100 go as 1, 99 as it is", 1, {{"A", 10, 1, 0}, {"B", 10, 1, 100}, {"C", 10, 1, 99}},
         kHeaderA + Calls{SaleA("A", "100000", 1), SaleA("B", "100000", 1), SaleA("C", "100000", 99),
                          PaymentA("300000")}},
        {"quantities held in single precision, their hundredths cut toward zero", 1, {{"A", 29, 0.29, 1}},
         kHeaderA + Calls{SaleA("A", "1000000", 1, 29), PaymentA("290000")}},
        // In single precision 999.99 is 999.98999 and 20.3 is 20.299999: cut as they stand, each
        // would lose a ten-thousandth.
        {"kopecks held in single precision are cut as the decimals they stand for (set A)", 1, kopeckCard,
         kHeaderA + Calls{SaleA("A", "9999900"), SaleA("B", "203000"), PaymentA("10202900")}},
        {"kopecks held in single precision are cut as the decimals they stand for (set B)", 7, kopeckCard,
         kHeaderB + SaleB("A", "9999900", 11) + SaleB("B", "203000", 13) +
             Calls{"call 226(0, 0, 15, 0)", "call 227(0, CY(10202900), CY(0), \"\", 0, 0, 16, 0)",
                   "call 228(0, 0, 17, 0)", "call 213()"}},
        // A typed price of 0.997 and a bonus of 1: each line goes in whole kopecks, and the card of
        // less than half a kopeck below zero sells at nothing.
        {"sums go in whole kopecks (set A)", 1, {{"A", 0.997, 1, 1}, {"Бонусы", -1, 1, 1}},
         kHeaderA + Calls{SaleA("A", "0"), PaymentA("0")}},
        {"sums go in whole kopecks (set B)", 7, {{"A", 0.997, 1, 1}, {"Бонусы", -1, 1, 1}},
         kHeaderB + SaleB("A", "10000", 11) +
             Calls{"call 225(CY(-10000), 0, 0, 0, 13, 0)", "call 226(0, 0, 14, 0)",
                   "call 227(0, CY(0), CY(0), \"\", 0, 0, 15, 0)", "call 228(0, 0, 16, 0)", "call 213()"}},
        {"set B (type code 0) without lines", 0, {},
         kHeaderB + Calls{"call 226(0, 0, 11, 0)", "call 227(0, CY(0), CY(0), \"\", 0, 0, 12, 0)",
                          "call 228(0, 0, 13, 0)", "call 213()"}},
    };
    Connect();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_mercury->ClearCalls();
        m_responder.ClearLog();
        UseTypeCode(c.typeCode);
        EXPECT_TRUE(m_backend.PrintReceipt(OpenCard(c.lines)));
        EXPECT_EQ(m_mercury->GetCalls(), c.calls);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(MercuryBackendTest, AChequeNeedsAnOpenConnection)
{
    Connect();
    m_backend.Disconnect();
    m_mercury->ClearCalls();
    EXPECT_FALSE(m_backend.PrintReceipt(OpenCard({{"A", 100, 1, 1}})));
    EXPECT_EQ(m_mercury->GetCalls(), Calls{"get 280"});
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("ККМ: нет связи с кассовым аппаратом. Проверьте настройки "
                                                     "соединения (меню «Сценарии», «Настройка ККМ»).")});
}

TEST_F(MercuryBackendTest, AnAutomationErrorInMidChequeShowsTheControlsErrorText)
{
    for (const int typeCode : {1, 7})
    {
        SCOPED_TRACE(typeCode);
        m_mercury = std::make_shared<devices::MercuryEmulator>();
        CMercurykkm backend;
        ASSERT_TRUE(backend.Connect(nullptr));
        m_mercury->ClearCalls();
        m_responder.ClearLog();
        UseTypeCode(typeCode);
        // The first sale line.
        m_mercury->ScriptError(15, Text("Нет бумаги"));
        EXPECT_FALSE(backend.PrintReceipt(OpenCard({{"A", 100, 1, 1}})));
        const Calls calls = m_mercury->GetCalls();
        ASSERT_EQ(calls.size(), 16u);
        EXPECT_EQ(calls.back(), "get 316");
        EXPECT_EQ(Messages(), std::vector<wxString>{Text("E.PrintCheque(): Нет бумаги")});
    }
}

TEST_F(MercuryBackendTest, ReportsAndDisconnect)
{
    Connect();
    EXPECT_EQ(m_backend.PrintXReport(), 0);
    EXPECT_EQ(m_backend.PrintZReport(), 0);
    m_backend.Disconnect();
    m_backend.Disconnect();
    EXPECT_EQ(m_mercury->GetCalls(),
              (Calls{"call 342(1)", "call 235(1)", "get 280", "call 202(TRUE)", "get 280"}));
    EXPECT_TRUE(m_backend.HasControl());
}

} // namespace
} // namespace kkmtest
