// The developer dialog on a real display (Xvfb) over a copy of the demonstration database: who may
// open it, its script console's runs, and the ".vb" files it opens and saves, with the questions
// it asks answered by the responder.
#include <gtest/gtest.h>

#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ScriptingDatabase.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "maintenance/Dialog1.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/WxHost.h"
#include "tests/support/WxTestApp.h"

namespace {

// Drives the real CDialog1 through its controls while it runs modally, with the responder standing
// in for the user wherever the dialog asks something. A test first queues the answers, then hands
// RunDialog the steps to perform, and afterwards reads the responder's log through Questions,
// FileDialogs or GetDialogRuns. Answers must be queued before the step that needs them, because
// the dialog asks while the step is still running. The last test uses a real message box instead.
// The registration here happens during static initialisation, ahead of the tests.
const auto* const g_app = testsupport::AddWxTestApp("maintenance_developer_dialog_gui_test", testsupport::Resources::all);

// The literals with Russian text are UTF-8; a plain conversion from char* would depend on the
// current locale.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Opened in binary mode so that line ends and zero bytes arrive unchanged; the string carries its
// own length, so a zero byte does not cut it short.
std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes(static_cast<size_t>(file.Length()), '\0');
    if (!bytes.empty())
        file.Read(&bytes[0], bytes.size());
    return bytes;
}

// The file is closed when the function returns, so the dialog can open it with the content
// complete.
void WriteBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

class DeveloperDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_frame = testsupport::MainTestFrame();
        database.LogInAs("admin", GetDemoPassword());
        // Starts the log empty, so the checks see only what the test itself caused.
        database.Responder().ClearLog();
    }

    // Runs the dialog modally; the steps act in it as the user would, and whatever they leave
    // open is cancelled. The id the dialog ended with.
    int RunDialog(CDialog1& dialog, std::function<void(CDialog1&)> steps)
    {
        // The call is queued before ShowModal and carried out by the dialog's own modal loop.
        // Capturing the dialog by reference is sound because ShowModal does not return until the
        // dialog has ended. The IsModal check avoids ending it twice when a step has already
        // closed it, and wxID_ABORT then tells a test that no step did.
        dialog.CallAfter([&dialog, steps] {
            steps(dialog);
            if (dialog.IsModal())
                dialog.EndModal(wxID_ABORT);
        });
        return dialog.ShowModal();
    }

    // XRCID turns a numeric name into that same number, so "1137" here and a plain 1146 in
    // PressButton follow one scheme. The result is null if the control is missing or is not a text
    // field.
    static wxTextCtrl* Edit(wxDialog& dialog, const char* id)
    {
        return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(XRCID(id)));
    }

    // Sends the key from the edit field, where the focus would be; wxEVT_CHAR_HOOK travels up
    // through the parents until the dialog handles it.
    static void PressEscape(wxDialog& dialog)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(Edit(dialog, "1137"));
        Edit(dialog, "1137")->ProcessWindowEvent(key);
    }

    // Includes plain notices as well as real questions, in the order they were shown.
    std::vector<wxString> Questions()
    {
        std::vector<wxString> texts;
        for (const auto& question : database.Responder().GetQuestions())
            texts.push_back(question.text);
        return texts;
    }

    // Cancelled file dialogs count too; each matching record adds 1.
    int FileDialogs()
    {
        int count = 0;
        for (const auto& record : database.Responder().GetLog())
            count += record.kind == ui::TestResponder::Kind::File;
        return count;
    }

    ScriptingDatabase database;
    wxFrame* m_frame = nullptr;
};

