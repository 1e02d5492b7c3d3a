// A salon's file of the previous release, as the five-year generator makes it at a small scale,
// upgraded both ways with nothing lost: imported into this release's database as the start-up
// choice imports it, and opened as it is (its definitions and indexes brought up to date).
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "app/ErrorReport.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "app/ShippedIndexes.h"
#include "benchmarks/FiveYearFile.h"
#include "platform/db/Database.h"
#include "scripting/Scripter.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TestDatabase.h"

namespace {

// One line per lost item, so comparing the result with an empty text prints what is missing when
// it fails.
std::string Lost(const std::vector<wxString>& lost)
{
    std::string text;
    for (const wxString& what : lost)
        text += what.utf8_string() + "\n";
    return text;
}

// Making the file takes long, so it is made once and shared. The tests must leave it unchanged;
// the one that upgrades in place works on a copy.
class EarlierReleaseTest : public ::testing::Test
{
protected:
    // The order matters: the shipped definitions are installed first, then the five-year file is
    // made from the shipped database, and the earlier file is derived from it. VELMORA_SOURCE_DIR
    // has to name the source tree, where the old definitions are read.
    static void SetUpTestSuite()
    {
        InstallShippedDefinitions();
        s_folder = new testsupport::TempFolder("velmora-earlier-release");
        const wxString sourceDir = wxString::FromUTF8(std::getenv("VELMORA_SOURCE_DIR"));
        bench::MakeFiveYearFile(testsupport::ShippedDatabase(), s_folder->File("five.mdb"), 0.003);
        bench::MakeEarlierReleaseFile(s_folder->File("five.mdb"), EarlierFile(),
                                      sourceDir + "/database/history/previous-release.defs");
    }
    static void TearDownTestSuite() { delete s_folder; }
    static wxString EarlierFile() { return s_folder->File("earlier.mdb"); }

    static testsupport::TempFolder* s_folder;
};

testsupport::TempFolder* EarlierReleaseTest::s_folder = nullptr;

TEST_F(EarlierReleaseTest, TheFileIsThePreviousReleasesUntilUpgraded)
{
    auto database = db::Database::Open(EarlierFile(), GetDatabasePassword());
    // Guards the other two tests: if the made file already had the present indexes and
    // definitions, upgrading it would prove nothing.
    EXPECT_GT(CountMissingIndexes(*database), 5);
    EXPECT_TRUE(definitions::NeedsUpgrade(*database, definitions::GetShipped()));
}

TEST_F(EarlierReleaseTest, ImportedIntoThisReleasesDatabaseNothingIsLost)
{
    testsupport::TestDatabase target("velmora-earlier-import");
    target.CopyDemonstration();
    target.Install(testsupport::TestDatabase::kTexts | testsupport::TestDatabase::kLoadedConstants |
                   testsupport::TestDatabase::kTempFiles | testsupport::TestDatabase::kHost);
    target.LogInAs("admin", GetDemoPassword());
    // Cleared after the preparation, so the check below sees only what the import reported.
    ClearRecentErrorReports();

    ASSERT_TRUE(CScripter().ImportDatabase(EarlierFile(), true));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << target.Errors();
    // Success without reports is not enough; both files are compared for data left behind.
    EXPECT_EQ(Lost(bench::CompareImport(EarlierFile(), target.GetPath())), "");
}

TEST_F(EarlierReleaseTest, OpenedAsItIsItGetsThisReleasesDefinitionsAndIndexes)
{
    const wxString copy = s_folder->File("opened.mdb");
    ASSERT_TRUE(wxCopyFile(EarlierFile(), copy, true));
    {
        // Held in its own block, so the database is closed before the comparison opens the same
        // file.
        auto database = db::Database::Open(copy, GetDatabasePassword());
        const definitions::Outcome outcome = definitions::Upgrade(*database, definitions::GetShipped());
        EXPECT_GT(outcome.updated, 10);
        EXPECT_EQ(outcome.kept, 0);
        EXPECT_GT(CreateMissingIndexes(*database), 5);
        // Counted again in the database, not taken from what the creating call returned.
        EXPECT_EQ(CountMissingIndexes(*database), 0);
        // Read back after the upgrade and compared unit by unit by hash. A unit missing from the
        // file makes at() throw, which fails the test as well; units whose key starts with
        // "constant:" are left out of the comparison.
        const definitions::Units now = definitions::Read(*database);
        for (const auto& [key, unit] : definitions::GetShipped().units)
            if (!key.StartsWith("constant:"))
                EXPECT_EQ(now.at(key).Hash(), unit.Hash()) << key;
    }
    EXPECT_EQ(Lost(bench::CompareImport(EarlierFile(), copy)), "");
}

} // namespace
