// The ATOL back-end against the emulated automation object: the gets, puts and calls it makes,
// in order and with their types, for connect, the cheque and the reports.
#include <gtest/gtest.h>

#include "KkmFixture.h"
#include "devices/Atolkkm.h"

namespace kkmtest {
namespace {


// Entering the cheque mode with the default cheque password.
const Calls kEnterCheque = {"call 76()", "get 59", "put 43 \"1\"", "put 35 1", "call 71()"};

// The calls one sold line makes: the name limit is read from 209, then name, price, quantity and
// department are put, and 80 registers them. Price and quantity are given as logged text, where
// "1.0" shows a double and "1" an integer, so a wrong type fails the comparison too.
Calls Registered(const char* name, const char* price, const char* quantity, int department)
{
    return {"get 209",
            "put 45 \"" + std::string(name) + "\"",
            std::string("put 46 ") + price,
            std::string("put 47 ") + quantity,
            "put 48 " + std::to_string(department),
            "call 80()"};
}

// The end of a cheque: the payment type goes into 50 before 81 closes it. In the cases below
// payment methods 1 and 3 give type 0, and method 2 gives type 1.
Calls Closed(int paymentType)
{
    return {"put 50 " + std::to_string(paymentType), "call 81()"};
}

class AtolBackendTest : public KkmTest
{
protected:
    void SetUp() override
    {
        KkmTest::SetUp();
        // The back-end checks this constant itself: when it is False, Connect fails without
        // creating the object.
        SetConstant("%use_kkm%", "True");
    }
    void Connect()
    {
        ASSERT_TRUE(m_backend.Connect());
        // Forgets the calls of the connect, so that a test compares only those of the operation it
        // runs.
        m_atol->ClearCalls();
    }

