#include "devices/KkmCommon.h"

#include "app/AppConst.h"
#include "app/MessageText.h"
#include "platform/devices/Automation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"

wxString GetKkmConstant(const wxString& key)
{
    const CAppConst* constants = GetAppConstants();
    return constants ? constants->GetConstant(key) : wxString();
}

wxString GetKkmSetting(const wxString& name, const wxString& defaultValue)
{
    return ui::GetProfile().GetString(kKkmProfileSection, name, defaultValue);
}

void ShowAutomationError(const devices::AutomationError& error, const wxString& more)
{
    ui::MessageBox(FormatMessageText("kkm/automation-error", error.GetMember(), error.GetDescription()) + more,
                   wxString(), ui::MB_OK | ui::MB_ICONERROR);
}
