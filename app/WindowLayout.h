#pragma once
// Window placements and splitter pane sizes saved in [Options] between sessions. A window or
// splitter whose option has no value (or one that does not read) keeps its layout, so callers
// restore right after creating the window and save when it closes.

#include <wx/string.h>

#include "app/Conversions.h"

class wxWindow;
class wxSplitterWindow;

// Under name + "WindowPlacement", as the eleven numbers of a placement.
void SaveWindowPlacement(wxWindow* window, const wxString& name);
void RestoreWindowPlacement(wxWindow* window, const wxString& name);

// The placement of a window as saved, and its application (GUI-free callers and tests).
WindowPlacement GetWindowPlacement(wxWindow* window);
void ApplyWindowPlacement(wxWindow* window, const WindowPlacement& placement);

// A splitter has two panes: index 0 is the top row (columns false) or the left column (columns
// true), index 1 the bottom row or the right column. The size is saved under name + pane +
// "SplitterPos" in pixels; a restored size of 0 collapses the pane.
void SaveSplitterPos(wxSplitterWindow* splitter, bool columns, const wxString& name,
                     const wxString& pane, int index);
void RestoreSplitterPos(wxSplitterWindow* splitter, bool columns, const wxString& name,
                        const wxString& pane, int index);
