// The program's progress indicator and wait window over the layer's progress interface, answered
// by the test responder: where it shows, what it shows, and that it never nests.
#include <gtest/gtest.h>

#include "app/MessageText.h"
#include "app/ProgressDlg.h"
#include "app/SplashState.h"
#include "app/StatusLine.h"
#include "platform/ui/TestResponder.h"

namespace {

using Kind = ui::TestResponder::Kind;

class ProgressDlgTest : public testing::Test
{
protected:
    void SetUp() override { SetSplashHooks({}); }
    void TearDown() override
    {
        EndProgress();
        HideWaitDialog();
        SetSplashHooks({});
    }

    size_t Count(Kind kind) const
    {
        size_t count = 0;
        for (const auto& record : m_responder.GetLog())
            count += record.kind == kind;
        return count;
    }

    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
};

TEST_F(ProgressDlgTest, WindowShowsTheCommonTextUnderItsCaption)
{
    EXPECT_EQ(GetProgressDlg(), nullptr);
    BeginProgress();
    ASSERT_NE(GetProgressDlg(), nullptr);
    EXPECT_EQ(GetProgressDlg()->GetMode(), CProgressDlg::Mode::Window);
    EXPECT_TRUE(m_responder.IsProgressShown());
    EXPECT_EQ(m_responder.GetProgressPlace(), ui::ProgressPlace::Window);
    EXPECT_EQ(m_responder.GetProgressRange(), 100);
    EXPECT_EQ(m_responder.GetProgressText(), GetMessageText("action/common"));
    EXPECT_EQ(m_responder.GetProgressCaption(),
              wxString::FromUTF8("Подождите, операция выполняется..."));

    GetProgressDlg()->SetText("step 2");
    GetProgressDlg()->SetCaption("Compacting");
    EXPECT_EQ(m_responder.GetProgressText(), "step 2");
    EXPECT_EQ(m_responder.GetProgressCaption(), "Compacting");
}

TEST_F(ProgressDlgTest, FractionsShowAsTruncatedPercentAndStepsAddToTheKeptFraction)
{
    BeginProgress();
    CProgressDlg& progress = *GetProgressDlg();
    const struct
    {
        double fraction;
        int shown;
    } cases[] = {{0.0, 0}, {0.5, 50}, {0.999, 99}, {1.0, 100}, {0.0049, 0}};
    for (const auto& c : cases)
    {
        progress.SetProgress(c.fraction);
        EXPECT_EQ(m_responder.GetProgressValue(), c.shown) << c.fraction;
    }
    progress.SetProgress(0.335);
    progress.StepProgress(0.335);
    EXPECT_DOUBLE_EQ(progress.GetProgress(), 0.67);
    EXPECT_EQ(m_responder.GetProgressValue(), 67);  // not 33 + 33
}

TEST_F(ProgressDlgTest, StepsWithinOnePercentAreNotDrawnAgain)
{
    BeginProgress();
    CProgressDlg& progress = *GetProgressDlg();
    for (int step = 0; step < 1024; ++step)
        progress.StepProgress(1.0 / 1024);
    EXPECT_EQ(Count(Kind::ProgressValue), 101u);
    EXPECT_EQ(m_responder.GetProgressValue(), 100);
    EXPECT_DOUBLE_EQ(progress.GetProgress(), 1.0);
}

TEST_F(ProgressDlgTest, SecondBeginChangesNothingAndTheFirstEndRemovesIt)
{
    BeginProgress();
    GetProgressDlg()->SetProgress(0.4);
    BeginProgress();
    EXPECT_EQ(Count(Kind::ProgressBegin), 1u);
    EXPECT_DOUBLE_EQ(GetProgressDlg()->GetProgress(), 0.4);
    EndProgress();
    EXPECT_EQ(GetProgressDlg(), nullptr);
    EXPECT_FALSE(m_responder.IsProgressShown());
    EXPECT_EQ(Count(Kind::ProgressEnd), 1u);
    EndProgress();
    EXPECT_EQ(Count(Kind::ProgressEnd), 1u);

    // A new indicator starts from scratch.
    BeginProgress();
    EXPECT_DOUBLE_EQ(GetProgressDlg()->GetProgress(), 0.0);
    EXPECT_EQ(Count(Kind::ProgressBegin), 2u);
}

TEST_F(ProgressDlgTest, WhileTheSplashIsUpTheBarGoesToTheStatusBarWithoutCaption)
{
    SetSplashHooks({[] { return true; }, [] {}});
    BeginProgress();
    EXPECT_EQ(GetProgressDlg()->GetMode(), CProgressDlg::Mode::StatusBar);
    EXPECT_EQ(m_responder.GetProgressPlace(), ui::ProgressPlace::StatusBar);
    EXPECT_EQ(m_responder.GetProgressText(), wxString());
    GetProgressDlg()->SetCaption("ignored");
    EXPECT_EQ(Count(Kind::ProgressCaption), 0u);
    GetProgressDlg()->SetText("Loading");
    EXPECT_EQ(m_responder.GetProgressText(), "Loading");
    GetProgressDlg()->SetProgress(0.25);
    EXPECT_EQ(m_responder.GetProgressValue(), 25);
    EndProgress();
    EXPECT_FALSE(m_responder.IsProgressShown());
}

// Work that goes on aside shows the bar in the status bar while a main frame is up to carry it,
// else the window; each showing has a number of its own.
TEST_F(ProgressDlgTest, WorkAsideShowsTheBarWhileTheMainFrameIsUp)
{
    unsigned showing = 0;
    for (const bool frameUp : {true, false})
    {
        SetStatusLineHandler(frameUp ? StatusLineHandler([](int, const wxString&) {}) : StatusLineHandler());
        BeginProgressAside();
        ASSERT_NE(GetProgressDlg(), nullptr);
        EXPECT_EQ(GetProgressDlg()->GetMode(), frameUp ? CProgressDlg::Mode::StatusBar : CProgressDlg::Mode::Window);
        EXPECT_EQ(m_responder.GetProgressPlace(), frameUp ? ui::ProgressPlace::StatusBar : ui::ProgressPlace::Window);
        EXPECT_NE(GetProgressDlg()->GetShowing(), showing);
        showing = GetProgressDlg()->GetShowing();
        EndProgress();
    }
}

TEST_F(ProgressDlgTest, OneWaitWindowAtATime)
{
    HideWaitDialog();
    EXPECT_EQ(Count(Kind::WaitHide), 0u);
    ShowWaitDialog();
    ShowWaitDialog();
    EXPECT_EQ(Count(Kind::WaitShow), 1u);
    EXPECT_EQ(m_responder.GetWaitText(), wxString::FromUTF8("Выполняется длительная операция..."));
    HideWaitDialog();
    HideWaitDialog();
    EXPECT_EQ(Count(Kind::WaitHide), 1u);
    EXPECT_FALSE(m_responder.IsWaitShown());
}

} // namespace
