#pragma once
// What the cash-register facade and its back-ends share: their named constants, their section of
// the user's profile, and how a driver's failure is shown.

#include <wx/string.h>

namespace devices {
class AutomationError;
}

// The section of the user's profile that holds the registers' settings.
inline constexpr const char* kKkmProfileSection = "KKM";

// A named constant of the application's store; empty when there is none (or no store).
wxString GetKkmConstant(const wxString& key);

// A setting of the profile's section "KKM", the default when it is missing.
wxString GetKkmSetting(const wxString& name, const wxString& defaultValue = wxString());

// Shows an automation error of a driver with the member it came from (never a password: the
// drivers' descriptions do not carry the values they were given).
void ShowAutomationError(const devices::AutomationError& error, const wxString& more = wxString());
