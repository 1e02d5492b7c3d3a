#include "reports/HtmlViewEx.h"

#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include "app/CommandIds.h"
#include "app/DbFunctions.h"
#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "app/PageSetupDlg.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "reports/HtmlDoc.h"
#include "reports/PageMessages.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPrinting.h"
#include "reports/ReportViewLogic.h"
#include "reports/ReportWindows.h"

namespace {

using Id = CMainFrame::Command;

constexpr int kPopupTimer = 1;
// How many times the pop-up is sized and placed again after the window manager put it elsewhere or
// changed its borders: a manager that never lets it stand there is not argued with for ever.
constexpr int kPopupPlaceAnswers = 4;

// A path as the browser loads it; addresses stay as they are.
wxString ToAddress(const wxString& page)
{
    if (page.Contains("://") || page.StartsWith("about:") || page.StartsWith("data:"))
        return page;
    return wxFileName::FileNameToURL(wxFileName(page));
}

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CHtmlViewEx, wxView);

CHtmlViewEx::CHtmlViewEx() : m_closeTimer(this, kPopupTimer)
{
    Bind(wxEVT_TIMER, &CHtmlViewEx::OnTimer, this, kPopupTimer);
    Bind(wxEVT_MENU, &CHtmlViewEx::OnRefreshReport, this, ToWxCommandId(Id::ID_REFRESH_REPORT));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnSaveReportSize, this, ToWxCommandId(Id::ID_SAVE_REPORT_SIZE));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnSaveReportAs, this, ToWxCommandId(Id::ID_SAVE_REPORT_AS));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnCompatibleReports, this, ToWxCommandId(Id::ID_COMPATIBLE_REPORTS));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnChangeParameters, this, ToWxCommandId(Id::ID_CHANGE_REPORT_PARAMETERS));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnFilePrint, this, ToWxCommandId(Id::ID_FILE_PRINT));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnFilePrintPreview, this, ToWxCommandId(Id::ID_FILE_PRINT_PREVIEW));
    Bind(wxEVT_MENU, &CHtmlViewEx::OnFilePageSetup, this, ToWxCommandId(Id::ID_FILE_PAGE_SETUP));
    Bind(wxEVT_UPDATE_UI, &CHtmlViewEx::OnUpdateNeedsEngine, this, ToWxCommandId(Id::ID_SAVE_REPORT_SIZE));
    for (int id : {Id::ID_COMPATIBLE_REPORTS, Id::ID_CHANGE_REPORT_PARAMETERS})
        Bind(wxEVT_UPDATE_UI, &CHtmlViewEx::OnUpdateNeedsParameters, this, ToWxCommandId(id));
    for (int id : {Id::ID_REFRESH_REPORT, Id::ID_SAVE_REPORT_AS, Id::ID_FILE_PRINT, Id::ID_FILE_PRINT_PREVIEW,
                   Id::ID_FILE_PAGE_SETUP})
        Bind(wxEVT_UPDATE_UI, &CHtmlViewEx::OnUpdateAlways, this, ToWxCommandId(id));
}

CHtmlViewEx::~CHtmlViewEx()
{
    m_closeTimer.Stop();
    // The frame outlives its view for a moment and may still move meanwhile.
    if (wxWindow* frame = GetFrame())
    {
        frame->Unbind(wxEVT_MOVE, &CHtmlViewEx::OnPopupMoved, this);
        frame->Unbind(wxEVT_SIZE, &CHtmlViewEx::OnPopupSized, this);
    }
}

CHtmlDoc* CHtmlViewEx::GetHtmlDocument() const
{
    return dynamic_cast<CHtmlDoc*>(GetDocument());
}

