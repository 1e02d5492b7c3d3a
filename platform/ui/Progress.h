#pragma once
// The program's one progress indicator and one wait window, and the Esc poll of long computations
// that run on the user-interface thread. There is no nesting: a second BeginProgress while the
// indicator is shown changes nothing, and the first EndProgress removes it for every caller.

#include "platform/ui/Host.h"

namespace ui {

void BeginProgress(const wxString& text = wxString(), int range = 100,
                   ProgressPlace place = ProgressPlace::Window);
// Each of these does nothing while no indicator is shown.
void SetProgress(int value);
void SetProgressText(const wxString& text);
void SetProgressCaption(const wxString& caption);
void EndProgress();
bool IsProgressShown();

// One wait window at a time: showing it again while it is up changes nothing.
void ShowWait(const wxString& text = wxString(), const wxString& caption = wxString());
void HideWait();
bool IsWaitShown();

// True when Esc is down or was pressed since the last poll; a poll whose answer is ignored clears
// an earlier press.
bool PollEscape();
// PollEscape for a check made inside a database statement: no event reaches a window meanwhile.
// Work that began under `workDialogs` modal dialogs (CountModalDialogs then) reads the key under
// them; under a dialog opened since, the key is that dialog's and nothing is taken.
bool PeekEscape(int workDialogs = 0);
int CountModalDialogs();

} // namespace ui
