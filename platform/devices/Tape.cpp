#include "platform/devices/Tape.h"

#include <cstdio>

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace devices {

bool Tape::Print(const wxString& device, const std::vector<wxString>& lines, wxString* error)
{
    if (!IsOn())
        return true;
    wxFileName::Mkdir(wxFileName(m_path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxString block = wxString('=', kTapeWidth) + "\n" +
                     TapeLine(device, wxDateTime::Now().Format("%d.%m.%Y %H:%M")) + "\n";
    for (const wxString& line : lines)
        block += line + "\n";
    wxFFile file;
    {
        // The file's own failure is answered below, not in a box of the library's.
        wxLogNull quiet;
        if (file.Open(m_path, "a") && file.Write(block, wxConvUTF8) && file.Close())
            return true;
    }
    if (error)
        *error = wxString::FromUTF8("нет бумаги: не удаётся записать ленту ") + m_path;
    return false;
}

wxString DefaultTapePath(const wxString& fileName)
{
    wxString folder;
    if (!wxGetEnv("VELMORA_KKM_TAPE_DIR", &folder) || folder.empty())
    {
        if (!wxGetEnv("XDG_DATA_HOME", &folder) || folder.empty())
            folder = wxGetHomeDir() + "/.local/share";
        folder += "/Tarnel Software/Velmora";
    }
    return folder + "/" + fileName;
}

wxString TapeLine(const wxString& left, const wxString& right)
{
    const int gap = kTapeWidth - int(left.length()) - int(right.length());
    return left + wxString(' ', gap > 1 ? size_t(gap) : 1) + right;
}

wxString TapeAmount(double amount)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

wxString TapeQuantity(double quantity)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", quantity);
    return buffer;
}

} // namespace devices
