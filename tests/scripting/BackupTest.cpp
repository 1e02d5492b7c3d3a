// Copies of the open database: the backup folder and its fall-back, the automatic backup when it
// is due (on the test clock) and its rotation, the safety copy taken while another connection
// writes, the manual backup and the start-up fixes.
#include <gtest/gtest.h>

#include <utime.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include "MaintenanceDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "scripting/BackgroundBackup.h"
#include "scripting/Backup.h"
#include "scripting/Scripter.h"

namespace {

struct FolderCase
{
    const char* setting;
    const char* expected;
};

class BackupFolderRules : public testing::TestWithParam<FolderCase>
{
};

TEST_P(BackupFolderRules, ResolveAgainstTheDatabaseFolder)
{
    EXPECT_EQ(ResolveBackupFolder("/data/salon", Utf8(GetParam().setting)), Utf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Settings, BackupFolderRules,
                         testing::Values(FolderCase{"/srv/arch", "/srv/arch"},
                                         FolderCase{"/srv/arch/", "/srv/arch"},
                                         FolderCase{"arch", "/data/salon/arch"},
                                         FolderCase{"\\arch", "/data/salon/arch"},
                                         FolderCase{"arch\\Копии", "/data/salon/arch/Копии"},
                                         FolderCase{"backup", "/data/salon/backup"},
                                         FolderCase{"", ""}));

std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

class BackupTest : public testing::Test
{
protected:
    ~BackupTest() override { ole::Clock::Reset(); }

    wxString BackupFolder() const { return db.GetFolder() + "/backup"; }
    wxString Setting(const char* key) { return db.String(wxString::Format("SELECT [Value] FROM [Constants] WHERE [Name]='%s'", key)); }

    MaintenanceDatabase db;
};

TEST_F(BackupTest, TheFolderIsMadeWhereTheSettingPointsElseBesideTheDatabaseAndTheSettingSaysSo)
{
    db.Constants().SetConstant("%backup_path%", "arch", true);
    EXPECT_EQ(GetBackupFolder(), db.GetFolder() + "/arch");
    EXPECT_TRUE(wxDirExists(db.GetFolder() + "/arch"));
    EXPECT_EQ(db.Constants().GetConstant("%backup_path%"), "arch");

    const testsupport::TempFolder elsewhere("backups-elsewhere");
    db.Constants().SetConstant("%backup_path%", elsewhere.GetPath(), true);
    EXPECT_EQ(GetBackupFolder(), elsewhere.GetPath());

    // A folder whose parent does not exist is made one level only: the copies go beside the
    // database, and the setting is rewritten.
    for (const char* unusable : {"a\\b", ""})
    {
        db.Constants().SetConstant("%backup_path%", unusable, true);
        EXPECT_EQ(GetBackupFolder(), BackupFolder());
        EXPECT_TRUE(wxDirExists(BackupFolder()));
        EXPECT_EQ(db.Constants().GetConstant("%backup_path%"), "backup");
        EXPECT_EQ(Setting("%backup_path%"), "backup");
    }
    EXPECT_FALSE(wxDirExists(db.GetFolder() + "/a"));
}

TEST_F(BackupTest, TheAutomaticBackupIsDueOnceThePeriodHasPassedAndWritesItsDate)
{
    db.Execute("INSERT INTO [Clients] ([Code], [LastName]) VALUES ('1', 'Иванова')");
    db.Constants().SetConstant("%backup_period%", "24", true);
    db.Constants().SetConstant("%backup_last_date%", "2024-05-30 10:00:00", true);

    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 9, 59, 59));
    CScripter().RunAutoBackup();
    EXPECT_TRUE(FilesIn(BackupFolder()).empty());
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-30 10:00:00");

    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 0));
    CScripter().RunAutoBackup();
    EXPECT_EQ(FilesIn(BackupFolder()), std::vector<wxString>{"salon_2_8_0_2024_05_31_100000.mdb"});
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-31 10:00:00");
    // The copy is the database, under its password.
    auto copy = db::Database::Open(BackupFolder() + "/salon_2_8_0_2024_05_31_100000.mdb", db.Password());
    EXPECT_EQ(SelectString(*copy, "SELECT [LastName] FROM [Clients]"), Utf8("Иванова"));
    copy.reset();

    // No date yet (or one the digits do not make): a copy at once.
    for (const char* last : {"", "2024-13-45 99:99"})
    {
        wxRemoveFile(BackupFolder() + "/salon_2_8_0_2024_05_31_100000.mdb");
        db.Constants().SetConstant("%backup_last_date%", last, true);
        CScripter().RunAutoBackup();
        EXPECT_TRUE(wxFileExists(BackupFolder() + "/salon_2_8_0_2024_05_31_100000.mdb")) << last;
    }
    // A period that is not a number counts as none: a copy at every run.
    db.Constants().SetConstant("%backup_period%", "week", true);
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 1));
    CScripter().RunAutoBackup();
    EXPECT_TRUE(wxFileExists(BackupFolder() + "/salon_2_8_0_2024_05_31_100001.mdb"));
    EXPECT_FALSE(IsAutoBackupDue("2024-05-31 10:00:01", "1", ole::DateTime(2024, 5, 31, 11, 0, 0)));
}

