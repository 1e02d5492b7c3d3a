#include "tests/support/ProgramProcess.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/ffile.h>

namespace testsupport {

ProgramOutput RunProgram(const wxString& folder, const wxString& profile, const wxString& arguments)
{
    const char* runDir = std::getenv("VELMORA_RUN_DIR");
    wxString command = "cd '" + folder + "' && VELMORA_TEST_TRACE=1 " +
                       "VELMORA_TEST_ACCEPT_DIALOGS=CStartupDlg=1246 WEBKIT_DISABLE_COMPOSITING_MODE=1 " +
                       "VELMORA_PROFILE='" + profile + "' timeout 120 '" + wxString(runDir) + "/velmora' " +
                       arguments + " 2>/dev/null";
    ProgramOutput run;
    FILE* pipe = popen(command.utf8_str(), "r");
    if (!pipe)
        return run;
    char buffer[1024];
    std::string output;
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    run.status = pclose(pipe);
    run.output = wxString::FromUTF8(output);
    return run;
}

ProgramOutput RunVelmora(const TempFolder& folder, const wxString& arguments, const wxString& databasePath)
{
    // The database is named in the profile (after what a test wrote there): the default one
    // lies beside the program.
    wxFFile(folder.File("profile.conf"), "a")
        .Write("\n[Settings]\nDBPath=" + (databasePath.empty() ? folder.File("salon_2_8_0.mdb") : databasePath) +
               "\n");
    return RunProgram(folder.GetPath(), folder.File("profile.conf"), arguments);
}

} // namespace testsupport
