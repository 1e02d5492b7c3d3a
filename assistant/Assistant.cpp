#include "assistant/Assistant.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/window.h>

#include "app/MessageText.h"
#include "app/TempFiles.h"
#include "platform/ui/Xrc.h"
#include "reports/HtmlDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportWindows.h"

const char* const kAssistantPageStyle =
    "td { border-bottom: 1 solid black; border-right: 1 solid black; font-size: 8pt } "
    "table { border-top: 1 solid black; border-left: 1 solid black; } "
    "body {font-size: 8pt; font-family: \"Verdana\"} "
    "img { border: 0; vertical-align: middle } "
    "input {border-width: 2; font-size:8pt} "
    "button {border-width: 2; font-size:8pt} "
    "select {border: 1 solid black; font-size:8pt} "
    "h1 { font-size: 10pt; text-align: center } "
    "h2 { font-size: 8pt; font-weight: bold; text-align: left } "
    "li { margin-top: 3pt; margin-bottom: 3pt; } "
    "ul { margin-top: 0pt; margin-bottom: 0pt; } "
    ".lnkBND { text-decoration: none; font-weight: bold }";

namespace {

// The lamp, where the page names it: "resources/lamp.gif" beside the page.
const char* const kLampPicture = "resources/lamp.gif";

// The one hint window; null while none is open.
CHtmlViewEx* g_hintView = nullptr;

void ProvideLamp(const wxString& pageFolder)
{
    const wxString lamp = pageFolder + "/" + kLampPicture;
    if (wxFileExists(lamp))
        return;
    // A page without its picture still says what it has to say.
    wxLogNull quiet;
    wxFileName::Mkdir(wxFileName(lamp).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    if (wxCopyFile(ui::GetResourceFolder() + "/lamp.gif", lamp, true))
        AddTempFile(lamp);
}

void ShowInHintWindow(const wxString& path, int width, int height, int seconds)
{
    if (g_hintView)
    {
        // A report a link opened in the window goes with its page: the hint is no report's.
        g_hintView->SetEngine(nullptr);
        g_hintView->GetHtmlDocument()->SetReportFile(path, true);
        g_hintView->ShowAsPopup(width, height, seconds);
        if (wxWindow* frame = g_hintView->GetFrame())
            frame->Show();
        return;
    }
    g_hintView = OpenPopupReport(path, width, height, seconds);
    if (wxWindow* frame = g_hintView ? g_hintView->GetFrame() : nullptr)
        frame->Bind(wxEVT_DESTROY, [frame](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame)
                g_hintView = nullptr;
            event.Skip();
        });
}

} // namespace

wxString CAppVar::Get(const wxString& name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? wxString() : found->second;
}

CAssistant::~CAssistant()
{
    for (auto& command : m_commands)
        command.reset();
    m_commands.clear();
    if (g_hintView)
    {
        if (wxWindow* frame = g_hintView->GetFrame())
            frame->Destroy();
        g_hintView = nullptr;
    }
}

bool CAssistant::Load(const wxString& fileName)
{
    m_templateFile = fileName;
    return true;
}

void CAssistant::Add(std::unique_ptr<CAssistantCmd> command)
{
    m_commands.push_back(std::move(command));
}

void CAssistant::ShowHint(const wxString& text)
{
    WriteHtmlPage("assistant.htm", wxString("<img src=\"") + kLampPicture + "\"/>\n" + text, wxString(), kHintWidth,
                  kHintHeight, kHintSeconds);
}

CHtmlViewEx* CAssistant::GetHintView() const
{
    return g_hintView;
}

wxString WriteHtmlPage(const wxString& fileName, const wxString& body, const wxString& bodyAttributes, int width,
                       int height, int seconds)
{
    // Among this run's report pages, not in the current folder (which a desktop launcher makes
    // the home folder).
    const wxString folder = GetReportPageFolder();
    const wxString path = folder + "/" + fileName;
    CReportPageFile file;
    if (!file.Create(path))
        return wxString();
    WriteHtmlPageHeader(file, GetMessageText("assistant/assistant"), bodyAttributes, kAssistantPageStyle);
    file.Write(body);
    file.Write("\n");
    WriteHtmlPageFooter(file);
    if (!file.Close())
    {
        // A full disk: no half page is left, and nothing is shown.
        wxRemoveFile(path);
        return wxString();
    }
    AddTempFile(path);
    RegisterReportPage(path);
    ProvideLamp(folder);
    ShowInHintWindow(path, width, height, seconds);
    return path;
}