bool CHtmlViewEx::OnCreate(wxDocument* document, long flags)
{
    if (!wxView::OnCreate(document, flags))
        return false;
    wxWindow* main = MainWindow();
    auto* mdiParent = dynamic_cast<wxMDIParentFrame*>(main);
    const wxString title = document->GetDocumentTemplate() ? document->GetDocumentTemplate()->GetDescription()
                                                           : wxString();
    wxFrame* frame = nullptr;
    if (document->GetDocumentTemplate() != GetSmallHtmlTemplate() && mdiParent)
        frame = new wxDocMDIChildFrame(document, this, mdiParent, wxID_ANY, title);
    else
        frame = new wxDocChildFrame(document, this, dynamic_cast<wxFrame*>(main), wxID_ANY, title,
                                    wxDefaultPosition, wxSize(640, 480),
                                    wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
    CreateBrowser(frame);
    SetFrame(frame);
    if (document->GetDocumentTemplate() == GetSmallHtmlTemplate())
    {
        // A pop-up shows once it has its size and place (ShowAsPopup). A window manager may still
        // put it by its own rules and say only then how wide its borders are: each word it sends
        // about where the frame stands is answered until the frame stands where it belongs.
        frame->Bind(wxEVT_MOVE, &CHtmlViewEx::OnPopupMoved, this);
        frame->Bind(wxEVT_SIZE, &CHtmlViewEx::OnPopupSized, this);
        return true;
    }
    frame->Show();
    // A new report comes to the front, as a new window did.
    if (auto* child = dynamic_cast<wxMDIChildFrame*>(frame))
        child->Activate();
    return true;
}

void CHtmlViewEx::CreateBrowser(wxWindow* frame)
{
    m_web = wxWebView::New(frame, wxID_ANY);
    if (!m_web)
        return;
    ListenToPageMessages(*m_web, kReportFormMessageHandler);
    m_web->AddUserScript(GetReportPageScript(m_pageToken), wxWEBVIEW_INJECT_AT_DOCUMENT_START);
    m_web->Bind(wxEVT_WEBVIEW_NAVIGATING, &CHtmlViewEx::OnNavigating, this);
    m_web->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CHtmlViewEx::OnNewWindow, this);
    m_web->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CHtmlViewEx::OnScriptMessage, this);
    m_web->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CHtmlViewEx::OnTitleChanged, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_web, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
}

void CHtmlViewEx::OnUpdate(wxView*, wxObject*)
{
    CHtmlDoc* document = GetHtmlDocument();
    if (!document || !m_web)
        return;
    const wxString page = document->GetReportFile();
    if (!page.empty())
        m_web->LoadURL(ToAddress(page));
}

bool CHtmlViewEx::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    m_closeTimer.Stop();
    Activate(false);
    return true;
}

void CHtmlViewEx::OnActivateView(bool activate, wxView*, wxView*)
{
    // A booking changed elsewhere: the journal shows it once the user comes back to it.
    if (!activate || !m_engine || !m_engine->IsRefreshPending())
        return;
    m_engine->SetRefreshPending(false);
    CallAfter([this] { RefreshReport(); });
}

void CHtmlViewEx::AttachEngine(std::unique_ptr<CReportEngine> engine)
{
    SetEngine(std::move(engine));
}

void CHtmlViewEx::SetEngine(std::unique_ptr<CReportEngine> engine)
{
    m_engine = std::move(engine);
}

ReportCommandSource CHtmlViewEx::GetPageSource() const
{
    if (!m_web)
        return ReportCommandSource::OtherPage;
    const wxString bookingAddress = m_engine && m_engine->IsShowAddress() ? m_engine->GetPageAddress() : wxString();
    return ClassifyReportPage(m_web->GetCurrentURL(), m_openedByUser, bookingAddress);
}

void CHtmlViewEx::ShowReport(std::unique_ptr<CReportEngine> engine, const wxString& pageOrAddress)
{
    SetEngine(std::move(engine));
    if (CHtmlDoc* document = GetHtmlDocument())
        document->OnOpenDocument(pageOrAddress);
    // A tab keeps its size whatever it shows; a pop-up becomes the report's window.
    if (IsPopup())
        ApplyReportSize();
}

void CHtmlViewEx::RefreshReport()
{
    if (m_engine)
        m_engine->Refresh();
    ReloadPage();
}

void CHtmlViewEx::ReloadPage()
{
    if (m_web)
        m_web->Reload(wxWEBVIEW_RELOAD_NO_CACHE);
}

void CHtmlViewEx::CloseWindow()
{
    // After the command has returned: the window that sent it is still on the stack.
    wxWeakRef<wxWindow> frame(GetFrame());
    wxTheApp->CallAfter([frame] {
        if (frame)
            frame->Close();
    });
}

bool CHtmlViewEx::IsPopup() const
{
    const wxDocument* document = GetDocument();
    return document && GetSmallHtmlTemplate() && document->GetDocumentTemplate() == GetSmallHtmlTemplate();
}

void CHtmlViewEx::ApplyReportSize()
{
    if (!m_engine || m_engine->GetWindowWidth() == 0 || m_engine->GetWindowHeight() == 0)
        return;
    if (!IsPopup())
    {
        SizeReportWindow(m_engine->GetWindowWidth(), m_engine->GetWindowHeight());
        return;
    }
    // A pop-up keeps its corner of the main window at its new size, and is put back there as it
    // is when the window manager has put it elsewhere.
    m_popupSize = wxSize(m_engine->GetWindowWidth(), m_engine->GetWindowHeight());
    m_placeAnswers = kPopupPlaceAnswers;
    PlacePopup();
}

