#include "platform/ui/TestResponder.h"

#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"

#include <wx/defs.h>

#include <algorithm>

namespace ui {

namespace {

bool HasButton(long style, int id)
{
    int ids[3];
    const int count = GetMessageBoxButtons(style, ids);
    return std::find(ids, ids + count, id) != ids + count;
}

} // namespace

TestResponder& TestResponder::Answer(const wxString& part, int id)
{
    m_answers.push_back({part, id, false, false});
    return *this;
}

TestResponder& TestResponder::AnswerAlways(const wxString& part, int id)
{
    m_answers.push_back({part, id, true, false});
    return *this;
}

TestResponder& TestResponder::AnswerInput(const wxString& part, const wxString& text)
{
    m_inputAnswers.push_back({part, text, false});
    return *this;
}

TestResponder& TestResponder::AnswerInputCancel(const wxString& part)
{
    m_inputAnswers.push_back({part, std::nullopt, false});
    return *this;
}

std::optional<wxString> TestResponder::InputBox(const wxString& prompt, const wxString& caption,
                                                const wxString& value, bool masked)
{
    std::optional<wxString> answer = value;
    for (InputScript& script : m_inputAnswers)
    {
        if (script.used)
            continue;
        if (!script.part.empty() && !prompt.Contains(script.part) && !caption.Contains(script.part))
            continue;
        answer = script.text;
        script.used = true;
        break;
    }
    m_log.push_back({Kind::Input, prompt, caption, masked ? 1 : 0, answer ? IDOK : IDCANCEL});
    return answer;
}

TestResponder& TestResponder::AnswerFile(const wxString& part, const wxString& path)
{
    m_fileAnswers.push_back({part, path, false});
    return *this;
}

TestResponder& TestResponder::AnswerFileCancel(const wxString& part)
{
    m_fileAnswers.push_back({part, std::nullopt, false});
    return *this;
}

std::optional<wxString> TestResponder::ChooseFile(const FileChoice& choice)
{
    std::optional<wxString> answer;
    for (InputScript& script : m_fileAnswers)
    {
        if (script.used)
            continue;
        if (!script.part.empty() && !choice.title.Contains(script.part) && !choice.filter.Contains(script.part))
            continue;
        answer = script.text;
        script.used = true;
        break;
    }
    m_log.push_back({Kind::File, choice.title, choice.filter, choice.open ? 1 : 0, answer ? IDOK : IDCANCEL});
    return answer;
}

TestResponder& TestResponder::AnswerDialog(const wxString& name, int id,
                                           std::function<void(wxDialog&)> fill)
{
    m_dialogAnswers.push_back({name, DialogAnswer{id, std::move(fill)}, false});
    return *this;
}

int TestResponder::MessageBox(const wxString& text, const wxString& caption, long style)
{
    int answer = 0;
    for (Script& script : m_answers)
    {
        if (script.used || !HasButton(style, script.id))
            continue;
        if (!script.part.empty() && !text.Contains(script.part) && !caption.Contains(script.part))
            continue;
        answer = script.id;
        script.used = !script.always;
        break;
    }
    if (answer == 0)
        answer = m_defaultAnswer != 0 && HasButton(style, m_defaultAnswer)
                     ? m_defaultAnswer
                     : GetMessageBoxDefault(style);
    m_log.push_back({Kind::Message, text, caption, style, answer});
    return answer;
}

std::optional<DialogAnswer> TestResponder::AnswerDialog(const wxString& dialogName)
{
    DialogAnswer answer{m_defaultDialogAnswer, {}};
    for (DialogScript& script : m_dialogAnswers)
    {
        if (script.used || script.name != dialogName)
            continue;
        answer = script.answer;
        script.used = true;
        break;
    }
    m_log.push_back({Kind::Dialog, dialogName, wxString(), 0, answer.id});
    return answer;
}

std::vector<TestResponder::Question> TestResponder::GetQuestions() const
{
    std::vector<Question> questions;
    for (const Record& record : m_log)
        if (record.kind == Kind::Message)
            questions.push_back({record.text, record.caption, record.style, record.value});
    return questions;
}

std::vector<wxString> TestResponder::GetDialogRuns() const
{
    std::vector<wxString> names;
    for (const Record& record : m_log)
        if (record.kind == Kind::Dialog)
            names.push_back(record.text);
    return names;
}

void TestResponder::ClearAnswers()
{
    m_answers.clear();
    m_inputAnswers.clear();
    m_fileAnswers.clear();
    m_dialogAnswers.clear();
}

int TestResponder::CountUnusedAnswers() const
{
    int count = 0;
    for (const Script& script : m_answers)
        count += !script.always && !script.used;
    for (const InputScript& script : m_inputAnswers)
        count += !script.used;
    for (const InputScript& script : m_fileAnswers)
        count += !script.used;
    for (const DialogScript& script : m_dialogAnswers)
        count += !script.used;
    return count;
}

void TestResponder::BeginProgress(const wxString& text, int range, ProgressPlace place)
{
    m_progressShown = true;
    m_progressValue = 0;
    m_progressRange = range;
    m_progressText = text;
    m_progressCaption.clear();
    m_progressPlace = place;
    m_log.push_back({Kind::ProgressBegin, text, wxString(), static_cast<long>(place), range});
}

void TestResponder::SetProgress(int value)
{
    m_progressValue = value;
    m_log.push_back({Kind::ProgressValue, wxString(), wxString(), 0, value});
}

void TestResponder::SetProgressText(const wxString& text)
{
    m_progressText = text;
    m_log.push_back({Kind::ProgressText, text, wxString(), 0, 0});
}

void TestResponder::SetProgressCaption(const wxString& caption)
{
    m_progressCaption = caption;
    m_log.push_back({Kind::ProgressCaption, caption, wxString(), 0, 0});
}

void TestResponder::EndProgress()
{
    m_progressShown = false;
    m_log.push_back({Kind::ProgressEnd, wxString(), wxString(), 0, 0});
}

void TestResponder::ShowWait(const wxString& text, const wxString& caption)
{
    m_waitShown = true;
    m_waitText = text;
    m_log.push_back({Kind::WaitShow, text, caption, 0, 0});
}

void TestResponder::HideWait()
{
    m_waitShown = false;
    m_log.push_back({Kind::WaitHide, wxString(), wxString(), 0, 0});
}

void TestResponder::FocusControl(wxWindow*, int controlId)
{
    m_log.push_back({Kind::Focus, wxString(), wxString(), 0, controlId});
}

bool TestResponder::PollEscape()
{
    const bool pressed = m_escapePressed;
    m_escapePressed = false;
    return pressed;
}

bool TestResponder::PeekEscape(int)
{
    return PollEscape();
}

} // namespace ui
