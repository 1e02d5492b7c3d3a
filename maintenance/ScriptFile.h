#pragma once
// The ".vb" files of the script console: single-byte Windows-1251 text, read up to the first zero
// byte and written byte for byte, line breaks as they stand in the text.

#include <wx/string.h>

// The file's text; false when it cannot be opened or read.
bool ReadScriptFile(const wxString& path, wxString& text);

enum class ScriptWrite
{
    Written,
    NotEncodable, // a character has no byte in Windows-1251; the file was not touched
    CannotOpen,   // the file cannot be created or written
};

// Creates or overwrites the file with the text's bytes. For NotEncodable, `at` is the index of the
// first character the code page lacks: nothing is replaced by a look-alike or a question mark.
ScriptWrite WriteScriptFile(const wxString& path, const wxString& text, size_t& at);
