// An import from another database killed part-way, and the next start of the program on the file in
// a process of its own. The other file is a copy of the salon's (the same salt and password, as a
// backup of the salon's file or the release's shipped database is): the start shows its window
// however the import was killed, removes the links it left and says so, and finishes an import
// that had carried its tables over, or says plainly that it could not and how to repeat it.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/db/Database.h"
#include "scripting/Import.h"
#include "scripting/Scripter.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/TestDatabase.h"

namespace {

using testsupport::TestDatabase;

// Dies at the n-th time the progress shows a text: the import's steps say where they are there.
class KillingResponder : public ui::TestResponder
{
public:
    wxString killAtText;
    int killAtCount = 0;

    void SetProgressText(const wxString& text) override
    {
        if (!killAtText.empty() && text == killAtText && --killAtCount == 0)
            raise(SIGKILL);
        TestResponder::SetProgressText(text);
    }
};

struct KillPoint
{
    const char* name;
    const char* progressKey;
    int occurrence;
};

// The transport's first table done, inside its transaction: every link made, nothing committed.
const KillPoint kAfterTheLinks{"after the links, in the transport", "scripter/transport/pr0", 2};
// The tables committed; the fix-ups, the definitions' last steps and the photos not run.
const KillPoint kBeforeTheFixUps{"between the transport's commit and the fix-ups", "scripter/transport/pr80", 1};

class KilledImport : public testing::Test
{
protected:
    KilledImport()
    {
        auto responder = std::make_unique<KillingResponder>();
        m_killer = responder.get();
        m_salon.CopyDemonstration();
        m_source = m_salon.File("older.mdb");
        wxCopyFile(m_salon.GetPath(), m_source);
        {
            // An installation in use: no demonstration data, the sale lines of its older release
            // without their accounting dates, which the fix-ups fill in.
            auto older = db::Database::Open(m_source, GetDatabasePassword());
            older->Execute("UPDATE Constants SET [Value]='False' WHERE Name='%is_demo_data%'");
            older->Execute("UPDATE Sales SET AccountingDate=Null");
        }
        m_salon.Install(TestDatabase::kTexts | TestDatabase::kLoadedConstants | TestDatabase::kHost, wxString(),
                        wxString(), std::move(responder));
        m_linesWithoutDate = Count("SELECT Count(*) FROM Sales WHERE IsNull(AccountingDate)");
        m_sourceLines = SelectInt(*db::Database::Open(m_source, GetDatabasePassword()), "SELECT Count(*) FROM Sales");
        for (const char* key : {"scripter/transport/leftover-links", "scripter/transport/interrupted-before",
                                "scripter/transport/interrupted-finished", "scripter/transport/interrupted-unfinished"})
            m_texts[key] = GetMessageText(key);
        // Nothing of the file is open in this process while another works on it.
        m_salon.CloseFile();
    }

    // The start-up form of the import in a process of its own, killed at the point.
    void KillImportAt(const KillPoint& point)
    {
        const testsupport::ChildEnd end = testsupport::RunInChild([&] {
            if (!m_salon.ReopenFile(GetDatabasePassword()))
                return 2;
            m_killer->killAtText = GetMessageText(point.progressKey);
            m_killer->killAtCount = point.occurrence;
            CScripter().ImportDatabase(m_source, true);
            return 0;
        });
        ASSERT_EQ(end.signal, SIGKILL) << "not killed " << point.name << ": " << end.status;
    }

    // The next start, as the salon's administrator.
    testsupport::ProgramOutput Start()
    {
        return testsupport::RunVelmora(m_program, "login=admin password=" + GetDemoPassword(), m_salon.GetPath());
    }

    int Count(const wxString& sql)
    {
        return SelectInt(*db::Database::Open(m_salon.GetPath(), GetDatabasePassword()), sql);
    }

    std::vector<wxString> Links()
    {
        std::vector<wxString> links;
        auto database = db::Database::Open(m_salon.GetPath(), GetDatabasePassword());
        for (const wxString& name : database->GetTableNames())
            if (database->IsLinkedTable(name))
                links.push_back(name);
        return links;
    }

