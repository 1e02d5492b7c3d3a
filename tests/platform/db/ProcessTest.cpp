// Two processes on one file: what one changes, or leaves behind when it is killed, as the other
// finds it. The other process is this test program again, running the job ChildProcess.Job
// names in VELMORA_DB_CHILD.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>

#include "TestDatabase.h"

extern char** environ;

using dbtest::CodeOf;
using dbtest::kPassword;
using dbtest::Number;
using OpenType = db::Recordset::OpenType;

namespace {

const char* const kChildVariable = "VELMORA_DB_CHILD";

// Starts this program as the child running `job` with `argument`; more variables as NAME=value.
pid_t StartChild(const std::string& job, const std::string& argument, std::vector<std::string> variables = {})
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    std::vector<std::string> words{self, "--gtest_filter=ChildProcess.Job", "--gtest_brief=1"};
    variables.push_back(std::string(kChildVariable) + "=" + job + "\n" + argument);
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(kChildVariable, 0) != 0)
            variables.push_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // The child's report goes nowhere; a failure shows in its exit status (and on stderr).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    EXPECT_EQ(0, posix_spawn(&child, self, &actions, nullptr, argv.data(), envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

bool Finished(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeClients(db::Database& database, int rows, int padding)
{
    database.Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50), [FirstName] TEXT(50), "
                     "[Phone] TEXT(20), [Notes] MEMO)");
    database.BeginTrans();
    const wxString notes = wxString(wxUniChar(0x0416), padding);
    for (int i = 0; i < rows; ++i)
        database.Execute(wxString::Format("INSERT INTO [Clients] ([LastName], [FirstName], [Phone], [Notes]) "
                                          "VALUES ('Last%d', 'First%d', '+7 %d', '%s')",
                                          i, i, i, notes));
    database.CommitTrans();
}

} // namespace

