#include "app/StartupChoice.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filename.h>

#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringTable.h"

namespace {

StartupChoiceServices g_services;

void SetConstant(const wxString& key, const wxString& value)
{
    if (g_services.setConstant)
        g_services.setConstant(key, value);
}

} // namespace

std::vector<wxString> ListStartupImportFiles(const wxString& folder, const wxString& databasePath)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxFileName open(databasePath);
    open.MakeAbsolute();
    const wxString openPath = open.GetFullPath();
    wxString name;
    for (bool found = dir.GetFirst(&name, "*.mdb", wxDIR_FILES); found; found = dir.GetNext(&name))
    {
        wxFileName candidate(folder, name);
        candidate.MakeAbsolute();
        // The open database may be reached by another way (a link to it or to its folder): it
        // is never offered as the file to take data from.
        if (candidate.GetFullPath().CmpNoCase(openPath) != 0 && !db::SameFile(candidate.GetFullPath(), openPath))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SetStartupChoiceServices(StartupChoiceServices services)
{
    g_services = std::move(services);
}

const StartupChoiceServices& GetStartupChoiceServices()
{
    return g_services;
}

bool ApplyStartupChoice(StartupChoice choice, const wxString& importPath)
{
    switch (choice)
    {
    case StartupChoice::None:
        ui::MessageBox(wxString::FromUTF8("Вы должны выбрать хотя бы один пункт меню!"));
        return false;
    case StartupChoice::KeepDemoData:
        return true;
    case StartupChoice::DeleteDemoData:
        if (!g_services.deleteDemoData || !g_services.deleteDemoData())
            return false;
        SetConstant("%is_demo_data%", "False");
        if (g_services.setFrameTitle)
            g_services.setFrameTitle(ui::LoadString(100));
        SetConstant("%apptitle%", wxString());
        return true;
    case StartupChoice::ImportDatabase:
        if (!g_services.importDatabase || !g_services.importDatabase(importPath))
            return false;
        if (g_services.reloadConstants)
            g_services.reloadConstants();
        if (g_services.updateAppTitle)
            g_services.updateAppTitle();
        SetConstant("%is_demo_data%", "False");
        return true;
    }
    return false;
}