// Without a hand-over of its own, the backup's finish reaches the program's thread through the
// application's event queue, as in the program, and runs when the queue is served.
TEST_F(BackupTest, TheBackgroundBackupFinishesThroughTheApplicationsQueue)
{
    db.Constants().SetConstant("%backup_period%", "24", true);
    db.Constants().SetConstant("%backup_last_date%", "2024-05-30 10:00:00", true);
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 0));
    CBackgroundBackup backup;
    ASSERT_TRUE(backup.Start());
    ASSERT_NE(wxTheApp, nullptr) << "the tests start wx as the program does";
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (backup.IsRunning() && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        wxTheApp->ProcessPendingEvents();
    }
    EXPECT_FALSE(backup.IsRunning());
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-31 10:00:00");
}

// The backup of the running program copies on a thread and a connection of its own while the
// program's connection writes; the date is written on the program's thread once the copy is
// made, and a finish that comes after Wait did the work changes nothing.
TEST_F(BackupTest, TheBackgroundBackupCopiesBesideTheProgramAndFinishesOnItsThread)
{
    std::mutex posting;
    std::vector<std::function<void()>> posted;
    CBackgroundBackup backup([&](std::function<void()> function) {
        std::lock_guard<std::mutex> lock(posting);
        posted.push_back(std::move(function));
    });
    const auto takePosted = [&] {
        std::lock_guard<std::mutex> lock(posting);
        std::vector<std::function<void()>> taken;
        taken.swap(posted);
        return taken;
    };
    db.Execute("INSERT INTO [Clients] ([Code], [LastName]) VALUES ('1', 'Иванова')");
    db.Constants().SetConstant("%backup_period%", "24", true);
    db.Constants().SetConstant("%backup_last_date%", "2024-05-30 10:00:00", true);

    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 9, 59, 59));
    EXPECT_FALSE(backup.Start()) << "not due";
    EXPECT_FALSE(backup.IsRunning());

    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 0));
    ASSERT_TRUE(backup.Start());
    EXPECT_FALSE(backup.Start()) << "one copy at a time";
    db.Execute("INSERT INTO [Clients] ([Code], [LastName]) VALUES ('2', 'Петрова')");
    std::vector<std::function<void()>> finish;
    while (finish.empty())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish = takePosted();
    }
    EXPECT_TRUE(backup.IsRunning());
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-30 10:00:00") << "not before the finish";
    ASSERT_EQ(finish.size(), 1u);
    finish[0]();
    EXPECT_FALSE(backup.IsRunning());
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-31 10:00:00");
    auto copy = db::Database::Open(BackupFolder() + "/salon_2_8_0_2024_05_31_100000.mdb", db.Password());
    EXPECT_EQ(SelectString(*copy, "SELECT [LastName] FROM [Clients] WHERE [Code]='1'"), Utf8("Иванова"));
    copy.reset();

    // At the end the program waits for the copy; the finish that arrives later finds nothing.
    db.Constants().SetConstant("%backup_last_date%", "", true);
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 1));
    ASSERT_TRUE(backup.Start());
    backup.Wait();
    EXPECT_FALSE(backup.IsRunning());
    EXPECT_TRUE(wxFileExists(BackupFolder() + "/salon_2_8_0_2024_05_31_100001.mdb"));
    EXPECT_EQ(Setting("%backup_last_date%"), "2024-05-31 10:00:01");
    db.Constants().SetConstant("%backup_last_date%", "kept", true);
    for (const auto& late : takePosted())
        late();
    EXPECT_EQ(Setting("%backup_last_date%"), "kept");

    // A copy that cannot be written (a file lies where the folder should be) leaves the date for
    // the next run.
    db.Constants().SetConstant("%backup_last_date%", "", true);
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 10, 0, 2));
    ASSERT_TRUE(wxRenameFile(BackupFolder(), BackupFolder() + "-moved"));
    wxFFile(BackupFolder(), "w").Write("not a folder");
    ASSERT_TRUE(backup.Start());
    backup.Wait();
    EXPECT_EQ(Setting("%backup_last_date%"), "");
}

