#include "tests/support/MainFrameHarness.h"

#include <chrono>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>

#include "app/ErrorReport.h"
#include "app/MainFrame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "tests/support/WxTestApp.h"

namespace testsupport {

void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

void FailOnErrorReports()
{
    for (const ErrorReportInfo& report : GetRecentErrorReports())
        ADD_FAILURE() << report.description << " " << report.engineMessage << " " << report.additional;
}

MainFrameHarness::MainFrameHarness() = default;

MainFrameHarness::~MainFrameHarness() = default;

void MainFrameHarness::Start(const wxSize& size, ui::TestResponder& responder)
{
    m_responder = &responder;
    m_manager = std::make_unique<wxDocManager>();
    m_mainFrame = new CMainFrame(m_manager.get());
    m_mainFrame->SetSize(size);
    m_mainFrame->Show();
    wxTheApp->SetTopWindow(m_mainFrame);
}

void MainFrameHarness::Stop(Closing closing)
{
    if (m_manager)
    {
        const size_t questions = m_responder->GetQuestions().size();
        if (closing == Closing::answerNo)
            m_responder->AnswerAlways("", ui::IDNO);
        m_manager->CloseDocuments(true);
        if (closing == Closing::noQuestion)
        {
            EXPECT_EQ(m_responder->GetQuestions().size(), questions) << "a window asked a question as it closed";
        }
    }
    Settle();
    if (m_mainFrame)
    {
        wxTheApp->SetTopWindow(nullptr);
        m_mainFrame->Destroy();
        m_mainFrame = nullptr;
    }
    Settle();
    m_manager.reset();
}

CSplitFrame* MainFrameHarness::OpenRecordDocument(const wxString& type, const wxString& criteria)
{
    CRecordDocTemplate* found = nullptr;
    for (wxDocTemplate* docTemplate : m_manager->GetTemplatesVector())
        if (!found && docTemplate->GetDocumentName().IsSameAs(type, false))
            found = dynamic_cast<CRecordDocTemplate*>(docTemplate);
    if (!found)
        return nullptr;
    wxDocument* document = found->OpenRecordDocument(criteria);
    if (!document)
        return nullptr;
    document->GetFirstView()->Activate(true);
    auto* view = dynamic_cast<CSplitFrameView*>(document->GetFirstView());
    CSplitFrame* frame = view ? view->GetSplitFrame() : nullptr;
    if (frame)
        WaitFor([frame] { return frame->IsInitialised(); }, std::chrono::seconds(5), Settle);
    Settle();
    return frame;
}

} // namespace testsupport
