// The cash-register facade: which register the named constants connect, that nothing reaches a
// device while none is connected, and cheques and reports of each model on its emulator's tape.
#include <gtest/gtest.h>

#include <wx/ffile.h>

#include "KkmFixture.h"
#include "devices/KKM.h"

namespace kkmtest {
namespace {

// All three emulators are present in every test, so a call that goes to the wrong register shows
// up. Which register is connected is left to the test, by "%use_kkm%" and "%kkm_drv_model%".
class KkmFacadeTest : public KkmTest
{
protected:
    void SetUp() override
    {
        KkmTest::SetUp();
        SetConstant("%kkm_amc_supplcode%", "12345");
        SetConstant("%kkm_amc_port%", "1");
        // The Mercury needs a port setting to connect: an empty one makes it fail, as a test below
        // shows.
        SetSetting("PortNum", "0");
        SetSetting("BaudRate", "0");
    }

    // What the three emulated devices were asked, one list after the other.
    Calls AllCalls() const
    {
        // The order is kept within each device but not between them, which is enough where one
        // device or none is expected to be called.
        Calls calls = m_atol->GetCalls();
        for (const auto& more : {m_amc->GetCalls(), m_mercury->GetCalls()})
            calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    }
    // Empties all three logs together, so that AllCalls() then holds only what came afterwards.
    // The AMC library is reset as a whole.
    void ClearCalls()
    {
        m_atol->ClearCalls();
        m_mercury->ClearCalls();
        m_amc->Reset();
    }
};

TEST_F(KkmFacadeTest, TheConstantsChooseTheRegister)
{
    struct Case
    {
        const char* useKkm;  // null: no such constant
        const char* model;
        bool connected;
        int modelCode;
        bool commands;  // settings and reports
    };
    // "%use_kkm%" accepts the word true in any case of letters, but neither "Yes" nor "1". Model
    // names ignore case too, yet must match in full: "AMC100" chooses nothing. The AMC-100K
    // connects but offers neither settings nor reports.
    const Case cases[] = {
        {"TRUE", "ATOL", true, CKKM::ModelAtol, true},
        {"true", "ATOL", true, CKKM::ModelAtol, true},
        {"True", "ATOL", true, CKKM::ModelAtol, true},
        {"Yes", "ATOL", false, CKKM::ModelNone, false},
        {"1", "ATOL", false, CKKM::ModelNone, false},
        {nullptr, "ATOL", false, CKKM::ModelNone, false},
        {"True", "mercury", true, CKKM::ModelMercury, true},
        {"True", "amc100k", true, CKKM::ModelAmc100K, false},
        {"True", "AMC100", false, CKKM::ModelNone, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.useKkm ? c.useKkm : "(none)") + " " + c.model);
        // A new set of constants for each case; otherwise the case with a null would still find
        // the "%use_kkm%" of the case before it.
        m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
        // The old object is gone once the new one is assigned, so the program has to be given the
        // new pointer before anything reads a constant.
        SetAppConstants(m_constants.get());
        if (c.useKkm)
            SetConstant("%use_kkm%", c.useKkm);
        SetConstant("%kkm_drv_model%", c.model);
        // The new set does not have what SetUp put into the old one, so the AMC constants are set
        // again.
        SetConstant("%kkm_amc_supplcode%", "12345");
        SetConstant("%kkm_amc_port%", "1");
        m_responder.ClearLog();
        // A new facade starts without a model; one kept from the case before would still report
        // its register.
        CKKM kkm;
        kkm.Connect(nullptr);
        EXPECT_EQ(kkm.IsConnected(), c.connected);
        EXPECT_EQ(kkm.GetModel(), c.modelCode);
        EXPECT_EQ(kkm.CanShowSettings(), c.commands);
        EXPECT_EQ(kkm.CanPrintReports(), c.commands);
        // A register that is not chosen, or a model that is not known, is not an error for the
        // user: Connect stays silent.
        EXPECT_TRUE(Messages().empty());
        kkm.Disconnect();
    }
}

TEST_F(KkmFacadeTest, NothingReachesADeviceWhileNoneIsConnected)
{
    SetConstant("%use_kkm%", "True");
    struct Case
    {
        const char* model;
        Calls disconnect;
    };
    // Disconnecting an ATOL leaves nothing in its log, while the other two are told to let the
    // device go.
    const Case cases[] = {
        {"ATOL", {}},
        {"AMC100K", {"DisconnectKKM()"}},
        {"MERCURY", {"get 280", "call 202(TRUE)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        SetConstant("%kkm_drv_model%", c.model);
        ClearCalls();
        db::Recordset* card = OpenCard({{"Стрижка", 100, 1, 1}});
        CKKM kkm;
        // The model is already named in the constants, but without a Connect the cheque is refused
        // and no device is created or called.
        EXPECT_FALSE(kkm.PrintReceipt(card, 1));
        kkm.PrintXReport();
        kkm.ShowSettings();
        EXPECT_TRUE(AllCalls().empty());

        kkm.Connect(nullptr);
        ASSERT_TRUE(kkm.IsConnected());
        const int model = kkm.GetModel();
        ClearCalls();
        kkm.Disconnect();
        EXPECT_EQ(AllCalls(), c.disconnect);
        EXPECT_FALSE(kkm.IsConnected());
        // Disconnecting ends the connection but does not forget the model, so the model alone does
        // not tell whether a register is connected.
        EXPECT_EQ(kkm.GetModel(), model);

        ClearCalls();
        EXPECT_FALSE(kkm.PrintReceipt(card, 1));
        kkm.PrintXReport();
        kkm.PrintZReport();
        // A second Disconnect must send nothing: the device has already been released.
        kkm.Disconnect();
        EXPECT_TRUE(AllCalls().empty());
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(KkmFacadeTest, AMercuryThatDidNotOpenStillOffersItsSettings)
{
    SetConstant("%use_kkm%", "True");
    SetConstant("%kkm_drv_model%", "MERCURY");
    // With no port number the Mercury cannot be opened, although the constants choose it.
    SetSetting("PortNum", "");
    CKKM kkm;
    kkm.Connect(nullptr);
    EXPECT_FALSE(kkm.IsConnected());
    EXPECT_EQ(kkm.GetModel(), CKKM::ModelMercury);
    // Settings depend on the chosen model, reports on an open connection. After this failed
    // connect the two answers therefore differ.
    EXPECT_TRUE(kkm.CanShowSettings());
    EXPECT_FALSE(kkm.CanPrintReports());
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("Ошибка чтения настоек ККМ!")});
}

TEST_F(KkmFacadeTest, ChequesAndReportsShowOnTheEmulatorsTape)
{
    SetConstant("%use_kkm%", "True");
    SetConstant("%kkm_topline%", Text("Салон «Велмора»"));
    const wxString tape = m_folder.File("tape.txt");
    // The emulators that write to the tape have to be in place before a facade connects, or the
    // cheque would go to the ones from SetUp, which do not write to this file.
    m_atol = std::make_shared<devices::AtolEmulator>(devices::Tape(tape));
    m_mercury = std::make_shared<devices::MercuryEmulator>(devices::Tape(tape));
    // The AMC library is not replaced by a new object but reset with the path of the tape.
    m_amc->Reset(tape);
    db::Recordset* card = OpenCard({{"Стрижка женская", 1500, 1, 2}, {"Скидка", -150, 1, 0}});
    for (const char* model : {"ATOL", "AMC100K", "MERCURY"})
    {
        SCOPED_TRACE(model);
        // All models write to the same file. Without removing it, the X report of the ATOL would
        // still be found when the AMC-100K, which prints none, is checked.
        if (wxFileExists(tape))
            wxRemoveFile(tape);
        SetConstant("%kkm_drv_model%", model);
        CKKM kkm;
        kkm.Connect(nullptr);
        ASSERT_TRUE(kkm.IsConnected());
        EXPECT_TRUE(kkm.PrintReceipt(card, 2));
        kkm.PrintXReport();
        kkm.Disconnect();
        wxString printed;
        ASSERT_TRUE(wxFFile(tape).ReadAll(&printed, wxConvUTF8));
        EXPECT_TRUE(printed.Contains(Text("Стрижка женская"))) << printed;
        // The total of the cheque: 1500 less the discount of 150.
        EXPECT_TRUE(printed.Contains("1350.00")) << printed;
        // Compares two truths: the heading of the X report must be there for the models that print
        // one and must be absent for the AMC-100K.
        EXPECT_EQ(printed.Contains(Text("X-ОТЧЕТ")), kkm.GetModel() != CKKM::ModelAmc100K) << printed;
        EXPECT_TRUE(Messages().empty());
    }
}

// A card whose discount, bonuses and certificate payment come to more than it sells reaches no
// register: no cheque is begun on any of them, and the user is told why. A card that comes to
// exactly nothing is the register's to print.
TEST_F(KkmFacadeTest, ACardBelowZeroReachesNoRegister)
{
    SetConstant("%use_kkm%", "True");
    // refused tells whether the facade itself must stop the card before the register sees it.
    struct Case
    {
        std::vector<CardLine> lines;
        bool refused;
    };
    // The first card comes to 969 - 309 - 64 - 1200 = -604. The second comes to -0.004, which is
    // zero in whole kopecks and must not count as below zero.
    const Case cases[] = {
        {{{"Стрижка", 969, 1, 1}, {"Скидка", -309, 1, 0}, {"Бонусы", -64, 1, 0}, {"Оплата сертификатом", -1200, 1, 0}},
         true},
        {{{"Стрижка", 500, 1, 1}, {"Оплата сертификатом", -500.004, 1, 0}}, false},
    };
    for (const char* model : {"ATOL", "AMC100K", "MERCURY"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(wxString(model) + (c.refused ? " below zero" : " at zero"));
            SetConstant("%kkm_drv_model%", model);
            db::Recordset* card = OpenCard(c.lines);
            CKKM kkm;
            kkm.Connect(nullptr);
            ASSERT_TRUE(kkm.IsConnected());
            // Removes the calls of the connect, so an empty log afterwards proves that the cheque
            // made none.
            ClearCalls();
            m_responder.ClearLog();
            const bool printed = kkm.PrintReceipt(card, 1);
            if (c.refused)
            {
                EXPECT_FALSE(printed);
                EXPECT_TRUE(AllCalls().empty());
                EXPECT_EQ(Messages(), std::vector<wxString>{Text("ККМ: чек не напечатан: сумма карточки меньше нуля "
                                                                 "(-604.00). Скидка, бонусы и оплата сертификатом "
                                                                 "превышают стоимость услуг и товаров — исправьте "
                                                                 "карточку.")});
            }
            else
            {
                // Only the facade's part is checked here: the card got through to the device.
                // Whether the register accepts a cheque of nothing is its own matter, so the
                // result is not compared and other messages are allowed.
                EXPECT_FALSE(AllCalls().empty());
                for (const wxString& message : Messages())
                    EXPECT_FALSE(message.Contains(Text("меньше нуля"))) << message;
            }
            kkm.Disconnect();
        }
}

TEST_F(KkmFacadeTest, AFailedReportIsShown)
{
    SetConstant("%use_kkm%", "True");
    SetConstant("%kkm_drv_model%", "ATOL");
    CKKM kkm;
    kkm.Connect(nullptr);
    // Changed after the connect, which therefore succeeds; the report that follows is the first to
    // use the wrong password.
    SetSetting("AtolReportPassword", "30");
    kkm.PrintZReport();
    // The facade returns no result for a report, so the message with the device's code is the only
    // sign that it failed.
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("ККМ: отчёт не снят, код ошибки -3.")});

    m_responder.ClearLog();
    // Calls are numbered from 1 over the whole log, which still holds the connect and the Z
    // report. One past its present size is the next call, the 76 that opens the X report.
    m_atol->ScriptError(int(m_atol->GetCalls().size()) + 1, Text("нет связи"));
    kkm.PrintXReport();
    EXPECT_EQ(Messages(), std::vector<wxString>{Text("ККМ: ошибка драйвера (команда 76):\nнет связи")});
}

} // namespace
} // namespace kkmtest
