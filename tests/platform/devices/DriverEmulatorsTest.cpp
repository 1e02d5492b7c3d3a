// The emulated drivers as devices: how they write calls down, the code page of the older driver,
// the register rules they keep (cheque modes, line numbers), and their tapes.
#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include "platform/devices/AmcDriver.h"
#include "platform/devices/AmcEmulator.h"
#include "platform/devices/AtolEmulator.h"
#include "platform/devices/Automation.h"
#include "platform/devices/CallText.h"
#include "platform/devices/Cp1251.h"
#include "platform/devices/MercuryEmulator.h"
#include "tests/support/TempFolder.h"

using namespace devices;

namespace {

wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString ReadTape(const wxString& path)
{
    wxString text;
    wxFFile(path).ReadAll(&text, wxConvUTF8);
    return text;
}

ole::Variant Int(int value)
{
    return ole::Variant(int32_t(value));
}

TEST(CallTextTest, ValuesAreWrittenWithTheirType)
{
    const std::pair<double, const char*> doubles[] = {
        {1000, "1000.0"}, {100.0 / 3, "33.333333333333336"}, {0.1, "0.1"}, {-100, "-100.0"},
        {0, "0.0"},       {1e300, "1e+300"},                  {2.5e-7, "2.5e-07"},
    };
    for (const auto& [value, text] : doubles)
        EXPECT_EQ(FormatDouble(value), text) << text;
    EXPECT_EQ(FormatVariant(Int(-7)), "-7");
    EXPECT_EQ(FormatVariant(ole::Variant(true)), "TRUE");
    EXPECT_EQ(FormatVariant(ole::Variant(ole::Currency::FromScaled(333333))), "CY(333333)");
    EXPECT_EQ(FormatVariant(ole::Variant(Text("«а\"б\\в»"))), Text("\"«а\\\"б\\\\в»\"").utf8_string());
    EXPECT_EQ(FormatVariant(ole::Variant()), "EMPTY");
}

TEST(Cp1251Test, OneByteACharacter)
{
    EXPECT_EQ(ToCp1251(Text("Ёё«»№—€ Az")), "\xA8\xB8\xAB\xBB\xB9\x97\x88 Az");
    // What the code page lacks keeps its place.
    EXPECT_EQ(ToCp1251(Text("a漢b")), "a?b");
    EXPECT_EQ(FromCp1251("\xCF\xF0\xE8\xE2\xE5\xF2 \x98"), Text("Привет \xEF\xBF\xBD"));
    const wxString all = Text("Съешь же ещё этих мягких французских булок");
    EXPECT_EQ(FromCp1251(ToCp1251(all)), all);
    EXPECT_EQ(ToCp1251(all).size(), all.length());
}

TEST(AutomationTest, ObjectsAreCreatedByTheirRegisteredName)
{
    EXPECT_THROW(CreateObject("No.Such.Object"), AutomationError);
    auto emulator = std::make_shared<AtolEmulator>();
    {
        ScopedObjectClass scoped("addin.FPRNM45", [&] { return emulator; });
        EXPECT_EQ(CreateObject(atol::kProgId), emulator);
    }
    // The program's own class is back, an emulator of its own.
    EXPECT_NE(CreateObject(atol::kProgId), emulator);
    EXPECT_NE(std::dynamic_pointer_cast<MercuryEmulator>(CreateObject(mercury::kClassId)), nullptr);
}

TEST(AtolEmulatorTest, AChequeNeedsItsModeAndPrintsOnTheTape)
{
    testsupport::TempFolder folder;
    AtolEmulator atol{Tape(folder.File("tape.txt"))};
    atol.Put(atol::kEnabled, ole::Variant(true));
    // A line before the mode is refused.
    EXPECT_EQ(atol.Call(atol::kRegisterLine, {}).GetI4(), atol::kWrongMode);
    atol.Put(atol::kPassword, ole::Variant(wxString("47")));
    atol.Put(atol::kMode, Int(1));
    EXPECT_EQ(atol.Call(atol::kEnterMode, {}).GetI4(), atol::kWrongPassword);
    atol.Put(atol::kPassword, ole::Variant(wxString("1")));
    EXPECT_EQ(atol.Call(atol::kEnterMode, {}).GetI4(), 0);
    atol.Put(atol::kLineName, ole::Variant(Text("Стрижка")));
    atol.Put(atol::kUnitPrice, ole::Variant(750.0));
    atol.Put(atol::kQuantity, ole::Variant(2.0));
    atol.Put(atol::kDepartment, Int(3));
    EXPECT_EQ(atol.Call(atol::kRegisterLine, {}).GetI4(), 0);
    EXPECT_EQ(atol.Get(atol::kChequeOpen).GetI4(), 1);
    atol.Put(atol::kDiscountSum, ole::Variant(100.0));
    EXPECT_EQ(atol.Call(atol::kApplyDiscount, {}).GetI4(), 0);
    EXPECT_EQ(atol.Call(atol::kCloseCheque, {}).GetI4(), 0);
    EXPECT_EQ(atol.Get(atol::kChequeOpen).GetI4(), 0);
    const wxString tape = ReadTape(folder.File("tape.txt"));
    EXPECT_TRUE(tape.Contains(Text("Стрижка\n"))) << tape;
    EXPECT_TRUE(tape.Contains("=1500.00")) << tape;
    EXPECT_TRUE(tape.Contains("=1400.00")) << tape;
    // A type the member does not take.
    EXPECT_THROW(atol.Put(atol::kLineName, Int(5)), AutomationError);
}

TEST(AtolEmulatorTest, ATapeThatCannotBeWrittenIsAPrinterFailure)
{
    testsupport::TempFolder folder;
    // A folder where the file should be.
    wxMkdir(folder.File("tape.txt"));
    AtolEmulator atol{Tape(folder.File("tape.txt"))};
    atol.Put(atol::kEnabled, ole::Variant(true));
    atol.Put(atol::kPassword, ole::Variant(wxString("47")));
    atol.Put(atol::kMode, Int(2));
    EXPECT_EQ(atol.Call(atol::kEnterMode, {}).GetI4(), 0);
    atol.Put(atol::kReportType, Int(2));
    EXPECT_EQ(atol.Call(atol::kTakeReport, {}).GetI4(), atol::kPrinterFailure);
}

TEST(MercuryEmulatorTest, LinesOfAChequeOnlyGoDownThePaper)
{
    MercuryEmulator mercury;
    // Nothing prints before the connection is open.
    EXPECT_THROW(mercury.Call(mercury::kBeginChequeB, {Int(1)}), AutomationError);
    EXPECT_EQ(mercury.Get(mercury::kLastError).GetText(), Text("нет связи с ККМ: соединение не открыто"));
    mercury.Put(mercury::kPort, Int(1));
    mercury.Call(mercury::kOpen, {});
    EXPECT_TRUE(mercury.Get(mercury::kIsOpen).GetBool());
    mercury.Call(mercury::kBeginChequeB, {Int(1)});
    mercury.Call(mercury::kHeaderLine, {Int(1), Int(0), Int(0), Int(5)});
    EXPECT_THROW(mercury.Call(mercury::kHeaderLine, {Int(2), Int(0), Int(0), Int(5)}), AutomationError);
    EXPECT_EQ(mercury.Get(mercury::kLastError).GetText(), Text("строка 5 уже напечатана"));
    // A set-A line inside a set-B cheque, a speed the device does not have.
    EXPECT_THROW(mercury.Call(mercury::kSaleA, {}), AutomationError);
    EXPECT_THROW(mercury.Put(mercury::kBaudRate, Int(4800)), AutomationError);
}

TEST(AmcEmulatorTest, TheLibraryKeepsItsCallsAndAnswersAsScripted)
{
    testsupport::TempFolder folder;
    AmcEmulatorControl control(VELMORA_AMC_EMULATOR, folder.File("tape.txt"));
    ASSERT_TRUE(control.IsLoaded());
    auto library = SharedLibrary::Load(VELMORA_AMC_EMULATOR);
    ASSERT_NE(library, nullptr);
    auto* connect = library->Find<AmcConnectKKM>("ConnectKKM");
    auto* addTitleLine = library->Find<AmcAddTitleLine>("cbAddTitleLine");
    auto* addSale = library->Find<AmcAddSale>("cbAddSale");
    auto* sendSales = library->Find<AmcSendSales>("SendSales");
    auto* getErrorMsg = library->Find<AmcGetErrorMsg>("GetErrorMsg");
    ASSERT_TRUE(connect && addTitleLine && addSale && sendSales && getErrorMsg);
    EXPECT_EQ(library->Find<void>("AmcNoSuchFunction"), nullptr);

    control.ScriptResult("cbAddSale", 0, 2);
    EXPECT_EQ(connect(3), 1);
    EXPECT_EQ(addTitleLine(ToCp1251(Text("Ровно восемнадцать")).c_str()), 1);
    EXPECT_EQ(addTitleLine(ToCp1251(Text("Девятнадцать знаков")).c_str()), 0);
    EXPECT_EQ(FromCp1251(getErrorMsg()), Text("строка длиннее 18 символов"));
    EXPECT_EQ(addSale(ToCp1251(Text("Маска")).c_str(), 250.5, 2, 1), 1);
    EXPECT_EQ(addSale("B", 1, 1, 1), 0);
    EXPECT_EQ(sendSales(), 1);
    EXPECT_EQ(control.GetCalls(),
              (std::vector<std::string>{"ConnectKKM(3)", Text("cbAddTitleLine(cp1251\"Ровно восемнадцать\")").utf8_string(),
                                        Text("cbAddTitleLine(cp1251\"Девятнадцать знаков\")").utf8_string(),
                                        "GetErrorMsg()", Text("cbAddSale(cp1251\"Маска\", 250.5, 2.0, 1)").utf8_string(),
                                        "cbAddSale(cp1251\"B\", 1.0, 1.0, 1)", "SendSales()"}));
    const wxString tape = ReadTape(folder.File("tape.txt"));
    EXPECT_TRUE(tape.Contains(Text("Ровно восемнадцать\nМаска\n"))) << tape;
    EXPECT_TRUE(tape.Contains("=501.00")) << tape;
}

} // namespace
