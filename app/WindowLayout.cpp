#include "app/WindowLayout.h"

#include <algorithm>

#include <wx/splitter.h>
#include <wx/tokenzr.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "app/Options.h"

namespace {

// The show states of a saved placement.
constexpr uint32_t kShowNormal = 1;
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;

int PaneSize(wxSplitterWindow* splitter, bool columns, int index)
{
    const wxSize size = splitter->GetClientSize();
    const int total = columns ? size.GetWidth() : size.GetHeight();
    const int first = splitter->GetSashPosition();
    if (index == 0)
        return first;
    return std::max(0, total - first - splitter->GetSashSize());
}

bool HoldsElevenNumbers(const wxString& text)
{
    wxStringTokenizer tokens(text, " \t", wxTOKEN_STRTOK);
    int count = 0;
    while (tokens.HasMoreTokens())
    {
        long long number = 0;
        if (!tokens.GetNextToken().ToLongLong(&number))
            return false;
        ++count;
    }
    return count == 11;
}

} // namespace

WindowPlacement GetWindowPlacement(wxWindow* window)
{
    WindowPlacement placement;
    placement.showCmd = kShowNormal;
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window))
    {
        if (frame->IsIconized())
            placement.showCmd = kShowMinimized;
        else if (frame->IsMaximized())
            placement.showCmd = kShowMaximized;
    }
    placement.minPositionX = placement.minPositionY = -1;
    placement.maxPositionX = placement.maxPositionY = -1;
    const wxRect rect = window->GetRect();
    placement.normalLeft = rect.GetLeft();
    placement.normalTop = rect.GetTop();
    placement.normalRight = rect.GetLeft() + rect.GetWidth();
    placement.normalBottom = rect.GetTop() + rect.GetHeight();
    return placement;
}

void ApplyWindowPlacement(wxWindow* window, const WindowPlacement& placement)
{
    const int width = placement.normalRight - placement.normalLeft;
    const int height = placement.normalBottom - placement.normalTop;
    if (width > 0 && height > 0)
        window->SetSize(placement.normalLeft, placement.normalTop, width, height);
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(window))
    {
        if (placement.showCmd == kShowMaximized)
            frame->Maximize(true);
        else if (placement.showCmd == kShowMinimized)
            frame->Iconize(true);
    }
}

void SaveWindowPlacement(wxWindow* window, const wxString& name)
{
    if (window)
        WriteOption(name + "WindowPlacement", FormatWindowPlacement(GetWindowPlacement(window)));
}

void RestoreWindowPlacement(wxWindow* window, const wxString& name)
{
    if (!window)
        return;
    const wxString text =
        ReadOptionReporting(name + "WindowPlacement", "app/errors/cannot-read-wnd-placement", name);
    if (text.empty())
        return;
    // A text that does not hold all eleven numbers is not a placement: the window keeps its own.
    if (!HoldsElevenNumbers(text))
        return;
    WindowPlacement placement;
    ParseWindowPlacement(text, placement);
    ApplyWindowPlacement(window, placement);
}

void SaveSplitterPos(wxSplitterWindow* splitter, bool columns, const wxString& name,
                     const wxString& pane, int index)
{
    if (!splitter)
        return;
    WriteOption(name + pane + "SplitterPos",
                wxString::Format("%d", PaneSize(splitter, columns, index)));
}

void RestoreSplitterPos(wxSplitterWindow* splitter, bool columns, const wxString& name,
                        const wxString& pane, int index)
{
    if (!splitter)
        return;
    const wxString text = ReadOptionReporting(name + pane + "SplitterPos",
                                              "app/errors/cannot-read-splitter-pos", name, pane);
    int size = 0;
    if (text.empty() || !ParseSplitterPos(text, size))
        return;
    const wxSize client = splitter->GetClientSize();
    const int total = columns ? client.GetWidth() : client.GetHeight();
    int first = index == 0 ? size : total - size - splitter->GetSashSize();
    first = std::max(0, first);
    // The splitter reads a position of 0 as "the middle"; a collapsed first pane is a position
    // measured back from the far edge.
    if (first == 0)
        splitter->SetSashPosition(total > 0 ? -total : 1);
    else
        splitter->SetSashPosition(first);
    splitter->UpdateSize();
}
