// The report windows as the program installs them, in the browser engine under Xvfb: a link of a
// page opens its report in a new tab, a posted form reaches the executor with its fields,
// "ReportThisWindow" replaces the page, "CloseWindow" closes the tab, and a page the engine did
// not write runs no command. Pictures land in VELMORA_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/webview.h>

#include "ReportsDatabase.h"
#include "app/CommandIds.h"
#include "app/Conversions.h"
#include "app/MainFrame.h"
#include "reports/HtmlDoc.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPage.h"
#include "reports/ReportViewLogic.h"
#include "reports/ReportWindows.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("reports_windows_gui_test", testsupport::Resources::none);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

void Settle()
{
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return testsupport::WaitFor(condition, limit, [] {
        Settle();
        wxMilliSleep(10);
    });
}

// The program's main window and document manager, with the report windows installed as the
// program installs them.
class ReportWindowsGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
            GTEST_SKIP() << "no browser engine";
        m_previousTop = wxTheApp->GetTopWindow();
        m_manager = new wxDocManager;
        m_frame = new wxDocMDIParentFrame(m_manager, nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(1000, 700));
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        InstallReportWindows(*m_manager);
        m_services = GetReportCommandServices();

        database.Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('TEXT', 'Text')");
        database.Execute("CREATE TABLE [Items] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(50))");
        database.Execute("INSERT INTO [Items] ([ID], [Name]) VALUES (1, 'a')");
        database.Execute("INSERT INTO [Items] ([ID], [Name]) VALUES (2, 'b')");
        database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColFieldNames', 'Name')");
        database.Execute(U("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColDisplayNames', 'Имя')"));
        database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColFormats', '%s')");
        database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsQuery', 'SELECT * FROM Items')");
        database.AddStyle(1, "T");
        database.AddReport(2, "second", U("Второй отчёт"));
        database.AddComponent(2, "SELECT Name FROM Items", 1);
    }

    void TearDown() override
    {
        // The browser engine hands a script's result to its window: none may close before.
        WaitFor([this] { return m_runningScripts == 0; }, std::chrono::seconds(60));
        if (m_manager)
            m_manager->CloseDocuments(true);
        Settle();
        SetReportCommandServices(m_services);
        if (m_frame)
            m_frame->Destroy();
        Settle();
        delete m_manager;
        wxTheApp->SetTopWindow(m_previousTop);
    }

    // A report whose page holds the markup, shown in a new window as the program shows it.
    CHtmlViewEx* ShowReport(int id, const char* sysName, const char* markup, const char* parameters = "")
    {
        database.AddReport(id, sysName, sysName, "", markup);
        if (*parameters)
        {
            database.AddParameter(id, "TableName", "TEXT", "", parameters, false, false, "", "", true);
            database.AddParameter(id, "QueryFilter", "TEXT", "", "NULL", false, false, "", "", true);
        }
        auto engine = std::make_unique<CReportEngine>(database.Get());
        wxString path;
        if (!engine->RunBySysName({sysName}, path, false))
            return nullptr;
        CHtmlViewEx* view = ShowReportInNewWindow(std::move(engine), path);
        WaitForTitle(view, wxString::FromUTF8(sysName));
        return view;
    }

    bool WaitForTitle(CHtmlViewEx* view, const wxString& title)
    {
        return view && WaitFor([&] { return view->GetWebView()->GetCurrentTitle() == title && !view->GetWebView()->IsBusy(); });
    }

    void Click(CHtmlViewEx* view, const wxString& script)
    {
        wxWebView* web = view->GetWebView();
        if (m_counted.insert(web).second)
        {
            web->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, [this](wxWebViewEvent& event) {
                --m_runningScripts;
                event.Skip();
            });
            web->Bind(wxEVT_DESTROY, [this, web](wxWindowDestroyEvent& event) {
                if (event.GetEventObject() == web)
                    m_counted.erase(web);
                event.Skip();
            });
        }
        ++m_runningScripts;
        web->RunScriptAsync(script);
    }

    size_t DocumentCount() const { return m_manager->GetDocumentsVector().size(); }

    void Picture(const char* name)
    {
        testsupport::SaveScreenshot(*m_frame, name, [] {
            WaitFor([] { return false; }, std::chrono::milliseconds(400));
        });
    }

    ReportsDatabase database;
    wxDocManager* m_manager = nullptr;
    wxDocMDIParentFrame* m_frame = nullptr;
    wxWindow* m_previousTop = nullptr;
    ReportCommandServices m_services;
    std::set<wxWebView*> m_counted;
    int m_runningScripts = 0;
};

