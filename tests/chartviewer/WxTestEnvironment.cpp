// The GUI tests need a running wx application; the test programs share one main(), so it is
// started as a test environment.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "tests/support/WxTestApp.h"

namespace
{
class ChartViewerTestApp : public testsupport::WxTestApp
{
public:
    ChartViewerTestApp() : WxTestApp("chartviewer_gui_test") {}

    void SetUp() override
    {
        WxTestApp::SetUp();
        ASSERT_TRUE(Ready()) << "no display: run under xvfb-run";
    }

    void TearDown() override
    {
        if (Ready())
            wxTheApp->OnExit();
        WxTestApp::TearDown();
    }

protected:
    void Configure(wxApp& app) override
    {
        app.SetAppName(wxS("KelvaneTest"));
        app.SetAppDisplayName(wxS("Велмора"));
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ChartViewerTestApp);
} // namespace
