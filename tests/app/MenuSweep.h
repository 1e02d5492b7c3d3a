#pragma once
// The menu sweep of the program's test programs: every command that the main menu, its keys and
// the toolbar enable is run as the user reaches it, and what it opens is closed again. A command
// that reports an error (the error dialog, a box with the stop sign, an error in wx's log),
// answers with the unknown-form message, throws, leaves a modal dialog that nobody answers, or
// shows a window before it refuses the user's rights fails the sweep; a crash ends the test
// program. Each toolbar button must look as its command works.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <wx/string.h>

#include "platform/ui/TestResponder.h"

class CVelmoraApp;
class wxWindow;

namespace programtest {

// Runs what is waiting in the event loop, a few rounds.
void Settle();
// Settles until the condition holds; false when the limit passed first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// The test responder of a program under the sweep: besides answering, it notes every refusal of
// rights ("access/not-enough-priv" and the older form's text) that comes after a window of the
// program opened since Watch(): a window still on the screen, or a dialog, input box or file
// dialog the command ran before. The user would have seen what was refused. It also reads what
// each box and dialog shows as it runs (its title, prompt, labels and buttons, with the texts the
// program gives it then) and notes any that is not Russian.
class SweepResponder : public ui::TestResponder
{
public:
    // From now on a refusal is checked against the windows and views open at this moment.
    void Watch(CVelmoraApp& app);
    void StopWatching() { m_app = nullptr; }

    // The scripting calls of the base stay as they are.
    using ui::TestResponder::AnswerDialog;
    using ui::TestResponder::InputBox;

    int MessageBox(const wxString& text, const wxString& caption, long style) override;
    std::optional<wxString> InputBox(const wxString& prompt, const wxString& caption, const wxString& value,
                                     bool masked) override;
    std::optional<ui::DialogAnswer> AnswerDialog(const wxString& dialogName) override;
    std::optional<wxString> ChooseFile(const ui::FileChoice& choice) override;

    // What was on the screen when a refusal came ("<window> before <text>").
    std::vector<wxString> shownBeforeRefusal;
    // Texts in English or message keys that a box or dialog showed ("<where>: <text>").
    std::vector<wxString> foreignTexts;

private:
    void NoteForeign(const wxString& where, const wxString& text);

    CVelmoraApp* m_app = nullptr;
    std::set<wxWindow*> m_windows;
    size_t m_views = 0;
    // The dialogs and boxes run since Watch().
    std::vector<wxString> m_ran;
};

void RunMenuSweep(CVelmoraApp& app, SweepResponder& responder);

} // namespace programtest
