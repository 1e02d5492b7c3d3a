#pragma once
// The view of a report window: a browser view (wxWebView) on the document's page, in a tab of the
// main window or, for the small "Html" template, in a small frame of its own (the pop-up of the
// assistant's hints). It keeps the report engine that wrote its page, to rerun the report, ask its
// parameters again, list compatible reports and store the window's size for the report.
//
// Every navigation passes here: an address beginning with "rc:" is not followed but run as a
// report command, and a form posted to such an address brings its fields along (the page script
// hands them over). Whether the command may run depends on where the page came from.

#include <memory>

#include <wx/docview.h>
#include <wx/timer.h>

#include "reports/ReportCommandExecuter.h"
#include "reports/ReportViewLogic.h"

class CHtmlDoc;
class CReportEngine;
class wxWebView;
class wxWebViewEvent;

class CHtmlViewEx : public wxView, public CReportCommandView
{
    wxDECLARE_DYNAMIC_CLASS(CHtmlViewEx);

public:
    CHtmlViewEx();
    ~CHtmlViewEx() override;

    bool OnCreate(wxDocument* document, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;

    CHtmlDoc* GetHtmlDocument() const;
    wxWebView* GetWebView() const { return m_web; }

    // A new window's engine; SetEngine replaces one (the previous one goes).
    void AttachEngine(std::unique_ptr<CReportEngine> engine);
    void SetEngine(std::unique_ptr<CReportEngine> engine);
    // The report's stored page size, when it has one and the window can take it: a frame of its
    // own takes it where it stands, a pop-up stays over the main window's lower right corner, and a
    // tab of the main window always fills it, as a maximised window did.
    void ApplyReportSize();
    // Gives the page area that size where the window is a frame of its own.
    void SizeReportWindow(int width, int height);
    // Sizes and places the small frame over the main window's lower right corner and closes it
    // after that many seconds. A report shown in it later (ShowReport) takes its stored size there.
    void ShowAsPopup(int width, int height, int seconds);
    // The window is the small frame of the pop-ups, not a tab of the main window.
    bool IsPopup() const;
    // The page came from "Open report": it runs no commands, whatever file it is.
    void MarkOpenedByUser() { m_openedByUser = true; }

    // CReportCommandView
    CReportEngine* GetEngine() const override { return m_engine.get(); }
    ReportCommandSource GetPageSource() const override;
    void ShowReport(std::unique_ptr<CReportEngine> engine, const wxString& pageOrAddress) override;
    void RefreshReport() override;
    void ReloadPage() override;
    void CloseWindow() override;

private:
    void CreateBrowser(wxWindow* frame);
    void OnNavigating(wxWebViewEvent& event);
    void OnNewWindow(wxWebViewEvent& event);
    void OnScriptMessage(wxWebViewEvent& event);
    void OnTitleChanged(wxWebViewEvent& event);
    // formBody: the posted form's body, or none for a link.
    void RunLink(const wxString& command, const wxString* formBody);
    void RunAddressCommand(const wxString& command);
    void OnTimer(wxTimerEvent& event);
    // Sizes and places the pop-up's frame; true when it had to change it.
    bool PlacePopup();
    // The frame moved or changed its size: the window manager may have put it elsewhere.
    void OnPopupGeometry();
    void OnPopupMoved(wxMoveEvent& event);
    void OnPopupSized(wxSizeEvent& event);

    void OnRefreshReport(wxCommandEvent& event);
    void OnSaveReportSize(wxCommandEvent& event);
    void OnSaveReportAs(wxCommandEvent& event);
    void OnCompatibleReports(wxCommandEvent& event);
    void OnChangeParameters(wxCommandEvent& event);
    void OnFilePrint(wxCommandEvent& event);
    void OnFilePrintPreview(wxCommandEvent& event);
    void OnFilePageSetup(wxCommandEvent& event);
    void OnUpdateNeedsEngine(wxUpdateUIEvent& event);
    void OnUpdateNeedsParameters(wxUpdateUIEvent& event);
    void OnUpdateAlways(wxUpdateUIEvent& event);

    wxWebView* m_web = nullptr;
    std::unique_ptr<CReportEngine> m_engine;
    wxTimer m_closeTimer;
    wxSize m_popupSize;      // the pop-up's page area
    int m_placeAnswers = 0;  // how often the pop-up is still put back when its frame moves
    bool m_openedByUser = false;
    // What the page script's messages carry, so that only its own reach the window.
    const wxString m_pageToken = MakeReportPageToken();
};
