// The shipped definitions of a file a salon keeps across releases: a file as the previous release
// shipped it, with a salon's own report and a few changes of its own, brought up to this release's
// definitions when opened (the salon's kept), and the same file's definitions taken into this
// release's database by an import (only the salon's own and changed ones come).

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <wx/utils.h>

#include "app/ShippedDefinitions.h"
#include "platform/db/Database.h"
#include "tests/support/TestDatabase.h"

namespace {

std::string PreviousRelease()
{
    wxString source;
    wxGetEnv("VELMORA_SOURCE_DIR", &source);
    std::ifstream in((source + "/database/history/previous-release.defs").fn_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the salon did to its file under the previous release.
const char* const kSalonChanges[] = {
    // its own report, with a parameter and a component
    "INSERT INTO [Reports] ([ID], [Name], [SysName], [GroupID], [Rect]) VALUES (900, 'Свой отчёт', 'salon_own', 1, '700, 500')",
    "INSERT INTO [ReportParameters] ([ReportID], [Name], [Type]) VALUES (900, 'FromDate', 'DATE')",
    "INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) VALUES (900, 'SELECT 1 AS [x]', -1, 1)",
    // a shipped report changed (one the new release corrects too), and its header's title
    "UPDATE [Reports] SET [Name] = 'Наш вариант' WHERE [ID] = 11",
    // the window size of a shipped report that the new release corrects, saved by a user
    "UPDATE [Reports] SET [Rect] = '1024, 640' WHERE [ID] = 20",
    // a column of the service card's lines made narrower
    "UPDATE [Options] SET [Value] = '30,80,230,60,70,60,80,50' WHERE [Name] = 'ReservColWidths'",
    // a message reworded, a setting changed and one missing
    "UPDATE [Messages] SET [TextRU] = 'Наш текст' WHERE [SysName] = 'access/not-enough-priv'",
    "UPDATE [Constants] SET [Value] = '5' WHERE [Name] = '%backup_count%'",
    "DELETE FROM [Constants] WHERE [Name] = '%backup_period%'",
    // every role's right to a report and to an object taken away
    "DELETE FROM [RolesRightsForReports] WHERE [ReportSysName] = 'all_emp_period_short'",
    "DELETE FROM [RolesRightsForObjects] WHERE [ObjectSysName] = 'Clients'",
};

// Keys whose unit the salon's file decides; every other shipped one ends as this release ships it.
const char* const kSalonKeys[] = {"report:900", "report:11", "option:ReservColWidths", "message:access/not-enough-priv",
                                  "constant:%backup_count%"};
// Keys the salon removed that stay removed: rights are not given again.
const char* const kRemovedKeys[] = {"report-rights:all_emp_period_short", "object-rights:Clients"};

bool IsRemovedKey(const wxString& key)
{
    for (const char* removed : kRemovedKeys)
        if (key == removed)
            return true;
    return false;
}

bool IsSalonKey(const wxString& key)
{
    for (const char* salon : kSalonKeys)
        if (key == salon)
            return true;
    return false;
}

class ShippedDefinitionsTest : public ::testing::Test
{
protected:
    ShippedDefinitionsTest() : m_file("velmora-definitions")
    {
        InstallShippedDefinitions();
        // The previous release's file: this one's definitions put back as that release shipped them.
        m_file.CopyDemonstration();
        db::Database& database = m_file.Get();
        db::Transaction transaction(database);
        for (const auto& [key, unit] : definitions::FromText(PreviousRelease()))
            if (unit.rows.empty())
                definitions::Remove(database, key);
            else
                definitions::Write(database, unit);
        for (const char* change : kSalonChanges)
            m_file.Execute(change);
        transaction.Commit();
    }

    testsupport::TestDatabase m_file;
};

TEST_F(ShippedDefinitionsTest, TheHistoryHoldsEveryTextOfThisAndThePreviousRelease)
{
    const definitions::Shipped& shipped = definitions::GetShipped();
    ASSERT_GT(shipped.units.size(), 500u);
    for (const auto& [key, unit] : shipped.units)
        if (!key.StartsWith("constant:"))
        {
            const auto found = shipped.history.find(key);
            EXPECT_TRUE(found != shipped.history.end() && found->second.count(unit.Hash()))
                << key << ": run scripts/definition-history.sh";
        }
    for (const auto& [key, unit] : definitions::FromText(PreviousRelease()))
        if (!unit.rows.empty())
            EXPECT_TRUE(definitions::IsShippedText(unit, shipped)) << key;
}

TEST_F(ShippedDefinitionsTest, AnEarlierReleasesFileGetsThisReleasesDefinitionsWhereTheSalonChangedNothing)
{
    db::Database& database = m_file.Get();
    const definitions::Units before = definitions::Read(database);
    const definitions::Shipped& shipped = definitions::GetShipped();
    ASSERT_TRUE(definitions::NeedsUpgrade(database, shipped));
    // The previous release's transfer journal showed a period whole: it had no parts to start from.
    const char* const parts = "SELECT Count(*) FROM [ReportParameters] WHERE [ReportID] = 4 AND [Name] = 'FirstID'";
    EXPECT_EQ(m_file.Count(parts), 0);

    const definitions::Outcome outcome = definitions::Upgrade(database, shipped);
    const definitions::Units after = definitions::Read(database);
    for (const auto& [key, unit] : shipped.units)
    {
        const auto found = after.find(key);
        if (IsRemovedKey(key))
        {
            EXPECT_EQ(found, after.end()) << key;
            continue;
        }
        ASSERT_NE(found, after.end()) << key;
        if (IsSalonKey(key))
            EXPECT_EQ(found->second.Hash(), before.at(key).Hash()) << key;
        else if (!key.StartsWith("constant:"))
            EXPECT_EQ(found->second.Hash(), unit.Hash()) << key;
    }
    // The salon's own report stays whole; the missing setting comes with its shipped value.
    EXPECT_EQ(after.at("report:900").Hash(), before.at("report:900").Hash());
    EXPECT_EQ(m_file.Text("SELECT [Value] FROM [Constants] WHERE [Name] = '%backup_period%'"), "168");
    EXPECT_EQ(m_file.Text("SELECT [Value] FROM [Constants] WHERE [Name] = '%backup_count%'"), "5");
    // A saved window size makes no report "changed": the report is corrected, the size stays.
    EXPECT_EQ(m_file.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 20"), "1024, 640");
    EXPECT_EQ(m_file.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 900"), "700, 500");
    // The corrections of this release are in: the salary's months, the price formation's bases,
    // the transfer journal's parts, the messages that were missing.
    EXPECT_GT(m_file.Count("SELECT Count(*) FROM [ReportParameters] WHERE [SQL] LIKE '*InnerToSalary*'"), 0);
    EXPECT_EQ(m_file.Count(parts), 1);
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [Messages] WHERE [SysName] = 'db/errors/interrupted'"), 1);
    EXPECT_GT(outcome.updated, 10);
    EXPECT_GT(outcome.added, 30);
    EXPECT_EQ(outcome.kept, 3); // report 11, the widths and the message; the constant is never rewritten

    // Once: the file is marked, and a second run finds nothing to change.
    EXPECT_FALSE(definitions::NeedsUpgrade(database, shipped));
    const definitions::Outcome again = definitions::Upgrade(database, shipped);
    EXPECT_EQ(again.added + again.updated, 0);
}

TEST_F(ShippedDefinitionsTest, AnImportTakesOnlyTheSalonsOwnAndChangedDefinitions)
{
    const definitions::Units salon = definitions::Read(m_file.Get());
    testsupport::TestDatabase target("velmora-definitions-target");
    target.CopyDemonstration();
    const definitions::Shipped& shipped = definitions::GetShipped();

    const definitions::Outcome outcome = definitions::KeepSalonDefinitions(target.Get(), salon, shipped);
    const definitions::Units after = definitions::Read(target.Get());
    for (const auto& [key, unit] : shipped.units)
        if (IsRemovedKey(key))
            EXPECT_EQ(after.count(key), 0u) << key;
        else if (!key.StartsWith("constant:"))
            EXPECT_EQ(after.at(key).Hash(), IsSalonKey(key) ? salon.at(key).Hash() : unit.Hash()) << key;
    EXPECT_EQ(after.at("report:900").Hash(), salon.at("report:900").Hash());
    EXPECT_EQ(outcome.kept, 6);
    // The window sizes come along, of a report taken as this release ships it too.
    EXPECT_EQ(target.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 20"), "1024, 640");
    EXPECT_EQ(target.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 900"), "700, 500");
}

} // namespace
