#pragma once
// The user-visible text of a message key.

#include <wx/string.h>

// The text of the key; a key that has no text stands for itself.
wxString GetMessageText(const wxString& key);
