// The Mercury register's settings dialog on the test display, run through the facade as the menu
// command runs it: it shows the profile's values, writes what the user chose, and the connection
// is opened again with them.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "KkmFixture.h"
#include "devices/KKM.h"
#include "tests/support/WxTestApp.h"

namespace kkmtest {
namespace {

const auto* const g_app = testsupport::AddWxTestApp("devices_kkm_gui_test", testsupport::Resources::all);

class KkmGuiTest : public KkmTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        KkmTest::SetUp();
        SetConstant("%use_kkm%", "True");
        SetConstant("%kkm_drv_model%", "MERCURY");
    }
};

TEST_F(KkmGuiTest, TheSettingsDialogWritesTheProfileAndReopensTheConnection)
{
    // A speed the list does not have shows its first item; the password shows at most 4 characters.
    SetSetting("PortNum", "1");
    SetSetting("BaudRate", "5");
    SetSetting("Password", "98765");
    CKKM kkm;
    kkm.Connect(testsupport::MainTestFrame());
    ASSERT_TRUE(kkm.IsConnected());
    m_mercury->ClearCalls();

    m_responder.AnswerDialog("IDD_MERCURY_SETTINGS", wxID_OK, [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), Text("Настройки соединения ККМ"));
        auto* port = XRCCTRL(dialog, "IDC_PORT_NUM", wxChoice);
        auto* speed = XRCCTRL(dialog, "IDC_BAUD_RATE", wxChoice);
        auto* password = XRCCTRL(dialog, "IDC_KKM_PASSWORD", wxTextCtrl);
        ASSERT_TRUE(port && speed && password);
        EXPECT_EQ(port->GetStringSelection(), "COM2");
        EXPECT_EQ(speed->GetStringSelection(), "9600");
        EXPECT_EQ(password->GetValue(), "9876");
        EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
        EXPECT_EQ(port->GetCount(), 4u);
        EXPECT_EQ(speed->GetString(3), "115200");
        port->SetSelection(3);
        speed->SetSelection(3);
        // Typing past the fourth character adds nothing.
        password->SetValue("1234");
        password->AppendText("56");
        EXPECT_EQ(password->GetValue(), "1234");
    });
    kkm.ShowSettings();
    EXPECT_EQ(GetSetting("PortNum"), "3");
    EXPECT_EQ(GetSetting("BaudRate"), "3");
    EXPECT_EQ(GetSetting("Password"), "1234");
    EXPECT_EQ(m_mercury->GetCalls(), (Calls{"call 202(TRUE)", "put 266 115200", "put 265 4", "put 267 \"1234\"",
                                            "call 201()"}));
    EXPECT_TRUE(kkm.IsConnected());

    // Cancel changes nothing.
    m_mercury->ClearCalls();
    m_responder.AnswerDialog("IDD_MERCURY_SETTINGS", wxID_CANCEL, [](wxDialog& dialog) {
        XRCCTRL(dialog, "IDC_PORT_NUM", wxChoice)->SetSelection(0);
    });
    kkm.ShowSettings();
    EXPECT_EQ(GetSetting("PortNum"), "3");
    EXPECT_TRUE(m_mercury->GetCalls().empty());
    EXPECT_EQ(m_responder.GetDialogRuns(),
              (std::vector<wxString>{"IDD_MERCURY_SETTINGS", "IDD_MERCURY_SETTINGS"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(KkmGuiTest, SettingsMadeAfterAFailedStartConnectTheRegister)
{
    CKKM kkm;
    kkm.Connect(testsupport::MainTestFrame());
    ASSERT_FALSE(kkm.IsConnected());
    ASSERT_TRUE(kkm.CanShowSettings());
    m_responder.AnswerDialog("IDD_MERCURY_SETTINGS", wxID_OK);
    kkm.ShowSettings();
    EXPECT_EQ(GetSetting("PortNum"), "0");
    EXPECT_EQ(GetSetting("BaudRate"), "0");
    EXPECT_EQ(GetSetting("Password"), "");
    EXPECT_TRUE(kkm.IsConnected());
    EXPECT_TRUE(kkm.CanPrintReports());
}

} // namespace
} // namespace kkmtest
