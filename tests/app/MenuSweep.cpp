#include "tests/app/MenuSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "app/CommandIds.h"
#include "app/DbFunctions.h"
#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "app/Velmora.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/ShownText.h"

namespace programtest {

void Settle()
{
    for (int i = 0; i < 4; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Settle();
        wxMilliSleep(20);
    }
    return true;
}

namespace {

size_t CountViews(CVelmoraApp& app)
{
    size_t views = 0;
    if (wxDocManager* manager = app.GetDocManager())
        for (wxDocument* document : manager->GetDocumentsVector())
            views += document->GetViewsVector().size();
    return views;
}

// Texts the program shows in English because they always were: the administrators' report
// command box, two messages the user should never meet, and (below) the developer dialog.
bool IsEnglishByDesign(const wxString& text)
{
    static const char* const kTexts[] = {"Execute report command", "Command:",
                                         "Document is created but cannot be found for activation"};
    return std::find(std::begin(kTexts), std::end(kTexts), text) != std::end(kTexts) ||
           text.StartsWith("Cannot parse form data:");
}

bool IsRefusal(const wxString& text)
{
    return text == GetMessageText("access/not-enough-priv") ||
           text == wxString::FromUTF8("Недостаточно прав для выполнения операции.");
}

// One command as the user reaches it.
struct SweptCommand
{
    enum class Source
    {
        Menu,
        Key,
        Toolbar,
    };
    Source source;
    int id;  // the program's command id
    wxString label;
};

void CollectMenu(wxMenu* menu, const wxString& path, std::vector<SweptCommand>& commands)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        const wxString label = path + "/" + item->GetItemLabelText();
        if (item->IsSubMenu())
            CollectMenu(item->GetSubMenu(), label, commands);
        else if (!item->IsSeparator())
        {
            commands.push_back({SweptCommand::Source::Menu, FromWxCommandId(item->GetId()), label});
            // The item hands out a copy of its key, the caller's to delete.
            if (const std::unique_ptr<wxAcceleratorEntry> key(item->GetAccel()); key)
                commands.push_back({SweptCommand::Source::Key, FromWxCommandId(item->GetId()),
                                    label + " (" + key->ToString() + ")"});
        }
    }
}

std::vector<SweptCommand> CollectCommands(CMainFrame& frame)
{
    std::vector<SweptCommand> commands;
    wxMenuBar* menuBar = frame.GetMenuBar();
    for (size_t i = 0; i < menuBar->GetMenuCount(); ++i)
        CollectMenu(menuBar->GetMenu(i), menuBar->GetMenuLabelText(i), commands);
    for (int id : frame.GetKeyCommands())
        commands.push_back({SweptCommand::Source::Key, id, wxString::Format("key of %d", id)});
    if (wxToolBar* toolBar = frame.GetToolBar())
    {
        for (size_t i = 0; i < toolBar->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = toolBar->GetToolByPos(int(i));
            if (!tool->IsSeparator())
                commands.push_back({SweptCommand::Source::Toolbar, FromWxCommandId(tool->GetId()),
                                    "toolbar/" + tool->GetShortHelp()});
        }
    }
    return commands;
}

// Whether the command works now: the frame's own answer to the update request, which the menus
// and the keys follow.
bool IsEnabled(CMainFrame& frame, const SweptCommand& command)
{
    const int wxId = ToWxCommandId(command.id);
    wxUpdateUIEvent update(wxId);
    update.SetEventObject(&frame);
    frame.ProcessWindowEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

// What the toolbar shows of its button once it has updated itself, as it does when idle.
bool IsToolShownEnabled(CMainFrame& frame, const SweptCommand& command)
{
    wxToolBar* toolBar = frame.GetToolBar();
    toolBar->UpdateWindowUI();
    return toolBar->GetToolEnabled(ToWxCommandId(command.id));
}

// Errors that went to wx's log while a command ran (a resource or a picture that failed to load,
// a file that could not be written): the user would see them in a box of their own.
class ErrorLogWatch : public wxLog
{
public:
    ErrorLogWatch() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorLogWatch() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Error)
            errors.push_back(message);
        if (m_previous)
            m_previous->LogRecord(level, message, info);
    }

private:
    wxLog* m_previous;
};