TEST_F(ReportWindowsGuiTest, ALinkOpensItsReportInANewTab)
{
    CHtmlViewEx* first = ShowReport(1, "first", "<a id=go href=\"rc:Report(second)\">go</a>");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPageSource(), ReportCommandSource::EnginePage);
    Click(first, "document.getElementById('go').click();");
    ASSERT_TRUE(WaitFor([this] { return DocumentCount() == 2; }));
    auto* second = dynamic_cast<CHtmlViewEx*>(m_manager->GetDocumentsVector()[1]->GetFirstView());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetEngine(), nullptr);
    EXPECT_EQ(second->GetEngine()->GetSysName(), "second");
    EXPECT_TRUE(WaitForTitle(second, U("Второй отчёт")));
    EXPECT_EQ(first->GetEngine()->GetSysName(), "first");
    Picture("report-window-link");
}

TEST_F(ReportWindowsGuiTest, APostedFormReachesTheExecutorWithItsValues)
{
    // The editor's data on the page: the rows it shows are those its save may delete.
    database.AddStyle(2, "K");
    database.AddComponent(1, "SELECT 'TableEditor' AS Handler", 2);
    CHtmlViewEx* view = ShowReport(
        1, "editor",
        "<form id=f method=post action=\"rc:TableEditorSaveRefreshReport(Items,NULL)\">"
        "<input name=existing_ids value=\"1,2\"><input name=val_1_Name value=\"first &amp; posted\">"
        "<input type=checkbox name=val_2_Name value=\"two\" checked><input type=checkbox name=val_2_Name "
        "value=\"ignored\"><input id=s type=submit></form>",
        "Items");
    ASSERT_NE(view, nullptr);
    // The user's click on the submit button.
    Click(view, "document.getElementById('s').click();");
    ASSERT_TRUE(WaitFor([this] { return database.Count("SELECT Count(*) FROM Items WHERE Name='two'") == 1; }));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items WHERE ID=1 AND Name='first & posted'"), 1);

    // A script's submit() posts the same way.
    Click(view, "document.getElementsByName('existing_ids')[0].value='1';document.getElementById('f').submit();");
    ASSERT_TRUE(WaitFor([this] { return database.Count("SELECT Count(*) FROM Items") == 1; }));
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
}

TEST_F(ReportWindowsGuiTest, ReportThisWindowReplacesThePageAndCloseWindowClosesTheTab)
{
    CHtmlViewEx* view =
        ShowReport(1, "first", "<a id=here href=\"rc:ReportThisWindow(second)\">here</a>"
                               "<a id=close href=\"rc:CloseWindow()\">close</a>");
    ASSERT_NE(view, nullptr);
    Click(view, "document.getElementById('here').click();");
    ASSERT_TRUE(WaitForTitle(view, U("Второй отчёт")));
    EXPECT_EQ(DocumentCount(), 1u);
    EXPECT_EQ(view->GetEngine()->GetSysName(), "second");

    CHtmlViewEx* other = ShowReport(3, "third", "<a id=close href=\"rc:CloseWindow()\">close</a>");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(DocumentCount(), 2u);
    Click(other, "document.getElementById('close').click();");
    ASSERT_TRUE(WaitFor([this] { return DocumentCount() == 1; }));
    EXPECT_EQ(m_manager->GetDocumentsVector()[0]->GetFirstView(), view);
}

// A script's new browser window would end the browser engine's process here; it opens as a report
// window of the program instead, which runs no command of its page.
TEST_F(ReportWindowsGuiTest, AScriptsNewWindowOpensAsAReportWindow)
{
    const wxString other = database.Folder() + "/other.htm";
    wxFFile(other, "w").Write("<html><head><title>other</title></head><body>other</body></html>");
    CHtmlViewEx* view = ShowReport(1, "first", "<p>first</p>");
    ASSERT_NE(view, nullptr);
    Click(view, "window.open('" + wxFileName::FileNameToURL(wxFileName(other)) + "', '_blank', 'width=100');");
    ASSERT_TRUE(WaitFor([this] { return DocumentCount() == 2; }));
    auto* opened = dynamic_cast<CHtmlViewEx*>(m_manager->GetDocumentsVector()[1]->GetFirstView());
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(WaitForTitle(opened, "other"));
    EXPECT_EQ(opened->GetPageSource(), ReportCommandSource::OtherPage);

    // window.open of a command runs it as a link would.
    Click(view, "window.open('rc:CloseWindow()');");
    ASSERT_TRUE(WaitFor([this] { return DocumentCount() == 1; }));
    EXPECT_EQ(m_manager->GetDocumentsVector()[0]->GetFirstView(), opened);
}

