#pragma once
// What the start-up choice dialog does while the database still holds the demonstration data,
// without the window: the candidate database files and the three choices.

#include <functional>
#include <vector>

#include <wx/string.h>

// The names of the "*.mdb" files in the folder, sorted, without the open database itself (its path
// compared without regard to case, or the same file under another name).
std::vector<wxString> ListStartupImportFiles(const wxString& folder, const wxString& databasePath);

// The operations a choice needs from the rest of the program; the application fills them at
// start-up. Missing operations count as failed (deletion, import) or do nothing (the others).
struct StartupChoiceServices
{
    std::function<bool()> deleteDemoData;                    // the demonstration data removal
    std::function<bool(const wxString& path)> importDatabase;  // empty path: the user chooses
    std::function<void(const wxString& key, const wxString& value)> setConstant;  // written at once
    std::function<void()> reloadConstants;
    std::function<void(const wxString& title)> setFrameTitle;
    std::function<void()> updateAppTitle;
};

void SetStartupChoiceServices(StartupChoiceServices services);
const StartupChoiceServices& GetStartupChoiceServices();

enum class StartupChoice
{
    None,
    KeepDemoData,
    DeleteDemoData,
    ImportDatabase,
};

// Carries out the choice; true when the dialog may close with OK. Nothing chosen asks the user to
// choose; a failed deletion or import (reported by those operations) keeps the dialog open.
bool ApplyStartupChoice(StartupChoice choice, const wxString& importPath);
