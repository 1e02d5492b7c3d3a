#pragma once
// The program's windows in a GUI test: the main frame over a document manager of its own, shown
// while a test runs, the templates a test registers on it, and the record documents opened as the
// form opener opens them. A test's fixture starts it in SetUp and stops it in TearDown:
//
//     m_windows.Start(wxSize(1100, 800), m_db->Responder());
//     RegisterClientsTemplates(m_windows.Manager());
//     ...
//     m_windows.Stop();

#include <memory>

#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/window.h>

class CMainFrame;
class CSplitFrame;
class wxDocManager;

namespace ui {
class TestResponder;
}

namespace testsupport {

// Runs the event loop's pending work, idle handling included, until it has settled.
void Settle();

// The control of that name below the parent (the parent itself included).
template <typename T>
T* Control(wxWindow& parent, const char* name)
{
    return dynamic_cast<T*>(parent.FindWindow(name));
}

// A failure of the running test for every error report shown since the last clear: nothing the
// user did went wrong behind a message of its own.
void FailOnErrorReports();

class MainFrameHarness
{
public:
    // What the windows still open are asked when they close.
    enum class Closing
    {
        answerNo,   // every question is answered "No": nothing unsaved is written
        asAsked,    // the questions get the answers the responder was given
        noQuestion, // no window may ask anything: a question is a failure
    };

    MainFrameHarness();
    ~MainFrameHarness();
    MainFrameHarness(const MainFrameHarness&) = delete;
    MainFrameHarness& operator=(const MainFrameHarness&) = delete;

    // Shows the program's main frame of that size as the top window; the responder answers the
    // questions the windows ask.
    void Start(const wxSize& size, ui::TestResponder& responder);
    // Closes every document, then the main frame, and lets the event loop settle; nothing when the
    // harness did not start.
    void Stop(Closing closing = Closing::answerNo);

    wxDocManager& Manager() { return *m_manager; }
    CMainFrame* Frame() const { return m_mainFrame; }

    // The record document of that type (its document name, in any case) opened with the criteria
    // and activated, as the form opener opens it; its split frame once it has initialised, or
    // nullptr when there is no such template or the document did not open.
    CSplitFrame* OpenRecordDocument(const wxString& type, const wxString& criteria = wxString());

private:
    std::unique_ptr<wxDocManager> m_manager;
    CMainFrame* m_mainFrame = nullptr;
    ui::TestResponder* m_responder = nullptr;
};

} // namespace testsupport