TEST_F(DeveloperDialogTest, OnlyAnAdministratorOpensIt)
{
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('clerk', Null, 'Клерк')");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
    // This user has only the "staff" role, which is not enough to open the dialog.
    database.LogInAs("clerk", wxString());
    RunDeveloperDialog(m_frame);
    EXPECT_EQ(Questions(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    // The refusal comes before the dialog is run, not from inside it.
    EXPECT_TRUE(database.Responder().GetDialogRuns().empty());

    database.LogInAs("admin", GetDemoPassword());
    // Drops the clerk's refusal, which would otherwise fail the check for no questions below.
    database.Responder().ClearLog();
    RunDeveloperDialog(m_frame);
    EXPECT_EQ(database.Responder().GetDialogRuns(), std::vector<wxString>{"CDialog1"});
    EXPECT_TRUE(Questions().empty()) << "cancelled without a question";
}

TEST_F(DeveloperDialogTest, EscClosesWithoutAskingButCloseAsksEvenOnAnUntouchedDialog)
{
    {
        CDialog1 dialog(m_frame);
        // wxID_CANCEL proves that Esc itself closed the dialog: had it stayed open, RunDialog
        // would have ended it with wxID_ABORT.
        EXPECT_EQ(RunDialog(dialog, [](CDialog1& d) {
                      Edit(d, "1137")->SetValue("MsgBox 1");
                      PressEscape(d);
                  }),
                  wxID_CANCEL);
        EXPECT_TRUE(Questions().empty());
        // The data tools are there and work.
        for (int id = 1187; id <= 1193; ++id)
        {
            auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(button->IsEnabled()) << id;
        }
    }

    CDialog1 dialog(m_frame);
    // A new dialog already counts as modified, which is why closing it asks even though nothing
    // was typed.
    EXPECT_EQ(dialog.GetModifiedFlag(), 1);
    // Both answers match the same question and are used in order: Cancel for the first press, No
    // for the second.
    database.Responder().Answer(U("Сохранить изменения"), ui::IDCANCEL).Answer(U("Сохранить изменения"), ui::IDNO);
    bool stayedOpen = false;
    EXPECT_EQ(RunDialog(dialog,
                        [&stayedOpen](CDialog1& d) {
                            ui::PressButton(d, wxID_OK);
                            // Must be noted between the two presses, since after ShowModal returns
                            // the dialog is no longer modal.
                            stayedOpen = d.IsModal();
                            ui::PressButton(d, wxID_OK);
                        }),
              wxID_OK);
    EXPECT_TRUE(stayedOpen) << "Cancel keeps the dialog";
    const auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, U("Сохранить изменения в сценарии ?"));
    EXPECT_EQ(questions[0].style, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
}

TEST_F(DeveloperDialogTest, TheReportTextsButtonMakesMessagesAndTheMessageImportAsksThePasswordMasked)
{
    // The count is taken first because the database may already hold such messages; only the
    // growth is checked.
    const int messages = database.Count("SELECT Count(*) FROM Messages WHERE SysName LIKE 're/msg/*'");
    {
        CDialog1 dialog(m_frame);
        RunDialog(dialog, [](CDialog1& d) { ui::PressButton(d, XRCID("1188")); });
    }
    EXPECT_GT(database.Count("SELECT Count(*) FROM Messages WHERE SysName LIKE 're/msg/*'"), messages);
    EXPECT_TRUE(Questions().empty()) << "the tool ends without a message";

    CDialog1 dialog(m_frame);
    bool masked = false;
    database.Responder().AnswerFile(wxString(), database.OtherPath());
    // The callback looks at the password dialog while it exists, and then the dialog is cancelled.
    // If the field is not found, masked stays false and the test fails.
    database.Responder().AnswerDialog("IDD_ENTER_DIALOG", wxID_CANCEL, [&masked](wxDialog& enter) {
        auto* value = dynamic_cast<wxTextCtrl*>(enter.FindWindow(XRCID("IDC_VALUE")));
        masked = value && value->HasFlag(wxTE_PASSWORD);
    });
    RunDialog(dialog, [](CDialog1& d) { ui::PressButton(d, XRCID("1192")); });
    EXPECT_TRUE(masked);
    // CDialog1 is absent from this list because RunDialog calls ShowModal directly, without going
    // through the responder.
    EXPECT_EQ(database.Responder().GetDialogRuns(), std::vector<wxString>{"IDD_ENTER_DIALOG"});
    // Cancelling the password stops the import with a notice, not silently.
    EXPECT_EQ(Questions(), std::vector<wxString>{GetMessageText("scripter/transport/stopped")});
}

TEST_F(DeveloperDialogTest, FilesAreOpenedAndSavedByteForByteInWindows1251)
{
    // "Привет" and "Ёж" in Windows-1251, lines ended both ways, and a zero byte after the text.
    const std::string original = std::string("MsgBox \"\xCF\xF0\xE8\xE2\xE5\xF2\"\r\n' \xA8\xE6\nx = 1\r\n") +
                                 std::string(1, '\0') + "tail";
    const wxString first = database.File("first.vb");
    WriteBytes(first, original);
    const wxString second = database.File("second.vb");

    CDialog1 dialog(m_frame);
    database.Responder().AnswerFile(U("Открыть сценарий..."), first);
    // Two answers for the same title are used in turn: the first "Save As..." gets a path, the
    // second is cancelled.
    database.Responder().AnswerFile(U("Сохранить сценарий..."), second);
    database.Responder().AnswerFileCancel(U("Сохранить сценарий..."));
    RunDialog(dialog, [&](CDialog1& d) {
        // Unsaved text is replaced without a question.
        Edit(d, "1137")->SetValue("old text");
        ui::PressButton(d, 1146);
        // The text ends at the zero byte, so "tail" is not loaded, while \r\n and \n each stay as
        // they were.
        EXPECT_EQ(Edit(d, "1137")->GetValue(), U("MsgBox \"Привет\"\r\n' Ёж\nx = 1\r\n"));
        EXPECT_EQ(d.GetFileName(), first);
        EXPECT_EQ(Edit(d, "1147")->GetValue(), first);
        // Filling the edit field from a file must not leave the dialog marked as changed.
        EXPECT_EQ(d.GetModifiedFlag(), 0);

        // "Save As..." writes the same bytes under the new name.
        ui::PressButton(d, 1148);
        EXPECT_EQ(d.GetFileName(), second);
        EXPECT_EQ(d.GetModifiedFlag(), 0);

        // "Save" with a name writes at once; "Save As..." cancelled leaves no name.
        Edit(d, "1137")->AppendText(U("\nMsgBox \"ещё\""));
        EXPECT_EQ(d.GetModifiedFlag(), 1);
        // The name from the last "Save As..." is still set, so no file dialog appears here.
        ui::PressButton(d, 1024);
        EXPECT_EQ(d.GetModifiedFlag(), 0);
        ui::PressButton(d, 1148);
        EXPECT_TRUE(d.GetFileName().empty());
        EXPECT_TRUE(Edit(d, "1147")->GetValue().empty());
    });
    // One for opening and two for "Save As..."; the plain "Save" adds none.
    EXPECT_EQ(FileDialogs(), 3);
    EXPECT_TRUE(Questions().empty());
    // The saved file lacks the zero byte and "tail", since they never reached the edit field. The
    // added word is encoded one byte a letter: E5 F9 B8.
    EXPECT_EQ(ReadBytes(second), original.substr(0, original.find('\0')) + "\nMsgBox \"\xE5\xF9\xB8\"");
    EXPECT_EQ(ReadBytes(first), original) << "the opened file is not touched";
}

TEST_F(DeveloperDialogTest, WhatCannotBeReadOrWrittenIsRefusedAndChangesNothing)
{
    const wxString target = database.File("kept.vb");
    WriteBytes(target, "x = 1\r\n");
    CDialog1 dialog(m_frame);
    database.Responder().AnswerFile(U("Открыть сценарий..."), database.File("missing.vb"));
    database.Responder().AnswerFile(U("Сохранить сценарий..."), target);
    database.Responder().AnswerFile(U("Сохранить сценарий..."), database.File("no such folder/x.vb"));
    RunDialog(dialog, [&](CDialog1& d) {
        // The check mark has no code in Windows-1251, so this text can be shown but not saved.
        Edit(d, "1137")->SetValue(U("MsgBox \"галочка ✓\""));
        ui::PressButton(d, 1146);
        // The failed opening must leave the unsaved text in place.
        EXPECT_EQ(Edit(d, "1137")->GetValue(), U("MsgBox \"галочка ✓\""));
        // There is no file name yet, so "Save" asks for one and is given the existing file.
        ui::PressButton(d, 1024);
        EXPECT_EQ(d.GetModifiedFlag(), 1);
        // This text can be encoded, so the next failure can come only from the path, whose folder
        // does not exist.
        Edit(d, "1137")->SetValue("MsgBox 1");
        ui::PressButton(d, 1148);
        EXPECT_EQ(d.GetModifiedFlag(), 1);
    });
    // The encoding is checked before the file is opened for writing; otherwise the old content
    // would already be gone.
    EXPECT_EQ(ReadBytes(target), "x = 1\r\n");
    const auto questions = Questions();
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], U("Не удаётся открыть файл"));
    EXPECT_EQ(questions[1], FormatMessageText("scripter/console/cannot-encode", U("✓"), 1));
    EXPECT_EQ(questions[2], U("Не удаётся открыть файл для записи"));
    for (const auto& question : database.Responder().GetQuestions())
        EXPECT_EQ(question.style, ui::MB_OK | ui::MB_ICONSTOP);
}

