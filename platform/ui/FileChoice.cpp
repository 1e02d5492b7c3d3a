#include "platform/ui/FileChoice.h"

#include "platform/ui/Host.h"

#include <wx/tokenzr.h>

namespace ui {

wxString FilterToWildcard(const wxString& filter)
{
    std::vector<wxString> parts;
    wxStringTokenizer tokens(filter, "|", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
        parts.push_back(tokens.GetNextToken());
    wxString wildcard;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        // "*.vb;" names one pattern: the empty one after the ";" would match nothing.
        wxString patterns;
        wxStringTokenizer each(parts[i + 1], ";", wxTOKEN_STRTOK);
        while (each.HasMoreTokens())
        {
            const wxString pattern = each.GetNextToken().Strip(wxString::both);
            if (!pattern.empty())
                patterns += (patterns.empty() ? "" : ";") + pattern;
        }
        if (parts[i].empty() && patterns.empty())
            break; // the closing "||"
        if (patterns.empty())
            continue;
        wildcard += (wildcard.empty() ? "" : "|") + (parts[i].empty() ? patterns : parts[i]) + "|" + patterns;
    }
    return wildcard;
}

wxString GetFileChoiceTitle(const FileChoice& choice)
{
    if (!choice.title.empty())
        return choice.title;
    return wxString::FromUTF8(choice.open ? "Открыть" : "Сохранить как");
}

wxString GetFileChoiceWildcard(const FileChoice& choice)
{
    const wxString wildcard = FilterToWildcard(choice.filter);
    return wildcard.empty() ? wxString::FromUTF8("Все файлы (*)|*") : wildcard;
}

std::optional<wxString> ChooseFile(const FileChoice& choice)
{
    return GetHost().ChooseFile(choice);
}

} // namespace ui
