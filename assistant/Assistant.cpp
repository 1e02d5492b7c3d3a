#include "assistant/Assistant.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/MessageText.h"
#include "app/TempFiles.h"
#include "assistant/HintWindow.h"
#include "platform/ui/Xrc.h"

namespace {

// The hint page stays for an hour unless the user closes it.
const int kHintSeconds = 3600;

const char* const kHintPageStyle =
    "td { border-bottom: 1 solid black; border-right: 1 solid black; font-size: 8pt }\n"
    "table { border-top: 1 solid black; border-left: 1 solid black; }\n"
    "body { font-size: 8pt; font-family: \"Verdana\" }\n"
    "img { border: 0; vertical-align: middle }\n"
    "input { border-width: 2; font-size:8pt }\n"
    "button { border-width: 2; font-size:8pt }\n"
    "select { border: 1 solid black; font-size:8pt }\n"
    "h1 { font-size: 10pt; text-align: center }\n"
    "h2 { font-size: 8pt; font-weight: bold; text-align: left }\n"
    "li { margin-top: 3pt; margin-bottom: 3pt; }\n"
    "ul { margin-top: 0pt; margin-bottom: 0pt; }\n"
    ".lnkBND { text-decoration: none; font-weight: bold }\n";

wxString EscapeHtml(const wxString& text)
{
    wxString escaped;
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

CHintWindow* g_hintWindow = nullptr;

} // namespace

CAssistant::CAssistant(CommandRunner runCommand) : m_runCommand(std::move(runCommand)) {}

CAssistant::~CAssistant()
{
    if (g_hintWindow)
    {
        g_hintWindow->Destroy();
        g_hintWindow = nullptr;
    }
    if (!m_pageFolder.empty())
        wxFileName::Rmdir(m_pageFolder, wxPATH_RMDIR_RECURSIVE);
}

bool CAssistant::Load(const wxString&)
{
    return true;
}

void CAssistant::Add(std::unique_ptr<CAssistantCmd> command)
{
    m_commands.push_back(std::move(command));
}

wxString CAssistant::MakeHintPage(const wxString& text, const wxString& lampUrl)
{
    // The text is the program's own HTML (its links run commands); only the title is data.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           EscapeHtml(GetMessageText("assistant/assistant")) + "</title>\n<style>\n" +
           kHintPageStyle + "</style>\n</head>\n<body>\n<img src=\"" + lampUrl + "\"/>\n" + text +
           "\n</body>\n</html>\n";
}

wxString CAssistant::WriteHintPage(const wxString& text)
{
    // A folder of this run, not the current folder, which a desktop launcher makes the home.
    if (m_pageFolder.empty())
        m_pageFolder = wxFileName::CreateTempFileName("velmora-hint");
    if (m_pageFolder.empty())
        return wxString();
    if (wxFileExists(m_pageFolder))
    {
        wxRemoveFile(m_pageFolder);
        wxFileName::Mkdir(m_pageFolder, 0700);
    }
    const wxString path = m_pageFolder + "/assistant.htm";
    const wxString lamp =
        wxFileName::FileNameToURL(wxFileName(ui::GetResourceFolder() + "/lamp.gif"));
    wxFFile file(path, "wb");
    if (!file.IsOpened() || !file.Write(MakeHintPage(text, lamp), wxConvUTF8))
        return wxString();
    file.Close();
    AddTempFile(path);
    return path;
}

void CAssistant::ShowHint(const wxString& text)
{
    const wxString path = WriteHintPage(text);
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (path.empty() || !main)
        return;
    if (!g_hintWindow)
    {
        g_hintWindow = new CHintWindow(main, m_runCommand);
        g_hintWindow->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == g_hintWindow)
                g_hintWindow = nullptr;
            event.Skip();
        });
    }
    g_hintWindow->ShowPage(path, kHintSeconds);
}

CHintWindow* CAssistant::GetHintWindow() const
{
    return g_hintWindow;
}
