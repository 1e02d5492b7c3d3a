#include "platform/ui/Launcher.h"

#include <wx/log.h>

namespace ui {

namespace {

class NoLauncher : public Launcher
{
public:
    bool StartProgram(const std::vector<wxString>& argv) override
    {
        wxLogDebug("no launcher installed to start %s", argv.empty() ? wxString() : argv[0]);
        return false;
    }
    bool OpenDocument(const wxString& path) override
    {
        wxLogDebug("no launcher installed to open %s", path);
        return false;
    }
    MailResult OpenMail(const wxString&) override { return MailResult::NoClient; }
};

NoLauncher g_noLauncher;
Launcher* g_launcher = nullptr;

} // namespace

Launcher& GetLauncher()
{
    return g_launcher ? *g_launcher : g_noLauncher;
}

Launcher* SetLauncher(Launcher* launcher)
{
    Launcher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

bool RecordingLauncher::StartProgram(const std::vector<wxString>& argv)
{
    m_calls.push_back({Kind::Program, argv});
    return m_result;
}

bool RecordingLauncher::OpenDocument(const wxString& path)
{
    m_calls.push_back({Kind::Document, {path}});
    return m_result;
}

MailResult RecordingLauncher::OpenMail(const wxString& mailtoAddress)
{
    m_calls.push_back({Kind::Mail, {mailtoAddress}});
    return m_mailResult;
}

} // namespace ui
