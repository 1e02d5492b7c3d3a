#pragma once
// The program's dialogs and menus are XRC resources in resources/xrc next to the program.

#include <wx/string.h>

namespace ui {

// The folder of the program's resources: resources next to the program, or, when that does not
// exist (tests run from their own folder), the one in VELMORA_RUN_DIR.
wxString GetResourceFolder();
// Its xrc folder, which the dialogs and menus load from.
wxString GetXrcFolder();
// The folder of the running program.
wxString GetProgramFolder();

// Sets up the XRC handlers once and loads every .xrc file of the folder (GetXrcFolder when empty).
// False when the folder is missing or a file cannot be loaded.
bool LoadXrcResources(const wxString& folder = wxString());

} // namespace ui