// What the other process does.
TEST(ChildProcess, Job)
{
    const char* request = std::getenv(kChildVariable);
    if (!request)
        GTEST_SKIP() << "run by the two-process tests";
    const std::string text = request;
    const std::string job = text.substr(0, text.find('\n'));
    const wxString path = wxString::FromUTF8(text.substr(text.find('\n') + 1));
    if (job == "change-schema")
    {
        // The second column goes and comes back last, under the same name with other values.
        auto database = db::Database::Open(path, kPassword);
        database->Execute("ALTER TABLE [Clients] DROP COLUMN [LastName]");
        database->Execute("ALTER TABLE [Clients] ADD COLUMN [LastName] TEXT(50)");
        database->Execute("UPDATE [Clients] SET [LastName] = 'Moved' & [ID]");
    }
    else if (job == "rename")
        db::Database::Open(path, kPassword)->Execute("UPDATE [Clients] SET [LastName] = 'Renamed' WHERE [ID] = 2");
    else if (job == "compact")
        db::Database::Compact(path, path + ".compacted", kPassword);
    else if (job == "open")
        db::Database::Open(path, kPassword);
    else if (job == "hold")
    {
        // Keeps the file open, with a mark of presence named "holder", until the parent asks it to
        // end (or a minute has passed).
        auto database = db::Database::Open(path, kPassword);
        const db::PresenceMark presence(path, "holder");
        std::fclose(std::fopen((path + ".held").utf8_str(), "wb"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!wxFileName::FileExists(path + ".release") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    else
        FAIL() << "no such job: " << job;
}

// One process changes a table's columns; the other's next open shows each value under its own
// name, whatever its statements were prepared with before.
TEST(TwoProcesses, ASchemaChangeIsSeenByTheOthersNextOpen)
{
    dbtest::DatabaseFixture f;
    MakeClients(f.Db(), 3, 1);
    const wxString sql = "SELECT * FROM [Clients] WHERE [ID] = 2";
    for (OpenType type : {OpenType::Dynaset, OpenType::Snapshot, OpenType::ForwardOnly})
    {
        db::Recordset set(f.Db());
        set.Open(type, sql);
        ASSERT_EQ("Last1", set.GetFieldValue("LastName").GetText());
    }
    ASSERT_TRUE(Finished(StartChild("change-schema", f.Path().utf8_string())));
    for (OpenType type : {OpenType::Dynaset, OpenType::Snapshot, OpenType::ForwardOnly})
    {
        db::Recordset set(f.Db());
        set.Open(type, sql);
        ASSERT_EQ(5, set.GetFieldCount());
        EXPECT_EQ("Moved2", set.GetFieldValue("LastName").GetText());
        EXPECT_EQ("First1", set.GetFieldValue("FirstName").GetText());
        EXPECT_EQ("+7 1", set.GetFieldValue("Phone").GetText());
        EXPECT_EQ("LastName", set.GetFieldInfo(4).name);
    }
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, sql);
    set.Edit();
    set.SetFieldValue("Phone", ole::Variant(wxString("+7 2")));
    set.Update();
    EXPECT_EQ("First1", dbtest::Value(f.Db(), "SELECT [FirstName] FROM [Clients] WHERE [ID] = 2").GetText());
    EXPECT_EQ("+7 2", dbtest::Value(f.Db(), "SELECT [Phone] FROM [Clients] WHERE [ID] = 2").GetText());
}

// A row another process changed is read as it is now when this one moves onto it one row at a
// time, though it was read with the row before.
TEST(TwoProcesses, AChangeIsSeenByTheOthersNextMove)
{
    dbtest::DatabaseFixture f;
    MakeClients(f.Db(), 3, 1);
    db::Recordset set(f.Db());
    set.Open(OpenType::Dynaset, "SELECT * FROM [Clients] ORDER BY [ID]");
    ASSERT_EQ("Last0", set.GetFieldValue("LastName").GetText());
    ASSERT_TRUE(Finished(StartChild("rename", f.Path().utf8_string())));
    set.MoveNext();
    EXPECT_EQ("Renamed", set.GetFieldValue("LastName").GetText());
}

// A process killed while it compacts leaves the source as it was and no file that opens.
TEST(TwoProcesses, AWriterKilledDuringCompactLeavesNoFileThatOpens)
{
    dbtest::DatabaseFixture f;
    MakeClients(f.Db(), 20000, 400);
    f.Db().Close();
    const wxString target = f.Path() + ".compacted", partial = target + ".compacting";
    const pid_t child = StartChild("compact", f.Path().utf8_string());
    // Killed once the copy is under way: its file has pages in it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && !wxFileName::FileExists(target) &&
           !(wxFileName::FileExists(partial) && wxFileName::GetSize(partial) > 65536))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(wxFileName::FileExists(target)) << "the copy finished before it could be stopped";
    ASSERT_TRUE(WIFSIGNALED(status));

    auto source = db::Database::Open(f.Path(), kPassword);
    EXPECT_EQ(20000, Number(*source, "SELECT Count(*) FROM [Clients]"));
    source.reset();
    if (wxFileName::FileExists(partial))
    {
        EXPECT_NE(0, CodeOf([&] { db::Database::Open(partial, kPassword); })) << "what was left does not open";
    }
    // The next compact goes through.
    db::Database::Compact(f.Path(), target, kPassword);
    auto copy = db::Database::Open(target, kPassword);
    EXPECT_EQ(20000, Number(*copy, "SELECT Count(*) FROM [Clients]"));
}

// The encryption check of a process killed during it leaves scratch files named after that
// process; the next process to start removes them.
TEST(TwoProcesses, TheNextStartRemovesScratchFilesOfAProcessKilledInItsCheck)
{
    dbtest::DatabaseFixture f;
    f.Db().Close();
    dbtest::TempFolder temporary;
    // A process number that is certainly gone: a child that has ended.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const wxString stale = temporary.File(wxString::Format("velmora-cipher-check-%ld-Ab12Cd", static_cast<long>(gone)));
    std::fclose(std::fopen(stale.utf8_str(), "wb"));
    const wxString living = temporary.File(wxString::Format("velmora-cipher-check-%ld-Ef34Gh", static_cast<long>(getpid())));
    std::fclose(std::fopen(living.utf8_str(), "wb"));

    ASSERT_TRUE(Finished(StartChild("open", f.Path().utf8_string(), {"TMPDIR=" + temporary.GetPath().utf8_string()})));
    EXPECT_FALSE(wxFileName::FileExists(stale));
    EXPECT_TRUE(wxFileName::FileExists(living)) << "a running process's file stays";
    wxArrayString left;
    wxDir::GetAllFiles(temporary.GetPath(), &left, "velmora-cipher-check-*", wxDIR_FILES);
    EXPECT_EQ(1u, left.size()) << "the check removes its own";
}

// Exclusive use of a file (what a compaction takes) is refused while any connection has the file
// open: another of this process, or one of another process, however that one ends; and while it
// is held no connection opens the file.
TEST(TwoProcesses, ExclusiveUseIsRefusedWhileAnyConnectionHasTheFileOpen)
{
    dbtest::DatabaseFixture f;
    EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse use(f.Path()); })) << "the fixture's own connection";
    auto second = db::Database::Open(f.Path(), kPassword);
    f.Db().Close();
    EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse use(f.Path()); })) << "a second connection";
    second.reset();
    {
        db::ExclusiveUse use(f.Path());
        EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::Database::Open(f.Path(), kPassword); }));
        EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse again(f.Path()); }));
    }

    const pid_t child = StartChild("hold", f.Path().utf8_string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wxFileName::FileExists(f.Path() + ".held") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse use(f.Path()); })) << "another process";
    std::fclose(std::fopen((f.Path() + ".release").utf8_str(), "wb"));
    EXPECT_TRUE(Finished(child));
    // The mark goes with the process, even one that is killed.
    EXPECT_EQ(0, CodeOf([&] { db::ExclusiveUse use(f.Path()); }));
    wxRemoveFile(f.Path() + ".held");
    wxRemoveFile(f.Path() + ".release");
    const pid_t killed = StartChild("hold", f.Path().utf8_string());
    while (!wxFileName::FileExists(f.Path() + ".held") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    EXPECT_EQ(0, CodeOf([&] { db::ExclusiveUse use(f.Path()); }));
}