void RunCommand(CMainFrame& frame, const SweptCommand& command)
{
    const int wxId = ToWxCommandId(command.id);
    switch (command.source)
    {
    case SweptCommand::Source::Menu:
        frame.ProcessCommand(wxId);
        break;
    case SweptCommand::Source::Toolbar:
        frame.GetToolBar()->OnLeftClick(wxId, false);
        break;
    case SweptCommand::Source::Key:
    {
        // A key of the accelerator table reaches the frame as the menu command of its id.
        wxCommandEvent key(wxEVT_MENU, wxId);
        key.SetEventObject(&frame);
        frame.ProcessWindowEvent(key);
        break;
    }
    }
}

// Ends modal dialogs that did not ask the responder (they would wait for a user forever) and
// remembers them as a fault of the command that opened them.
class ModalWatch : public wxTimer
{
public:
    std::vector<wxString> stuck;

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal())
            {
                stuck.push_back(dialog->GetName() + " \"" + dialog->GetTitle() + "\"");
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }
};

std::set<wxWindow*> TopLevelWindows()
{
    return std::set<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
}

// Closes what the command opened: the documents (their questions are not asked) and any other
// new top-level window.
void CloseWhatOpened(CVelmoraApp& app, const std::set<wxWindow*>& before)
{
    if (wxDocManager* manager = app.GetDocManager())
        manager->CloseDocuments(true);
    Settle();
    for (wxWindow* window : TopLevelWindows())
        if (!before.count(window) && window != app.GetMainFrame() && !window->IsBeingDeleted())
            window->Destroy();
    Settle();
}

} // namespace

void SweepResponder::Watch(CVelmoraApp& app)
{
    m_app = &app;
    m_windows = TopLevelWindows();
    m_views = CountViews(app);
    m_ran.clear();
    shownBeforeRefusal.clear();
    foreignTexts.clear();
}

void SweepResponder::NoteForeign(const wxString& where, const wxString& text)
{
    if (m_app && testsupport::IsForeignText(text) && !IsEnglishByDesign(text))
        foreignTexts.push_back(where + ": " + text);
}

int SweepResponder::MessageBox(const wxString& text, const wxString& caption, long style)
{
    NoteForeign("a message box", text);
    NoteForeign("a message box's caption", caption);
    if (m_app && IsRefusal(text))
    {
        for (const wxString& ran : m_ran)
            shownBeforeRefusal.push_back(ran + " before \"" + text + "\"");
        if (CountViews(*m_app) > m_views)
            shownBeforeRefusal.push_back("a document's window before \"" + text + "\"");
        for (wxWindow* window : TopLevelWindows())
            if (!m_windows.count(window) && window->IsShown() && !window->IsBeingDeleted())
                shownBeforeRefusal.push_back(window->GetName() + " \"" + window->GetLabel() +
                                             "\" before \"" + text + "\"");
    }
    return ui::TestResponder::MessageBox(text, caption, style);
}

std::optional<wxString> SweepResponder::InputBox(const wxString& prompt, const wxString& caption,
                                                 const wxString& value, bool masked)
{
    NoteForeign("an input box", prompt);
    NoteForeign("an input box's caption", caption);
    if (m_app)
        m_ran.push_back("the input box \"" + prompt + "\"");
    return ui::TestResponder::InputBox(prompt, caption, value, masked);
}

std::optional<ui::DialogAnswer> SweepResponder::AnswerDialog(const wxString& dialogName)
{
    std::optional<ui::DialogAnswer> answer = ui::TestResponder::AnswerDialog(dialogName);
    if (!m_app || !answer)
        return answer;
    m_ran.push_back("the dialog " + dialogName);
    if (dialogName == "CDialog1")
        return answer;
    // Read once it is up, with what the program put in it, before it is answered.
    answer->fill = [this, dialogName, fill = std::move(answer->fill)](wxDialog& dialog) {
        for (const wxString& text : testsupport::FindForeignTexts(dialog))
            NoteForeign("the dialog " + dialogName, text);
        if (fill)
            fill(dialog);
    };
    return answer;
}

std::optional<wxString> SweepResponder::ChooseFile(const ui::FileChoice& choice)
{
    NoteForeign("a file dialog", ui::GetFileChoiceTitle(choice));
    if (m_app)
        m_ran.push_back("the file dialog \"" + ui::GetFileChoiceTitle(choice) + "\"");
    return ui::TestResponder::ChooseFile(choice);
}

