#include "app/MailClient.h"

#include "platform/net/Http.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace {

enum : unsigned
{
    kNoMailClient = 34474,
    kNoMailtoSupport = 34475,
};

} // namespace

wxString EncodeMailtoAddress(const wxString& address)
{
    return wxString::FromUTF8(net::PercentEncode(address.utf8_string(), ".:&?@=/", false));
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