TEST_F(BackupTest, TheRotationKeepsTheNewestAutomaticBackupsAndTouchesNoOtherFile)
{
    ASSERT_TRUE(wxMkdir(BackupFolder()));
    const std::vector<wxString> older = {"salon_2_8_0_2024_05_01_090000.mdb", "salon_2_8_0_2024_05_02_090000.mdb",
                                         "salon_2_8_0_2024_05_03_090000.mdb", "salon_2_8_0_2024_05_04_090000.mdb",
                                         "salon_2_8_0_2024_05_05_090000.mdb"};
    const std::vector<wxString> others = {"salon_2_8_0_notes.mdb", "salon_2_8_0_2024_05_06.mdb",
                                          Utf8("ПередСжатиемБД_2024_05_06_090000.mdb"), "other_2024_05_06_090000.mdb"};
    // Made one after the other, so that their creation times (and, where the file system keeps
    // no birth time, the times they were written) run in the order of their names.
    time_t stamp = 1714550400;
    for (const wxString& name : others)
        wxFFile(BackupFolder() + "/" + name, "w").Write("x");
    for (const wxString& name : older)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        wxFFile(BackupFolder() + "/" + name, "w").Write("x");
        const utimbuf times{stamp, stamp};
        utime((BackupFolder() + "/" + name).fn_str(), &times);
        stamp += 86400;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    db.Constants().SetConstant("%backup_count%", "3", true);
    db.Constants().SetConstant("%backup_last_date%", "", true);
    ole::Clock::Reset();
    CScripter().RunAutoBackup();

    std::vector<wxString> left = FilesIn(BackupFolder());
    std::vector<wxString> automatic;
    for (const wxString& name : left)
        if (IsAutoBackupName(name, "salon_2_8_0"))
            automatic.push_back(name);
    ASSERT_EQ(automatic.size(), 3u) << "the new copy and the two newest of the five";
    EXPECT_EQ(automatic[0], older[3]);
    EXPECT_EQ(automatic[1], older[4]);
    for (const wxString& name : others)
        EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;

    // A count of 0 (or none) keeps two, and says so in the setting.
    db.Constants().SetConstant("%backup_count%", "0", true);
    db.Constants().SetConstant("%backup_last_date%", "", true);
    ole::Clock::SetFixed(ole::Clock::Now() + 1.0);
    CScripter().RunAutoBackup();
    EXPECT_EQ(Setting("%backup_count%"), "2");
    int count = 0;
    for (const wxString& name : FilesIn(BackupFolder()))
        count += IsAutoBackupName(name, "salon_2_8_0");
    EXPECT_EQ(count, 2);
}

// A backup killed while it wrote its copy left it half written under the name + ".partial": the
// next backup removes it, with its journal; a copy another connection is writing now stays.
TEST_F(BackupTest, PartialCopiesOfKilledBackupsGoAtTheNextBackup)
{
    ASSERT_TRUE(wxMkdir(BackupFolder()));
    const wxString folder = BackupFolder() + "/";
    for (const char* name : {"salon_2_8_0_2024_05_06_090000.mdb.partial", "salon_2_8_0_2024_05_06_090000.mdb.partial-journal",
                             "COPY_2024_05_07_090000.mdb.partial-journal", "COPY_2024_05_07_090000.mdb.x7k2q9.partial",
                             "notes.partial"})
    {
        wxFFile(folder + name, "w").Write("x");
        // Left a while ago: a file just made may be a copy a moment before its mark.
        const wxDateTime then = wxDateTime::Now() - wxTimeSpan::Minute();
        wxFileName(folder + name).SetTimes(&then, &then, nullptr);
    }
    auto writing = db::Database::Create(folder + "salon_2_8_0_2024_05_08_090000.mdb.partial", db.Password());
    writing->Execute("CREATE TABLE [Rows] ([ID] LONG)");
    writing->BeginTrans();
    writing->Execute("INSERT INTO [Rows] ([ID]) VALUES (1)");

    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 18, 15, 3));
    ASSERT_TRUE(MakeSafetyCopy(Utf8(kCopyBeforeArchive)));
    const std::vector<wxString> left = FilesIn(BackupFolder());
    const auto has = [&](const char* name) { return std::find(left.begin(), left.end(), name) != left.end(); };
    EXPECT_FALSE(has("salon_2_8_0_2024_05_06_090000.mdb.partial"));
    EXPECT_FALSE(has("salon_2_8_0_2024_05_06_090000.mdb.partial-journal"));
    EXPECT_FALSE(has("COPY_2024_05_07_090000.mdb.partial-journal"));
    EXPECT_FALSE(has("COPY_2024_05_07_090000.mdb.x7k2q9.partial"));
    EXPECT_TRUE(has("salon_2_8_0_2024_05_08_090000.mdb.partial")) << "written now";
    EXPECT_TRUE(has("notes.partial")) << "no copy of a database";
    writing->Rollback();
}

