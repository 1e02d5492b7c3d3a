#pragma once
// The main frame's status-bar texts, set from code that has no window of its own (the login, the
// record position). Until the main frame is up and has installed its handler they go nowhere.

#include <wx/string.h>

#include <functional>

// Pane 0, the wide one that also shows the menu commands' help: a note of work that runs in the
// background (the SMS sender).
void SetStatusMessage(const wxString& text);
// Pane 1: the status text.
void SetStatusText(const wxString& text);
// Pane 2: the login of the current user.
void SetStatusLogin(const wxString& login);

// The main frame installs its handler when it is made and removes it (an empty function) when it
// goes; pane is the status-bar pane number.
using StatusLineHandler = std::function<void(int pane, const wxString& text)>;
void SetStatusLineHandler(StatusLineHandler handler);
// Whether a main frame is up to show them.
bool IsStatusLineShown();
