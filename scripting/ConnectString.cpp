#include "scripting/ConnectString.h"

#include <wx/tokenzr.h>

bool ParseConnectString(const wxString& text, ConnectTarget& target)
{
    ConnectTarget read;
    bool hasDatabase = false;
    bool hasPassword = false;
    wxStringTokenizer parts(text, ";", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        if (part.Strip(wxString::both).empty())
            continue;
        const int equals = part.Find('=');
        if (equals == wxNOT_FOUND)
            return false;
        const wxString key = part.Left(equals).Strip(wxString::both).Upper();
        const wxString value = part.Mid(equals + 1);
        if (key == "DATABASE" && !hasDatabase)
        {
            hasDatabase = true;
            read.path = value;
        }
        else if (key == "PWD" && !hasPassword)
        {
            hasPassword = true;
            read.password = value;
        }
        else
            return false;
    }
    if (!hasDatabase || read.path.Strip(wxString::both).empty())
        return false;
    target = read;
    return true;
}

wxString ConnectStringWithoutPassword(const wxString& text)
{
    wxString shown;
    wxStringTokenizer parts(text, ";", wxTOKEN_RET_EMPTY_ALL);
    bool first = true;
    // A password may hold a ";" itself: what follows it up to the next key belongs to it.
    bool inPassword = false;
    while (parts.HasMoreTokens())
    {
        wxString part = parts.GetNextToken();
        const int equals = part.Find('=');
        const wxString key = equals == wxNOT_FOUND ? wxString() : part.Left(equals).Strip(wxString::both).Upper();
        if (key == "PWD")
        {
            inPassword = true;
            part = part.Left(equals + 1);
        }
        else if (key == "DATABASE")
            inPassword = false;
        else if (inPassword)
            continue;
        shown += (first ? "" : ";") + part;
        first = false;
    }
    return shown;
}
