#pragma once
// The user-visible text of a message key, plain or filled printf-style.

#include <vector>

#include <wx/string.h>

#include "app/CheckedFormat.h"

// The text of the key; a key that has no text stands for itself.
wxString GetMessageText(const wxString& key);

// The text of the key filled from the arguments. The text is data of the database, so it is
// filled only when its conversions fit the arguments given; otherwise it is shown as it stands.
wxString FormatMessageTextArgs(const wxString& key, const std::vector<FormatArg>& args);

template <typename... Args>
wxString FormatMessageText(const wxString& key, const Args&... args)
{
    return FormatMessageTextArgs(key, std::vector<FormatArg>{FormatArg(args)...});
}
