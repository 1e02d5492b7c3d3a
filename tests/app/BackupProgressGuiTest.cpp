// The automatic backups of the program as it sets itself up, with "%backup_on_start%" and
// "%backup_on_exit%" on: each shows its progress from its first step to its last, the start's in
// the main window's status bar while the user works there, the end's in the progress window once
// the main window has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <wx/dir.h>
#include <wx/dialog.h>

#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "app/Velmora.h"
#include "platform/db/Database.h"
#include "platform/ui/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "tests/app/MenuSweep.h"
#include "tests/app/ProgramRun.h"

namespace {

using Kind = ui::TestResponder::Kind;

// What the indicator showed from one beginning to its end, as the responder saw it.
struct Shown
{
    long place = -1;  // the ProgressPlace
    std::vector<wxString> texts;
    std::vector<int> steps;
    bool ended = false;
};

// Each showing of the indicator with the backup's text.
std::vector<Shown> ShownBackups(const ui::TestResponder& responder, const wxString& text)
{
    std::vector<Shown> shown;
    for (const ui::TestResponder::Record& record : responder.GetLog())
    {
        if (record.kind == Kind::ProgressBegin)
            shown.push_back(Shown{record.style});
        else if (shown.empty())
            continue;
        else if (record.kind == Kind::ProgressText)
            shown.back().texts.push_back(record.text);
        else if (record.kind == Kind::ProgressValue)
            shown.back().steps.push_back(record.value);
        else if (record.kind == Kind::ProgressEnd)
            shown.back().ended = true;
    }
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&text](const Shown& one) {
                                   return std::find(one.texts.begin(), one.texts.end(), text) == one.texts.end();
                               }),
                shown.end());
    return shown;
}

size_t CountBackups(const wxString& folder)
{
    wxArrayString copies;
    if (wxDirExists(folder))
        wxDir::GetAllFiles(folder, &copies, "salon_2_8_0_*.mdb", wxDIR_FILES);
    return copies.size();
}

TEST(BackupProgressGuiTest, TheStartsBackupShowsItsStepsInTheStatusBarAndTheEndsInTheProgressWindow)
{
    using namespace std::chrono_literals;
    ui::TestResponder responder;
    ui::RecordingLauncher launcher;
    responder.AnswerDialog("CStartupDlg", wxID_OK);
    programtest::ProgramRun run;
    ASSERT_TRUE(run.Start(responder, launcher, {}, [](db::Database& database) {
        database.Execute("UPDATE [Constants] SET [Value]='True' WHERE [Name] IN ('%backup_on_start%', "
                         "'%backup_on_exit%')");
        // Due at every run.
        database.Execute("UPDATE [Constants] SET [Value]='0' WHERE [Name]='%backup_period%'");
    }));
    const wxString backups = run.GetFolder() + "/backup";
    const std::vector<int> steps = {20, 40, 60, 80, 90, 100};
    const std::vector<wxString> backupText = {GetMessageText("action/reserving_copy")};

    // The copy is made aside while the main window takes input.
    ASSERT_TRUE(programtest::WaitFor(
        [&] {
            const std::vector<Shown> shown = ShownBackups(responder, backupText[0]);
            return !shown.empty() && shown.back().ended;
        },
        60s));
    EXPECT_EQ(CountBackups(backups), 1u);
    std::vector<Shown> shown = ShownBackups(responder, backupText[0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].place, long(ui::ProgressPlace::StatusBar));
    EXPECT_EQ(shown[0].texts, backupText);
    EXPECT_EQ(shown[0].steps, steps);

    // Leaving the program: the question is answered, the main window goes, then the backup of the
    // end is made before the program ends.
    responder.ClearLog();
    responder.Answer(GetMessageText("app/confirm-exit"), ui::IDYES);
    run.GetApp()->GetMainFrame()->Close();
    programtest::Settle();
    EXPECT_EQ(run.GetApp()->GetMainFrame(), nullptr);
    run.Stop();
    EXPECT_EQ(CountBackups(backups), 2u);
    shown = ShownBackups(responder, backupText[0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].place, long(ui::ProgressPlace::Window));
    EXPECT_EQ(shown[0].texts, backupText);
    EXPECT_EQ(shown[0].steps, steps);
    EXPECT_TRUE(shown[0].ended);
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
}

} // namespace