void RunMenuSweep(CVelmoraApp& app, SweepResponder& responder)
{
    CMainFrame& frame = *app.GetMainFrame();
    const std::vector<SweptCommand> commands = CollectCommands(frame);
    ASSERT_FALSE(commands.empty());
    const wxString unknownForm = GetMessageText("app/unknown-form-name").BeforeFirst('%');

    std::set<int> all;
    std::set<int> enabled;
    std::vector<SweptCommand> toRun;
    const SweptCommand* exit = nullptr;
    for (const SweptCommand& command : commands)
    {
        all.insert(command.id);
        if (!IsEnabled(frame, command))
        {
            std::printf("menu sweep: disabled %d %s\n", command.id, command.label.utf8_str().data());
            continue;
        }
        enabled.insert(command.id);
        // Leaving the program comes last: it ends the sweep.
        if (command.id == CMainFrame::ID_APP_EXIT)
        {
            if (!exit)
                exit = &command;
            continue;
        }
        toRun.push_back(command);
    }
    std::printf("menu sweep: %zu of %zu commands enabled\n", enabled.size(), all.size());

    // A button shows whether its command works: a working one never looks disabled, nor the
    // other way round.
    for (const SweptCommand& command : commands)
    {
        if (command.source == SweptCommand::Source::Toolbar)
        {
            EXPECT_EQ(IsToolShownEnabled(frame, command), IsEnabled(frame, command)) << command.label;
        }
    }

    ModalWatch watch;
    ErrorLogWatch log;
    for (const SweptCommand& command : toRun)
    {
        SCOPED_TRACE(wxString::Format("%d %s", command.id, command.label).utf8_string());
        // An earlier command may have changed the state (a toggle, a closed window).
        if (!IsEnabled(frame, command))
            continue;
        std::printf("  %d %s\n", command.id, static_cast<const char*>(command.label.utf8_str()));
        std::fflush(stdout);
        responder.ClearLog();
        watch.stuck.clear();
        log.errors.clear();
        const std::set<wxWindow*> before = TopLevelWindows();
        responder.Watch(app);
        watch.Start(3000);
        try
        {
            RunCommand(frame, command);
            Settle();
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << "the command threw: " << error.what();
        }
        catch (...)
        {
            ADD_FAILURE() << "the command threw";
        }
        watch.Stop();
        responder.StopWatching();
        EXPECT_TRUE(watch.stuck.empty()) << "a modal dialog that nobody answers: " << watch.stuck[0];
        for (const wxString& shown : responder.shownBeforeRefusal)
            ADD_FAILURE() << "the command showed " << shown;
        for (const wxString& text : responder.foreignTexts)
            ADD_FAILURE() << "the command showed a text that is not Russian in " << text;
        for (const wxString& dialog : responder.GetDialogRuns())
            EXPECT_NE(dialog, "CExceptionDlg") << "the command reported an error";
        for (const auto& question : responder.GetQuestions())
        {
            EXPECT_FALSE(!unknownForm.empty() && question.text.StartsWith(unknownForm))
                << question.text;
            // A box with the stop sign reports a failure; refusals carry the exclamation mark.
            EXPECT_NE(question.style & ui::MB_ICONMASK, long(ui::MB_ICONERROR))
                << "the command reported a failure: " << question.text;
        }
        for (const wxString& error : log.errors)
            ADD_FAILURE() << "the command logged an error: " << error;
        CloseWhatOpened(app, before);
        // A switch of the View menu is put back as it was.
        if (command.id == CMainFrame::ID_VIEW_TOOLBAR || command.id == CMainFrame::ID_VIEW_STATUS_BAR)
            RunCommand(frame, command);
        ASSERT_NE(app.GetMainFrame(), nullptr) << "the command closed the main window";
    }

    // Leaving the program with a service card and a journal open: the question is answered Yes,
    // the card asks whether to save its changes (No), and the windows go with the main window.
    ASSERT_NE(exit, nullptr) << "leaving the program is always possible";
    app.OpenSaleCard(SelectInt(*app.GetDatabase(), "SELECT Min(ID) FROM SalesMaster"));
    frame.ProcessCommand(ToWxCommandId(CMainFrame::ID_CLIENTS_JOURNAL));
    Settle();
    EXPECT_EQ(CountOpenWindows(), 2);
    responder.ClearLog();
    responder.Answer(GetMessageText("app/confirm-exit"), ui::IDYES);
    responder.Answer(wxString::FromUTF8("Сохранить изменения"), ui::IDNO);
    RunCommand(frame, *exit);
    Settle();
    EXPECT_TRUE(WaitFor([&app] { return app.GetMainFrame() == nullptr; }, std::chrono::seconds(5)));
    EXPECT_EQ(responder.GetQuestions().size(), 2u) << "whether to leave the program, and to save the card";
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
    for (const wxString& dialog : responder.GetDialogRuns())
        EXPECT_NE(dialog, "CExceptionDlg");
}

} // namespace programtest
