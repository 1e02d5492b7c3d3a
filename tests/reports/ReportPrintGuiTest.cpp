// The printing of a report window as the program wires it, in the browser engine under Xvfb: the
// preview shows the pages the print makes, page by page, on the page set-up that "Параметры
// страницы" keeps in the profile, and its Print prints them through the print dialog's path (the
// test answers the dialog; the profile's printer writes a file). Pictures land in
// VELMORA_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/xrc/xmlres.h>

#include "ReportsDatabase.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "platform/print/WebPagePrint.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Profile.h"
#include "reports/HtmlViewEx.h"
#include "reports/ReportEngine.h"
#include "reports/ReportWindows.h"
#include "tests/support/PreviewAndPrint.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("reports_print_gui_test", testsupport::Resources::all);

using Id = CMainFrame::Command;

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

class ReportPrintGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
            GTEST_SKIP() << "no browser engine";
        wxSetEnv("VELMORA_PROFILE", m_folder.File("profile.conf"));
        ui::ResetProfile();
        m_previousTop = wxTheApp->GetTopWindow();
        m_manager = new wxDocManager;
        m_frame = new wxDocMDIParentFrame(m_manager, nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(1000, 700));
        wxTheApp->SetTopWindow(m_frame);
        m_frame->Show();
        InstallReportWindows(*m_manager);
    }

    void TearDown() override
    {
        if (m_manager)
            m_manager->CloseDocuments(true);
        Settle();
        if (m_frame)
            m_frame->Destroy();
        Settle();
        delete m_manager;
        wxTheApp->SetTopWindow(m_previousTop);
        wxUnsetEnv("VELMORA_PROFILE");
        ui::ResetProfile();
    }

    // A report of a long table: several pages on any sheet.
    CHtmlViewEx* ShowLongReport()
    {
        wxString rows;
        for (int i = 1; i <= 120; ++i)
            rows += wxString::Format("<tr><td>%d</td><td>row %d of the report</td></tr>", i, i);
        const wxString markup = "<table border=1>" + rows + "</table>";
        database.AddReport(1, "long", "long", "", markup.utf8_str());
        auto engine = std::make_unique<CReportEngine>(database.Get());
        wxString path;
        if (!engine->RunBySysName({"long"}, path, false))
            return nullptr;
        CHtmlViewEx* view = ShowReportInNewWindow(std::move(engine), path);
        if (!view || !WaitFor([view] { return view->GetWebView()->GetCurrentTitle() == "long" && !view->GetWebView()->IsBusy(); }))
            return nullptr;
        return view;
    }

    // The menu command, as the main frame hands it to the active report window.
    void RunCommand(int id)
    {
        wxCommandEvent command(wxEVT_MENU, ToWxCommandId(id));
        command.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(command);
    }

    // Runs the preview; the test's answer looks at the dialog, then presses the button.
    testsupport::PreviewSeen Preview(int button, bool browse = false)
    {
        return testsupport::RunPreview(database.Responder(), button, [this] { RunCommand(Id::ID_FILE_PRINT_PREVIEW); },
                                       browse, m_pictureName);
    }

    ReportsDatabase database;
    testsupport::TempFolder m_folder{"velmora-print-gui"};
    wxDocManager* m_manager = nullptr;
    wxDocMDIParentFrame* m_frame = nullptr;
    wxWindow* m_previousTop = nullptr;
    wxString m_pictureName = "report-preview";
};

TEST_F(ReportPrintGuiTest, APreviewShowsThePagesPageByPageAndTurnsWithThePageSetUp)
{
    ASSERT_NE(ShowLongReport(), nullptr);

    // Some button that is not there: only Esc can have closed it.
    const testsupport::PreviewSeen upright = Preview(wxID_HIGHEST + 999, true);
    ASSERT_GT(upright.pages, 2);
    EXPECT_EQ(upright.pageNumber, wxString::Format(wxString::FromUTF8("Страница 1 из %d"), upright.pages));
    EXPECT_GT(upright.wholePage.y, upright.wholePage.x) << "an upright A4 sheet";
    EXPECT_EQ(upright.afterPageDown, 1);
    EXPECT_EQ(upright.afterEnd, upright.pages - 1);
    EXPECT_EQ(upright.afterHome, 0);
    EXPECT_EQ(upright.afterNextButton, 1);
    EXPECT_GT(upright.pageWidthZoom, upright.wholePage.x) << "the page's width across the window";
    EXPECT_EQ(database.Responder().GetDialogRuns(), std::vector<wxString>{"PrintPreview"});

    // "Параметры страницы": the sheet turned, kept in the profile.
    database.Responder().AnswerDialog("PageSetup", wxID_OK, [](wxDialog& dialog) {
        XRCCTRL(dialog, "IDC_LANDSCAPE", wxRadioButton)->SetValue(true);
    });
    RunCommand(Id::ID_FILE_PAGE_SETUP);
    EXPECT_EQ(ui::GetProfile().GetString("PageSetup", "Orientation"), "Landscape");

    m_pictureName = "report-preview-landscape";
    const testsupport::PreviewSeen turned = Preview(wxID_CANCEL);
    EXPECT_GT(turned.wholePage.x, turned.wholePage.y) << "a turned sheet";
    EXPECT_GT(turned.pages, upright.pages) << "fewer rows a page on a turned sheet";
}

