#pragma once
// The passwords the program itself knows: the key of the database file and the password of the
// demonstration user. Each is read from the environment (VELMORA_DB_PASSWORD,
// VELMORA_DEMO_PASSWORD), then from the profile's section "Settings" (DatabasePassword,
// DemoPassword), then the shipped default. Neither is ever written to a log or shown.

#include <wx/string.h>

wxString GetDatabasePassword();
wxString GetDemoPassword();
