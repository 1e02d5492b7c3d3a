#include "app/MailClient.h"

#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace {

enum : unsigned
{
    kNoMailClient = 34474,
    kNoMailtoSupport = 34475,
};

bool IsKept(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == ':' || c == '&' || c == '?' || c == '@' || c == '=' || c == '/';
}

} // namespace

wxString EncodeMailtoAddress(const wxString& address)
{
    static const char kHex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = address.utf8_str();
    std::string encoded;
    encoded.reserve(utf8.length() * 3);
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        if (IsKept(c))
        {
            encoded += static_cast<char>(c);
        }
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return wxString::FromAscii(encoded.c_str());
}

bool OpenMailClient(const wxString& address)
{
    switch (ui::GetLauncher().OpenMail(EncodeMailtoAddress(address)))
    {
    case ui::MailResult::Started:
        return true;
    case ui::MailResult::NoClient:
        ui::MessageBox(ui::LoadString(kNoMailClient), wxString(), ui::MB_ICONSTOP);
        return false;
    case ui::MailResult::NoMailtoSupport:
        ui::MessageBox(ui::LoadString(kNoMailtoSupport), wxString(), ui::MB_ICONSTOP);
        return false;
    }
    return false;
}
