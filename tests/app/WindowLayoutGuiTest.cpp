// Window placements and splitter sizes saved in [Options] and applied to real windows (Xvfb).
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/splitter.h>

#include "CoreDatabase.h"
#include "app/ErrorReport.h"
#include "app/Options.h"
#include "app/WindowLayout.h"
#include "tests/support/WxTestApp.h"

namespace {

// Initialized before main runs, so the application is registered before the first test starts.
const auto* const g_app = testsupport::AddWxTestApp("app_window_layout_gui_test");

// Gives each test a shown frame of 400 by 300 with a horizontal splitter at 100, and a database
// for the options. Sizes asked for are applied later by the display, so tests wait with
// WaitForFrameSize after resizing and call Settle after moving the sash.
class WindowLayoutGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        ClearRecentErrorReports();
        m_frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(10, 10), wxSize(400, 300));
        m_splitter = new wxSplitterWindow(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3D | wxSP_LIVE_UPDATE);
        // With a minimum of 0 a pane may shrink to nothing, which the test of a saved 0 needs.
        m_splitter->SetMinimumPaneSize(0);
        m_splitter->SplitHorizontally(new wxPanel(m_splitter), new wxPanel(m_splitter), 100);
        // Bound before the frame is shown, so the first size event is recorded too. Skip passes
        // the event on to the frame's own handling, which fits the splitter to the new size.
        m_frame->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            m_sized = m_frame->GetSize();
            event.Skip();
        });
        m_frame->Show();
        WaitForFrameSize(wxSize(400, 300));
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy only schedules the deletion of a top-level window; the idle rounds here carry it
        // out.
        Settle();
    }
    // Several rounds, because handling one event can queue another.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            wxYield();
        }
    }

    // The frame's size is the one asked for only once the display has answered with it: until then
    // an answer to an earlier request may still come and set the old size again. The limit only
    // keeps a broken display from hanging the test; what is checked is the size.
    void WaitForFrameSize(const wxSize& size)
    {
        testsupport::WaitFor([&] { return m_sized == size && m_frame->GetSize() == size; }, std::chrono::seconds(20),
                             &Settle);
    }

    CoreDatabase database;
    wxFrame* m_frame = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxSize m_sized;
};

TEST_F(WindowLayoutGuiTest, SplitterSizesAreSavedAndRestoredAndNonsenseIsIgnored)
{
    SaveSplitterPos(m_splitter, false, "Clients", "List", 0);
    // The option name is built from both texts plus "SplitterPos", and the value is the height of
    // the upper pane.
    EXPECT_EQ(ReadOption("ClientsListSplitterPos"), "100");

    WriteOption("ClientsListSplitterPos", "160");
    RestoreSplitterPos(m_splitter, false, "Clients", "List", 0);
    Settle();
    EXPECT_EQ(m_splitter->GetSashPosition(), 160);

    // A text that is not a number must leave the sash where the step before put it.
    WriteOption("ClientsListSplitterPos", "abc");
    RestoreSplitterPos(m_splitter, false, "Clients", "List", 0);
    Settle();
    EXPECT_EQ(m_splitter->GetSashPosition(), 160);

    // The lower pane by its own height.
    const int total = m_splitter->GetClientSize().GetHeight();
    WriteOption("ClientsListSplitterPos", "50");
    RestoreSplitterPos(m_splitter, false, "Clients", "List", 1);
    Settle();
    // For pane 1 the number is the lower pane's height: with a client height of 250 and a sash of
    // 5, a saved 50 puts the sash at 195.
    EXPECT_EQ(m_splitter->GetSashPosition(), total - 50 - m_splitter->GetSashSize());

    // wxSplitterWindow takes a position of 0 as a request for the middle, so a saved 0 cannot be
    // passed on as it is.
    WriteOption("ClientsListSplitterPos", "0");
    RestoreSplitterPos(m_splitter, false, "Clients", "List", 0);
    Settle();
    EXPECT_LE(m_splitter->GetSashPosition(), 2); // collapsed, not the middle
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_F(WindowLayoutGuiTest, APlacementComesBackAndOneThatDoesNotReadIsIgnored)
{
    m_frame->SetSize(20, 30, 420, 310);
    WaitForFrameSize(wxSize(420, 310));
    SaveWindowPlacement(m_frame, "Clients");
    const wxString saved = ReadOption("ClientsWindowPlacement");
    // The saved text opens with the size of the structure.
    EXPECT_TRUE(saved.StartsWith(wxString::Format("%u 0 1 ", static_cast<unsigned>(sizeof(WindowPlacement)))))
        << saved;

    // Another size first, so that the restore has something to change.
    m_frame->SetSize(0, 0, 300, 200);
    WaitForFrameSize(wxSize(300, 200));
    RestoreWindowPlacement(m_frame, "Clients");
    WaitForFrameSize(wxSize(420, 310));
    EXPECT_EQ(m_frame->GetSize(), wxSize(420, 310));

    // Too short for a placement: it is ignored as a whole and the frame keeps its size. A name
    // with no saved option does the same, and neither is reported as an error.
    WriteOption("ClientsWindowPlacement", "1 2 3");
    RestoreWindowPlacement(m_frame, "Clients");
    Settle();
    EXPECT_EQ(m_frame->GetSize(), wxSize(420, 310));

    RestoreWindowPlacement(m_frame, "NeverSaved");
    EXPECT_EQ(m_frame->GetSize(), wxSize(420, 310));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

} // namespace
