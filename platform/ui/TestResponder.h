#pragma once
// A host for tests: answers message boxes and modal runs from a script and records every question,
// dialog run, progress step and wait window, so that a test can check what the user would have seen.

#include "platform/ui/Host.h"

#include <vector>

namespace ui {

class TestResponder : public Host
{
public:
    enum class Kind
    {
        Message,          // text, caption, style; value = the answer
        Input,            // text = the prompt, caption; value = IDOK or IDCANCEL; style 1 for a
                          // masked box
        Dialog,           // text = the dialog's name; value = the answer
        ProgressBegin,    // text; value = the range; style = the ProgressPlace
        ProgressValue,    // value
        ProgressText,     // text
        ProgressCaption,  // text
        ProgressEnd,
        WaitShow,         // text, caption
        WaitHide,
        Focus,            // value = the control's id
        File,             // text = the title, caption = the filter; style 1 for an open
                          // dialog; value = IDOK or IDCANCEL
    };

    struct Record
    {
        Kind kind;
        wxString text;
        wxString caption;
        long style = 0;
        int value = 0;
    };

    struct Question
    {
        wxString text;
        wxString caption;
        long style = 0;
        int answer = 0;
    };

    // Answers the next message box whose text or caption contains the part (an empty part matches
    // every box) and which has a button with that id; used once. Scripted answers are tried in the
    // order they were given.
    TestResponder& Answer(const wxString& part, int id);
    // The same for every such box, for as long as the responder lives.
    TestResponder& AnswerAlways(const wxString& part, int id);
    // Answers the next input box whose prompt or caption contains the part with OK and the text;
    // used once. AnswerInputCancel answers it with Cancel. Unscripted input boxes get OK with the
    // text they start with.
    TestResponder& AnswerInput(const wxString& part, const wxString& text);
    TestResponder& AnswerInputCancel(const wxString& part);
    // Answers the next modal run of the dialog with that name (wxWindow::GetName, the XRC name):
    // the fill function sets its controls, then the button with that id is pressed.
    TestResponder& AnswerDialog(const wxString& name, int id,
                                std::function<void(wxDialog&)> fill = {});

    // Answers the next file dialog whose title or filter contains the part with that path (a
    // relative path is taken as it is); used once. AnswerFileCancel answers it with Cancel.
    // Unscripted file dialogs are cancelled.
    TestResponder& AnswerFile(const wxString& part, const wxString& path);
    TestResponder& AnswerFileCancel(const wxString& part);

    // Unscripted message boxes get their default button unless a default answer is set (and the box
    // has that button); unscripted dialogs are cancelled unless another id is set here.
    void SetDefaultAnswer(int id) { m_defaultAnswer = id; }
    void SetDefaultDialogAnswer(int id) { m_defaultDialogAnswer = id; }

    // The next PollEscape answers true, as if the user had pressed Esc meanwhile.
    void PressEscape() { m_escapePressed = true; }

    const std::vector<Record>& GetLog() const { return m_log; }
    std::vector<Question> GetQuestions() const;
    std::vector<wxString> GetDialogRuns() const;
    // Scripted answers (used once) that no question has taken yet.
    int CountUnusedAnswers() const;
    // Drops every scripted answer (the ones for always too), so that none is left for a later question.
    void ClearAnswers();
    void ClearLog() { m_log.clear(); }

    int GetProgressValue() const { return m_progressValue; }
    int GetProgressRange() const { return m_progressRange; }
    wxString GetProgressText() const { return m_progressText; }
    wxString GetProgressCaption() const { return m_progressCaption; }
    ProgressPlace GetProgressPlace() const { return m_progressPlace; }
    wxString GetWaitText() const { return m_waitText; }

    int MessageBox(const wxString& text, const wxString& caption, long style) override;
    std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption, const wxString& value,
                                     bool masked) override;
    std::optional<DialogAnswer> AnswerDialog(const wxString& dialogName) override;
    std::optional<wxString> ChooseFile(const FileChoice& choice) override;
    void BeginProgress(const wxString& text, int range, ProgressPlace place) override;
    void SetProgress(int value) override;
    void SetProgressText(const wxString& text) override;
    void SetProgressCaption(const wxString& caption) override;
    void EndProgress() override;
    bool IsProgressShown() const override { return m_progressShown; }
    void ShowWait(const wxString& text, const wxString& caption) override;
    void HideWait() override;
    bool IsWaitShown() const override { return m_waitShown; }
    bool PollEscape() override;
    // Answers as PollEscape does.
    bool PeekEscape(int workDialogs) override;
    // The responder runs no dialog: none is open.
    int CountModalDialogs() const override { return 0; }
    void FocusControl(wxWindow* dialog, int controlId) override;

private:
    struct Script
    {
        wxString part;
        int id = 0;
        bool always = false;
        bool used = false;
    };
    struct InputScript
    {
        wxString part;
        std::optional<wxString> text; // nothing: Cancel
        bool used = false;
    };
    struct DialogScript
    {
        wxString name;
        DialogAnswer answer;
        bool used = false;
    };

    std::vector<Script> m_answers;
    std::vector<InputScript> m_inputAnswers;
    std::vector<InputScript> m_fileAnswers;
    std::vector<DialogScript> m_dialogAnswers;
    int m_defaultAnswer = 0;
    int m_defaultDialogAnswer = wxID_CANCEL;
    bool m_escapePressed = false;
    std::vector<Record> m_log;

    bool m_progressShown = false;
    int m_progressValue = 0;
    int m_progressRange = 0;
    wxString m_progressText;
    wxString m_progressCaption;
    ProgressPlace m_progressPlace = ProgressPlace::Window;
    bool m_waitShown = false;
    wxString m_waitText;
};

} // namespace ui
