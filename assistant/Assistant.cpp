#include "assistant/Assistant.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/MessageText.h"
#include "app/TempFiles.h"
#include "platform/ui/Xrc.h"
#include "reports/HtmlDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportPage.h"
#include "reports/ReportWindows.h"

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

CHtmlViewEx* g_hintView = nullptr;

} // namespace

CAssistant::~CAssistant()
{
    if (g_hintView)
    {
        if (wxWindow* frame = g_hintView->GetFrame())
            frame->Destroy();
        g_hintView = nullptr;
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
    RegisterReportPage(path);
    return path;
}

void CAssistant::ShowHint(const wxString& text)
{
    const wxString path = WriteHintPage(text);
    if (path.empty())
        return;
    if (g_hintView)
    {
        g_hintView->GetHtmlDocument()->SetReportFile(path, true);
        g_hintView->ShowAsPopup(kHintWidth, kHintHeight, kHintSeconds);
        return;
    }
    g_hintView = OpenPopupReport(path, kHintWidth, kHintHeight, kHintSeconds);
    if (wxWindow* frame = g_hintView ? g_hintView->GetFrame() : nullptr)
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame)
                g_hintView = nullptr;
            event.Skip();
        });
}

CHtmlViewEx* CAssistant::GetHintView() const
{
    return g_hintView;
}