// A report's stored size is its page area where the report has a window of its own: a pop-up that
// comes to show the report takes it, at the main window's lower right corner; a tab fills its
// place whatever is stored. "Сохранить размеры отчёта" stores the page area of its window.
TEST_F(ReportWindowsGuiTest, AReportsStoredSizeSizesAPopupThatShowsItAndNoTab)
{
    database.Execute("UPDATE [Reports] SET [Rect]='400, 250' WHERE [ID]=2");
    auto engine = std::make_unique<CReportEngine>(database.Get());
    wxString path;
    ASSERT_TRUE(engine->RunBySysName({"second"}, path, false));
    CHtmlViewEx* tab = ShowReportInNewWindow(std::move(engine), path);
    ASSERT_TRUE(WaitForTitle(tab, U("Второй отчёт")));
    EXPECT_GT(tab->GetWebView()->GetSize().x, 400);

    // A page of this run in the pop-up, as the assistant shows its hints, with a link that shows the
    // report in the same window.
    const wxString hint = database.Folder() + "/hint.htm";
    wxFFile(hint, "w").Write("<html><head><title>hint</title></head><body>"
                             "<a id=here href=\"rc:ReportThisWindow(second)\">here</a></body></html>");
    RegisterReportPage(hint);
    CHtmlViewEx* popup = OpenPopupReport(hint, 200, 100, 3600);
    ASSERT_TRUE(WaitForTitle(popup, "hint"));
    wxWindow* frame = popup->GetFrame();
    EXPECT_EQ(frame->GetClientSize(), wxSize(200, 100));
    Click(popup, "document.getElementById('here').click();");
    ASSERT_TRUE(WaitForTitle(popup, U("Второй отчёт")));
    ASSERT_TRUE(WaitFor([&] { return frame->GetClientSize() == wxSize(400, 250); })) << frame->GetClientSize().x;
    EXPECT_EQ(popup->GetWebView()->GetSize(), wxSize(400, 250));
    int left = 0, top = 0;
    PlacePopupReport(frame->GetSize().x, frame->GetSize().y, m_frame->GetClientSize().x, m_frame->GetClientSize().y,
                     left, top);
    EXPECT_EQ(frame->GetPosition(), m_frame->ClientToScreen(wxPoint(left, top)));

    database.Execute("UPDATE [Reports] SET [Rect]=Null WHERE [ID]=2");
    wxCommandEvent save(wxEVT_MENU, ToWxCommandId(CMainFrame::ID_SAVE_REPORT_SIZE));
    popup->ProcessEvent(save);
    EXPECT_EQ(database.Text("SELECT [Rect] FROM [Reports] WHERE [ID]=2"), "400, 250");
}

TEST_F(ReportWindowsGuiTest, AMarkedReportRerunsWhenItsWindowIsActivatedAgain)
{
    auto engine = std::make_unique<CReportEngine>(database.Get());
    wxString path;
    ASSERT_TRUE(engine->RunBySysName({"second"}, path, false));
    CHtmlViewEx* journal = ShowReportInNewWindow(std::move(engine), path);
    ASSERT_TRUE(WaitForTitle(journal, U("Второй отчёт")));
    ASSERT_NE(ShowReport(3, "third", ""), nullptr);

    database.Execute("INSERT INTO [Items] ([ID], [Name]) VALUES (3, 'booked meanwhile')");
    EXPECT_FALSE(MarkOpenReportForRefresh("third_party", "", "", "", "", "", ""));
    ASSERT_TRUE(MarkOpenReportForRefresh("SECOND", "", "", "", "", "", ""));
    EXPECT_TRUE(journal->GetEngine()->IsRefreshPending());
    EXPECT_FALSE(ReportsDatabase::ReadFile(path).Contains("booked meanwhile"));

    dynamic_cast<wxMDIChildFrame*>(journal->GetFrame())->Activate();
    ASSERT_TRUE(WaitFor([&] { return ReportsDatabase::ReadFile(path).Contains("booked meanwhile"); }));
    EXPECT_FALSE(journal->GetEngine()->IsRefreshPending());
}

