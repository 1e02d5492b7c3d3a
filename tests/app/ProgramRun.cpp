#include "tests/app/ProgramRun.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "app/MainFrame.h"
#include "app/Secrets.h"
#include "app/Velmora.h"
#include "platform/db/Database.h"
#include "platform/ui/Profile.h"
#include "tests/app/MenuSweep.h"
#include "tests/support/SchemaDatabase.h"

namespace programtest {

bool ProgramRun::Start(ui::Host& host, ui::Launcher& launcher, const std::vector<std::string>& arguments,
                       const Preparation& prepare)
{
    const wxString runFolder = wxGetenv("VELMORA_RUN_DIR");
    const wxString database = m_folder.File("salon_2_8_0.mdb");
    if (!wxCopyFile(testsupport::ShippedDatabase(), database))
        return false;
    // The manuals lie beside the database, as they do in an installation.
    for (const char* manual : {"Руководство пользователя.html", "Быстрый Старт!.html"})
        wxCopyFile(runFolder + "/" + wxString::FromUTF8(manual), m_folder.File(wxString::FromUTF8(manual)));
    const wxString profile = m_folder.File("profile.conf");
    wxFFile(profile, "w").Write("[Settings]\nDBPath=" + database + "\n");
    wxSetEnv("VELMORA_PROFILE", profile);
    if (prepare)
    {
        {
            auto copy = db::Database::Open(database, GetDatabasePassword());
            prepare(*copy);
        }
        // The program reads the profile afresh, as it would at its start.
        ui::ResetProfile();
    }

    m_arguments = {"app_program_gui_test"};
    m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
    m_argv.clear();
    for (std::string& argument : m_arguments)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_arguments.size());

    VelmoraStandIns standIns;
    standIns.host = &host;
    standIns.launcher = &launcher;
    m_app = new CVelmoraApp(standIns);
    wxApp::SetInstance(m_app);
    if (!wxEntryStart(m_argc, m_argv.data()))
        return false;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const bool started = m_app->CallOnInit();
    Settle();
    return started;
}

void ProgramRun::Stop()
{
    if (!m_app)
        return;
    if (CMainFrame* frame = m_app->GetMainFrame())
        frame->Destroy();
    Settle();
    m_app->OnExit();
    wxEntryCleanup();
    m_app = nullptr;
}

} // namespace programtest