// On a turned sheet at half the size, to the printer the print dialog chose last: the desktop's
// printer that writes a file, whose format the dialog leaves unsaid.
TEST_F(ReportPrintGuiTest, PrintFromThePreviewPrintsWhatItShowed)
{
    ASSERT_NE(ShowLongReport(), nullptr);
    const wxString printed = m_folder.File("printed.pdf");
    ui::Profile& profile = ui::GetProfile();
    profile.SetString("Print", "printer", print::GetFilePrinterName());
    profile.SetString("Print", "output-uri", wxFileName::FileNameToURL(wxFileName(printed)));
    profile.SetString("PageSetup", "Orientation", "Landscape");
    profile.SetInt("PageSetup", "Scale", 50);

    database.Responder().AnswerDialog("Print", wxID_OK);
    const testsupport::PreviewSeen seen = Preview(wxID_PRINT);
    ASSERT_GT(seen.pages, 1);
    EXPECT_EQ(database.Responder().GetDialogRuns(), (std::vector<wxString>{"PrintPreview", "Print"}));

    const testsupport::PrintedFile document = testsupport::ReadPrintedFile(printed);
    ASSERT_TRUE(document.error.empty()) << document.error;
    EXPECT_EQ(document.pages, seen.pages);
    EXPECT_NEAR(document.width, 842, 1);
    EXPECT_NEAR(document.height, 595, 1);
    EXPECT_GT(document.darkPixels, 1000u) << "the report on it, not a blank sheet";
    EXPECT_TRUE(database.Responder().GetQuestions().empty()) << database.Responder().GetQuestions()[0].text;
    // The preview's own file is gone with it.
    EXPECT_TRUE(wxFindFirstFile(database.Folder() + "/preview*").empty());
}

// "Печать" without the preview: cancelled, it prints nothing and says nothing; to a printer that is
// not there, the user is told why nothing was printed.
TEST_F(ReportPrintGuiTest, ACancelledPrintPrintsNothingAndAFailedOneSaysWhy)
{
    ASSERT_NE(ShowLongReport(), nullptr);
    const wxString printed = m_folder.File("printed.pdf");
    ui::GetProfile().SetString("Print", "printer", print::GetFilePrinterName());
    ui::GetProfile().SetString("Print", "output-uri", wxFileName::FileNameToURL(wxFileName(printed)));
    database.Responder().AnswerDialog("Print", wxID_CANCEL);
    RunCommand(Id::ID_FILE_PRINT);
    EXPECT_EQ(database.Responder().GetDialogRuns(), std::vector<wxString>{"Print"});
    EXPECT_FALSE(wxFileExists(printed));
    EXPECT_TRUE(database.Responder().GetQuestions().empty());

    ui::GetProfile().SetString("Print", "printer", "No such printer");
    database.Responder().AnswerDialog("Print", wxID_OK);
    RunCommand(Id::ID_FILE_PRINT);
    EXPECT_FALSE(wxFileExists(printed));
    const auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].text.StartsWith(wxString::FromUTF8("Не удалось напечатать отчёт"))) << questions[0].text;
    EXPECT_EQ(questions[0].style & ui::MB_ICONMASK, long(ui::MB_ICONERROR));
}

// The report on screen after a preview, and after a print, is laid out as before them: the page
// breaks of the printed pages leave no gap between its rows, and it stays where it was scrolled to.
TEST_F(ReportPrintGuiTest, AfterAPreviewOrAPrintTheReportOnScreenHasNoPageBreaks)
{
    CHtmlViewEx* view = ShowLongReport();
    ASSERT_NE(view, nullptr);
    wxWebView* web = view->GetWebView();
    // Where the last row stands below the first, how high the page is and where it is scrolled to.
    const auto layout = [web] {
        wxString result;
        web->RunScript("var rows = document.querySelectorAll('tr'); "
                       "Math.round(rows[rows.length - 1].getBoundingClientRect().top - rows[0].getBoundingClientRect().top) + "
                       "',' + document.documentElement.scrollHeight + ',' + Math.round(window.scrollY)",
                       &result);
        return result;
    };
    web->RunScript("window.scrollTo(0, 400)");
    const wxString before = layout();
    ASSERT_TRUE(before.EndsWith(",400")) << before;
    ASSERT_GT(Preview(wxID_CANCEL).pages, 2);
    Settle();
    EXPECT_EQ(layout(), before) << "after the preview";

    const wxString printed = m_folder.File("printed.pdf");
    ui::GetProfile().SetString("Print", "printer", print::GetFilePrinterName());
    ui::GetProfile().SetString("Print", "output-uri", wxFileName::FileNameToURL(wxFileName(printed)));
    database.Responder().AnswerDialog("Print", wxID_OK);
    RunCommand(Id::ID_FILE_PRINT);
    ASSERT_TRUE(wxFileExists(printed));
    Settle();
    EXPECT_EQ(layout(), before) << "after the print";
}

} // namespace
