// Compact and repair on a database of the shipped schema, with a site that does what the program
// does around a reopening and can fail where a test wants: refused while another process has the
// file open or a journal is open, a success that leaves only the compacted file, and failures at
// the swap and at the reopening.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/datetime.h>
#include <wx/filename.h>

#include "app/AppDatabase.h"
#include "app/MessageText.h"
#include "maintenance/Compaction.h"
#include "scripting/MaintenanceDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

class FakeSite : public CCompactionSite
{
public:
    explicit FakeSite(MaintenanceDatabase& database) : m_database(database) {}

    bool HasOpenDocuments() override { return documentsOpen; }
    void CloseDatabase() override
    {
        ++closed;
        m_database.CloseDatabase();
    }
    bool ReopenDatabase() override
    {
        ++reopened;
        return !failReopen && m_database.OpenDatabase();
    }
    void EndProgram() override { ++ended; }
    // Each injected failure happens once: the renames that put things back go through.
    bool RenameFile(const wxString& from, const wxString& to) override
    {
        if (!failRenameTo.empty() && failRenameTo == to)
        {
            failRenameTo.clear();
            return false;
        }
        return CCompactionSite::RenameFile(from, to);
    }
    bool RemoveFile(const wxString& path) override
    {
        if (!failRemove.empty() && failRemove == path)
        {
            failRemove.clear();
            return false;
        }
        return CCompactionSite::RemoveFile(path);
    }

    bool documentsOpen = false;
    bool failReopen = false;
    wxString failRenameTo;
    wxString failRemove;
    int closed = 0;
    int reopened = 0;
    int ended = 0;

private:
    MaintenanceDatabase& m_database;
};

class CompactionTest : public testing::Test
{
protected:
    CompactionTest()
    {
        db.Execute("CREATE TABLE [Bulk] ([ID] COUNTER PRIMARY KEY, [Text] MEMO)");
        db::Transaction transaction(db.Get());
        for (int i = 0; i < 400; ++i)
            db.Execute("INSERT INTO [Bulk] ([Text]) VALUES ('" + wxString('z', 2000) + "')");
        transaction.Commit();
        db.Execute("DELETE * FROM [Bulk] WHERE [ID] > 20");
        db.TakeMessages();
    }

    void Compact() { CompactDatabase(site, db.GetPath(), db.Password()); }

    std::set<wxString> FilesBesideTheDatabase() const
    {
        std::set<wxString> names;
        wxDir dir(db.GetFolder());
        wxString name;
        for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name))
            names.insert(name);
        return names;
    }

    int SafetyCopies() const
    {
        wxArrayString found;
        wxDir::GetAllFiles(db.GetFolder() + "/backup", &found, Utf8("ПередСжатиемБД_*.mdb"), wxDIR_FILES);
        return int(found.size());
    }

    MaintenanceDatabase db;
    FakeSite site{db};
};

TEST_F(CompactionTest, ASuccessLeavesOnlyTheCompactedFileWithTheSameRows)
{
    const wxULongLong before = wxFileName::GetSize(db.GetPath());
    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/compact-isdone") + "\n" +
                                                       GetMessageText("common/advice-to-restart")});
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(GetAppDatabase(), &db.Get());
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Bulk]"), 20);
    EXPECT_EQ(GetMessageText("common/not-data"), Utf8("нет данных")) << "the texts read the new file";
    EXPECT_LT(wxFileName::GetSize(db.GetPath()), before);
    EXPECT_EQ(FilesBesideTheDatabase(), (std::set<wxString>{"salon_2_8_0.mdb", "salon_2_8_0.mdb.users"}))
        << "no parked file, no numbered copy";
    EXPECT_EQ(SafetyCopies(), 1);
    EXPECT_EQ(site.ended, 0);
}

