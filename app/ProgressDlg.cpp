#include "app/ProgressDlg.h"

#include <memory>

#include "app/MessageText.h"
#include "app/SplashState.h"
#include "app/StatusLine.h"
#include "platform/ui/Progress.h"

namespace {

// The texts of the progress and wait windows' own resources.
const char* const kCaption = "Подождите, операция выполняется...";
const char* const kWaitText = "Выполняется длительная операция...";

const int kRange = 100;

std::unique_ptr<CProgressDlg> g_progress;
unsigned g_showings = 0;

} // namespace

CProgressDlg::CProgressDlg() : m_text(GetMessageText("action/common")), m_showing(++g_showings) {}

void CProgressDlg::SetProgress(double fraction)
{
    m_progress = fraction;
    // Drawing the bar lets the window's events through, which costs far more than one step of a
    // long loop (a report steps once a row): only a new whole percent is drawn.
    const int shown = static_cast<int>(fraction * kRange);
    if (m_mode != Mode::None && shown != m_shown)
    {
        m_shown = shown;
        ui::SetProgress(shown);
    }
}

void CProgressDlg::StepProgress(double step)
{
    SetProgress(m_progress + step);
}

void CProgressDlg::SetText(const wxString& text)
{
    m_text = text;
    ui::SetProgressText(text);
}

void CProgressDlg::SetCaption(const wxString& caption)
{
    m_caption = caption;
    if (m_mode == Mode::Window)
        ui::SetProgressCaption(caption);
}

void CProgressDlg::Begin(bool inStatusBar)
{
    if (!g_progress)
        g_progress.reset(new CProgressDlg);
    CProgressDlg& progress = *g_progress;
    if (progress.m_mode != Mode::None)
        return;
    if (inStatusBar)
    {
        // The status bar shows no text until the caller sets one.
        ui::BeginProgress(wxString(), kRange, ui::ProgressPlace::StatusBar);
        progress.m_mode = Mode::StatusBar;
        return;
    }
    ui::BeginProgress(progress.m_text, kRange, ui::ProgressPlace::Window);
    ui::SetProgressCaption(progress.m_caption.empty() ? wxString::FromUTF8(kCaption)
                                                      : progress.m_caption);
    progress.m_mode = Mode::Window;
}

void BeginProgress()
{
    CProgressDlg::Begin(IsSplashShown());
}

void BeginProgressAside()
{
    CProgressDlg::Begin(IsStatusLineShown());
}

CProgressDlg* GetProgressDlg()
{
    return g_progress.get();
}

void EndProgress()
{
    ui::EndProgress();
    g_progress.reset();
}

void ShowWaitDialog()
{
    ui::ShowWait(wxString::FromUTF8(kWaitText), wxString::FromUTF8(kCaption));
}

void HideWaitDialog()
{
    ui::HideWait();
}
