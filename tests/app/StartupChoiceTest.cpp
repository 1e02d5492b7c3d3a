// The start-up choice without its window: which database files it offers and what each choice
// does to the constants and the title.
#include <gtest/gtest.h>

#include <unistd.h>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "app/StartupChoice.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(StartupChoiceTest, OffersTheOtherDatabaseFilesOfTheFolder)
{
    const testsupport::TempFolder temp("startup");
    const wxString& folder = temp.GetPath();
    // The names are written out of order, with the open database and a text file among them. The
    // expected list therefore shows that the open database and files of another extension are left
    // out, that names come back without their folder, and that a.mdb precedes b.mdb although it
    // was written later.
    for (const char* name : {"salon.mdb", "b.mdb", "a.mdb", "notes.txt"})
        wxFFile(folder + "/" + name, "w").Write("x");

    EXPECT_EQ(ListStartupImportFiles(folder, folder + "/salon.mdb"),
              (std::vector<wxString>{"a.mdb", "b.mdb"}));
    // The open database is told by its path without regard to case, however it was written.
    EXPECT_EQ(ListStartupImportFiles(folder, folder + "/./SALON.MDB"),
              (std::vector<wxString>{"a.mdb", "b.mdb"}));
    // Nor is it offered when the program reaches the folder by a link and the file by its own
    // path, or the other way round: the same file is the same database.
    const wxString link = folder + "/through";
    // The link lies inside the folder and points back at it, so through/salon.mdb and salon.mdb
    // are two paths to one file. Comparing the path texts alone would offer the open database for
    // import. Without the link the next two checks would prove nothing, hence the assertion.
    ASSERT_EQ(::symlink(folder.fn_str(), link.fn_str()), 0);
    EXPECT_EQ(ListStartupImportFiles(link, folder + "/salon.mdb"), (std::vector<wxString>{"a.mdb", "b.mdb"}));
    EXPECT_EQ(ListStartupImportFiles(folder, link + "/salon.mdb"), (std::vector<wxString>{"a.mdb", "b.mdb"}));
    // Only the open database, the text file and the link remain, so the list must be empty.
    wxRemoveFile(folder + "/a.mdb");
    wxRemoveFile(folder + "/b.mdb");
    EXPECT_TRUE(ListStartupImportFiles(folder, folder + "/salon.mdb").empty());
}

// Replaces the operations behind a choice with lambdas that append to one log, so a test can
// compare which steps ran, with what arguments and in what order.
class StartupChoiceApplyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The services are given by position. Just the first two, delete and import, report a
        // result, and both return m_succeed, so a single flag makes either one fail.
        SetStartupChoiceServices({
            [this] { m_log.push_back("delete"); return m_succeed; },
            [this](const wxString& path) { m_log.push_back("import " + path); return m_succeed; },
            [this](const wxString& key, const wxString& value) {
                m_log.push_back("set " + key + "=" + value);
            },
            [this] { m_log.push_back("reload"); },
            [this](const wxString& title) { m_log.push_back("title " + title); },
            [this] { m_log.push_back("update title"); },
        });
    }
    // The lambdas hold this, so they must be dropped before the fixture is destroyed; otherwise
    // the next call would reach a dead object.
    void TearDown() override { SetStartupChoiceServices({}); }

    bool m_succeed = true;
    std::vector<wxString> m_log;
    ui::TestResponder m_responder;
    // Declared after m_responder because it is built from it, and members are destroyed in reverse
    // order.
    ui::ScopedHost m_host{m_responder};
};

TEST_F(StartupChoiceApplyTest, EachChoiceDoesItsStepsInOrder)
{
    const struct
    {
        StartupChoice choice;
        const char* path;
        bool succeed;
        // The expected return value: true lets the start-up choice close, false keeps it open. A
        // failed delete logs "delete" alone, so %is_demo_data% is left as it was.
        bool closes;
        std::vector<wxString> log;
    } cases[] = {
        {StartupChoice::KeepDemoData, "", true, true, {}},
        {StartupChoice::DeleteDemoData, "", true, true,
         {"delete", "set %is_demo_data%=False", "title " + ui::LoadString(100), "set %apptitle%="}},
        {StartupChoice::DeleteDemoData, "", false, false, {"delete"}},
        {StartupChoice::ImportDatabase, "/data/old.mdb", true, true,
         {"import /data/old.mdb", "reload", "update title", "set %is_demo_data%=False"}},
        {StartupChoice::ImportDatabase, "", false, false, {"import "}},
    };
    for (const auto& c : cases)
    {
        // One fixture serves all the cases, so the log must be emptied and the result set before
        // each call.
        m_log.clear();
        m_succeed = c.succeed;
        EXPECT_EQ(ApplyStartupChoice(c.choice, c.path), c.closes) << static_cast<int>(c.choice);
        EXPECT_EQ(m_log, c.log) << static_cast<int>(c.choice);
    }
    // Even the failing cases ask the user nothing.
    EXPECT_TRUE(m_responder.GetQuestions().empty());
}

TEST_F(StartupChoiceApplyTest, NothingChosenAsksToChooseAndStays)
{
    EXPECT_FALSE(ApplyStartupChoice(StartupChoice::None, wxString()));
    // An assertion, since the next line reads element 0.
    ASSERT_EQ(m_responder.GetQuestions().size(), 1u);
    EXPECT_EQ(m_responder.GetQuestions()[0].text,
              wxString::FromUTF8("Вы должны выбрать хотя бы один пункт меню!"));
    EXPECT_TRUE(m_log.empty());
}

TEST(StartupChoiceWithoutServicesTest, MissingOperationsCountAsFailed)
{
    // A plain TEST, so no fixture supplies services. Delete and import then return false, while
    // keeping the data needs no operation and still succeeds.
    SetStartupChoiceServices({});
    EXPECT_FALSE(ApplyStartupChoice(StartupChoice::DeleteDemoData, wxString()));
    EXPECT_FALSE(ApplyStartupChoice(StartupChoice::ImportDatabase, wxString()));
    EXPECT_TRUE(ApplyStartupChoice(StartupChoice::KeepDemoData, wxString()));
}

} // namespace