    CAtolkkm m_backend;
};

TEST_F(AtolBackendTest, ConnectEnablesTheDevice)
{
    EXPECT_TRUE(m_backend.Connect());
    // 62 is read first and switched on only when it is off; the result code in 1 then tells
    // whether the device accepted that.
    EXPECT_EQ(m_atol->GetCalls(), (Calls{"get 62", "put 62 TRUE", "get 1"}));
    EXPECT_TRUE(Messages().empty());

    // A device already enabled is not asked again.
    CAtolkkm again;
    // Both back-ends talk to the same emulator, so the first one's calls are cleared before the
    // second one's are checked.
    m_atol->ClearCalls();
    EXPECT_TRUE(again.Connect());
    EXPECT_EQ(m_atol->GetCalls(), Calls{"get 62"});
}

TEST_F(AtolBackendTest, ConnectFailures)
{
    // A device that is not ready.
    m_atol->ScriptProperty(1, ole::Variant(int32_t(-1)));
    EXPECT_FALSE(m_backend.Connect());
    // A failed connect also lets go of the object it had created, so the back-end does not pass
    // for a connected one.
    EXPECT_FALSE(m_backend.IsCreated());
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка подключения ККМ!")});

    // An object that cannot be created.
    {
        m_responder.ClearLog();
        // Until the end of the block this program ID has no object behind it, so the creation
        // itself fails; the message is the same as for a device that is not ready.
        devices::ScopedObjectClass none(devices::atol::kProgId, {});
        EXPECT_FALSE(m_backend.Connect());
        EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка подключения ККМ!")});
    }

    // Without "%use_kkm%" nothing is created or said.
    m_responder.ClearLog();
    // The failed connect above left its calls in the log, which would hide whether this one made
    // none.
    m_atol->ClearCalls();
    SetConstant("%use_kkm%", "False");
    EXPECT_FALSE(m_backend.Connect());
    EXPECT_TRUE(m_atol->GetCalls().empty());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AtolBackendTest, Cheques)
{
    // longestName is what member 209 answers; 0 leaves the emulator's own limit in place.
    struct Case
    {
        const char* what;
        std::vector<CardLine> lines;
        int payMethod;
        Calls calls;
        int longestName = 0;
    };
    // A negative sum is not a sale but a discount: its amount goes into 44 without the sign,
    // followed by 107 and 105, and no name or department is put. Departments outside 0 to 99
    // become 0. The price is sum divided by quantity, 100 / 3 for the line of three. A line of no
    // quantity stops after reading 209.
    const Case cases[] = {
        {"a service of 1000 and a discount line of -100",
         {{"Стрижка", 1000, 1, 5}, {"Скидка", -100, 1, 0}},
         1,
         kEnterCheque + Registered("Стрижка", "1000.0", "1.0", 5) +
             Calls{"get 209", "put 44 100.0", "put 107 0", "call 105()"} + Closed(0)},
        {"departments 100 and -1 go as 0, 99 as it is; a price of a third stays a double",
         {{"A", 100, 1, 100}, {"B", 100, 3, -1}, {"C", 100, 1, 99}},
         3,
         kEnterCheque + Registered("A", "100.0", "1.0", 0) + Registered("B", "33.333333333333336", "3.0", 0) +
             Registered("C", "100.0", "1.0", 99) + Closed(0)},
        {"a name as long as member 209 goes whole, one longer is cut by one",
         {{"0123456789", 10, 1, 1}, {"01234567890", 10, 1, 1}},
         2,
         kEnterCheque + Registered("0123456789", "10.0", "1.0", 1) + Registered("0123456789", "10.0", "1.0", 1) +
             Closed(1),
         10},
        {"sums go in whole kopecks: a typed price of 0.997 and a bonus of 1",
         {{"A", 0.997, 1, 1}, {"Бонусы", -1, 1, 0}},
         1,
         kEnterCheque + Registered("A", "1.0", "1.0", 1) +
             Calls{"get 209", "put 44 1.0", "put 107 0", "call 105()"} + Closed(0)},
        {"lines of no quantity register nothing", {{"Бонус", 50, 0, 1}, {"Стрижка", 500, 2, 1}}, 2,
         kEnterCheque + Calls{"get 209"} + Registered("Стрижка", "250.0", "2.0", 1) + Closed(1)},
    };
    Connect();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_atol->ClearCalls();
        m_responder.ClearLog();
        // With a limit of 10 the name of 11 characters loses its last one. The names in the cases
        // after it have at most 7, so they fit under this limit as well.
        if (c.longestName)
            m_atol->ScriptProperty(devices::atol::kLongestName, ole::Variant(int32_t(c.longestName)));
        EXPECT_TRUE(m_backend.PrintReceipt(OpenCard(c.lines), c.payMethod));
        EXPECT_EQ(m_atol->GetCalls(), c.calls);
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(AtolBackendTest, FailedCheques)
{
    const std::vector<CardLine> card = {{"Стрижка", 1000, 1, 5}, {"Укладка", 500, 1, 5}, {"Маска", 300, 1, 5}};
    // script prepares the emulator for one failure, and message is the single text the user must
    // then see.
    struct Case
    {
        const char* what;
        std::function<void(devices::AtolEmulator&)> script;
        Calls calls;
        const char* message;
    };
    const Case cases[] = {
        {"method 76 failing: no mode is entered",
         [](devices::AtolEmulator& atol) { atol.ScriptResult(76, -1); },
         {"call 76()"},
         "ККМ: чек не напечатан. Команда 76 вернула код ошибки -1."},
        {"an open cheque whose cancel fails: nothing is registered",
         [](devices::AtolEmulator& atol) {
             // A value other than 0 in 59 means that a cheque is still open. It has to be
             // cancelled before a new one begins; when that fails too, nothing is registered.
             atol.ScriptProperty(59, ole::Variant(int32_t(1)));
             atol.ScriptResult(89, -4);
         },
         {"call 76()", "get 59", "call 89()"},
         "ККМ: чек не напечатан. Команда 89 вернула код ошибки -4."},
        {"a refused second line: the rest is skipped, the open cheque cancelled",
         [](devices::AtolEmulator& atol) { atol.ScriptResult(80, -5, 2); },
         kEnterCheque + Registered("Стрижка", "1000.0", "1.0", 5) + Registered("Укладка", "500.0", "1.0", 5) +
             Calls{"call 89()"},
         "ККМ: чек не напечатан. Команда 80 вернула код ошибки -5."},
        {"an automation error in mid-cheque is shown, the open cheque cancelled",
         [](devices::AtolEmulator& atol) { atol.ScriptError(13, Text("обрыв связи")); },
         kEnterCheque + Registered("Стрижка", "1000.0", "1.0", 5) + Calls{"get 209", "put 45 \"Укладка\"",
                                                                            "call 89()"},
         "ККМ: ошибка драйвера (команда 45):\nобрыв связи"},
        {"a cheque that cannot be cancelled either says so",
         [](devices::AtolEmulator& atol) {
             // Closing and cancelling both fail, so the message carries both codes: -7 for the
             // cheque and -2 for the cheque left open.
             atol.ScriptResult(81, -7);
             atol.ScriptResult(89, -2);
         },
         kEnterCheque + Registered("Стрижка", "1000.0", "1.0", 5) + Registered("Укладка", "500.0", "1.0", 5) +
             Registered("Маска", "300.0", "1.0", 5) + Closed(0) + Calls{"call 89()"},
         "ККМ: чек не напечатан. Команда 81 вернула код ошибки -7.\n"
         "Открытый чек отменить не удалось (команда 89: -2)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new emulator carries none of the earlier scripts. It has to be in place before
        // Connect, where the back-end gets its object.
        m_atol = std::make_shared<devices::AtolEmulator>();
        CAtolkkm backend;
        ASSERT_TRUE(backend.Connect());
        // Cleared after the connect and before the script, so that call numbers in a script count
        // from the first call of the cheque.
        m_atol->ClearCalls();
        m_responder.ClearLog();
        c.script(*m_atol);
        EXPECT_FALSE(backend.PrintReceipt(OpenCard(card), 1));
        EXPECT_EQ(m_atol->GetCalls(), c.calls);
        EXPECT_EQ(Messages(), std::vector<wxString>{Text(c.message)});
    }
}

TEST_F(AtolBackendTest, AnEmptyCardClosesACheque)
{
    Connect();
    // The emulated register has no cheque open to close: what 81 answers is the result.
    EXPECT_FALSE(m_backend.PrintReceipt(OpenCard({}), 1));
    // No line was registered, yet 81 is still called; after its failure the cheque is cancelled
    // with 89, as after any other failed close.
    EXPECT_EQ(m_atol->GetCalls(), kEnterCheque + Closed(0) + Calls{"call 89()"});
}

TEST_F(AtolBackendTest, ReportsUseTheReportPassword)
{
    Connect();
    EXPECT_EQ(m_backend.PrintXReport(), 0);
    EXPECT_EQ(m_backend.PrintZReport(), 0);
    // The two reports differ in two numbers: the X report enters mode 2 and puts 2 into 63, the Z
    // report enters mode 3 and puts 1. Each starts with 76 and enters its mode anew.
    EXPECT_EQ(m_atol->GetCalls(),
              (Calls{"call 76()", "put 43 \"47\"", "put 35 2", "call 71()", "put 63 2", "call 92()",
                     "call 76()", "put 43 \"47\"", "put 35 3", "call 71()", "put 63 1", "call 92()"}));
    // Looks at the emulator's own state, so the reports must have taken effect and not only been
    // asked for.
    EXPECT_EQ(m_atol->GetShiftNumber(), 2);

    // Passwords are settings; a wrong one is the device's refusal, the first failing result.
    SetSetting("AtolReportPassword", "30");
    m_atol->ClearCalls();
    // The setting was changed after the connect and still counts: the password is read when the
    // report is printed.
    EXPECT_EQ(m_backend.PrintXReport(), devices::atol::kWrongPassword);
    // The refusal comes from 71, on entering the mode, so the report calls 63 and 92 are never
    // made.
    EXPECT_EQ(m_atol->GetCalls(), (Calls{"call 76()", "put 43 \"30\"", "put 35 2", "call 71()"}));
}

} // namespace
} // namespace kkmtest
