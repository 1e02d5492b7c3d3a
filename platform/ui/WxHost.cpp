#include "platform/ui/WxHost.h"

#include "platform/ui/FileChoice.h"
#include "platform/ui/KeyQueue.h"
#include "platform/ui/MessageDialog.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <wx/apptrait.h>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

const int kStatusGaugeLeft = 150;

wxWindow* MainWindow()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top && top->IsShown() ? top : nullptr;
}

// The window a box or dialog of the moment belongs to: the modal dialog the user works in (the
// latest of several), else the main window. Owned by the main window, a box could open behind a
// modal sheet, which would then look frozen.
wxWindow* OwnerWindow()
{
    wxWindow* owner = MainWindow();
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown())
            owner = dialog;
    return owner;
}

// The work runs on the user-interface thread: let only painting through, so the window shows what
// was just set without the user's clicks reaching the program in the middle of the work.
void LetPaintingThrough()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Start-up shows progress before the main loop runs; a loop of the moment does the painting.
    std::unique_ptr<wxEventLoopBase> temporary;
    if (!loop && wxTheApp && wxTheApp->GetTraits())
    {
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = temporary.get();
    }
    if (loop && !loop->IsYielding())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

wxDialog* MakeNoticeWindow(const wxString& name, const wxString& caption, const wxString& text,
                           wxStaticText*& label, wxGauge** gauge, int range)
{
    auto* window = new wxDialog(MainWindow(), wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                                wxCAPTION, name);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    label = new wxStaticText(window, wxID_ANY, wxString(), wxDefaultPosition,
                             window->FromDIP(wxSize(320, -1)), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    label->SetLabelText(text);
    sizer->Add(label, 0, wxALL | wxEXPAND, 10);
    if (gauge)
    {
        *gauge = new wxGauge(window, wxID_ANY, range, wxDefaultPosition,
                             window->FromDIP(wxSize(320, 18)));
        sizer->Add(*gauge, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    }
    window->SetSizerAndFit(sizer);
    window->CentreOnParent();
    window->Show();
    window->Update();
    return window;
}

void CloseWindow(wxWindow* window)
{
    if (!window)
        return;
    window->Hide();
    window->Destroy();
}

void RepaintMainWindow()
{
    if (wxWindow* main = MainWindow())
    {
        main->Refresh();
        main->Update();
    }
}

} // namespace

// Remembers an Esc pressed in any window of the program since the last poll.
class WxHost::EscapeWatch : public wxEventFilter
{
public:
    EscapeWatch() { wxEvtHandler::AddFilter(this); }
    ~EscapeWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if ((type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK) &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE && !IsForModalDialog(event))
            m_pressed = true;
        return Event_Skip;
    }

    bool Take()
    {
        const bool pressed = m_pressed;
        m_pressed = false;
        return pressed;
    }

private:
    // Esc in a modal dialog (a question of the work itself, a box a script shows) answers that
    // dialog; it asks nothing of the work.
    static bool IsForModalDialog(const wxEvent& event)
    {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* dialog = window ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(window)) : nullptr;
        return dialog && dialog->IsModal();
    }

    bool m_pressed = false;
};

WxHost::WxHost() : m_escapeWatch(new EscapeWatch) {}

WxHost::~WxHost()
{
    if (m_progressShown)
        EndProgress();
    HideWait();
    delete m_escapeWatch;
}

int WxHost::MessageBox(const wxString& text, const wxString& caption, long style)
{
    // A question asked during a long operation shows the ordinary pointer.
    wxBusyCursorSuspender pointer;
    MessageDialog dialog(OwnerWindow(), text, caption, style);
    return dialog.Run();
}

