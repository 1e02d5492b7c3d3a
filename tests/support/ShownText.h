#pragma once
// What a dialog shows the user, read the way the user reads it: the texts of its title, buttons,
// labels and read-only fields (an editable field holds what the user typed). The program speaks
// Russian, so a text of Latin words only, or a key of the message table ("app/errors/...") shown
// as itself, is a fault the GUI tests look for.

#include <vector>

#include <wx/string.h>

class wxWindow;

namespace testsupport {

// A text of Latin words without a Cyrillic letter, or a message key; the few Latin texts the
// program uses as they are ("OK", "E-mail", port and currency names) are not foreign.
bool IsForeignText(const wxString& text);

// The foreign texts the window and its shown children show.
std::vector<wxString> FindForeignTexts(wxWindow& window);

} // namespace testsupport
