// The program itself under the test display: it reaches its main window logged in on a
// demonstration database, and falls back to the login dialog after a wrong command-line login;
// started as the README's run command starts it, it leaves the tests' demonstration database and
// the shipped definitions as the build made them.
// VELMORA_TEST_TRACE makes it write what it shows and answer for the user.

#include <cstdio>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include "StartupDatabase.h"
#include "app/DocumentLocks.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "tests/support/ProgramProcess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaDatabase.h"

namespace {

using testsupport::RunProgram;
using testsupport::RunVelmora;
using ProgramRun = testsupport::ProgramOutput;

// The README's run command starts the program in the run folder on the database beside it, which
// the program writes into (its definitions' mark among the rest). The demonstration database as
// the build made it, which the tests copy and the shipped definitions are read from, stays as it
// was: a file an earlier release's definitions are put into is taken for an earlier release's.
TEST(VelmoraProgram, ARunOnTheRunFoldersDatabaseLeavesTheTestsFixtureAndTheShippedDefinitions)
{
    InstallShippedDefinitions();
    const definitions::Shipped& shipped = definitions::GetShipped();
    const wxString fixture = testsupport::ShippedDatabase();
    const std::string before = testsupport::ReadTextFile(fixture);
    TempFolder folder;
    wxFFile(folder.File("profile.conf"), "w").Write("[Settings]\n");

    const ProgramRun run = RunProgram(wxString::FromUTF8(std::getenv("VELMORA_RUN_DIR")), folder.File("profile.conf"), "");
    EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
    {
        auto database = db::Database::Open(wxString::FromUTF8(std::getenv("VELMORA_RUN_DIR")) + "/salon_2_8_0.mdb",
                                           GetDatabasePassword());
        EXPECT_EQ(definitions::ReadMark(*database), shipped.mark) << "the program did not start on the run folder's file";
    }
    EXPECT_TRUE(testsupport::ReadTextFile(fixture) == before) << "the program wrote into the tests' fixture";
    ASSERT_TRUE(wxCopyFile(fixture, folder.File("fixture.mdb")));
    auto copy = db::Database::Open(folder.File("fixture.mdb"), GetDatabasePassword());
    EXPECT_TRUE(definitions::NeedsUpgrade(*copy, shipped));
    EXPECT_EQ(definitions::MarkOf(definitions::Read(*copy)), shipped.mark);
}

TEST(VelmoraProgram, DemonstrationDatabaseReachesTheMainWindowAsAdmin)
{
    TempFolder folder;
    StartupDatabaseContent content;
    content.demoData = true;
    MakeStartupDatabase(folder.File("salon_2_8_0.mdb"), content);

    const ProgramRun run = RunVelmora(folder, "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.Contains("dialog: CStartupDlg\n")) << run.output;
    EXPECT_TRUE(run.output.Contains(
        wxString::FromUTF8("started: Велмора - Салон «Проба» | login: admin\n")))
        << run.output;
    EXPECT_FALSE(run.output.Contains("message: ")) << run.output;
}

// The automatic backup of the start and of the end: each makes its copy (in the folder "backup"
// beside the database) before the program has ended.
TEST(VelmoraProgram, TheAutomaticBackupsOfTheStartAndTheEndAreMadeBeforeTheProgramEnds)
{
    for (const char* setting : {"%backup_on_start%", "%backup_on_exit%"})
    {
        TempFolder folder;
        StartupDatabaseContent content;
        content.demoData = true;
        content.constants = {{setting, "True"}};
        MakeStartupDatabase(folder.File("salon_2_8_0.mdb"), content);

        const ProgramRun run = RunVelmora(folder, "");
        EXPECT_EQ(run.status, 0) << setting << run.output;
        EXPECT_TRUE(run.output.Contains("started: ")) << setting << run.output;
        wxArrayString copies;
        wxDir::GetAllFiles(folder.File("backup"), &copies, "salon_2_8_0_*.mdb", wxDIR_FILES);
        EXPECT_EQ(copies.size(), 1u) << setting;
    }
}

// A salon's own file: the program takes input while it removes the orphan sale lines aside, and
// that work is over before the database closes, also when the program ends at once (with the
// backup of the start, which follows the work).
TEST(VelmoraProgram, TheWorkOnASalonsOwnDataIsOverBeforeTheProgramEnds)
{
    TempFolder folder;
    StartupDatabaseContent content;
    content.constants = {{"%backup_on_start%", "True"}};
    const wxString path = folder.File("salon_2_8_0.mdb");
    MakeStartupDatabase(path, content);
    {
        auto database = db::Database::Open(path, GetDatabasePassword());
        database->Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (10, #5/10/2024#)");
        database->Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (1, 10, 1, #5/10/2024#)");
        database->Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (2, 12, 1, #5/22/2024#)");
    }

    const ProgramRun run = RunVelmora(folder, "login=anna password=secret");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
    EXPECT_FALSE(run.output.Contains("message: ")) << run.output;
    auto database = db::Database::Open(path, GetDatabasePassword());
    auto lines = std::make_unique<db::Recordset>(*database);
    lines->Open(db::Recordset::OpenType::Snapshot, "SELECT [ID] FROM [Sales]");
    std::vector<int> ids;
    for (; !lines->IsEOF(); lines->MoveNext())
        ids.push_back(static_cast<int>(lines->GetFieldValue(0).GetI4()));
    EXPECT_EQ(ids, std::vector<int>{1});
    wxArrayString copies;
    wxDir::GetAllFiles(folder.File("backup"), &copies, "salon_2_8_0_*.mdb", wxDIR_FILES);
    EXPECT_EQ(copies.size(), 1u);
}

// A workstation composing a new service card in a process of its own: its mark in [Locks] and a
// line under the number it reserved, the file held until the test lets it end (or kills it). Of
// this release it takes its mark of presence as the program does; of an earlier release it takes
// none. As another OS user when a user id is given.
class ComposingWorkstation
{
public:
    ComposingWorkstation(const wxString& path, int number, bool thisRelease, uid_t user = 0)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            // Nothing of the test's or of the other workstations' (the write ends of their
            // releases) stays open here.
            for (int descriptor = 3; descriptor < 1024; ++descriptor)
                if (descriptor != ready[1] && descriptor != release[0])
                    close(descriptor);
            try
            {
                if (user != 0 && (setgid(user) != 0 || setuid(user) != 0))
                    _exit(2);
                auto database = db::Database::Open(path, GetDatabasePassword());
                const wxString processId = wxString::Format("WS%d_2026_01_02_03_04_05_%d", number, number);
                std::unique_ptr<CWorkstationPresence> presence;
                if (thisRelease)
                    presence = std::make_unique<CWorkstationPresence>(path, processId);
                const wxString holder = presence ? presence->GetHolderName() : processId;
                CDocumentLocks(*database, holder).MarkNewDocument("reserv", number, true);
                database->Execute(
                    wxString::Format("INSERT INTO [Sales] ([ID], [Number], [LineNumber]) VALUES (%d, %d, 1)", number, number));
                const char marks = CDocumentLocks::MarksPresence(holder) ? 1 : 0;
                char byte = 0;
                if (write(ready[1], &marks, 1) != 1 || read(release[0], &byte, 1) < 0)
                    _exit(3);
                _exit(0);
            }
            catch (...)
            {
                _exit(1);
            }
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char marks = 0;
        m_composing = m_pid > 0 && read(ready[0], &marks, 1) == 1;
        m_marksPresence = marks == 1;
        close(ready[0]);
    }
    ~ComposingWorkstation() { End(); }

    bool IsComposing() const { return m_composing; }
    bool MarksPresence() const { return m_marksPresence; }
    void Kill()
    {
        if (m_pid > 0)
            kill(m_pid, SIGKILL);
        End();
    }
    // True when it ended of itself, without a failure.
    bool End()
    {
        if (m_release >= 0)
            close(m_release);
        m_release = -1;
        int status = 0;
        const bool ended = m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_composing = false;
    bool m_marksPresence = false;
};

// The program starts while other workstations compose new cards on its file: one of an earlier
// release, one of another OS user on the salon's shared folder, one that reached the file through
// a link from another folder, one by a second name of the file (a hard link). The start keeps every
// card they compose, its line and its mark; the card of a workstation that was killed is what it
// removes.
TEST(VelmoraProgram, TheStartKeepsTheCardsOtherWorkstationsCompose)
{
    TempFolder folder;
    TempFolder elsewhere;
    const wxString path = folder.File("salon_2_8_0.mdb");
    MakeStartupDatabase(path, {});
    // The salon's shared folder: the folder and the file writable by all.
    ASSERT_EQ(chmod(folder.GetPath().utf8_str(), 0777), 0);
    ASSERT_EQ(chmod(path.utf8_str(), 0666), 0);
    const wxString link = elsewhere.File("salon-link.mdb");
    ASSERT_EQ(symlink(path.utf8_str(), link.utf8_str()), 0);
    {
        auto database = db::Database::Open(path, GetDatabasePassword());
        database->Execute("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (10, #5/10/2024#)");
        database->Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (10, 10, 1, #5/10/2024#)");
    }

    ComposingWorkstation earlier(path, 901, false);
    ComposingWorkstation throughALink(link, 902, true);
    ASSERT_TRUE(earlier.IsComposing());
    ASSERT_TRUE(throughALink.IsComposing());
    EXPECT_TRUE(throughALink.MarksPresence());
    std::vector<int> composed{901, 902};
    std::unique_ptr<ComposingWorkstation> otherUser;
    if (geteuid() == 0)
    {
        otherUser = std::make_unique<ComposingWorkstation>(path, 903, true, 65534);
        ASSERT_TRUE(otherUser->IsComposing());
        EXPECT_TRUE(otherUser->MarksPresence()) << "another user holds its mark of presence";
        composed.push_back(903);
    }
    ComposingWorkstation killed(path, 904, true);
    ASSERT_TRUE(killed.IsComposing());
    killed.Kill();
    // A name of the file in another folder that no link leads from: marks beside it are not seen
    // beside the file's first name, and the workstation does not say it has one.
    const wxString secondName = elsewhere.File("salon-second-name.mdb");
    ASSERT_EQ(::link(path.utf8_str(), secondName.utf8_str()), 0);
    ComposingWorkstation bySecondName(secondName, 905, true);
    ASSERT_TRUE(bySecondName.IsComposing());
    EXPECT_FALSE(bySecondName.MarksPresence());
    composed.push_back(905);

    const ProgramRun run = RunVelmora(folder, "login=anna password=secret");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
    EXPECT_FALSE(run.output.Contains("message: ")) << run.output;

    auto database = db::Database::Open(path, GetDatabasePassword());
    const auto count = [&](const wxString& sql) {
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Snapshot, sql);
        return rows.GetFieldValue(0).GetI4();
    };
    for (int number : composed)
    {
        EXPECT_EQ(count(wxString::Format("SELECT Count(*) FROM [Sales] WHERE [Number]=%d", number)), 1) << number;
        EXPECT_EQ(count(wxString::Format("SELECT Count(*) FROM [Locks] WHERE [LockObject]='new reserv %d'", number)), 1)
            << number;
    }
    EXPECT_EQ(count("SELECT Count(*) FROM [Sales] WHERE [Number]=904"), 0) << "the killed workstation's line";
    EXPECT_EQ(count("SELECT Count(*) FROM [Locks] WHERE [LockObject]='new reserv 904'"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM [Sales] WHERE [Number]=10"), 1);
    EXPECT_TRUE(earlier.End());
    EXPECT_TRUE(throughALink.End());
    EXPECT_TRUE(bySecondName.End());
    if (otherUser)
    {
        EXPECT_TRUE(otherUser->End());
    }
}

TEST(VelmoraProgram, WrongCommandLinePasswordShowsTheLoginDialog)
{
    TempFolder folder;
    MakeStartupDatabase(folder.File("salon_2_8_0.mdb"), {});

    const ProgramRun run = RunVelmora(folder, "login=anna password=wrong");
    EXPECT_TRUE(run.output.Contains(wxString::FromUTF8(
        "message: Неверное имя или пароль в командной строке\ndialog: IDD_LOGIN\nstopped\n")))
        << run.output;
    EXPECT_FALSE(run.output.Contains("started: ")) << run.output;
}

} // namespace

namespace {

// Each cash register connects at start-up, to the emulated driver of its model.
TEST(VelmoraProgram, TheConfiguredCashRegisterConnectsAtStartUp)
{
    struct Case
    {
        const char* model;
        const char* profile;  // the profile's section "KKM"
        const char* message;  // what the start-up said, if anything
    };
    const Case cases[] = {
        {"ATOL", "", nullptr},
        {"AMC100K", "", nullptr},
        {"MERCURY", "[KKM]\nPortNum=1\nBaudRate=3\nPassword=0000\n", nullptr},
        {"MERCURY", "", "message: Ошибка чтения настоек ККМ!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString(c.model) + " " + c.profile);
        TempFolder folder;
        StartupDatabaseContent content;
        content.demoData = true;
        content.constants = {{"%use_kkm%", "True"},
                             {"%kkm_drv_model%", c.model},
                             {"%kkm_amc_supplcode%", "12345"},
                             {"%kkm_amc_port%", "1"}};
        MakeStartupDatabase(folder.File("salon_2_8_0.mdb"), content);
        FILE* profile = std::fopen(folder.File("profile.conf").utf8_str(), "w");
        ASSERT_NE(profile, nullptr);
        std::fputs(c.profile, profile);
        std::fclose(profile);

        const ProgramRun run = RunVelmora(folder, "");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
        if (c.message)
            EXPECT_TRUE(run.output.Contains(wxString::FromUTF8(c.message))) << run.output;
        else
            EXPECT_FALSE(run.output.Contains("message: ")) << run.output;
    }
}

} // namespace
