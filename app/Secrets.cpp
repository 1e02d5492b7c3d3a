#include "app/Secrets.h"

#include <wx/utils.h>

#include "platform/ui/Profile.h"

namespace {

wxString ReadSecret(const wxString& variable, const wxString& profileKey, const wxString& fallback)
{
    wxString value;
    if (wxGetEnv(variable, &value) && !value.empty())
        return value;
    value = ui::GetProfile().GetString("Settings", profileKey);
    return value.empty() ? fallback : value;
}

} // namespace

wxString GetDatabasePassword()
{
    return ReadSecret("VELMORA_DB_PASSWORD", "DatabasePassword", "quembix");
}

wxString GetDemoPassword()
{
    return ReadSecret("VELMORA_DEMO_PASSWORD", "DemoPassword", "tusqo");
}
