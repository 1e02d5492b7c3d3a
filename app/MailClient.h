#pragma once
// The mail hand-off: gives a "mailto:" address to the user's default mail program. The program
// is started with the encoded address as one argument, never through a shell.

#include <wx/string.h>

// Percent-encodes the address as one whole URL: Latin letters, digits and . : & ? @ = / stay, every
// other byte of the UTF-8 text becomes %XX. Unlike a general URL, "#" is encoded too, so that a
// date literal in a reported statement cannot cut the mail body short.
wxString EncodeMailtoAddress(const wxString& address);

// Encodes the address and starts the mail program; when there is none, or it takes no "mailto:"
// addresses, or it cannot be started, says so with the stop icon (strings 34474 and 34475) and
// returns false.
bool OpenMailClient(const wxString& address);
