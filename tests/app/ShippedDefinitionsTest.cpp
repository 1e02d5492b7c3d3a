// The shipped definitions of a file a salon keeps across releases: a file as an earlier release
// shipped it (this release's definitions put back as that release shipped them), with a salon's own
// report and a few changes of its own, brought up to this release's definitions when opened (the
// salon's kept, with what belongs to them, and what it removed left out), and the same file's
// definitions taken into this release's database by an import; and the history that tells which
// release made a file, checked against the commits that changed the shipped text.

#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include <wx/arrstr.h>

#include "app/ShippedDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TestDatabase.h"

namespace {

// The definitions that turn this release's into an earlier one's (database/history/<name>.defs).
definitions::Units Release(const char* name)
{
    return definitions::FromText(testsupport::ReadTextFile(testsupport::SourceDir() + "/database/history/" + name + ".defs"));
}

const char* const kPrevious = "previous-release";
const char* const kFirst = "first-release";

// What the salon did to its file under the previous release.
const char* const kSalonChanges[] = {
    // its own report, with a parameter and a component
    "INSERT INTO [Reports] ([ID], [Name], [SysName], [GroupID], [Rect]) VALUES (900, 'Свой отчёт', 'salon_own', 1, '700, 500')",
    "INSERT INTO [ReportParameters] ([ReportID], [Name], [Type]) VALUES (900, 'FromDate', 'DATE')",
    "INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) VALUES (900, 'SELECT 1 AS [x]', -1, 1)",
    // a shipped report changed (one the new release corrects too), and its header's title
    "UPDATE [Reports] SET [Name] = 'Наш вариант' WHERE [SysName] = 'sales_by_master'",
    // the window size of a shipped report that the new release corrects, saved by a user
    "UPDATE [Reports] SET [Rect] = '1024, 640' WHERE [SysName] = 'clients_lost'",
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

// The journal of the service card's lines, whose query and columns go together.
const char* const kReservGroup[] = {"option:ReservQuery",      "option:ReservColFieldNames", "option:ReservColDisplayNames",
                                    "option:ReservColWidths",  "option:ReservColFlags",      "option:ReservColFormats",
                                    "option:ReservFindCol",    "option:ReservOrderField"};

// Keys whose unit the salon's file decides; every other shipped one ends as this release ships it.
bool IsSalonKey(const wxString& key)
{
    for (const char* salon : kReservGroup)
        if (key == salon)
            return true;
    for (const char* salon : {"report:salon_own", "report:sales_by_master", "message:access/not-enough-priv",
                              "constant:%backup_count%"})
        if (key == salon)
            return true;
    return false;
}

// Keys the salon removed that stay removed: rights are not given again.
bool IsRemovedKey(const wxString& key)
{
    return key == "report-rights:all_emp_period_short" || key == "object-rights:Clients";
}

// The columns the rows of a statement have.
std::set<wxString> Columns(db::Database& database, const wxString& sql)
{
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    std::set<wxString> columns;
    for (int i = 0; i < rows.GetFieldCount(); ++i)
        columns.insert(rows.GetFieldInfo(i).name.Lower());
    return columns;
}

// The status of a shell command, and the lines it wrote.
int Shell(const wxString& command, std::vector<wxString>& lines)
{
    lines.clear();
    FILE* pipe = popen((command + " 2>/dev/null").utf8_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::string output;
    while (const size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    const int status = pclose(pipe);
    for (const wxString& line : wxSplit(wxString::FromUTF8(output), '\n'))
        if (!line.empty())
            lines.push_back(line);
    return status;
}

// The index of the release whose commits hold the commit (full or abbreviated).
std::optional<size_t> ReleaseOf(const definitions::History& history, const wxString& commit)
{
    for (size_t release = 0; release < history.releases.size(); ++release)
        for (const wxString& each : history.releases[release].commits)
            if (each.StartsWith(commit))
                return release;
    return std::nullopt;
}

class ShippedDefinitionsTest : public ::testing::Test
{
protected:
    ShippedDefinitionsTest() : m_file("velmora-definitions") { InstallShippedDefinitions(); }

    // The file as the release ships it, with the salon's changes.
    void MakeFile(const char* release, const std::vector<const char*>& changes)
    {
        MakeEarlierFile(m_file, release, changes);
    }

    static void MakeEarlierFile(testsupport::TestDatabase& file, const char* release, const std::vector<const char*>& changes)
    {
        file.CopyDemonstration();
        db::Database& database = file.Get();
        db::Transaction transaction(database);
        for (const auto& [key, unit] : Release(release))
            if (unit.rows.empty())
                definitions::Remove(database, key);
            else
                definitions::Write(database, unit);
        for (const char* change : changes)
            file.Execute(change);
        transaction.Commit();
    }

    static std::vector<const char*> SalonChanges() { return {std::begin(kSalonChanges), std::end(kSalonChanges)}; }

    testsupport::TestDatabase m_file;
};

// Every state of the shipped text that a build made a database of is a release of the history:
// a file of any of them has its definitions told apart.
TEST_F(ShippedDefinitionsTest, TheHistoryHoldsEveryCommitThatChangedTheShippedText)
{
    const definitions::Shipped& shipped = definitions::GetShipped();
    ASSERT_GT(shipped.units.size(), 500u);
    for (const char* release : {kFirst, kPrevious})
        for (const auto& [key, unit] : Release(release))
            if (!unit.rows.empty() && !key.StartsWith("constant:"))
                EXPECT_TRUE(shipped.history.Holds(key, unit.Hash())) << release << " " << key;

    const wxString git = "git -C '" + testsupport::SourceDir() + "' ";
    std::vector<wxString> shallow;
    if (Shell(git + "rev-parse --is-shallow-repository", shallow) != 0)
        GTEST_SKIP() << "the sources are not a git clone";
    if (shallow != std::vector<wxString>{"false"})
        GTEST_SKIP() << "a shallow clone lacks the commits to check";
    std::vector<wxString> commits;
    ASSERT_EQ(Shell(git + "log --format=%H HEAD -- database ':!database/history'", commits), 0);
    ASSERT_GT(commits.size(), 100u);
    std::set<wxString> recorded(shipped.history.unbuilt.begin(), shipped.history.unbuilt.end());
    for (const definitions::Release& release : shipped.history.releases)
        recorded.insert(release.commits.begin(), release.commits.end());
    // A commit whose text is the work tree's is this release, which the program holds whole.
    std::vector<wxString> output;
    for (const wxString& commit : commits)
        EXPECT_TRUE(recorded.count(commit) || Shell(git + "diff --quiet " + commit + " -- database ':!database/history'", output) == 0)
            << commit << " is missing: run scripts/definition-history.sh";
}

// A file is known by the mark its release wrote, else by the release its definitions agree with
// most; a file no release agrees with is of none.
TEST_F(ShippedDefinitionsTest, AFileIsKnownByTheReleaseThatMadeIt)
{
    const definitions::History& history = definitions::GetShipped().history;
    MakeFile(kPrevious, SalonChanges());
    const std::optional<size_t> previous = definitions::FileRelease(definitions::Read(m_file.Get()), wxString(), history);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous, ReleaseOf(history, "98791a0").value_or(ReleaseOf(history, "6d12b31").value_or(999)));

    testsupport::TestDatabase first("velmora-definitions-first");
    MakeEarlierFile(first, kFirst, {});
    const std::optional<size_t> firstRelease = definitions::FileRelease(definitions::Read(first.Get()), wxString(), history);
    ASSERT_TRUE(firstRelease);
    EXPECT_LT(*firstRelease, *previous);
    // Its mark names the release, whatever the salon made of its definitions since.
    EXPECT_EQ(definitions::FileRelease(definitions::Read(first.Get()), history.releases[*previous].mark, history), previous);

    testsupport::TestDatabase empty("velmora-definitions-empty");
    empty.Create("empty.mdb");
    empty.RunSchemaFiles({"core.sql", "reports.sql"});
    EXPECT_FALSE(definitions::FileRelease(definitions::Read(empty.Get()), wxString(), history));
}

TEST_F(ShippedDefinitionsTest, AnEarlierReleasesFileGetsThisReleasesDefinitionsWhereTheSalonChangedNothing)
{
    MakeFile(kPrevious, SalonChanges());
    db::Database& database = m_file.Get();
    const definitions::Units before = definitions::Read(database);
    const definitions::Shipped& shipped = definitions::GetShipped();
    ASSERT_TRUE(definitions::NeedsUpgrade(database, shipped));
    // The previous release's transfer journal showed a period whole: it had no parts to start from.
    const char* const parts = "SELECT Count(*) FROM [ReportParameters] AS p INNER JOIN [Reports] AS r ON p.[ReportID] = r.[ID] "
                              "WHERE r.[SysName] = 'stock_transfers' AND p.[Name] = 'FirstID'";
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
    // The salon's own report stays whole where it was; the missing setting comes with its shipped value.
    EXPECT_EQ(after.at("report:salon_own").Hash(), before.at("report:salon_own").Hash());
    EXPECT_EQ(m_file.Text("SELECT [Name] FROM [Reports] WHERE [ID] = 900"), wxString::FromUTF8("Свой отчёт"));
    EXPECT_EQ(m_file.Text("SELECT [Value] FROM [Constants] WHERE [Name] = '%backup_period%'"), "168");
    EXPECT_EQ(m_file.Text("SELECT [Value] FROM [Constants] WHERE [Name] = '%backup_count%'"), "5");
    // A saved window size makes no report "changed": the report is corrected, the size stays.
    EXPECT_EQ(m_file.Text("SELECT [Rect] FROM [Reports] WHERE [SysName] = 'clients_lost'"), "1024, 640");
    EXPECT_EQ(m_file.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 900"), "700, 500");
    // The corrections of this release are in: the salary's months, the transfer journal's parts,
    // the messages that were missing.
    EXPECT_GT(m_file.Count("SELECT Count(*) FROM [ReportParameters] WHERE [SQL] LIKE '*InnerToSalary*'"), 0);
    EXPECT_EQ(m_file.Count(parts), 1);
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [Messages] WHERE [SysName] = 'db/errors/interrupted'"), 1);
    EXPECT_GT(outcome.updated, 10);
    EXPECT_GT(outcome.added, 30);
    // The salon's report and its own, the message, and the service card's journal: the widths the
    // salon set and the four rows the release changed beside them. The constant is never rewritten.
    EXPECT_EQ(outcome.kept, 8);
    EXPECT_EQ(outcome.removed, 2);
    EXPECT_TRUE(outcome.toCheck.empty());

    // Once: the file is marked, and a second run finds nothing to change.
    EXPECT_FALSE(definitions::NeedsUpgrade(database, shipped));
    const definitions::Outcome again = definitions::Upgrade(database, shipped);
    EXPECT_EQ(again.added + again.updated, 0);
}

// A salon that adapted the service card's line query keeps it with the columns it was made for:
// the new release's columns name fields the adapted query does not give. The card with
// certificates, whose journal the salon left alone, is brought up to date.
TEST_F(ShippedDefinitionsTest, AJournalsQueryAndItsColumnsAreKeptTogether)
{
    MakeFile(kPrevious, {"UPDATE [Options] SET [Value] = Replace([Value], 'SELECT s.*,', 'SELECT s.*, s.[Income] AS [OurIncome],') "
                         "WHERE [Name] = 'ReservQuery'"});
    db::Database& database = m_file.Get();
    const definitions::Units before = definitions::Read(database);
    ASSERT_TRUE(m_file.Text("SELECT [Value] FROM [Options] WHERE [Name] = 'ReservQuery'").Contains("OurIncome"));

    definitions::Upgrade(database, definitions::GetShipped());
    const definitions::Units after = definitions::Read(database);
    for (const char* key : kReservGroup)
        EXPECT_EQ(after.at(key).Hash(), before.at(key).Hash()) << key;
    const definitions::Units& shipped = definitions::GetShipped().units;
    EXPECT_EQ(after.at("option:ReservCertQuery").Hash(), shipped.at("option:ReservCertQuery").Hash());
    EXPECT_EQ(after.at("option:ReservCertColFieldNames").Hash(), shipped.at("option:ReservCertColFieldNames").Hash());
    // Every column the card's lines show is a field of the query that reads them.
    for (const char* journal : {"Reserv", "ReservCert"})
    {
        const std::set<wxString> fields =
            Columns(database, m_file.Text(wxString("SELECT [Value] FROM [Options] WHERE [Name] = '") + journal + "Query'"));
        for (const wxString& column : wxSplit(m_file.Text(wxString("SELECT [Value] FROM [Options] WHERE [Name] = '") +
                                                          journal + "ColFieldNames'"),
                                              ','))
            EXPECT_TRUE(fields.count(column.Lower())) << journal << ": " << column;
    }
}

// A salon's report kept as it is, reading a column of a saved query that this release rewrites
// without it, is named to the administrator; one that reads only columns that stay is not.
TEST_F(ShippedDefinitionsTest, AKeptReportReadingAColumnARewrittenQueryNoLongerGivesIsNamed)
{
    MakeFile(kPrevious,
             {"INSERT INTO [Reports] ([ID], [Name], [SysName], [GroupID]) VALUES (900, 'Материалы по выручке', 'materials_income', 1)",
              "INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) "
              "VALUES (900, 'SELECT Sum(m.[Income]) AS [Сумма] FROM [NewMaterialsSold] AS m', -1, 1)",
              "INSERT INTO [Reports] ([ID], [Name], [SysName], [GroupID]) VALUES (901, 'Материалы', 'materials_count', 1)",
              "INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) "
              "VALUES (901, 'SELECT Count(*) AS [Строк], Sum([TotalQuantity]) AS [Всего] FROM [NewMaterialsSold]', -1, 1)"});
    // This release's text of the query, here without the column the first report reads.
    definitions::Shipped shipped = definitions::GetShipped();
    definitions::Unit& query = shipped.units.at("query:NewMaterialsSold");
    wxString sql = query.rows.front().fields.back().second.GetText();
    sql.Replace(", s.[Income]", "");
    query.rows.front().fields.back().second = ole::Variant(sql);
    shipped.mark = "this release";

    const definitions::Outcome outcome = definitions::Upgrade(m_file.Get(), shipped);
    EXPECT_EQ(outcome.toCheck, std::vector<wxString>{wxString::FromUTF8("«Материалы по выручке»")});
    EXPECT_EQ(m_file.Get().GetQueryDefSql("NewMaterialsSold"), sql);
}

// What the salon removed that its release shipped stays removed, rights included; what its release
// did not ship is new and comes, rights included.
TEST_F(ShippedDefinitionsTest, WhatTheSalonRemovedStaysRemovedAndWhatIsNewComes)
{
    MakeFile(kPrevious, {"DELETE FROM [ReportComponents] WHERE [ReportID] = (SELECT [ID] FROM [Reports] WHERE [SysName] = 'one_emp_salary_2')",
                         "DELETE FROM [ReportParameters] WHERE [ReportID] = (SELECT [ID] FROM [Reports] WHERE [SysName] = 'one_emp_salary_2')",
                         "DELETE FROM [Reports] WHERE [SysName] = 'one_emp_salary_2'",
                         "DELETE FROM [RolesRightsForReports] WHERE [ReportSysName] = 'one_emp_salary_2'",
                         "DELETE FROM [Scripts] WHERE [SysName] = 'compare_prices'"});
    const definitions::Outcome outcome = definitions::Upgrade(m_file.Get(), definitions::GetShipped());
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [Reports] WHERE [SysName] = 'one_emp_salary_2'"), 0);
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [RolesRightsForReports] WHERE [ReportSysName] = 'one_emp_salary_2'"), 0);
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [Scripts] WHERE [SysName] = 'compare_prices'"), 0);
    EXPECT_EQ(outcome.removed, 3);

    // The first release had none of these: they come, with the rights to them.
    testsupport::TestDatabase first("velmora-definitions-first");
    MakeEarlierFile(first, kFirst, {});
    ASSERT_EQ(first.Count("SELECT Count(*) FROM [Reports]"), 0);
    ASSERT_EQ(first.Count("SELECT Count(*) FROM [RolesRightsForObjects] WHERE [ObjectSysName] IN ('KKM', 'TableEditorSave')"), 0);
    const definitions::Outcome news = definitions::Upgrade(first.Get(), definitions::GetShipped());
    EXPECT_EQ(news.removed, 0);
    EXPECT_EQ(first.Count("SELECT Count(*) FROM [Reports] WHERE [SysName] = 'one_emp_salary_2'"), 1);
    EXPECT_EQ(first.Count("SELECT Count(*) FROM [Scripts] WHERE [SysName] = 'compare_prices'"), 1);
    EXPECT_EQ(first.Count("SELECT Count(*) FROM [RolesRightsForObjects] WHERE [ObjectSysName] = 'KKM'"), 2);
    EXPECT_EQ(first.Count("SELECT Count(*) FROM [RolesRightsForObjects] WHERE [ObjectSysName] = 'TableEditorSave'"), 1);
}

// A report is the report of its system name wherever a file keeps it: a salon's own report under
// the ID a new report of this release has keeps its place, and the new report comes under a free
// ID, with its rights.
TEST_F(ShippedDefinitionsTest, AReportIsKnownByItsSystemName)
{
    MakeFile(kPrevious, SalonChanges());
    // This release, with a new report under the ID the salon's own report holds.
    testsupport::TestDatabase release("velmora-definitions-release");
    release.CopyDemonstration();
    release.Execute("INSERT INTO [Reports] ([ID], [Name], [SysName], [GroupID]) VALUES (900, 'Новый отчёт', 'new_report', 1)");
    release.Execute("INSERT INTO [ReportComponents] ([ReportID], [SQL], [ParentID], [LocalID]) VALUES (900, 'SELECT 2 AS [y]', -1, 1)");
    release.Execute("INSERT INTO [RolesRightsForReports] ([RoleSysName], [ReportSysName]) VALUES ('manager', 'new_report')");
    definitions::Shipped shipped = definitions::GetShipped();
    shipped.units = definitions::Read(release.Get());
    shipped.mark = "this release";

    definitions::Upgrade(m_file.Get(), shipped);
    EXPECT_EQ(m_file.Text("SELECT [SysName] FROM [Reports] WHERE [ID] = 900"), "salon_own");
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [ReportComponents] WHERE [ReportID] = 900 AND [SQL] = 'SELECT 1 AS [x]'"), 1);
    const int id = m_file.Count("SELECT [ID] FROM [Reports] WHERE [SysName] = 'new_report'");
    EXPECT_GT(id, 900);
    EXPECT_EQ(m_file.Count(wxString::Format("SELECT Count(*) FROM [ReportComponents] WHERE [ReportID] = %d", id)), 1);
    EXPECT_EQ(m_file.Count("SELECT Count(*) FROM [RolesRightsForReports] WHERE [ReportSysName] = 'new_report'"), 1);
}

TEST_F(ShippedDefinitionsTest, AnImportTakesOnlyTheSalonsOwnAndChangedDefinitions)
{
    MakeFile(kPrevious, SalonChanges());
    const definitions::Units salon = definitions::Read(m_file.Get());
    testsupport::TestDatabase target("velmora-definitions-target");
    target.CopyDemonstration();
    const definitions::Shipped& shipped = definitions::GetShipped();

    const definitions::Outcome outcome = definitions::KeepSalonDefinitions(target.Get(), salon, wxString(), shipped);
    const definitions::Units after = definitions::Read(target.Get());
    for (const auto& [key, unit] : shipped.units)
        if (IsRemovedKey(key))
            EXPECT_EQ(after.count(key), 0u) << key;
        else if (!key.StartsWith("constant:"))
            EXPECT_EQ(after.at(key).Hash(), IsSalonKey(key) ? salon.at(key).Hash() : unit.Hash()) << key;
    EXPECT_EQ(after.at("report:salon_own").Hash(), salon.at("report:salon_own").Hash());
    // The two reports, the message and the journal's five rows that differ from this release's.
    EXPECT_EQ(outcome.kept, 8);
    EXPECT_EQ(outcome.removed, 2);
    // The window sizes come along, of a report taken as this release ships it too.
    EXPECT_EQ(target.Text("SELECT [Rect] FROM [Reports] WHERE [SysName] = 'clients_lost'"), "1024, 640");
    EXPECT_EQ(target.Text("SELECT [Rect] FROM [Reports] WHERE [ID] = 900"), "700, 500");
}

// An import of the first release's file: the rights to what that release did not have (the cash
// register's commands, the table editor's save) stay as this release gives them; a right that
// release had and the salon took away is taken away.
TEST_F(ShippedDefinitionsTest, AnImportTakesAwayOnlyTheRightsTheOtherFilesReleaseHad)
{
    MakeFile(kFirst, {"DELETE FROM [RolesRightsForObjects] WHERE [ObjectSysName] = 'Clients'"});
    testsupport::TestDatabase target("velmora-definitions-target");
    target.CopyDemonstration();
    const char* const rights = "SELECT Count(*) FROM [RolesRightsForObjects] WHERE [ObjectSysName] IN ('KKM', 'TableEditorSave', 'ExecQuery')";
    const int shippedRights = target.Count(rights);
    ASSERT_EQ(shippedRights, 4);

    definitions::KeepSalonDefinitions(target.Get(), definitions::Read(m_file.Get()), wxString(), definitions::GetShipped());
    EXPECT_EQ(target.Count(rights), shippedRights);
    EXPECT_EQ(target.Count("SELECT Count(*) FROM [RolesRightsForObjects] WHERE [ObjectSysName] = 'Clients'"), 0);
}

} // namespace
