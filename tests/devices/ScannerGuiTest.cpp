// The barcode scanner as the program holds it, on the test display: it connects only when
// "%use_scaner%" asks for it, says a failure once, shows its settings only when connected, and
// hands every code to the window it was connected to, waiting to be armed again between codes.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include "KkmFixture.h"
#include "app/ScannerEvent.h"
#include "devices/Scaner3.h"
#include "platform/ui/Profile.h"
#include "tests/support/WxTestApp.h"

namespace kkmtest {
namespace {

const auto* const g_app = testsupport::AddWxTestApp("devices_scanner_gui_test", testsupport::Resources::all);

// The main window's part in a code's way: it hears every code and, as the main frame does, arms
// the scanner again (unless told not to).
class CodeWindow : public wxFrame
{
public:
    CodeWindow(CScaner3& scanner, bool rearm) : wxFrame(nullptr, wxID_ANY, "codes"), m_scanner(scanner)
    {
        Bind(EVT_SCANNER_CODE_READ, [this, rearm](wxCommandEvent& event) {
            codes.push_back(m_scanner.GetScannedCode());
            EXPECT_EQ(event.GetString(), m_scanner.GetScannedCode());
            if (rearm)
                m_scanner.ReArm();
        }, kScannerControlId);
    }
    std::vector<wxString> codes;

private:
    CScaner3& m_scanner;
};

class ScannerGuiTest : public KkmTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        KkmTest::SetUp();
        CScaner3::SetSourceFactory([this](const ScannerSettingsValues& settings) {
            m_settings.push_back(settings);
            auto source = std::make_unique<devices::FakeScannerSource>(m_failure);
            m_source = source.get();
            return source;
        });
    }
    void TearDown() override
    {
        CScaner3::SetSourceFactory({});
        KkmTest::TearDown();
    }
    size_t Messages() const
    {
        size_t count = 0;
        for (const auto& record : m_responder.GetLog())
            count += record.kind == ui::TestResponder::Kind::Message;
        return count;
    }

    wxString m_failure;
    devices::FakeScannerSource* m_source = nullptr;
    std::vector<ScannerSettingsValues> m_settings;
};

TEST_F(ScannerGuiTest, ConnectsWhenTheConstantSaysTrueInAnyCase)
{
    for (const char* value : {"", "False", "1", "true", "TRUE"})
    {
        SetConstant("%use_scaner%", value);
        CScaner3 scanner;
        scanner.Connect(testsupport::MainTestFrame());
        const bool expected = wxString(value).IsSameAs("True", false);
        EXPECT_EQ(scanner.IsConnected(), expected) << value;
        EXPECT_EQ(m_source != nullptr && m_source->IsOpen(), expected) << value;
        m_source = nullptr;
    }
    EXPECT_EQ(Messages(), 0u);
}

TEST_F(ScannerGuiTest, CodesGoToTheWindowOneAtATimeEachFollowedByOneReArm)
{
    SetConstant("%use_scaner%", "True");
    CScaner3 scanner;
    auto* window = new CodeWindow(scanner, false);
    scanner.Connect(window);
    ASSERT_TRUE(m_source);
    EXPECT_TRUE(m_source->Scan("CL0001"));
    EXPECT_EQ(window->codes, std::vector<wxString>{"CL0001"});
    EXPECT_FALSE(scanner.IsArmed());
    // Not armed again yet: the next code waits, and goes once the scanner is armed.
    EXPECT_TRUE(m_source->Scan("4600000000017"));
    EXPECT_EQ(window->codes.size(), 1u);
    scanner.ReArm();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(window->codes, (std::vector<wxString>{"CL0001", "4600000000017"}));
    EXPECT_FALSE(scanner.IsArmed());
    scanner.ReArm();
    EXPECT_TRUE(scanner.IsArmed());
    window->Destroy();
}

TEST_F(ScannerGuiTest, AWindowThatReArmsGetsEveryCodeInTurn)
{
    SetConstant("%use_scaner%", "True");
    CScaner3 scanner;
    auto* window = new CodeWindow(scanner, true);
    scanner.Connect(window);
    ASSERT_TRUE(m_source);
    for (const char* code : {"A1", "A2", "A3"})
        m_source->Scan(code);
    EXPECT_EQ(window->codes, (std::vector<wxString>{"A1", "A2", "A3"}));
    EXPECT_TRUE(scanner.IsArmed());
    window->Destroy();
}

TEST_F(ScannerGuiTest, ASourceThatCannotOpenIsSaidOnceAndLeavesTheScannerOff)
{
    SetConstant("%use_scaner%", "True");
    m_failure = "/dev/ttyACM0: No such file or directory";
    CScaner3 scanner;
    scanner.Connect(testsupport::MainTestFrame());
    EXPECT_FALSE(scanner.IsConnected());
    ASSERT_EQ(m_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(m_responder.GetQuestions()[0].text, Text("Ошибка подключения сканера штрихкодов"));
    // The settings do nothing, and nothing is read.
    scanner.ShowSettings();
    EXPECT_TRUE(m_responder.GetDialogRuns().empty());
    EXPECT_EQ(scanner.GetScannedCode(), wxString());
    scanner.ReArm();
    EXPECT_EQ(Messages(), 1u);
}

TEST_F(ScannerGuiTest, TheSettingsNameTheDeviceInTheProfileAndOpenItAtOnce)
{
    SetConstant("%use_scaner%", "True");
    ui::GetProfile().SetString(kScannerProfileSection, "Device", "/dev/ttyACM0");
    CScaner3 scanner;
    scanner.Connect(testsupport::MainTestFrame());
    ASSERT_TRUE(scanner.IsConnected());
    ASSERT_EQ(m_settings.size(), 1u);
    EXPECT_EQ(m_settings[0].device, "/dev/ttyACM0");
    EXPECT_EQ(m_settings[0].baudRate, 9600);

    m_responder.AnswerDialog("IDD_SCANNER_SETTINGS", wxID_OK, [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), Text("Настройка сканера штрихкодов"));
        auto* device = XRCCTRL(dialog, "IDC_SCANNER_DEVICE", wxComboBox);
        auto* speed = XRCCTRL(dialog, "IDC_SCANNER_BAUD_RATE", wxChoice);
        ASSERT_TRUE(device && speed);
        EXPECT_EQ(device->GetValue(), "/dev/ttyACM0");
        EXPECT_EQ(speed->GetStringSelection(), "9600");
        device->SetValue(" /dev/ttyUSB1 ");
        speed->SetStringSelection("115200");
    });
    scanner.ShowSettings();
    EXPECT_EQ(ui::GetProfile().GetString(kScannerProfileSection, "Device"), "/dev/ttyUSB1");
    EXPECT_EQ(ui::GetProfile().GetInt(kScannerProfileSection, "BaudRate"), 115200);
    ASSERT_EQ(m_settings.size(), 2u);
    EXPECT_EQ(m_settings[1].device, "/dev/ttyUSB1");
    EXPECT_TRUE(m_source->IsOpen());

    // Cancel keeps the device.
    m_responder.AnswerDialog("IDD_SCANNER_SETTINGS", wxID_CANCEL);
    scanner.ShowSettings();
    EXPECT_EQ(m_settings.size(), 2u);
    EXPECT_EQ(Messages(), 0u);
}

} // namespace
} // namespace kkmtest
