#include "platform/ui/Xrc.h"

#include "platform/ui/DatePicker.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace ui {

wxString GetProgramFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString GetResourceFolder()
{
    const wxString nextToProgram = GetProgramFolder() + "/resources";
    if (wxDirExists(nextToProgram + "/xrc"))
        return nextToProgram;
    wxString runFolder;
    if (wxGetEnv("VELMORA_RUN_DIR", &runFolder) && wxDirExists(runFolder + "/resources/xrc"))
        return runFolder + "/resources";
    return nextToProgram;
}

wxString GetXrcFolder()
{
    return GetResourceFolder() + "/xrc";
}

bool LoadXrcResources(const wxString& folder)
{
    static bool handlersReady = false;
    wxXmlResource* resources = wxXmlResource::Get();
    if (!handlersReady)
    {
        resources->InitAllHandlers();
        resources->AddHandler(NewDatePickerXmlHandler());
        handlersReady = true;
    }
    const wxString from = folder.empty() ? GetXrcFolder() : folder;
    if (!wxDirExists(from))
        return false;
    wxArrayString files;
    wxDir::GetAllFiles(from, &files, "*.xrc", wxDIR_FILES);
    // Sorted, so that a later file's object of the same name wins the same way everywhere.
    std::sort(files.begin(), files.end());
    bool allLoaded = true;
    for (const wxString& file : files)
        allLoaded = resources->LoadFile(wxFileName(file)) && allLoaded;
    return allLoaded;
}

} // namespace ui