TEST_F(ReportWindowsGuiTest, APageTheEngineDidNotWriteRunsNoCommand)
{
    const wxString path = database.Folder() + "/foreign.htm";
    wxFFile(path, "w").Write("<html><head><title>foreign</title></head><body>"
                             "<a id=go href=\"rc:ExecQuery(DELETE FROM Items)\">go</a></body></html>");
    CHtmlViewEx* view = OpenHtmlView(path);
    ASSERT_TRUE(WaitForTitle(view, "foreign"));
    EXPECT_EQ(view->GetPageSource(), ReportCommandSource::OtherPage);
    Click(view, "document.getElementById('go').click();");
    ASSERT_TRUE(WaitFor([this] { return !database.Responder().GetQuestions().empty(); }));
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.Contains(U("не может выполнять команды")));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);

    // A page of this run that the user opened through "Open report" runs none either.
    database.Responder().ClearLog();
    CHtmlViewEx* own = ShowReport(1, "first", "<a id=go href=\"rc:ExecQuery(DELETE FROM Items)\">go</a>");
    ASSERT_NE(own, nullptr);
    CHtmlViewEx* reopened = OpenHtmlView(own->GetHtmlDocument()->GetReportFile());
    reopened->MarkOpenedByUser();
    ASSERT_TRUE(WaitForTitle(reopened, "first"));
    Click(reopened, "document.getElementById('go').click();");
    ASSERT_TRUE(WaitFor([this] { return !database.Responder().GetQuestions().empty(); }));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 2);
}

// The booking service's page takes over its bookings from its own links only: a frame of another
// site inside it gets nothing through, whether it follows a command link of its own, sends the
// top page to one, posts a form to one or calls the window's message handler itself.
TEST_F(ReportWindowsGuiTest, OnlyTheTopFrameOfThePageSendsCommands)
{
    testsupport::FakeHttpServer other([](const testsupport::RecordedRequest&) {
        testsupport::ScriptedReply reply;
        reply.contentType = "text/html";
        reply.body = "<html><body><a id=evil href=\"rc:ovSale(6)\">x</a>"
                     "<form id=f method=post action=\"rc:ovSale(7)\"><input name=a value=1></form><script>"
                     "document.getElementById('evil').click();"
                     "document.getElementById('f').submit();"
                     "try { window.webkit.messageHandlers.velmoraForm.postMessage('\\nlink\\nrc:ovSale(8)\\n'); } catch (e) {}"
                     "try { top.location = 'rc:ovSale(9)'; } catch (e) {}"
                     "document.title = 'done';</script></body></html>";
        return reply;
    });
    std::string frame;
    testsupport::FakeHttpServer booking([&](const testsupport::RecordedRequest&) {
        testsupport::ScriptedReply reply;
        reply.contentType = "text/html";
        reply.body = "<html><head><title>booking</title></head><body><a id=own href=\"rc:ovSale(5)\">take</a>"
                     "<iframe src=\"" + frame + "\"></iframe></body></html>";
        return reply;
    });
    frame = "http://localhost:" + other.HostPort().substr(other.HostPort().find(':') + 1) + "/frame";
    std::vector<wxString> taken;
    ReportCommandServices services = GetReportCommandServices();
    services.takeOnlineBooking = [&](const wxString& id) {
        taken.push_back(id);
        return 0;
    };
    SetReportCommandServices(services);

    database.AddReport(3, "booking", "booking", "URL");
    auto engine = std::make_unique<CReportEngine>(database.Get());
    wxString path;
    ASSERT_TRUE(engine->RunBySysName({"booking"}, path, false));
    const wxString address = "http://" + booking.HostPort() + "/day";
    engine->SetPageAddress(address);
    CHtmlViewEx* view = ShowReportInNewWindow(std::move(engine), address);
    ASSERT_TRUE(WaitForTitle(view, "booking"));
    EXPECT_EQ(view->GetPageSource(), ReportCommandSource::BookingPage);
    // What the frame tried is over once its page has its title and a moment has passed.
    ASSERT_TRUE(WaitFor([&] { return !other.Requests().empty(); }));
    WaitFor([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(taken, std::vector<wxString>());

    Click(view, "document.getElementById('own').click();");
    ASSERT_TRUE(WaitFor([&] { return !taken.empty(); }));
    EXPECT_EQ(taken, std::vector<wxString>{"5"});
}

} // namespace