// Another workstation has the file open, by its own name or by another one (a link to the file
// from another folder, a link to its folder): the compaction is refused and the program goes on.
TEST_F(CompactionTest, RefusedWhileAnotherProcessHasTheFileOpen)
{
    testsupport::TempFolder elsewhere;
    const wxString toFile = elsewhere.File("salon-link.mdb"), toFolder = elsewhere.File("share");
    ASSERT_EQ(symlink(db.GetPath().utf8_str(), toFile.utf8_str()), 0);
    ASSERT_EQ(symlink(db.GetFolder().utf8_str(), toFolder.utf8_str()), 0);
    for (const wxString& name : {db.GetPath(), toFile, toFolder + "/salon_2_8_0.mdb"})
    {
        SCOPED_TRACE(name.utf8_string());
        int ready[2], release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t child = fork();
        if (child == 0)
        {
            // The program's own marks of use stay with the program: only the other process's
            // open of the file may keep the compaction away.
            for (int descriptor = 3; descriptor < 1024; ++descriptor)
                if (descriptor != ready[1] && descriptor != release[0])
                    close(descriptor);
            int code = 1;
            try
            {
                auto other = db::Database::Open(name, db.Password());
                code = 0;
                char byte = 1;
                (void)!write(ready[1], &byte, 1);
                (void)!read(release[0], &byte, 1);
            }
            catch (...)
            {
            }
            _exit(code);
        }
        close(ready[1]);
        close(release[0]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other process has the file open";

        Compact();
        EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/compact-db-in-use")});
        ASSERT_TRUE(db.IsOpen()) << "the program goes on with its file";
        EXPECT_EQ(db.Int("SELECT Count(*) FROM [Bulk]"), 20);
        EXPECT_EQ(FilesBesideTheDatabase().count("salon_2_8_0-1.mdb"), 0u);
        close(release[1]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        close(ready[0]);
    }

    // A second connection of this very process counts as well (the SMS sender has one).
    auto sender = db::Database::Open(db.GetPath(), db.Password());
    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/compact-db-in-use")});
}

// The program reached its file through a link: the compacted copy takes the place of the file
// itself, and the link still leads to it.
TEST_F(CompactionTest, ThroughALinkTheFileItselfIsCompacted)
{
    testsupport::TempFolder elsewhere;
    const wxString link = elsewhere.File("salon-link.mdb");
    ASSERT_EQ(symlink(db.GetPath().utf8_str(), link.utf8_str()), 0);
    const wxULongLong before = wxFileName::GetSize(db.GetPath());
    CompactDatabase(site, link, db.Password());
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/compact-isdone") + "\n" +
                                                       GetMessageText("common/advice-to-restart")});
    struct stat name = {};
    ASSERT_EQ(lstat(link.utf8_str(), &name), 0);
    EXPECT_TRUE(S_ISLNK(name.st_mode)) << "the link stays a link";
    EXPECT_LT(wxFileName::GetSize(db.GetPath()), before);
    EXPECT_TRUE(db::SameFile(link, db.GetPath()));
    EXPECT_EQ(FilesBesideTheDatabase(), (std::set<wxString>{"salon_2_8_0.mdb", "salon_2_8_0.mdb.users"}));
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Bulk]"), 20);
}

TEST_F(CompactionTest, RefusedWithAJournalOpenAfterTheSafetyCopyAndWithoutTheRight)
{
    site.documentsOpen = true;
    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/some-childw-open")});
    EXPECT_EQ(site.closed, 0) << "nothing was closed";
    EXPECT_EQ(SafetyCopies(), 1);

    site.documentsOpen = false;
    db.LogInAs("clerk");
    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    EXPECT_EQ(site.closed, 0);
    EXPECT_EQ(SafetyCopies(), 1);
}

TEST_F(CompactionTest, AFailureAtTheSwapLeavesTheProgramOnItsOriginalFile)
{
    const wxString original = db.GetPath();
    // The copy cannot take the file's name.
    site.failRenameTo = original;
    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/rename-error")});
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Bulk]"), 20);
    EXPECT_EQ(FilesBesideTheDatabase(), (std::set<wxString>{"salon_2_8_0.mdb", "salon_2_8_0.mdb.users"}));
    // A copy left by an earlier run keeps its name: the next one takes the next number.
    wxCopyFile(original, db.GetFolder() + "/salon_2_8_0-1.mdb");
    EXPECT_EQ(FindCompactedName(original), db.GetFolder() + "/salon_2_8_0-2.mdb");
    EXPECT_EQ(FindCompactedName(db.GetFolder() + "/noext"), db.GetFolder() + "/noext-1");
}

