/*
 * Runs one wxWidgets application under gtest and gives tests helpers for a main frame, timed
 * waiting and window pictures. SetUp carries a single flag through toolkit start, Configure,
 * CallOnInit and LoadResources, each step running only if the previous one succeeded. Ready()
 * reports that flag, and TearDown does nothing unless it is set.
 */
#include "tests/support/WxTestApp.h"

#include <thread>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/ui/Xrc.h"

namespace testsupport {

namespace {

bool g_ready = false;

} // namespace

WxTestApp::WxTestApp(const char* programName, Resources resources)
    : m_programName(programName), m_resources(resources)
{
    // Points into this object's own string, so the name must stay unchanged while wx uses the
    // arguments.
    m_argv[0] = m_programName.data();
}

void WxTestApp::SetUp()
{
    wxApp::SetInstance(new wxApp);
    g_ready = wxEntryStart(m_argc, m_argv);
    if (g_ready)
    {
        Configure(*wxTheApp);
        g_ready = wxTheApp->CallOnInit();
    }
    // Toolkit complaints go to the test's output, never into a modal box nobody would answer.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (g_ready)
        g_ready = LoadResources();
}

void WxTestApp::TearDown()
{
    if (!g_ready)
        return;
    if (wxWindow* top = wxTheApp->GetTopWindow())
        top->Destroy();
    // Destroy() only queues a top-level window for deletion; this idle pass deletes it while the
    // toolkit still runs.
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
}

bool WxTestApp::Ready()
{
    return g_ready;
}

bool WxTestApp::LoadResources()
{
    return m_resources == Resources::none || ui::LoadXrcResources();
}

WxTestApp* AddWxTestApp(const char* programName, Resources resources)
{
    // gtest takes ownership on registration, so callers must not delete the returned pointer.
    auto* app = new WxTestApp(programName, resources);
    ::testing::AddGlobalTestEnvironment(app);
    return app;
}

wxFrame* MainTestFrame()
{
    if (!wxTheApp->GetTopWindow())
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(800, 600));
        frame->CreateStatusBar(2);
        frame->Show();
        wxTheApp->SetTopWindow(frame);
    }
    return dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
             const std::function<void()>& settle)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock: with a 50 ms limit and an instant settle, checks
    // fall near 0, 20, 40 and 60 ms, and the last can still succeed.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        settle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void SaveScreenshot(wxWindow& window, const wxString& name, const std::function<void()>& letItPaint)
{
    wxString folder;
    if (!wxGetEnv("VELMORA_SCREENSHOT_DIR", &folder))
        return;
    window.Raise();
    window.Update();
    letItPaint();
    wxWindowDC source(&window);
    const wxSize size = window.GetSize();
    wxBitmap picture(size);
    wxMemoryDC target(picture);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    // Releases the bitmap from the DC, which must let go of it before it is saved.
    target.SelectObject(wxNullBitmap);
    picture.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

} // namespace testsupport
