#pragma once
// The connect string by which scripts name another database file: ";DATABASE=<path>;PWD=<password>".
// The database layer takes the path and the password as separate values, so the text is read by
// its keys here and never handed on: a ";" inside the path or the password cannot add options.

#include <wx/string.h>

struct ConnectTarget
{
    wxString path;
    wxString password; // empty when the text has no PWD
};

// Reads the keys DATABASE and PWD (in either order, without regard to case; an empty part such as
// the leading ";" is skipped). False for a text without a DATABASE or with an empty one, with
// another key, a part that is no "key=value", or a key given twice.
bool ParseConnectString(const wxString& text, ConnectTarget& target);

// The text as it may be shown: the value after ";PWD=" left out, up to the next key (a password
// may hold a ";").
wxString ConnectStringWithoutPassword(const wxString& text);
