#pragma once
// The wx application of a GUI test program. The test programs share one main(), so the
// application starts as a gtest environment, once for all tests, and a test asks Ready() before
// it touches a window:
//
//     const auto* const g_app = testsupport::AddWxTestApp("ui_wx_test", testsupport::Resources::all);

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

class wxApp;
class wxFrame;
class wxWindow;

namespace testsupport {

enum class Resources
{
    none,
    all, // every XRC resource of the program
};

class WxTestApp : public ::testing::Environment
{
public:
    explicit WxTestApp(const char* programName, Resources resources = Resources::none);

    void SetUp() override;
    void TearDown() override;

    // The application runs on a display and its resources are loaded.
    static bool Ready();

protected:
    // Settles what must be known before the application initialises (its name, say).
    virtual void Configure(wxApp& app) {}
    // Loads what the tests need once the application runs; false fails every test.
    virtual bool LoadResources();

private:
    std::string m_programName;
    Resources m_resources;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

// Registers the application; call it once, at namespace scope of one test file.
WxTestApp* AddWxTestApp(const char* programName, Resources resources = Resources::none);

// The top window as the program's main frame would be: a shown frame with a two-part status
// bar, made on first use and kept for the following tests.
wxFrame* MainTestFrame();

// Runs settle, the event loop's work, until the condition holds (true) or the time is up (false).
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
             const std::function<void()>& settle);

// A picture of the window for a person to look at, when VELMORA_SCREENSHOT_DIR names a folder;
// letItPaint runs the event loop until the window has drawn itself.
void SaveScreenshot(wxWindow& window, const wxString& name, const std::function<void()>& letItPaint);

} // namespace testsupport