namespace {

// Waits until the child started with the "hold" job on that name has the file open.
void WaitUntilHeld(const wxString& name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wxFileName::FileExists(name + ".held") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// A workstation that reached the file through a link (to the file, from another folder; or to its
// folder) marks the file itself: the others see its use and its presence under the file's own name,
// and the file is not taken from it for a compaction.
TEST(TwoProcesses, AFileReachedThroughALinkIsMarkedAsTheFileItself)
{
    dbtest::DatabaseFixture f;
    f.Db().Close();
    dbtest::TempFolder elsewhere;
    const wxString toFile = elsewhere.File("salon-link.mdb"), toFolder = elsewhere.File("share");
    ASSERT_EQ(0, symlink(f.Path().utf8_str(), toFile.utf8_str()));
    ASSERT_EQ(0, symlink(f.Folder().GetPath().utf8_str(), toFolder.utf8_str()));
    for (const wxString& name : {toFile, toFolder + "/salon.mdb"})
    {
        const pid_t child = StartChild("hold", name.utf8_string());
        WaitUntilHeld(name);
        EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse use(f.Path()); })) << name;
        EXPECT_TRUE(db::PresenceMark::IsPresent(f.Path(), "holder")) << name;
        EXPECT_TRUE(db::PresenceMark::IsPresent(name, "holder")) << name;
        std::fclose(std::fopen((name + ".release").utf8_str(), "wb"));
        EXPECT_TRUE(Finished(child));
        EXPECT_FALSE(db::PresenceMark::IsPresent(f.Path(), "holder")) << name;
        EXPECT_EQ(0, CodeOf([&] { db::ExclusiveUse use(f.Path()); })) << name;
        wxRemoveFile(name + ".held");
        wxRemoveFile(name + ".release");
    }
}

// On a salon's shared folder (the folder and the file writable by all) another OS user opens the
// file after the first one made its mark file: its mark of presence is held and seen, and once
// nobody has the file open it may take it alone, as a compaction does.
TEST(TwoProcesses, AnotherUserMarksTheFileTheFirstOneMarked)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a process of another user is started by root only";
    const uid_t other = 65534;
    const mode_t umaskBefore = umask(022);
    dbtest::DatabaseFixture f;
    f.Db().Close();
    ASSERT_EQ(0, chmod(f.Folder().GetPath().utf8_str(), 0777));
    ASSERT_EQ(0, chmod(f.Path().utf8_str(), 0666));
    // The first workstation to open the file makes its mark file.
    wxRemoveFile(f.Path() + ".users");
    db::Database::Open(f.Path(), kPassword);
    umask(umaskBefore);

    int ready[2], release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        close(release[1]);
        try
        {
            if (setgid(other) != 0 || setuid(other) != 0)
                _exit(2);
            {
                auto database = db::Database::Open(f.Path(), kPassword);
                const db::PresenceMark presence(f.Path(), "other user");
                const char held = presence.IsHeld() ? 1 : 0;
                char byte = 0;
                if (write(ready[1], &held, 1) != 1 || read(release[0], &byte, 1) < 0)
                    _exit(3);
            }
            const db::ExclusiveUse alone(f.Path());
            _exit(0);
        }
        catch (...)
        {
            _exit(1);
        }
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    ASSERT_EQ(1, read(ready[0], &held, 1)) << "the other user's process did not open the file";
    close(ready[0]);
    EXPECT_EQ(1, held) << "its mark of presence";
    EXPECT_TRUE(db::PresenceMark::IsPresent(f.Path(), "other user"));
    {
        // The first user at work beside it.
        auto first = db::Database::Open(f.Path(), kPassword);
        EXPECT_EQ(db::kErrorInUse, CodeOf([&] { db::ExclusiveUse use(f.Path()); }));
    }
    close(release[1]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user takes the file alone";
    EXPECT_FALSE(db::PresenceMark::IsPresent(f.Path(), "other user"));
}
