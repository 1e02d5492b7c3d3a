#include "app/MessageText.h"

#include "app/Localizer.h"

wxString GetMessageText(const wxString& key)
{
    // Until the message table is open every key stands for itself.
    return GetLocalizer().GetText(key);
}

wxString FormatMessageTextArgs(const wxString& key, const std::vector<FormatArg>& args)
{
    return FormatChecked(GetMessageText(key), args);
}
