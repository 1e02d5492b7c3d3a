/*
 * Converts script text between Windows-1251 files and wxString, reporting failure by return value
 * with the toolkit's log messages silenced.
 */
#include "maintenance/ScriptFile.h"

#include "platform/devices/Cp1251.h"

#include <wx/ffile.h>
#include <wx/log.h>

#include <string>

bool ReadScriptFile(const wxString& path, wxString& text)
{
    // The caller says what failed in its own words.
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, "rb"))
        return false;
    const wxFileOffset length = file.Length();
    // A failed length query gives -1, which would turn into a huge size in the cast below.
    if (length < 0)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && file.Read(&bytes[0], bytes.size()) != bytes.size())
        return false;
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    text = devices::FromCp1251(bytes);
    return true;
}

ScriptWrite WriteScriptFile(const wxString& path, const wxString& text, size_t& at)
{
    // Encoding comes before the open, because "wb" empties an existing file at once.
    std::string bytes;
    if (!devices::ToCp1251Exactly(text, bytes, at))
        return ScriptWrite::NotEncodable;
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, "wb"))
        return ScriptWrite::CannotOpen;
    const bool written = bytes.empty() || file.Write(bytes.data(), bytes.size()) == bytes.size();
    // Close counts too: buffered bytes may fail only when flushed.
    return file.Close() && written ? ScriptWrite::Written : ScriptWrite::CannotOpen;
}
