#pragma once
// The program's string table: the texts the program needs before the message table of the database
// can be read (start-up failures, the default database name) and the texts of menus, tips and
// document types that are known by number. Built into the library from resources/strings.

#include <wx/string.h>

#include <string>

namespace ui {

// The text of the id, or the empty text when the table has no such id.
wxString LoadString(unsigned id);

namespace detail {
// Parses the table's text form (id, tab, text with \n \t \\ escapes; # starts a comment line) into
// pairs. Lines without a number and a tab are skipped. Exposed for the tests of the format.
bool ParseStringTableLine(const std::string& line, unsigned& id, wxString& text);
} // namespace detail

} // namespace ui
