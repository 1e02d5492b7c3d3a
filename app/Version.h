#pragma once
// The program's version as the About box and the error reports show it.

#include <wx/string.h>

inline const char* const kVelmoraVersion = "2.9.4.67";
inline const char* const kVelmoraVersionDate = "22.06.2011";

// "2.9.4.67 от 22.06.2011"
inline wxString GetVersionLine()
{
    return wxString(kVelmoraVersion) + wxString::FromUTF8(" от ") + kVelmoraVersionDate;
}
