// The viewer's window with its document: caption, commands, failures, the about box.
#include "chartviewer/KelvaneAboutDlg.h"
#include "chartviewer/KelvaneDoc.h"
#include "chartviewer/KelvaneShell.h"
#include "chartviewer/KelvaneView.h"
#include "chartviewer/MainFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include <fstream>
#include <sstream>

namespace
{
// Collects log messages of every level instead of showing them. wxLog may put a time stamp in
// front of the text, so the tests search within a message rather than compare it whole.
class CapturedLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { messages.push_back(message); }
};

wxString ExampleFile()
{
    // VELMORA_SOURCE_DIR has to be set to the root of the source tree, as its value is used
    // unchecked.
    return wxString::FromUTF8(std::getenv("VELMORA_SOURCE_DIR")) + wxS("/tests/chartviewer/data/salon_revenue.txt");
}

std::string ReadBytes(const wxString& path)
{
    // Binary mode keeps line endings untranslated, so a comparison sees the bytes as stored.
    std::ifstream file(path.fn_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ViewerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxLog hands back the previous target, which TearDown must reinstate because m_log dies
        // with the fixture.
        m_previousLog = wxLog::SetActiveTarget(&m_log);
        m_manager = std::make_unique<CKelvaneDocManager>();
        // The template is registered before the frame is created and before any test opens a
        // document through the manager.
        RegisterKelvaneTemplate(*m_manager);
        m_frame = CreateKelvaneFrame(*m_manager);
        ASSERT_NE(m_frame, nullptr);
    }

    void TearDown() override
    {
        m_manager->CloseDocuments(true);
        // TearDown also runs after SetUp failed its assertion, when there is no frame.
        if (m_frame)
            m_frame->Destroy();
        // Destroy only schedules a top-level window for deletion; idle processing carries it out.
        // That has to happen while the manager, which the frame was created with, still exists.
        wxTheApp->ProcessIdle();
        wxTheApp->SetTopWindow(nullptr);
        m_manager.reset();
        for (const wxString& path : m_files)
            wxRemoveFile(path);
        // Restored last, so messages logged while closing still go to m_log.
        wxLog::SetActiveTarget(m_previousLog);
    }

    wxString WriteFile(const std::string& bytes)
    {
        const wxString path = wxFileName::CreateTempFileName(wxS("kelvane-window"));
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before a test opens the path.
        std::ofstream(path.fn_str(), std::ios::binary) << bytes;
        m_files.push_back(path);
        return path;
    }

    CKelvaneDoc* Document() const
    {
        // Gives nullptr when no document is open, hence the assertions before the tests use the
        // result.
        return dynamic_cast<CKelvaneDoc*>(m_manager->GetCurrentDocument());
    }

    CapturedLog m_log;
    wxLog* m_previousLog = nullptr;
    std::unique_ptr<CKelvaneDocManager> m_manager;
    CMainFrame* m_frame = nullptr;
    std::vector<wxString> m_files;
};
} // namespace

TEST_F(ViewerWindowTest, TheChartTitleAndTheApplicationMakeTheCaption)
{
    ASSERT_TRUE(OpenKelvaneDocument(*m_manager, ExampleFile()));
    ASSERT_NE(Document(), nullptr);
    EXPECT_EQ(Document()->GetStrips().size(), 2u);
    EXPECT_EQ(m_frame->GetTitle(), wxString::FromUTF8("Выручка салона по месяцам - Велмора"));
    EXPECT_EQ(m_frame->GetChartWindow()->GetView(), m_manager->GetCurrentView());
}

TEST_F(ViewerWindowTest, WithoutATitleTheFileNamesTheCaption)
{
    // The empty first line is the missing title; the subtitle on the second line must not take its
    // place in the caption.
    const wxString path = WriteFile("\nSubtitle\nA\nBlock\nS\n1\n");
    ASSERT_TRUE(OpenKelvaneDocument(*m_manager, path));
    EXPECT_EQ(m_frame->GetTitle(), wxFileName(path).GetFullName() + wxString::FromUTF8(" - Велмора"));
}

TEST_F(ViewerWindowTest, AFileThatCannotBeOpenedFailsWithAMessage)
{
    const wxString missing = wxFileName::GetTempDir() + wxS("/kelvane-no-such-file.txt");
    EXPECT_FALSE(OpenKelvaneDocument(*m_manager, missing));
    // A failed open must not leave a half-made document in the manager.
    EXPECT_EQ(m_manager->GetDocumentsVector().size(), 0u);
    bool named = false;
    // Only the path is looked for, so the wording of the message may change freely.
    for (const wxString& message : m_log.messages)
        named = named || message.find(missing) != wxString::npos;
    EXPECT_TRUE(named) << "no message names the file";
}