TEST_F(DeveloperDialogTest, DoItRunsTheScriptOnTheDatabaseAndStopItThenFindsNothingToStop)
{
    CDialog1 dialog(m_frame);
    RunDialog(dialog, [](CDialog1& d) {
        Edit(d, "1137")->SetValue(U("MsgBox \"Месяц: \" & SelectIntoString(\"SELECT Name FROM Months WHERE ID = 3\")\n"
                                    "x = 1 / 0\n"));
        ui::PressButton(d, 1144);
        // The run has ended by now, so Stop has nothing to act on and shows nothing: the four
        // messages are two from each run.
        ui::PressButton(d, 1145);
        // The text stays for the next run.
        ui::PressButton(d, 1144);
    });
    const auto questions = Questions();
    ASSERT_EQ(questions.size(), 4u);
    EXPECT_EQ(questions[0], U("Месяц: Март"));
    EXPECT_EQ(questions[1], "Division by zero\nSrc: VBScript runtime error\nLine:1 Error:11 Scode:800a000b");
    EXPECT_EQ(questions[2], questions[0]);
}

TEST_F(DeveloperDialogTest, AMessageBoxOfTheScriptIsModalOverTheDialog)
{
    // Declared before the dialog, so it is still in place when the dialog is destroyed.
    ui::WxPlatform platform;
    CDialog1 dialog(m_frame);
    wxString shown;
    bool dialogWaits = false;
    RunDialog(dialog, [&](CDialog1& d) {
        Edit(d, "1137")->SetValue(U("MsgBox \"Привет\""));
        // Runs inside the message box's own modal loop.
        m_frame->CallAfter([&] {
            // The frame and the developer dialog are top-level windows too; the type, the modal
            // state and the name single out the message box.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* box = dynamic_cast<wxDialog*>(window);
                    box && box != &d && box->IsModal() && box->GetName() == "velmora-message-box")
                {
                    shown = box->GetTitle();
                    // The console's run waits under the box, whose modal loop takes all input.
                    dialogWaits = d.IsModal() && box->IsShown();
                    // Closing the box lets the script, and with it the button press below, return;
                    // otherwise the test would hang.
                    box->EndModal(wxID_OK);
                }
        });
        // Does not return until the box is closed, so the search for the box has to be queued
        // beforehand.
        ui::PressButton(d, 1144);
    });
    // Holds the title of the box, and stays empty if the search found none.
    EXPECT_FALSE(shown.empty()) << "no message box was shown";
    EXPECT_TRUE(dialogWaits);
}

} // namespace
