/*
 * Opens report pages as documents of two invisible wxDocTemplates and finds the open ones again
 * through the wxDocManager. InstallReportWindows must run first: it sets the file-level manager
 * and template pointers and hooks ShowReportInNewWindow into the report runner and the command
 * executor. Until then the openers return null and the marking functions find nothing. An opener
 * creates a document, takes its first view and loads the page; ShowReportInNewWindow then passes
 * the engine to that view, where the marking functions later look for it. The command popup keeps
 * its last list of commands here, so that an item id can be turned back into a command.
 */
#include "reports/ReportWindows.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/CommandIds.h"
#include "platform/ui/Host.h"
#include "reports/HtmlDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportMenuCommands.h"
#include "reports/ReportRunner.h"
#include "reports/ReportViewLogic.h"

namespace {

wxDocManager* g_manager = nullptr;
wxDocTemplate* g_htmlTemplate = nullptr;
wxDocTemplate* g_smallHtmlTemplate = nullptr;
// The commands of the popup shown last.
CReportCommandMenu g_commandMenu;

CHtmlViewEx* FirstView(wxDocument* document)
{
    return document ? dynamic_cast<CHtmlViewEx*>(document->GetFirstView()) : nullptr;
}

// A new document of the template, with its window; null when none could be made.
CHtmlDoc* NewHtmlDocument(wxDocTemplate* docTemplate)
{
    if (!docTemplate)
        return nullptr;
    wxDocument* document = docTemplate->CreateDocument(wxString(), wxDOC_NEW);
    if (!document)
        return nullptr;
    // A template's CreateDocument only builds the document and its view; wxDocManager would
    // normally make this call next, so code that goes to the template directly has to make it.
    document->OnNewDocument();
    return dynamic_cast<CHtmlDoc*>(document);
}

} // namespace

void InstallReportWindows(wxDocManager& manager)
{
    g_manager = &manager;
    const wxString description = wxString::FromUTF8("Просмотр HTML");
    // The manager registers each template from its constructor and deletes it in its own
    // destructor, so the plain pointers kept here own nothing. Both templates use the same
    // document and view classes; code that must tell a pop-up from an ordinary window compares the
    // template pointer.
    g_htmlTemplate = new wxDocTemplate(&manager, description, wxString(), wxString(), wxString(), "Html", "Html",
                                       wxCLASSINFO(CHtmlDoc), wxCLASSINFO(CHtmlViewEx), wxTEMPLATE_INVISIBLE);
    g_smallHtmlTemplate = new wxDocTemplate(&manager, description, wxString(), wxString(), wxString(), "Html",
                                            "Html", wxCLASSINFO(CHtmlDoc), wxCLASSINFO(CHtmlViewEx),
                                            wxTEMPLATE_INVISIBLE);
    SetReportPageShower([](std::unique_ptr<CReportEngine> engine, const wxString& path) {
        ShowReportInNewWindow(std::move(engine), path);
    });
    ReportCommandServices& services = GetReportCommandServices();
    services.openHtmlView = [](std::unique_ptr<CReportEngine> engine, const wxString& path) {
        ShowReportInNewWindow(std::move(engine), path);
    };
    services.openReportWindow = [](std::unique_ptr<CReportEngine> engine, const wxString& address) {
        ShowReportInNewWindow(std::move(engine), address);
    };
}

wxDocTemplate* GetHtmlTemplate()
{
    return g_htmlTemplate;
}

wxDocTemplate* GetSmallHtmlTemplate()
{
    return g_smallHtmlTemplate;
}

CHtmlViewEx* OpenReportWindow(const wxString& pathOrAddress)
{
    CHtmlDoc* document = NewHtmlDocument(g_htmlTemplate);
    CHtmlViewEx* view = FirstView(document);
    if (view)
        document->SetReportFile(pathOrAddress, true);
    return view;
}

CHtmlViewEx* OpenHtmlView(const wxString& path)
{
    if (path.empty())
        return FirstView(NewHtmlDocument(g_htmlTemplate));
    if (!g_htmlTemplate)
        return nullptr;
    wxDocument* document = g_htmlTemplate->CreateDocument(path, 0);
    if (!document)
        return nullptr;
    document->OnOpenDocument(path);
    return FirstView(document);
}

