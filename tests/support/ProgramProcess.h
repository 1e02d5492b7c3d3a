#pragma once
// The program itself in a process of its own, as a user starts it, on the database file the
// profile in the folder names. Under VELMORA_TEST_TRACE it writes what it shows ("message: …",
// "dialog: …") and how far it got ("started: …", "stopped"), answers every message box with its
// default button, goes on with the demonstration data at the start-up choice, and closes itself
// once started. A guard ends a run that takes more than two minutes (a start that never shows its
// window): its output then lacks "started: ".

#include <wx/string.h>

#include "tests/support/TempFolder.h"

namespace testsupport {

struct ProgramOutput
{
    wxString output;
    int status = -1;
};

// The program started in the folder with the profile, as a user starts it from there.
ProgramOutput RunProgram(const wxString& folder, const wxString& profile, const wxString& arguments);

// The program's arguments follow its name; databasePath defaults to "salon_2_8_0.mdb" in the folder.
ProgramOutput RunVelmora(const TempFolder& folder, const wxString& arguments,
                         const wxString& databasePath = wxString());

} // namespace testsupport
