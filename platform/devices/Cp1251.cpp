#include "platform/devices/Cp1251.h"

#include <wx/strconv.h>

namespace devices {

namespace {

wxCSConv& Converter()
{
    static wxCSConv converter(wxFONTENCODING_CP1251);
    return converter;
}

// The byte of a character, or false when the code page lacks it.
bool ByteOf(wxUniChar c, char& byte)
{
    if (c.IsAscii())
    {
        byte = static_cast<char>(c.GetValue());
        return true;
    }
    const wxCharBuffer encoded = wxString(c).mb_str(Converter());
    if (encoded.length() != 1)
        return false;
    byte = encoded.data()[0];
    return true;
}

} // namespace

std::string ToCp1251(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
    {
        char byte;
        bytes += ByteOf(c, byte) ? byte : '?';
    }
    return bytes;
}

bool ToCp1251Exactly(const wxString& text, std::string& bytes, size_t& at)
{
    std::string encoded;
    encoded.reserve(text.length());
    size_t index = 0;
    for (wxUniChar c : text)
    {
        char byte;
        if (!ByteOf(c, byte))
        {
            at = index;
            return false;
        }
        encoded += byte;
        ++index;
    }
    bytes = std::move(encoded);
    return true;
}

wxString FromCp1251(const std::string& bytes)
{
    wxString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
    {
        if (static_cast<unsigned char>(byte) < 0x80)
        {
            text += wxUniChar(static_cast<unsigned char>(byte));
            continue;
        }
        const wxString decoded(&byte, Converter(), 1);
        text += decoded.length() == 1 ? decoded[0] : wxUniChar(0xFFFD);
    }
    return text;
}

} // namespace devices