CHtmlViewEx* OpenPopupReport(const wxString& path, int width, int height, int seconds)
{
    CHtmlDoc* document = NewHtmlDocument(g_smallHtmlTemplate);
    CHtmlViewEx* view = FirstView(document);
    if (!view)
        return nullptr;
    document->SetReportFile(path, true);
    view->ShowAsPopup(width, height, seconds);
    return view;
}

CHtmlViewEx* ShowReportInNewWindow(std::unique_ptr<CReportEngine> engine, const wxString& path)
{
    CHtmlViewEx* view = nullptr;
    // The engine is questioned before it is moved into the view below; after that move the pointer
    // here is null. A null engine, or one with an empty page address, falls back to the path.
    if (engine && engine->IsShowAddress() && !engine->GetPageAddress().empty())
        view = OpenReportWindow(engine->GetPageAddress());
    else
        view = OpenHtmlView(path);
    if (!view)
        return nullptr;
    view->AttachEngine(std::move(engine));
    view->ApplyReportSize();
    return view;
}

bool MarkOpenReportForRefresh(const wxString& sysName, const wxString& name1, const wxString& value1,
                              const wxString& name2, const wxString& value2, const wxString& name3,
                              const wxString& value3)
{
    if (!g_manager)
        return false;
    for (wxDocument* document : g_manager->GetDocumentsVector())
    {
        // Pop-ups come from the small template and are passed over, even when they show the same
        // report.
        if (document->GetDocumentTemplate() != g_htmlTemplate)
            continue;
        CHtmlViewEx* view = FirstView(document);
        CReportEngine* engine = view ? view->GetEngine() : nullptr;
        if (engine && IsReportToRefresh(*engine, sysName, name1, value1, name2, value2, name3, value3))
        {
            engine->SetRefreshPending(true);
            return true;
        }
    }
    return false;
}

int MarkOpenReportWindowsForRefresh(const wxString& sysName)
{
    int marked = 0;
    if (!g_manager)
        return marked;
    for (wxDocument* document : g_manager->GetDocumentsVector())
    {
        if (document->GetDocumentTemplate() != g_htmlTemplate)
            continue;
        CHtmlViewEx* view = FirstView(document);
        CReportEngine* engine = view ? view->GetEngine() : nullptr;
        // With an empty name1 no parameter is compared, so windows of the same report opened with
        // different parameters are all marked.
        if (engine && IsReportToRefresh(*engine, sysName, wxString(), wxString(), wxString(), wxString(), wxString(),
                                        wxString()))
        {
            engine->SetRefreshPending(true);
            ++marked;
        }
    }
    return marked;
}

void ShowCommandMenu(wxWindow* owner, const std::vector<wxString>& labels, const std::vector<wxString>& commands)
{
    const std::vector<CReportCommandMenu::Item> items = g_commandMenu.SetItems(labels, commands);
    if (g_commandMenu.GetCount() == 0)
        return;
    // Stays wxID_NONE when the user cancels or there is no owner to show the menu over.
    // OnCommandMenuItem is called all the same and decides by the command text whether to run
    // anything.
    int chosen = wxID_NONE;
    if (const auto answer = ui::GetHost().AnswerDialog("CommandMenu"))
        chosen = answer->id;
    else if (owner)
    {
        wxMenu menu;
        for (const CReportCommandMenu::Item& item : items)
        {
            // Id 0 stands for a separator. Other ids are mapped to the wx range here and mapped
            // back after the choice, so both conversions must stay paired.
            if (item.id == 0)
                menu.AppendSeparator();
            else
                menu.Append(ToWxCommandId(item.id), item.label);
        }
        // The mouse position is in screen coordinates, while the popup call expects them relative
        // to the owner's client area.
        const int selected = owner->GetPopupMenuSelectionFromUser(menu, owner->ScreenToClient(wxGetMousePosition()));
        if (selected != wxID_NONE)
            chosen = FromWxCommandId(selected);
    }
    OnCommandMenuItem(chosen);
}

void OnCommandMenuItem(int id)
{
    // Works on a copy, so the text stays valid if the command itself shows another popup and
    // refills g_commandMenu.
    const wxString command = g_commandMenu.GetCommand(id);
    if (!command.empty())
        RunProgramReportCommand(command, nullptr);
}
