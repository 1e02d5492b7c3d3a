#include "app/SplashWnd.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/thread.h>

#include "app/MessageText.h"
#include "app/SplashState.h"
#include "app/Version.h"
#include "platform/ui/StringTable.h"

namespace {

bool g_splashAllowed = false;
CSplashWnd* g_splash = nullptr;

const wxSize kSplashSize(480, 300);

void InstallHooks()
{
    SetSplashHooks({[] { return g_splash != nullptr; },
                    [] {
                        // Reports from other threads leave the window to its own thread.
                        if (wxIsMainThread())
                            HideSplashScreen();
                    }});
}

} // namespace

wxBitmap MakeSplashBitmap()
{
    wxBitmap bitmap(kSplashSize);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(kSplashSize), wxColour(96, 32, 72), wxColour(196, 96, 132),
                          wxSOUTH);
    dc.SetTextForeground(*wxWHITE);

    wxFont title(wxFontInfo(40).Bold().Family(wxFONTFAMILY_SWISS));
    dc.SetFont(title);
    const wxString name = ui::LoadString(100);
    wxSize extent = dc.GetTextExtent(name);
    dc.DrawText(name, (kSplashSize.x - extent.x) / 2, 90);

    dc.SetFont(wxFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS)));
    const wxString version = GetVersionLine();
    extent = dc.GetTextExtent(version);
    dc.DrawText(version, (kSplashSize.x - extent.x) / 2, 160);
    const wxString vendor = "Tarnel Software";
    extent = dc.GetTextExtent(vendor);
    dc.DrawText(vendor, (kSplashSize.x - extent.x) / 2, kSplashSize.y - extent.y - 16);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

CSplashWnd::CSplashWnd(wxWindow* parent, bool hideAutomatically)
    : m_bitmap(MakeSplashBitmap()), m_timer(this, IDT_HIDE)
{
    Create(parent, wxID_ANY, GetMessageText("dlg/velmora-is-loading"), wxPoint(0, 0),
           m_bitmap.GetSize(), wxBORDER_SIMPLE | wxSTAY_ON_TOP);
    // The picture is a child window filling the frame. The frame's size is set only on creation:
    // GTK loses the size of an undecorated window whose client size is set before it is shown.
    auto* picture = new wxWindow(this, wxID_ANY, wxPoint(0, 0), m_bitmap.GetSize());
    picture->SetBackgroundStyle(wxBG_STYLE_PAINT);
    picture->SetCursor(*wxSTANDARD_CURSOR);
    picture->Bind(wxEVT_PAINT, &CSplashWnd::OnPaint, this);
    Bind(wxEVT_TIMER, &CSplashWnd::OnTimer, this, IDT_HIDE);
    CentreOnScreen();
    if (hideAutomatically)
        m_timer.StartOnce(kHideDelayMs);
    wxEvtHandler::AddFilter(&m_filter);
}

CSplashWnd::~CSplashWnd()
{
    wxEvtHandler::RemoveFilter(&m_filter);
    if (g_splash == this)
        g_splash = nullptr;
}

void CSplashWnd::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(static_cast<wxWindow*>(event.GetEventObject()));
    dc.DrawBitmap(m_bitmap, 0, 0);
}

void CSplashWnd::OnTimer(wxTimerEvent&)
{
    HideSplashScreen();
}

void CSplashWnd::RunOverModalDialog()
{
    if (IsShown())
        Hide();
    ShowModal();
}

int CSplashWnd::InputFilter::FilterEvent(wxEvent& event)
{
    return SplashPreTranslateMessage(event) ? Event_Processed : Event_Skip;
}

void EnableSplashScreen(bool enable)
{
    g_splashAllowed = enable;
}

void ShowSplashScreen(wxWindow* parent, bool hideAutomatically)
{
    if (!g_splashAllowed || g_splash)
        return;
    g_splash = new CSplashWnd(parent, hideAutomatically);
    if (!g_splash->GetHandle())
    {
        // A splash that cannot be made is simply not shown.
        g_splash->Destroy();
        g_splash = nullptr;
        return;
    }
    InstallHooks();
    g_splash->Show();
    g_splash->Refresh();
    g_splash->Update();
}

void HideSplashScreen()
{
    if (!g_splash)
        return;
    CSplashWnd* splash = g_splash;
    g_splash = nullptr;
    const bool modal = splash->IsModal();
    if (modal)
        splash->EndModal(wxID_OK);
    splash->Hide();
    // Destroyed when the program is idle again: the event being filtered may still be in flight. A
    // modal run still has the window on its stack, and the next idle time may come before the run
    // has returned: that run destroys it (ShowSplashScreenOverDialog).
    if (!modal)
        splash->Destroy();
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
    {
        if (main != splash && main->IsShown())
        {
            main->Refresh();
            main->Update();
        }
    }
}

void ShowSplashScreenOverDialog()
{
    ShowSplashScreen(nullptr, false);
    CSplashWnd* splash = g_splash;
    if (!splash)
        return;
    splash->RunOverModalDialog();
    // Hidden meanwhile, which ended the run.
    if (g_splash != splash)
        splash->Destroy();
}

CSplashWnd* GetSplashWnd()
{
    return g_splash;
}

bool SplashPreTranslateMessage(wxEvent& event)
{
    if (!g_splash)
        return false;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK || type == wxEVT_LEFT_DOWN ||
        type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN)
    {
        HideSplashScreen();
        return true;
    }
    return false;
}