TEST_F(ViewerWindowTest, NewDocumentReplacesTheChartWithAnEmptyOne)
{
    ASSERT_TRUE(OpenKelvaneDocument(*m_manager, ExampleFile()));
    // An empty path asks for a new document instead of opening a file.
    ASSERT_TRUE(OpenKelvaneDocument(*m_manager, wxString()));
    // One document, not two: the example's document is gone once the new one is there.
    EXPECT_EQ(m_manager->GetDocumentsVector().size(), 1u);
    ASSERT_NE(Document(), nullptr);
    EXPECT_TRUE(Document()->GetStrips().empty());
    EXPECT_TRUE(Document()->GetChartTitle().empty());
    EXPECT_EQ(m_frame->GetChartWindow()->GetView(), m_manager->GetCurrentView());
    EXPECT_EQ(m_frame->GetTitle(), wxString::FromUTF8("Безымянный - Велмора"));
}

TEST_F(ViewerWindowTest, AFileThatIsNoChartDataIsRefusedAndNamed)
{
    // The length is given because the data contains zero bytes: 8 signature bytes, 4 for the chunk
    // length and 4 for its name make 16. Without it the string would end after the first 8.
    const wxString path = WriteFile(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_FALSE(OpenKelvaneDocument(*m_manager, path));
    EXPECT_EQ(m_manager->GetDocumentsVector().size(), 0u);
    bool named = false;
    for (const wxString& message : m_log.messages)
        named = named || message.find(path) != wxString::npos;
    EXPECT_TRUE(named) << "no message names the file";
}

TEST_F(ViewerWindowTest, TheToolbarSpeaksRussian)
{
    wxToolBar* toolBar = m_frame->GetToolBar();
    // The tips are UTF-8 literals, so they go through FromUTF8 below rather than a conversion that
    // depends on the locale.
    const std::pair<int, const char*> tips[] = {
        {wxID_PREVIEW, "Предварительный просмотр"}, {wxID_PRINT_SETUP, "Настройка печати"},
        {wxID_PRINT, "Печать"}, {wxID_ABOUT, "О программе"}};
    for (const auto& [id, tip] : tips)
        EXPECT_EQ(toolBar->GetToolShortHelp(id), wxString::FromUTF8(tip)) << id;
}

TEST_F(ViewerWindowTest, SavingNeverTouchesTheFile)
{
    const std::string bytes = "Title\n\nA\nBlock\nS\n1\n";
    const wxString path = WriteFile(bytes);
    ASSERT_TRUE(OpenKelvaneDocument(*m_manager, path));
    // Saving reports success although nothing is written; the comparison that follows shows the
    // file is byte for byte the same.
    EXPECT_TRUE(Document()->OnSaveDocument(path));
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(ViewerWindowTest, ToolbarOnlyAndASmallestSize)
{
    EXPECT_EQ(m_frame->GetMenuBar(), nullptr);
    EXPECT_EQ(m_frame->GetStatusBar(), nullptr);
    wxToolBar* toolBar = m_frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    // wxToolBar counts separators as tools too, so the total is higher than the four commands
    // looked up below.
    EXPECT_EQ(toolBar->GetToolsCount(), 5u);
    for (int id : {wxID_PREVIEW, wxID_PRINT_SETUP, wxID_PRINT, wxID_ABOUT})
        EXPECT_NE(toolBar->FindById(id), nullptr) << id;
    // Positions start at 0, so 4 is the last of the five places.
    EXPECT_EQ(toolBar->GetToolPos(wxID_ABOUT), 4);

    EXPECT_EQ(m_frame->GetMinSize(), wxSize(CMainFrame::kMinimumWidth, CMainFrame::kMinimumHeight));
    // Asks for far less than the minimum; the frame has to stop at its smallest size in both
    // directions.
    m_frame->SetSize(100, 100);
    EXPECT_GE(m_frame->GetSize().x, CMainFrame::kMinimumWidth);
    EXPECT_GE(m_frame->GetSize().y, CMainFrame::kMinimumHeight);
}

TEST_F(ViewerWindowTest, TheAboutBoxNamesTheVersion)
{
    // The dialog is built but never shown, so the test does not wait for a user. As a local it is
    // destroyed before TearDown destroys its parent frame.
    CKelvaneAboutDlg dialog(m_frame);
    EXPECT_EQ(dialog.GetTitle(), wxS("About Kelvane"));
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    bool version = false;
    // GetChildren lists direct children only, so the version label must sit on the dialog itself
    // and not in a nested panel.
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            version = version || text->GetLabel() == wxS("Kelvane Version 1.1");
    EXPECT_TRUE(version);
}