// A site whose process is killed just before or just after one of its file operations.
class KilledSite : public FakeSite
{
public:
    KilledSite(MaintenanceDatabase& database, int killAt) : FakeSite(database), m_killAt(killAt) {}

    bool RenameFile(const wxString& from, const wxString& to) override
    {
        Step();
        const bool done = FakeSite::RenameFile(from, to);
        Step();
        return done;
    }
    bool RemoveFile(const wxString& path) override
    {
        Step();
        const bool done = FakeSite::RemoveFile(path);
        Step();
        return done;
    }

private:
    void Step()
    {
        if (m_step++ == m_killAt)
            raise(SIGKILL);
    }
    int m_killAt;
    int m_step = 0;
};

// Killed at any step of the swap, the compaction leaves a database under the file's name with
// every row: the next start finds it.
TEST_F(CompactionTest, AKilledCompactionLeavesTheDatabaseUnderItsName)
{
    bool finished = false;
    for (int killAt = 0; !finished && killAt < 12; ++killAt)
    {
        SCOPED_TRACE(killAt);
        db.CloseDatabase();
        const pid_t child = fork();
        if (child == 0)
        {
            if (!db.OpenDatabase())
                _exit(2);
            KilledSite killed(db, killAt);
            CompactDatabase(killed, db.GetPath(), db.Password());
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        finished = WIFEXITED(status);
        EXPECT_TRUE(finished ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_TRUE(wxFileName::FileExists(db.GetPath())) << "killed at step " << killAt;
        ASSERT_TRUE(db.OpenDatabase());
        EXPECT_EQ(db.Int("SELECT Count(*) FROM [Bulk]"), 20);
        EXPECT_EQ(FilesBesideTheDatabase().count("salon_2_8_0.mdb.tmp"), 0u);
    }
    EXPECT_TRUE(finished) << "the compaction ran to its end once no step was killed";
}

// What killed runs left half written beside the file goes at the next compaction; a copy that a
// connection is writing now stays.
TEST_F(CompactionTest, LeftoversOfKilledCopiesAreRemovedAtTheNextCompaction)
{
    const wxString folder = db.GetFolder() + "/";
    for (const char* name : {"salon_2_8_0-7.mdb.compacting", "salon_2_8_0-7.mdb.compacting-journal",
                             "salon_2_8_0-9.mdb.compacting-journal", "other-3.mdb.compacting"})
    {
        wxFile(folder + name, wxFile::write).Write("half");
        // Left a while ago: a file just made may be a copy a moment before its mark.
        const wxDateTime then = wxDateTime::Now() - wxTimeSpan::Minute();
        wxFileName(folder + name).SetTimes(&then, &then, nullptr);
    }
    auto writing = db::Database::Create(folder + "salon_2_8_0-8.mdb.compacting", "k");
    writing->Execute("CREATE TABLE [Rows] ([ID] LONG)");
    writing->BeginTrans();
    writing->Execute("INSERT INTO [Rows] ([ID]) VALUES (1)");

    Compact();
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("common/compact-isdone") + "\n" +
                                                       GetMessageText("common/advice-to-restart")});
    const std::set<wxString> files = FilesBesideTheDatabase();
    for (const char* gone : {"salon_2_8_0-7.mdb.compacting", "salon_2_8_0-7.mdb.compacting-journal",
                             "salon_2_8_0-9.mdb.compacting-journal"})
        EXPECT_EQ(files.count(gone), 0u) << gone;
    EXPECT_EQ(files.count("salon_2_8_0-8.mdb.compacting"), 1u) << "written now";
    EXPECT_EQ(files.count("other-3.mdb.compacting"), 1u) << "another file's";
    writing->Rollback();
}

TEST_F(CompactionTest, WhenTheFileCannotBeOpenedAgainTheProgramSaysSoAndEnds)
{
    site.failReopen = true;
    const wxString said = GetMessageText("common/compact-reopen-failed");
    Compact();
    // Shown while no message texts can be read any more: fetched before the store closed.
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{said});
    EXPECT_NE(said, "common/compact-reopen-failed");
    EXPECT_EQ(site.ended, 1);
}

} // namespace
