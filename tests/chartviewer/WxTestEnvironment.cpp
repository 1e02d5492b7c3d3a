// The GUI tests need a running wx application; gtest_main provides main(), so it is
// started as a test environment.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

namespace
{
class WxEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "chartviewer_gui_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display: run under xvfb-run";
        wxTheApp->SetAppName(wxS("KelvaneTest"));
        wxTheApp->SetAppDisplayName(wxS("Велмора"));
        wxTheApp->CallOnInit();
    }

    void TearDown() override
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
} // namespace