void CHtmlViewEx::SizeReportWindow(int width, int height)
{
    auto* frame = dynamic_cast<wxFrame*>(GetFrame());
    if (!frame || dynamic_cast<wxMDIChildFrame*>(frame) || frame->IsMaximized())
        return;
    if (frame->IsIconized())
        frame->Iconize(false);
    // The area is the main window's client area, in screen coordinates.
    ReportWindowBox area{0, 0, wxGetDisplaySize().x, wxGetDisplaySize().y};
    if (wxWindow* main = frame->GetParent())
    {
        const wxPoint origin = main->ClientToScreen(wxPoint(0, 0));
        const wxSize size = main->GetClientSize();
        area = {origin.x, origin.y, size.x, size.y};
    }
    const wxRect current = frame->GetScreenRect();
    const wxSize extra = frame->GetSize() - frame->GetClientSize();
    const ReportWindowBox box = PlaceReportWindow({current.x, current.y, current.width, current.height}, area, width,
                                                  height, extra.x, extra.y);
    frame->SetSize(box.left, box.top, box.width, box.height);
}

void CHtmlViewEx::ShowAsPopup(int width, int height, int seconds)
{
    m_popupSize = wxSize(width, height);
    m_placeAnswers = kPopupPlaceAnswers;
    SizeReportWindow(width, height);
    PlacePopup();
    if (wxWindow* frame = GetFrame(); frame && !frame->IsShown())
        frame->Show();
    m_closeTimer.StartOnce(seconds * 1000);
}

bool CHtmlViewEx::PlacePopup()
{
    wxWindow* frame = GetFrame();
    wxWindow* main = frame ? frame->GetParent() : nullptr;
    if (!frame || !main)
        return false;
    bool changed = false;
    if (frame->GetClientSize() != m_popupSize)
    {
        SizeReportWindow(m_popupSize.x, m_popupSize.y);
        changed = true;
    }
    const wxSize size = frame->GetSize();
    const wxSize client = main->GetClientSize();
    int left = 0, top = 0;
    PlacePopupReport(size.x, size.y, client.x, client.y, left, top);
    const wxPoint place = main->ClientToScreen(wxPoint(left, top));
    if (frame->GetPosition() != place)
    {
        frame->Move(place);
        changed = true;
    }
    return changed;
}

void CHtmlViewEx::OnPopupMoved(wxMoveEvent& event)
{
    event.Skip();
    OnPopupGeometry();
}

void CHtmlViewEx::OnPopupSized(wxSizeEvent& event)
{
    event.Skip();
    OnPopupGeometry();
}

void CHtmlViewEx::OnPopupGeometry()
{
    if (m_placeAnswers <= 0)
        return;
    // After the toolkit's own handling of the event, which brings its idea of the frame up to date.
    CallAfter([this] {
        wxWindow* frame = GetFrame();
        if (m_placeAnswers <= 0 || !frame || !frame->IsShown())
            return;
        if (PlacePopup())
            --m_placeAnswers;
        // Placed for good once the window manager has taken the frame (it has told how wide its
        // borders are) and left it where it belongs. Without a window manager nobody moves it.
        else if (frame->GetSize() != frame->GetClientSize())
            m_placeAnswers = 0;
    });
}

void CHtmlViewEx::OnTimer(wxTimerEvent&)
{
    if (wxWindow* frame = GetFrame())
        frame->Close();
}

void CHtmlViewEx::RunLink(const wxString& command, const wxString* formBody)
{
    if (const auto& event = GetReportEngineHooks().assistantEvent)
        event("link", wxString(), {});
    // The command runs once the browser's own event is over: it may open dialogs, replace this
    // page or close this window. Where the page came from is what it was when the user acted.
    const ReportCommandSource source = GetPageSource();
    const bool posted = formBody != nullptr;
    const wxString body = posted ? *formBody : wxString();
    CallAfter([this, command, posted, body, source] {
        if (!posted)
        {
            RunLinkCommand(command, nullptr, *this, source);
            return;
        }
        const ReportFormValues values = ParseFormData(body, [](const wxString& part) {
            ui::MessageBox("Cannot parse form data:" + part, wxString(), ui::MB_OK);
        });
        RunLinkCommand(command, &values, *this, source);
    });
}