TEST(BackupRotation, OldestFirstByCreationTimeWithTheNewCopyKept)
{
    const std::vector<BackupFileInfo> files = {
        {"b", 200, true}, {"a", 200, true}, {"new", 50, true}, {"c", 100, true}, {"unreadable", 0, false}};
    EXPECT_EQ(ChooseBackupsToDelete(files, 2, "new"), (std::vector<wxString>{"unreadable", "c", "a"}));
    EXPECT_TRUE(ChooseBackupsToDelete(files, 5, "new").empty());
    EXPECT_EQ(MakeAutoBackupName("salon_2_8_0", ole::DateTime(2024, 5, 31, 18, 15, 3)),
              "salon_2_8_0_2024_05_31_181503.mdb");
    // The rotation's names: a copy of another workstation in the same second carries a number.
    for (const auto& name : {std::make_pair("salon_2_8_0_2024_05_31_181503.mdb", true),
                             std::make_pair("salon_2_8_0_2024_05_31_181503_2.mdb", true),
                             std::make_pair("salon_2_8_0_2024_05_31_181503_12.mdb", true),
                             std::make_pair("salon_2_8_0_2024_05_31_181503_.mdb", false),
                             std::make_pair("salon_2_8_0_2024_05_31_181503_02.mdb", false),
                             std::make_pair("salon_2_8_0_2024_05_31_181503_2a.mdb", false),
                             std::make_pair("salon_2_8_0_2024_05_31_181503-2.mdb", false),
                             std::make_pair("salon_2_8_0_2024_05_31.mdb", false),
                             std::make_pair("salon_2_8_0_2024_05_31_181503.mdb.x7k2q9.partial", false)})
        EXPECT_EQ(IsAutoBackupName(name.first, "salon_2_8_0"), name.second) << name.first;
}

// Two workstations whose backups fall in the same second: each keeps its complete copy, the
// second under the name with "_2", and the rotation counts both.
TEST_F(BackupTest, BackupsOfOneSecondAllStay)
{
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 18, 15, 3));
    db.Constants().SetConstant("%backup_count%", "5", true);
    for (const char* code : {"1", "2"})
    {
        db.Execute("INSERT INTO [Clients] ([Code], [LastName]) VALUES ('" + wxString(code) + "', '" + Utf8("Иванова") +
                   "')");
        db.Constants().SetConstant("%backup_last_date%", "", true);
        CScripter().RunAutoBackup();
        ASSERT_TRUE(MakeSafetyCopy(wxString()));
    }
    EXPECT_EQ(FilesIn(BackupFolder()),
              (std::vector<wxString>{"COPY_2024_05_31_181503.mdb", "COPY_2024_05_31_181503_2.mdb",
                                     "salon_2_8_0_2024_05_31_181503.mdb", "salon_2_8_0_2024_05_31_181503_2.mdb"}));
    for (const wxString& name : {"COPY_2024_05_31_181503", "salon_2_8_0_2024_05_31_181503"})
    {
        SCOPED_TRACE(name.utf8_string());
        auto first = db::Database::Open(BackupFolder() + "/" + name + ".mdb", db.Password());
        EXPECT_EQ(SelectInt(*first, "SELECT Count(*) FROM [Clients]"), 1);
        auto second = db::Database::Open(BackupFolder() + "/" + name + "_2.mdb", db.Password());
        EXPECT_EQ(SelectInt(*second, "SELECT Count(*) FROM [Clients]"), 2);
    }
}

