#include "platform/devices/Cp1251.h"

#include <wx/strconv.h>

namespace devices {

namespace {

wxCSConv& Converter()
{
    static wxCSConv converter(wxFONTENCODING_CP1251);
    return converter;
}

} // namespace

std::string ToCp1251(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c.IsAscii())
        {
            bytes += static_cast<char>(c.GetValue());
            continue;
        }
        const wxCharBuffer encoded = wxString(c).mb_str(Converter());
        bytes += encoded.length() == 1 ? encoded.data()[0] : '?';
    }
    return bytes;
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
