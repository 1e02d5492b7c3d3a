// The program itself under the test display: it reaches its main window logged in on a
// demonstration database, and falls back to the login dialog after a wrong command-line login;
// started as the README's run command starts it, it leaves the tests' demonstration database and
// the shipped definitions as the build made them.
// VELMORA_TEST_TRACE makes it write what it shows and answer for the user.

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include "StartupDatabase.h"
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