void CHtmlViewEx::OnNavigating(wxWebViewEvent& event)
{
    wxString command;
    if (!GetLinkCommand(event.GetURL(), command))
        return;
    event.Veto();
    RunAddressCommand(command);
}

void CHtmlViewEx::OnNewWindow(wxWebViewEvent& event)
{
    wxString command;
    if (GetLinkCommand(event.GetURL(), command))
        RunAddressCommand(command);
    else if (!event.GetURL().empty())
        OpenReportWindow(event.GetURL());
}

void CHtmlViewEx::RunAddressCommand(const wxString& command)
{
    // An "rc:" address the browser was sent to, not handed over by the page script: the frame it
    // came from is not known. The program's own pages still send commands so (their scripts set
    // the address); on any other page a frame inside it may have, and nothing runs.
    if (GetPageSource() == ReportCommandSource::EnginePage)
        RunLink(command, nullptr);
    else
        CallAfter([this, command] { RunLinkCommand(command, nullptr, *this, ReportCommandSource::OtherPage); });
}

void CHtmlViewEx::OnScriptMessage(wxWebViewEvent& event)
{
    ReportPageMessage message;
    if (!ParseReportPageMessage(event.GetString(), m_pageToken, message))
        return;
    wxString command;
    if (GetLinkCommand(message.action, command))
        RunLink(command, message.posted ? &message.body : nullptr);
}

void CHtmlViewEx::OnTitleChanged(wxWebViewEvent& event)
{
    const wxString title = event.GetString();
    if (title.empty())
        return;
    if (wxDocument* document = GetDocument())
        document->SetTitle(title);
    if (wxWindow* frame = GetFrame())
        frame->SetLabel(title);
}

void CHtmlViewEx::OnRefreshReport(wxCommandEvent&)
{
    RefreshReport();
}

void CHtmlViewEx::OnSaveReportSize(wxCommandEvent&)
{
    db::Database* database = m_engine ? &m_engine->GetDatabase() : nullptr;
    if (!database || !m_web)
        return;
    const wxSize size = m_web->GetSize();
    ExecuteSql(*database, wxString::Format("UPDATE [Reports] SET [Reports].[Rect]='%d, %d' WHERE [Reports].[ID]=%d",
                                           size.x, size.y, m_engine->GetReportId()));
}

void CHtmlViewEx::OnSaveReportAs(wxCommandEvent&)
{
    CHtmlDoc* document = GetHtmlDocument();
    if (!document)
        return;
    const wxString page = document->GetReportFile();
    wxString suggested = wxFileName(page).GetName();
    if (suggested.length() > 259)
        suggested.Truncate(259);
    const std::optional<wxString> chosen = ChooseReportSavePath(GetMessageText("dlg/save-report-as"), suggested);
    if (!chosen)
        return;
    const wxString path = *chosen;
    if (page.Contains("://") || !wxCopyFile(page, path, true))
    {
        ui::MessageBox(GetMessageText("common/cannot-copy-file"), wxString(), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // A file the user saved is one of the recent files.
    if (wxDocManager* manager = document->GetDocumentManager())
        manager->AddFileToHistory(path);
}

void CHtmlViewEx::OnCompatibleReports(wxCommandEvent&)
{
    if (!m_engine)
        return;
    std::vector<wxString> labels, commands;
    m_engine->GetCompatibleReports(labels, commands);
    ShowCommandMenu(GetFrame(), labels, commands);
}

void CHtmlViewEx::OnChangeParameters(wxCommandEvent&)
{
    if (m_engine)
        RunProgramReportCommand(m_engine->GetReportCommand(true), this);
}

void CHtmlViewEx::OnFilePrint(wxCommandEvent&)
{
    if (m_web)
        PrintReportPage(*m_web, GetFrame());
}

void CHtmlViewEx::OnFilePrintPreview(wxCommandEvent&)
{
    if (m_web)
        PreviewReportPage(*m_web, GetFrame());
}

void CHtmlViewEx::OnFilePageSetup(wxCommandEvent&)
{
    RunPageSetupCommand(GetFrame());
}

void CHtmlViewEx::OnUpdateNeedsEngine(wxUpdateUIEvent& event)
{
    event.Enable(m_engine != nullptr);
}

void CHtmlViewEx::OnUpdateNeedsParameters(wxUpdateUIEvent& event)
{
    event.Enable(m_engine && m_engine->GetParamCount() > 0);
}

void CHtmlViewEx::OnUpdateAlways(wxUpdateUIEvent& event)
{
    event.Enable(true);
}
