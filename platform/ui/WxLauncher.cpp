#include "platform/ui/WxHost.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace ui {

namespace {

// wxExecute cannot tell an asynchronous start that failed to find its program from one that ran.
bool IsStartable(const wxString& program)
{
    if (program.empty())
        return false;
    if (program.Contains(wxFileName::GetPathSeparator()))
        return wxFileName::IsFileExecutable(program);
    wxString path;
    if (!wxGetEnv("PATH", &path))
        return false;
    for (const wxString& folder : wxSplit(path, wxPATH_SEP[0], '\0'))
        if (!folder.empty() && wxFileName::IsFileExecutable(folder + wxFileName::GetPathSeparator() + program))
            return true;
    return false;
}

} // namespace

bool WxLauncher::StartProgram(const std::vector<wxString>& argv)
{
    if (argv.empty() || !IsStartable(argv[0]))
        return false;
    std::vector<const wchar_t*> items;
    items.reserve(argv.size() + 1);
    for (const wxString& item : argv)
        items.push_back(item.wc_str());
    items.push_back(nullptr);
    return wxExecute(items.data(), wxEXEC_ASYNC) > 0;
}

bool WxLauncher::OpenDocument(const wxString& path)
{
    return wxLaunchDefaultApplication(path);
}

MailResult WxLauncher::OpenMail(const wxString& mailtoAddress)
{
#ifndef __WINDOWS__
    // The desktop names the handler of "mailto:" addresses; without one no mail client is set up.
    wxArrayString output;
    wxArrayString errors;
    // A fixed command: nothing from outside goes into it.
    if (!IsStartable("xdg-mime") ||
        wxExecute("xdg-mime query default x-scheme-handler/mailto", output, errors,
                  wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0 ||
        output.empty() || output[0].Trim().empty())
        return MailResult::NoClient;
#endif
    return wxLaunchDefaultBrowser(mailtoAddress) ? MailResult::Started : MailResult::NoClient;
}

} // namespace ui