    // Whether the run showed the message: every fixed part of its text, around what fills it.
    bool Shown(const testsupport::ProgramOutput& run, const char* key)
    {
        wxString text = m_texts[key];
        text.Replace("%s", "\n");
        for (const wxString& part : wxSplit(text, '\n', '\0'))
            if (!run.output.Contains(part))
                return false;
        return run.output.Contains("message: " + text.BeforeFirst('\n'));
    }

    TestDatabase m_salon{"killedimport"};
    testsupport::TempFolder m_program{"killedimport-program"};
    KillingResponder* m_killer = nullptr;
    wxString m_source;
    int m_linesWithoutDate = 0;
    int m_sourceLines = 0;
    std::map<wxString, wxString> m_texts; // the message texts it looks for, read while the file was open
};

// Killed with every link made and the tables half carried over: the start removes the links and
// says that the import did not carry its data; the file is the demonstration database it was.
TEST_F(KilledImport, KilledInTheTransportTheStartRemovesItsLinksAndSaysNothingCame)
{
    KillImportAt(kAfterTheLinks);
    ASSERT_FALSE(Links().empty()) << "the killed import left its links";

    const testsupport::ProgramOutput run = Start();
    EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
    EXPECT_TRUE(Shown(run, "scripter/transport/leftover-links")) << run.output;
    EXPECT_TRUE(Shown(run, "scripter/transport/interrupted-before")) << run.output;
    EXPECT_TRUE(run.output.Contains("dialog: CStartupDlg")) << run.output;
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(Count("SELECT Count(*) FROM ImportsUnderWay"), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM Constants WHERE Name='%is_demo_data%' AND [Value]='True'"), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM Sales WHERE IsNull(AccountingDate)"), m_linesWithoutDate);
}

// Killed once the tables were committed: the start finishes the import (the sale lines get their
// accounting dates) and says so; the file holds the other file's data and no demonstration data.
TEST_F(KilledImport, KilledBeforeTheFixUpsTheStartFinishesTheImport)
{
    KillImportAt(kBeforeTheFixUps);
    ASSERT_EQ(Count("SELECT Count(*) FROM Sales WHERE IsNull(AccountingDate)"), m_sourceLines)
        << "the tables came without their fix-ups";

    const testsupport::ProgramOutput run = Start();
    // Signed in still, after the import's new constants were read.
    EXPECT_TRUE(run.output.Contains("started: ") && run.output.Contains("| login: admin\n")) << run.output;
    EXPECT_TRUE(Shown(run, "scripter/transport/leftover-links")) << run.output;
    EXPECT_TRUE(Shown(run, "scripter/transport/interrupted-finished")) << run.output;
    EXPECT_FALSE(run.output.Contains("dialog: CStartupDlg")) << run.output;
    EXPECT_TRUE(Links().empty());
    EXPECT_EQ(Count("SELECT Count(*) FROM ImportsUnderWay"), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM Sales"), m_sourceLines);
    EXPECT_EQ(Count("SELECT Count(*) FROM Sales WHERE IsNull(AccountingDate)"), 0);
}

// The same, but the other file is gone by the next start: the import cannot be finished, and the
// start says so and names the safety copy to repeat it from.
TEST_F(KilledImport, KilledBeforeTheFixUpsWithTheOtherFileGoneTheStartSaysHowToRepeatIt)
{
    KillImportAt(kBeforeTheFixUps);
    ASSERT_TRUE(wxRemoveFile(m_source));

    const testsupport::ProgramOutput run = Start();
    EXPECT_TRUE(run.output.Contains("started: ")) << run.output;
    EXPECT_TRUE(Shown(run, "scripter/transport/interrupted-unfinished")) << run.output;
    wxArrayString copies;
    wxDir::GetAllFiles(m_salon.File("backup"), &copies, wxString::FromUTF8("ПередПереносомДанных_*.mdb"), wxDIR_FILES);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(run.output.Contains(copies[0])) << run.output;
    EXPECT_EQ(Count("SELECT Count(*) FROM ImportsUnderWay"), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM Sales WHERE IsNull(AccountingDate)"), m_sourceLines);
}

} // namespace