TEST_F(BackupTest, ASafetyCopyTakenWhileAnotherConnectionWritesIsWholeAndNamedByItsPrefix)
{
    db.Execute("CREATE TABLE [Busy] ([ID] COUNTER PRIMARY KEY, [Text] TEXT(200))");
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        auto second = db::Database::Open(db.GetPath(), db.Password());
        while (!stop)
        {
            second->Execute("INSERT INTO [Busy] ([Text]) VALUES ('" + wxString('x', 150) + "')");
            ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (written < 20)
        std::this_thread::yield();
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 18, 15, 3));
    wxString error;
    const bool made = MakeSafetyCopy(Utf8(kCopyBeforeCompaction), &error);
    const bool second = MakeSafetyCopy(wxString(), &error);
    stop = true;
    writer.join();
    ASSERT_TRUE(made) << error;
    ASSERT_TRUE(second) << error;

    const wxString path = BackupFolder() + "/" + Utf8("ПередСжатиемБД_2024_05_31_181503.mdb");
    auto copy = db::Database::Open(path, db.Password());
    wxString problems;
    EXPECT_TRUE(copy->CheckIntegrity(&problems)) << problems;
    const int rows = SelectInt(*copy, "SELECT Count(*) FROM [Busy]");
    EXPECT_GE(rows, 20);
    EXPECT_EQ(SelectInt(*copy, "SELECT Max(ID) FROM [Busy]"), rows) << "no row comes half";
    EXPECT_TRUE(wxFileExists(BackupFolder() + "/COPY_2024_05_31_181503.mdb"));
}

TEST_F(BackupTest, AFailedSafetyCopyIsToldAndAFailedManualBackupToo)
{
    // A backup folder that cannot be made or written: a file of that name lies there.
    wxFFile(BackupFolder(), "w").Write("not a folder");
    EXPECT_FALSE(EnsureSafetyCopy(Utf8(kCopyBeforeArchive)));
    std::vector<wxString> messages = db.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].StartsWith(Utf8("Не удалось сделать страховочную копию"))) << messages[0];
    // The automatic backup says nothing and keeps its date for the next run.
    db.Constants().SetConstant("%backup_last_date%", "", true);
    CScripter().RunAutoBackup();
    EXPECT_TRUE(db.TakeMessages().empty());
    EXPECT_EQ(Setting("%backup_last_date%"), "");
    wxRemoveFile(BackupFolder());

    wxString suggested, chosen = db.GetFolder() + "/missing/mine.mdb";
    SetBackupPathDialog([&](const wxString& folder, const wxString& name, const wxString& filter, wxString& path) {
        suggested = name;
        EXPECT_EQ(folder, BackupFolder());
        EXPECT_TRUE(filter.Contains("*.mdb"));
        path = chosen;
        return true;
    });
    ole::Clock::SetFixed(ole::DateTime(2024, 5, 31, 18, 15, 3));
    CScripter().BackupDatabase();
    messages = db.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], GetMessageText("scripter/backup/alert"));
    EXPECT_TRUE(messages[1].Contains(chosen)) << messages[1];
    EXPECT_EQ(suggested, "salon_2_8_0_2024_05_31.mdb");

    // Where it can be written the copy is made, and nothing more is said.
    chosen = BackupFolder() + "/mine.mdb";
    CScripter().BackupDatabase();
    EXPECT_EQ(db.TakeMessages().size(), 1u);
    EXPECT_TRUE(wxFileExists(chosen));
    // No means no dialog; without the right nothing is asked.
    suggested.clear();
    db.Responder().Answer(wxString(), ui::IDNO);
    CScripter().BackupDatabase();
    EXPECT_TRUE(suggested.empty());
    db.TakeMessages();
    db.LogInAs("clerk");
    CScripter().BackupDatabase();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    SetBackupPathDialog({});
}

TEST_F(BackupTest, CopyFolderFilesCopiesThePlainFilesOnly)
{
    const wxString source = db.GetFolder() + "/photos", target = db.GetFolder() + "/copied";
    ASSERT_TRUE(wxMkdir(source) && wxMkdir(target) && wxMkdir(source + "/inner"));
    wxFFile(source + "/1.jpg", "w").Write("one");
    wxFFile(source + "/.hidden", "w").Write("h");
    wxFFile(target + "/1.jpg", "w").Write("old");
    CopyFolderFiles(source, target);
    EXPECT_EQ(FilesIn(target), std::vector<wxString>{"1.jpg"});
    wxString text;
    wxFFile(target + "/1.jpg").ReadAll(&text);
    EXPECT_EQ(text, "one");
}

} // namespace