std::optional<wxString> WxHost::InputBox(const wxString& prompt, const wxString& caption,
                                         const wxString& value, bool masked)
{
    wxTextEntryDialog dialog(OwnerWindow(), prompt, CaptionOrProgramName(caption), value,
                             wxTextEntryDialogStyle | (masked ? wxTE_PASSWORD : 0));
    dialog.SetName("velmora-inputbox");
    LabelStandardButtons(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetValue();
}

std::optional<DialogAnswer> WxHost::AnswerDialog(const wxString&)
{
    return std::nullopt;
}

std::optional<wxString> WxHost::ChooseFile(const FileChoice& choice)
{
    long style = choice.open ? wxFD_OPEN : wxFD_SAVE | (choice.askOverwrite ? wxFD_OVERWRITE_PROMPT : 0);
    const wxFileName initial(choice.fileName);
    wxFileDialog dialog(OwnerWindow(), GetFileChoiceTitle(choice), initial.GetPath(), initial.GetFullName(),
                        GetFileChoiceWildcard(choice), style);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    wxString path = dialog.GetPath();
    if (!choice.open && !choice.defaultExtension.empty() && !wxFileName(path).HasExt())
        path += "." + choice.defaultExtension;
    return path;
}

void WxHost::BeginProgress(const wxString& text, int range, ProgressPlace place)
{
    m_place = ProgressPlace::Window;
    if (place == ProgressPlace::StatusBar)
    {
        auto* frame = dynamic_cast<wxFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
        if (bar)
        {
            // Placed where the old bar stood: 150 to 300 pixels from the left, 3 pixels inside.
            const int height = std::max(bar->GetClientSize().y - 6, 4);
            m_gauge = new wxGauge(bar, 1, range, wxPoint(kStatusGaugeLeft, 3), wxSize(150, height));
            m_statusFrame = frame;
            m_place = ProgressPlace::StatusBar;
            if (!text.empty())
                ShowStatusText(text);
        }
    }
    if (m_place == ProgressPlace::Window)
    {
        wxStaticText* label = nullptr;
        wxGauge* gauge = nullptr;
        m_progressWindow = MakeNoticeWindow("velmora-progress", wxString(), text, label, &gauge, range);
        m_progressText = label;
        m_gauge = gauge;
    }
    m_progressShown = true;
    LetPaintingThrough();
}

void WxHost::SetProgress(int value)
{
    if (!m_gauge)
        return;
    m_gauge->SetValue(std::clamp(value, 0, m_gauge->GetRange()));
    Repaint(m_gauge);
}

void WxHost::SetProgressText(const wxString& text)
{
    if (m_place == ProgressPlace::StatusBar)
    {
        if (m_statusFrame)
        {
            ShowStatusText(text);
            Repaint(m_statusFrame->GetStatusBar());
        }
    }
    else if (m_progressText)
    {
        m_progressText->SetLabelText(text);
        Repaint(m_progressText);
    }
}

void WxHost::ShowStatusText(const wxString& text)
{
    m_statusFrame->SetStatusText(text, 0);
    wxStatusBar* bar = m_statusFrame->GetStatusBar();
    if (!bar || !m_gauge)
        return;
    // A text longer than the place left of the bar moves the bar past its end, so that both are
    // read.
    wxRect pane;
    bar->GetFieldRect(0, pane);
    const int textEnd = pane.x + bar->GetTextExtent(text).x + bar->FromDIP(12);
    m_gauge->Move(std::max(kStatusGaugeLeft, textEnd), m_gauge->GetPosition().y);
}

void WxHost::SetProgressCaption(const wxString& caption)
{
    if (m_place == ProgressPlace::Window && m_progressWindow)
        m_progressWindow->SetTitle(caption);
}

void WxHost::EndProgress()
{
    if (m_place == ProgressPlace::StatusBar)
    {
        if (m_gauge)
            m_gauge->Destroy();
        // The work's text would stay after the work.
        if (m_statusFrame && m_statusFrame->GetStatusBar())
            m_statusFrame->SetStatusText(wxString(), 0);
    }
    else
    {
        CloseWindow(m_progressWindow);
    }
    m_gauge = nullptr;
    m_progressText = nullptr;
    m_progressWindow = nullptr;
    m_statusFrame = nullptr;
    m_progressShown = false;
    RepaintMainWindow();
}

bool WxHost::IsProgressShown() const
{
    return m_progressShown;
}

void WxHost::ShowWait(const wxString& text, const wxString& caption)
{
    wxStaticText* label = nullptr;
    m_waitWindow = MakeNoticeWindow("velmora-wait", caption, text, label, nullptr, 0);
    LetPaintingThrough();
}

void WxHost::HideWait()
{
    if (!m_waitWindow)
        return;
    CloseWindow(m_waitWindow);
    m_waitWindow = nullptr;
    RepaintMainWindow();
}

bool WxHost::IsWaitShown() const
{
    return m_waitWindow.get() != nullptr;
}

void WxHost::FocusControl(wxWindow* dialog, int controlId)
{
    FocusDialogControl(dialog, controlId);
}

void FocusDialogControl(wxWindow* dialog, int controlId)
{
    wxWindow* control = dialog ? dialog->FindWindow(controlId) : nullptr;
    if (!control)
        return;
    control->SetFocus();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->SelectAll();
}

bool WxHost::PollEscape()
{
    // A tap that came while the work ran waits in the queue, since only painting is let through;
    // it is read before the painting, which puts the queue's other events back behind it.
    const bool queued = TakeQueuedEscape();
    LetPaintingThrough();
    return TakeEscape(queued);
}

bool WxHost::PeekEscape(int workDialogs)
{
    // A statement that runs while windows are painted, or under a modal dialog the work did not
    // start under (a report of its failure, a dialog of its own), is a window's own reading: the
    // Esc stays for the work or the dialog it belongs to.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->IsYielding())
        return false;
    if (CountModalDialogs() > workDialogs)
        return false;
    return TakeEscape(TakeQueuedEscape());
}

int WxHost::CountModalDialogs() const
{
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            ++count;
    return count;
}

bool WxHost::TakeEscape(bool queued)
{
    bool down = false;
    // The keyboard can be asked directly only on X11.
    if (wxGetDisplayInfo().type == wxDisplayX11)
        down = wxGetKeyState(WXK_ESCAPE);
    return m_escapeWatch->Take() || queued || down;
}

void WxHost::Repaint(wxWindow* window)
{
    if (!window)
        return;
    window->Refresh();
    window->Update();
    LetPaintingThrough();
}

WxPlatform::WxPlatform()
    : m_previousHost(SetHost(&m_host)), m_previousLauncher(SetLauncher(&m_launcher))
{
}

WxPlatform::~WxPlatform()
{
    SetLauncher(m_previousLauncher);
    SetHost(m_previousHost);
}

} // namespace ui
