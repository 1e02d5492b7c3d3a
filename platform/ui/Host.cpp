#include "platform/ui/Host.h"

#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"

#include <wx/log.h>

namespace ui {

namespace {

// Stands in before the program installs its windows, and in tools that have none: nothing blocks,
// and what the user would have read still reaches the log.
class HeadlessHost : public Host
{
public:
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        wxLogMessage("%s: %s", caption, text);
        return GetMessageBoxDefault(style);
    }
    std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption, const wxString& value,
                                     bool) override
    {
        wxLogMessage("%s: %s", caption, prompt);
        return value;
    }
    std::optional<DialogAnswer> AnswerDialog(const wxString&) override
    {
        return DialogAnswer{wxID_CANCEL, {}};
    }
    std::optional<wxString> ChooseFile(const FileChoice& choice) override
    {
        wxLogMessage("file dialog: %s", choice.title);
        return std::nullopt;
    }
    void BeginProgress(const wxString&, int, ProgressPlace) override {}
    void SetProgress(int) override {}
    void SetProgressText(const wxString&) override {}
    void SetProgressCaption(const wxString&) override {}
    void EndProgress() override {}
    bool IsProgressShown() const override { return false; }
    void ShowWait(const wxString&, const wxString&) override {}
    void HideWait() override {}
    bool IsWaitShown() const override { return false; }
    bool PollEscape() override { return false; }
    bool PeekEscape(int) override { return false; }
    int CountModalDialogs() const override { return 0; }
    void FocusControl(wxWindow*, int) override {}
};

HeadlessHost g_headless;
Host* g_host = nullptr;

} // namespace

Host& GetHost()
{
    return g_host ? *g_host : g_headless;
}

Host* SetHost(Host* host)
{
    Host* previous = g_host;
    g_host = host;
    return previous;
}

int GetMessageBoxButtons(long style, int (&ids)[3])
{
    switch (style & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        ids[0] = IDOK, ids[1] = IDCANCEL;
        return 2;
    case MB_ABORTRETRYIGNORE:
        ids[0] = IDABORT, ids[1] = IDRETRY, ids[2] = IDIGNORE;
        return 3;
    case MB_YESNOCANCEL:
        ids[0] = IDYES, ids[1] = IDNO, ids[2] = IDCANCEL;
        return 3;
    case MB_YESNO:
        ids[0] = IDYES, ids[1] = IDNO;
        return 2;
    case MB_RETRYCANCEL:
        ids[0] = IDRETRY, ids[1] = IDCANCEL;
        return 2;
    default:
        ids[0] = IDOK;
        return 1;
    }
}

int GetMessageBoxDefault(long style)
{
    int ids[3];
    const int count = GetMessageBoxButtons(style, ids);
    const int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    return index < count ? ids[index] : ids[0];
}

int GetMessageBoxEscape(long style)
{
    int ids[3];
    const int count = GetMessageBoxButtons(style, ids);
    if (count == 1)
        return IDOK;
    for (int i = 0; i < count; ++i)
        if (ids[i] == IDCANCEL)
            return IDCANCEL;
    // Esc declines a question, as it closes every other window of the desktop.
    for (int i = 0; i < count; ++i)
        if (ids[i] == IDNO)
            return IDNO;
    return 0;
}

int MessageBox(const wxString& text, const wxString& caption, long style)
{
    return GetHost().MessageBox(text, caption, style);
}

std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption, const wxString& value,
                                 bool masked)
{
    return GetHost().InputBox(prompt, caption, value, masked);
}

void BeginProgress(const wxString& text, int range, ProgressPlace place)
{
    Host& host = GetHost();
    if (!host.IsProgressShown())
        host.BeginProgress(text, range > 0 ? range : 100, place);
}

void SetProgress(int value)
{
    Host& host = GetHost();
    if (host.IsProgressShown())
        host.SetProgress(value);
}

void SetProgressText(const wxString& text)
{
    Host& host = GetHost();
    if (host.IsProgressShown())
        host.SetProgressText(text);
}

void SetProgressCaption(const wxString& caption)
{
    Host& host = GetHost();
    if (host.IsProgressShown())
        host.SetProgressCaption(caption);
}

void EndProgress()
{
    Host& host = GetHost();
    if (host.IsProgressShown())
        host.EndProgress();
}

bool IsProgressShown()
{
    return GetHost().IsProgressShown();
}

void ShowWait(const wxString& text, const wxString& caption)
{
    Host& host = GetHost();
    if (!host.IsWaitShown())
        host.ShowWait(text, caption);
}

void HideWait()
{
    Host& host = GetHost();
    if (host.IsWaitShown())
        host.HideWait();
}

bool IsWaitShown()
{
    return GetHost().IsWaitShown();
}

bool PollEscape()
{
    return GetHost().PollEscape();
}

bool PeekEscape(int workDialogs)
{
    return GetHost().PeekEscape(workDialogs);
}

int CountModalDialogs()
{
    return GetHost().CountModalDialogs();
}

void FocusControl(wxWindow* dialog, int controlId)
{
    GetHost().FocusControl(dialog, controlId);
}

} // namespace ui
