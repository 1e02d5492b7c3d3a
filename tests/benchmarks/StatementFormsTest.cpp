// Statements the program runs in a faster form than before give exactly the rows the earlier form
// gave, on the demonstration database and on a generated five-year file at a small scale, each
// with the cases at the edges of its condition added.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "benchmarks/FiveYearFile.h"
#include "maintenance/DocArchive.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/jet/JetText.h"
#include "platform/ole/Clock.h"
#include "platform/ui/TestResponder.h"
#include "reports/VisitsPage.h"
#include "scripting/Scripter.h"
#include "service/Reminders.h"
#include "stock/StockBalance.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"

namespace {

testsupport::TempFolder& Folder()
{
    static testsupport::TempFolder folder("velmora-statement-forms");
    return folder;
}

// The two files, made once: the demonstration database and a small five-year file.
wxString Original(const std::string& which)
{
    const wxString demo = testsupport::ShippedDatabase();
    if (which == "demo")
        return demo;
    const wxString generated = Folder().File("five-year.mdb");
    if (!wxFileExists(generated))
        bench::MakeFiveYearFile(demo, generated, 0.002);
    return generated;
}

std::set<int> Ids(db::Database& database, const wxString& sql)
{
    std::set<int> ids;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        ids.insert(VariantToInt(rows.GetFieldValue(0)));
    return ids;
}

std::set<int> Minus(const std::set<int>& all, const std::set<int>& some)
{
    std::set<int> rest;
    for (int id : all)
        if (!some.count(id))
            rest.insert(id);
    return rest;
}

class StatementFormsTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        const wxString path = Folder().File(GetParam() + "-copy.mdb");
        ASSERT_TRUE(wxCopyFile(Original(GetParam()), path, true));
        m_database = db::Database::Open(path, GetDatabasePassword());
        SetAppDatabase(m_database.get());
        // Midnight, so that an end date exactly the reminder's days ahead lies on the boundary.
        m_now = ole::DateTime(ole::DateTime::Today().GetValue());
        ole::Clock::SetFixed(m_now);
        ClearRecentErrorReports();
    }
    void TearDown() override
    {
        ole::Clock::Reset();
        SetAppConstants(nullptr);
        SetAppDatabase(nullptr);
        m_constants.reset();
        m_database.reset();
    }
    void LoadConstants()
    {
        m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
        m_constants->LoadConstants();
        SetAppConstants(m_constants.get());
    }
    wxString Now() const { return SqlDateTimeLiteral(m_now); }

    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ole::DateTime m_now;
    ui::TestResponder m_responder;
    ui::ScopedHost m_host{m_responder};
};

TEST_P(StatementFormsTest, CertificateRemindersAreThoseTheEndDateConditionGaveBefore)
{
    db::Database& database = *m_database;
    database.Execute("UPDATE [Constants] SET [Value] = '14' WHERE [Name] = '%certificates_plus%'");
    // Ends around the reminder's boundary, one already passed, one without a holder.
    const int client = SelectInt(database, "SELECT Max([ID]) FROM [Clients]");
    int number = 900000;
    for (const char* end : {"Date() + 13", "Date() + 14", "Date() + 14 + TimeSerial(0,0,1)", "Date() + 15", "Date() - 1",
                            "Date()"})
        for (const char* holder : {"{0}", "-1"})
            database.Execute(MakeSql(wxString("INSERT INTO [Certificates] ([Number], [TypeID], [ClientID], [StartDate], "
                                              "[EndDate]) VALUES ({1}, 60, ") + holder + ", Date() - 300, " + end + ")",
                                     IntToText(client), SqlTextLiteral(wxString::Format("CT%06d", ++number))));
    LoadConstants();
    const std::set<int> expected =
        Ids(database, "SELECT ct.[ID] FROM [CertificatesRemindersQuery] AS ct WHERE DateAdd('D', -14, ct.[EndDate]) <= " +
                          Now());
    const std::set<int> before = Ids(database, "SELECT [ObjID] FROM [Reminders] WHERE [TypeID] = 400");
    CreateAutoReminders();
    const std::set<int> made = Minus(Ids(database, "SELECT [ObjID] FROM [Reminders] WHERE [TypeID] = 400"), before);
    EXPECT_GE(expected.size(), 3u);
    EXPECT_EQ(expected, made);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

TEST_P(StatementFormsTest, OrphanLinesAreThoseTheEarlierDeleteTook)
{
    db::Database& database = *m_database;
    // Three recent cards lose their headers; one of them is being composed on a workstation.
    const std::set<int> cards = Ids(database, "SELECT TOP 3 [ID] FROM [SalesMaster] AS sm WHERE EXISTS (SELECT * FROM "
                                              "[Sales] AS s WHERE s.[Number] = sm.[ID]) ORDER BY [Time] DESC, [ID]");
    ASSERT_EQ(cards.size(), 3u);
    for (int card : cards)
        database.Execute("DELETE FROM [SalesMaster] WHERE [ID] = " + IntToText(card));
    database.Execute("INSERT INTO [Locks] ([LockObject], [ProcessID]) VALUES ('new reserv " + IntToText(*cards.begin()) +
                     "', 'x')");
    const db::PresenceMark composing(database.GetPath(), "x");
    // A line without a number, a line of the older window (no line number, a calculation type),
    // an orphan older than every card, and the line of a card never saved.
    database.Execute("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [Income]) VALUES (Null, 1, Date() - 2, 10)");
    database.Execute("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [CalculationType], [Income]) VALUES "
                     "(888888, 0, Date() - 2, 'ручной', 10)");
    database.Execute("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [Income]) VALUES (888889, 1, #1/1/1990#, 10)");
    database.Execute("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [Income]) VALUES (888890, 1, Null, 10)");
    const std::set<int> expected = Ids(
        database,
        "SELECT sl.[ID] FROM [Sales] AS sl WHERE NOT EXISTS (SELECT * FROM SalesMaster WHERE ID=sl.Number) "
        "AND (sl.Time Is Null OR (sl.Time>(SELECT MIN(sll.Time) FROM Sales AS sll WHERE EXISTS (SELECT * FROM "
        "SalesMaster WHERE ID=sll.Number)) AND sl.LineNumber>0)) AND sl.CalculationType Is Null "
        "AND NOT EXISTS (SELECT * FROM Locks WHERE LockObject='new reserv ' & sl.Number) "
        "AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ID=sl.Number)");
    const std::set<int> before = Ids(database, "SELECT [ID] FROM [Sales]");
    CScripter().DeleteOrphanSales();
    const std::set<int> deleted = Minus(before, Ids(database, "SELECT [ID] FROM [Sales]"));
    EXPECT_GE(expected.size(), 3u);
    EXPECT_EQ(expected, deleted);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// Every value of every row, in order, as texts.
std::vector<wxString> Rows(db::Database& database, const wxString& sql)
{
    std::vector<wxString> rows;
    db::Recordset result(database);
    result.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    for (; !result.IsEOF(); result.MoveNext())
    {
        wxString row;
        for (int i = 0; i < result.GetFieldCount(); ++i)
            row += VariantToText(result.GetFieldValue(i), "<null>") + "|";
        rows.push_back(row);
    }
    return rows;
}

// Every row of a table in the order of its IDs.
std::vector<wxString> Rows(db::Database& database, const char* table)
{
    return Rows(database, wxString::Format("SELECT * FROM [%s] ORDER BY [ID]", table));
}

// The masters' takings ("sales_by_master") sum each master's lines of the period in one grouped pass
// over the sale lines alone, and name the masters and count their visits for those few rows: each
// component gives the rows of its earlier form, with lines of no master, of a master who is gone,
// without a product or an amount, and a card without lines, added. A row order the earlier form
// left open (equal totals, equal names) is not compared.
TEST_P(StatementFormsTest, MastersTakingsGiveTheRowsOfTheEarlierForms)
{
    db::Database& database = *m_database;
    const struct
    {
        int localId;
        const char* earlier;
        int sortedColumn; // the column the rows are sorted by alone, -1 when they are fully sorted
    } forms[] = {
        {1,
         "SELECT eq.[NameForList] AS [Мастер], eq.[JobName] AS [Должность], Format(Sum(IIf(s.[IsService] = True, "
         "s.[Income], 0)), '0.00') AS [Услуги], Format(Sum(IIf(s.[IsService] = True, 0, s.[Income])), '0.00') AS "
         "[Товары и прочее], Format(Sum(s.[Income]), '0.00') AS [Всего], (SELECT Count(*) FROM [SalesMaster] AS sm "
         "WHERE sm.[EmployeeID] = s.[EmployeeID] AND sm.[Time] >= %FromDate% AND sm.[Time] < %ToDateNext% AND EXISTS "
         "(SELECT * FROM [Sales] AS x WHERE x.[Number] = sm.[ID])) AS [Визитов], Format(Sum(s.[Income]) / "
         "IIf((SELECT Count(*) FROM [SalesMaster] AS sm WHERE sm.[EmployeeID] = s.[EmployeeID] AND sm.[Time] >= "
         "%FromDate% AND sm.[Time] < %ToDateNext% AND EXISTS (SELECT * FROM [Sales] AS x WHERE x.[Number] = sm.[ID])) "
         "= 0, 1, (SELECT Count(*) FROM [SalesMaster] AS sm WHERE sm.[EmployeeID] = s.[EmployeeID] AND sm.[Time] >= "
         "%FromDate% AND sm.[Time] < %ToDateNext% AND EXISTS (SELECT * FROM [Sales] AS x WHERE x.[Number] = "
         "sm.[ID]))), '0.00') AS [Средний чек] FROM [SalesReportQuery] AS s LEFT JOIN [EmployeesQuery] AS eq ON "
         "s.[EmployeeID] = eq.[ID] WHERE s.[Time] >= %FromDate% AND s.[Time] < %ToDateNext% GROUP BY s.[EmployeeID], "
         "eq.[NameForList], eq.[JobName] ORDER BY Sum(s.[Income]) DESC",
         4},
        {2,
         "SELECT Nz(eq.[NameForList], '(без мастера)') AS [Мастер], Sum(s.[Income]) AS [Всего] FROM "
         "[SalesReportQuery] AS s LEFT JOIN [EmployeesQuery] AS eq ON s.[EmployeeID] = eq.[ID] WHERE s.[Time] >= "
         "%FromDate% AND s.[Time] < %ToDateNext% GROUP BY eq.[NameForList] ORDER BY Sum(s.[Income]) DESC",
         1},
        {3,
         "SELECT eq.[NameForList] AS [Мастер], Format(DateSerial(Year(s.[Time]), Month(s.[Time]), Day(s.[Time])), "
         "'mm-dd') AS [День], Format(Sum(s.[Income]), '0') AS [Сумма], Format((SELECT Sum(t.[Income]) FROM "
         "[SalesReportQuery] AS t WHERE t.[EmployeeID] = s.[EmployeeID] AND t.[Time] >= %FromDate% AND t.[Time] < "
         "%ToDateNext%), '0.00') AS [Итого] FROM [SalesReportQuery] AS s INNER JOIN [EmployeesQuery] AS eq ON "
         "s.[EmployeeID] = eq.[ID] WHERE s.[Time] >= %FromDate% AND s.[Time] < %ToDateNext% GROUP BY "
         "eq.[NameForList], s.[EmployeeID], DateSerial(Year(s.[Time]), Month(s.[Time]), Day(s.[Time])) ORDER BY "
         "eq.[NameForList], DateSerial(Year(s.[Time]), Month(s.[Time]), Day(s.[Time]))",
         -1},
    };
    const wxString service = SelectString(database, "SELECT TOP 1 [Articul] FROM [Products] WHERE [IsService] = True");
    ASSERT_FALSE(service.empty());
    // A line without income, lines of no master and of a master who is gone, a line without a
    // product, a service line of the period's first midnight and a card without lines.
    for (const wxString& line :
         {wxString("0, 1, Date() - 3, 1, Null, Null"), wxString("0, 1, Date() - 2, Null, Null, 120"),
          wxString("0, 1, Date() - 2, 999, Null, 80"), wxString("0, 1, Date() - 1, 2, Null, -15"),
          "0, 1, Date() - 1, 2, " + SqlTextLiteral(service) + ", 400",
          "0, 1, Date() - 31, 3, " + SqlTextLiteral(service) + ", 70"})
        database.Execute("INSERT INTO [Sales] ([Number], [LineNumber], [Time], [EmployeeID], [ProductArticul], "
                         "[Income]) VALUES (" + line + ")");
    database.Execute("INSERT INTO [SalesMaster] ([Time], [EmployeeID]) VALUES (Date() - 1, 2)");
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.localId);
        wxString shipped = VariantToText(SelectIntoVariant(
            database, wxString::Format("SELECT c.[SQL] FROM [ReportComponents] AS c INNER JOIN [Reports] AS r ON "
                                       "c.[ReportID] = r.[ID] WHERE r.[SysName] = 'sales_by_master' AND c.[LocalID] "
                                       "= %d",
                                       form.localId)));
        if (form.localId == 3)
        {
            ASSERT_TRUE(shipped.StartsWith("ByDays{{") && shipped.EndsWith("}}")) << shipped;
            shipped = shipped.Mid(8, shipped.length() - 10);
        }
        for (const int days : {1, 31, 366})
        {
            SCOPED_TRACE(days);
            const auto period = [&](wxString sql) {
                sql.Replace("%FromDate%", SqlDateLiteral(m_now - days));
                sql.Replace("%ToDateNext%", SqlDateLiteral(m_now + 1.0));
                return sql;
            };
            std::vector<wxString> expected = Rows(database, period(wxString::FromUTF8(form.earlier)));
            std::vector<wxString> given = Rows(database, period(shipped));
            EXPECT_FALSE(expected.empty());
            if (form.sortedColumn >= 0)
            {
                const auto sortKeys = [&](const std::vector<wxString>& rows) {
                    std::vector<wxString> keys;
                    for (const wxString& row : rows)
                        keys.push_back(wxSplit(row, '|', '\0')[form.sortedColumn]);
                    return keys;
                };
                EXPECT_EQ(sortKeys(expected), sortKeys(given));
                std::sort(expected.begin(), expected.end());
                std::sort(given.begin(), given.end());
            }
            EXPECT_EQ(expected, given);
        }
    }
}

// The client visits page finds each client's latest visit before the period from the clients
// of the period instead of from every client's every day.
TEST_P(StatementFormsTest, LatestVisitsBeforeThePeriodAreThoseOfTheEarlierForm)
{
    db::Database& database = *m_database;
    // A card of the period's first midnight, and a client whose only earlier card has no line.
    database.Execute("INSERT INTO [SalesMaster] ([Time], [ClientID], [EmployeeID]) VALUES (Date() - 30, 2, 1)");
    database.Execute("INSERT INTO [SalesMaster] ([Time], [ClientID], [EmployeeID]) VALUES (Date() - 40, 3, 1)");
    for (const int days : {1, 30, 365})
    {
        SCOPED_TRACE(days);
        const wxString from = SqlDateLiteral(m_now - days);
        const wxString next = SqlDateLiteral(m_now + 1.0);
        const std::vector<wxString> expected =
            Rows(database, "SELECT ClientID, Max([Day]) FROM SalesClientsDaysQuery AS sl WHERE Day<" + from +
                               " AND EXISTS (SELECT * FROM SalesMaster WHERE ClientID = sl.ClientID AND Time>=" + from +
                               " AND Time<" + next + ") GROUP BY ClientID");
        EXPECT_EQ(expected, Rows(database, LatestVisitsBeforeSql(from, next)));
        if (days == 30)
        {
            EXPECT_FALSE(expected.empty());
        }
    }
}

// The archive's move as its statements ran before: each statement with the tables' indexes kept.
bool EarlierMove(db::Database& database, int choice, const wxString& boundary)
{
    const auto linesGoing = [&](const wxString& table, const wxString& op) {
        const wxString time = "Time" + op + boundary;
        return MakeSql("({0}.Number IN (SELECT ID FROM SalesMaster WHERE {1}) OR {0}.Number IN (SELECT ID FROM "
                       "ArcSalesMaster WHERE {1}) OR ({0}.{1} AND NOT EXISTS (SELECT * FROM SalesMaster WHERE "
                       "ID={0}.Number) AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ID={0}.Number)))",
                       table, time);
    };
    const auto raise = [&](const wxString& archive, const wxString& work) {
        const int archived = SelectInt(database, "SELECT Max(ID) FROM " + archive);
        const int working = SelectInt(database, "SELECT Max(ID) FROM " + work);
        if (archived <= working)
            return;
        database.Execute(MakeSql("INSERT INTO {0}(ID) VALUES({1})", work, IntToText(archived + 1)));
        database.Execute(MakeSql("DELETE * FROM {0} WHERE ID={1}", work, IntToText(archived + 1)));
    };
    const char* const tables[][2] = {{"Sales", "ArcSales"}, {"SalesMaster", "ArcSalesMaster"},
                                     {"Transfers", "ArcTransfers"}, {"TransfersDetails", "ArcTransfersDetails"}};
    db::Transaction transaction(database);
    if (choice == CDocArchive::AllToWork || choice == CDocArchive::AllToArchive)
    {
        for (const auto& pair : tables)
        {
            const wxString to = choice == CDocArchive::AllToWork ? pair[0] : pair[1];
            const wxString from = choice == CDocArchive::AllToWork ? pair[1] : pair[0];
            database.Execute("INSERT INTO " + to + " \t\tSELECT * FROM " + from);
            database.Execute("DELETE * FROM " + from);
        }
        if (choice == CDocArchive::AllToArchive)
            for (const auto& pair : tables)
                raise(pair[1], pair[0]);
    }
    else
    {
        const wxString toArchive = linesGoing("Sales", "<=");
        const wxString toWork = linesGoing("ArcSales", ">");
        const char* const statements[] = {
            "INSERT INTO ArcSales SELECT * FROM Sales WHERE {1}", "DELETE * FROM Sales WHERE {1}", "raise Sales",
            "INSERT INTO Sales SELECT * FROM ArcSales WHERE {2}", "DELETE * FROM ArcSales WHERE {2}",
            "INSERT INTO ArcSalesMaster SELECT * FROM SalesMaster WHERE Time<={0}",
            "DELETE * FROM SalesMaster WHERE Time<={0}", "raise SalesMaster",
            "INSERT INTO SalesMaster SELECT * FROM ArcSalesMaster WHERE Time>{0}",
            "DELETE * FROM ArcSalesMaster WHERE Time>{0}",
            "INSERT INTO ArcTransfersDetails SELECT * FROM TransfersDetails WHERE TransferID IN "
            "(SELECT ID FROM Transfers WHERE Time<={0})",
            "DELETE * FROM TransfersDetails WHERE TransferID IN (SELECT ID FROM Transfers WHERE Time<={0})",
            "raise TransfersDetails",
            "INSERT INTO TransfersDetails SELECT * FROM ArcTransfersDetails WHERE TransferID IN "
            "(SELECT ID FROM ArcTransfers WHERE Time>{0})",
            "DELETE * FROM ArcTransfersDetails WHERE TransferID IN (SELECT ID FROM ArcTransfers WHERE Time>{0})",
            "INSERT INTO ArcTransfers SELECT * FROM Transfers WHERE Time<={0}", "DELETE * FROM Transfers WHERE Time<={0}",
            "raise Transfers", "INSERT INTO Transfers SELECT * FROM ArcTransfers WHERE Time>{0}",
            "DELETE * FROM ArcTransfers WHERE Time>{0}"};
        for (const char* statement : statements)
        {
            const wxString text = wxString::FromUTF8(statement);
            if (text.StartsWith("raise "))
                raise("Arc" + text.Mid(6), text.Mid(6));
            else
                database.Execute(MakeSql(text, boundary, toArchive, toWork));
        }
    }
    transaction.Commit();
    return true;
}

// The archive's moves, which now run on tables without their indexes when they move much of them,
// leave every row of the eight tables where the earlier statements left it, field for field, and
// the tables with the indexes they had: a year and a month split off, everything archived, and
// everything brought back.
TEST_P(StatementFormsTest, ArchiveMovesLeaveTheRowsOfTheEarlierStatements)
{
    const wxString otherPath = Folder().File(GetParam() + "-earlier.mdb");
    ASSERT_TRUE(wxCopyFile(Original(GetParam()), otherPath, true));
    auto earlier = db::Database::Open(otherPath, GetDatabasePassword());
    const char* const tables[] = {"Sales", "SalesMaster", "Transfers", "TransfersDetails",
                                  "ArcSales", "ArcSalesMaster", "ArcTransfers", "ArcTransfersDetails"};
    const auto indexes = [](db::Database& database) {
        std::vector<wxString> all;
        for (const db::Database::IndexInfo& index : database.GetIndexes())
            all.push_back(index.table + "." + index.name + "(" + wxJoin(wxArrayString(index.columns.size(), index.columns.data()), ',') + ")");
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<wxString> indexesBefore = indexes(*m_database);
    CDocArchive archive;
    archive.RefreshPeriods();
    ASSERT_TRUE(archive.GetReferenceMonth() > 0);
    size_t archived = 0;
    for (int choice : {CDocArchive::LastYear, CDocArchive::LastMonth, CDocArchive::AllToArchive, CDocArchive::AllToWork,
                       CDocArchive::LastMonth, CDocArchive::AllToWork})
    {
        const ole::DateTime boundary = archive.GetBoundary(choice);
        ASSERT_TRUE(archive.Apply(choice)) << choice;
        ASSERT_TRUE(EarlierMove(*earlier, choice, boundary.IsValid() ? SqlDateTimeLiteral(boundary) : wxString()));
        for (const char* table : tables)
            EXPECT_EQ(Rows(*earlier, table), Rows(*m_database, table)) << table << " after the move " << choice;
        archived += Rows(*m_database, "ArcSales").size();
        EXPECT_EQ(indexesBefore, indexes(*m_database)) << "after the move " << choice;
    }
    EXPECT_GT(archived, 0u) << "some moves archive lines";
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// The report of clients long away groups each client's cards before it reads the client, instead
// of grouping every card under the client's texts: the same rows in the same order, for clients
// whose last visits fall on one moment too (the earlier form gave them by the client's number),
// a last visit exactly on the day limit, a later visit still to come, and a system client.
TEST_P(StatementFormsTest, LostClientsAreThoseOfTheEarlierForm)
{
    db::Database& database = *m_database;
    const wxString earlier = wxString::FromUTF8(
        "SELECT c.[NameForList] AS [Клиент], Format(Max(sm.[Time]), 'dd.mm.yyyy') AS [Последний визит], Count(*) AS "
        "[Визитов всего], Trim(Nz(c.[Mobile], '') & ' ' & Nz(c.[Phones], '')) AS [Телефоны], "
        "'<a href=\"rc:Report(one_client_short,' & c.[ID] & ')\">подробнее</a>' AS [Подробнее] "
        "FROM [SalesMaster] AS sm INNER JOIN [ClientsQuery] AS c ON sm.[ClientID] = c.[ID] "
        "WHERE c.[IsSystem] = False AND sm.[Time] < Now() GROUP BY c.[ID], c.[NameForList], c.[Mobile], c.[Phones] "
        "HAVING Max(sm.[Time]) < Date() - %Days% ORDER BY Max(sm.[Time])");
    const wxString shipped = SelectString(database, "SELECT rc.[SQL] FROM [ReportComponents] AS rc INNER JOIN [Reports] "
                                                    "AS r ON rc.[ReportID] = r.[ID] WHERE r.[SysName] = 'clients_lost'");
    ASSERT_FALSE(shipped.empty());
    ASSERT_NE(shipped, earlier);

    const auto client = [&](const char* name, bool system) {
        database.Execute(MakeSql("INSERT INTO [Clients] ([LastName], [IsSystem]) VALUES ({0}, {1})",
                                 SqlTextLiteral(wxString::FromUTF8(name)), system ? "True" : "False"));
        return SelectInt(database, "SELECT Max([ID]) FROM [Clients]");
    };
    const auto visit = [&](int id, const char* when) {
        database.Execute(MakeSql(wxString("INSERT INTO [SalesMaster] ([ClientID], [Time]) VALUES ({0}, ") + when + ")",
                                 IntToText(id)));
    };
    std::vector<int> tied;
    for (const char* name : {"Яковлева", "Абрамова", "Миронова"})
        tied.push_back(client(name, false));
    for (auto id = tied.rbegin(); id != tied.rend(); ++id)
        visit(*id, "Date() - 100 + TimeSerial(10, 0, 0)");
    visit(tied[1], "Date() - 300");
    const int onLimit = client("Граница", false);
    visit(onLimit, "Date() - 60");
    const int coming = client("Будущая", false);
    visit(coming, "Date() - 200");
    visit(coming, "Now() + 1");
    visit(client("Системный", true), "Date() - 500");

    for (const char* days : {"0", "60", "99", "400"})
    {
        wxString before = earlier;
        before.Replace("%Days%", days);
        wxString after = shipped;
        after.Replace("%Days%", days);
        const std::vector<wxString> rows = Rows(database, after);
        EXPECT_EQ(Rows(database, before), rows) << days << " days";
        if (wxString(days) == "60")
        {
            EXPECT_GE(rows.size(), 3u);
        }
    }
    // The cards are grouped through the index that holds each client's times: the same rows as
    // through the earlier index on the client alone.
    wxString sixty = shipped;
    sixty.Replace("%Days%", "60");
    const std::vector<wxString> shippedIndex = Rows(database, sixty);
    database.Execute("DROP INDEX [SalesMasterClientTimeIndex] ON [SalesMaster]");
    database.Execute("CREATE INDEX [SalesMasterClientIndex] ON [SalesMaster] ([ClientID])");
    EXPECT_EQ(Rows(database, sixty), shippedIndex);
}

// The rebuild of the stock balances reads the invoice lines through the index that holds what it
// reads of them: each place's movements are the rows, in the order, that the earlier index on the
// invoice alone gave, with lines of one product written in other cases, of one moment and of a
// count among them.
TEST_P(StatementFormsTest, StockMovementsAreThoseOfTheEarlierIndex)
{
    db::Database& database = *m_database;
    const int transfer = SelectInt(database, "SELECT Max([ID]) FROM [Transfers] WHERE [IsDraft] = False");
    const wxString articul = SelectString(database, "SELECT TOP 1 [ProductArticul] FROM [TransfersDetails] WHERE "
                                                    "[TransferID] = " + IntToText(transfer) + " ORDER BY [ID]");
    ASSERT_FALSE(articul.empty());
    for (const wxString& line : {articul.Upper(), articul.Lower(), articul})
        database.Execute(MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity]) "
                                 "VALUES ({0}, {1}, 2.5)",
                                 IntToText(transfer), SqlTextLiteral(line)));
    database.Execute("UPDATE [Transfers] SET [IsStocktaking] = True WHERE [ID] = " + IntToText(transfer - 1));
    const auto movements = [&] {
        std::vector<wxString> rows;
        for (const int place : Ids(database, "SELECT [ID] FROM [Places]"))
        {
            const wxString id = IntToText(place);
            for (const wxString& row : Rows(database, "SELECT [ProductArticul], [Quantity], [FromID], [ToID], "
                                                      "[IsStocktaking], [TransferID] FROM "
                                                      "[TransfersDetailsNoDraftsQuery] WHERE ([FromID]=" + id +
                                                          " OR [ToID]=" + id +
                                                          ") ORDER BY [ProductArticul], [Time], [TransferID], [ID]"))
                rows.push_back(id + ":" + row);
        }
        return rows;
    };
    const std::vector<wxString> shipped = movements();
    database.Execute("DROP INDEX [TransfersDetailsLineIndex] ON [TransfersDetails]");
    database.Execute("CREATE INDEX [TransfersDetailsTransferIndex] ON [TransfersDetails] ([TransferID])");
    EXPECT_EQ(movements(), shipped);
    EXPECT_GT(shipped.size(), 3u);
}

// The balances as the rebuild made them when the engine sorted each place's movements: the lines
// of a product in articul order (articuls that differ in case being one product, named by its
// first line), by time, invoice and line, replayed one after the other.
std::vector<wxString> EarlierBalances(db::Database& database)
{
    std::vector<wxString> balances;
    for (const int place : Ids(database, "SELECT [ID] FROM [Places] WHERE [HasBalance] = True"))
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  MakeSql("SELECT [ProductArticul], [Quantity], [FromID], [ToID], [IsStocktaking], [TransferID] FROM "
                          "[TransfersDetailsNoDraftsQuery] WHERE ([FromID]={0} OR [ToID]={0}) "
                          "ORDER BY [ProductArticul], [Time], [TransferID], [ID]",
                          IntToText(place)),
                  db::ReadOnly);
        std::vector<std::pair<wxString, double>> products;
        int countTransfer = 0;
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            const wxString articul = VariantToText(rows.GetFieldValue(0));
            if (articul.empty())
                continue;
            const std::string text = articul.utf8_string();
            const std::string last = products.empty() ? std::string() : products.back().first.utf8_string();
            if (products.empty() || db::jet::CompareText(text.data(), text.size(), last.data(), last.size()) != 0)
            {
                products.emplace_back(articul, 0.0);
                countTransfer = 0;
            }
            double& balance = products.back().second;
            const double quantity = static_cast<float>(VariantToDouble(rows.GetFieldValue(1)));
            const bool from = VariantToInt(rows.GetFieldValue(2)) == place;
            const bool to = VariantToInt(rows.GetFieldValue(3)) == place;
            const int transfer = VariantToInt(rows.GetFieldValue(5));
            if (OleVariantToBool(rows.GetFieldValue(4)))
            {
                if (!to)
                    continue;
                balance = transfer == countTransfer ? balance + quantity : quantity;
                countTransfer = transfer;
                continue;
            }
            countTransfer = 0;
            if (from != to)
                balance += to ? quantity : -quantity;
        }
        for (const auto& [articul, balance] : products)
            balances.push_back(IntToText(place) + "|" + articul + "|" + DoubleToText(balance) + "|");
    }
    std::sort(balances.begin(), balances.end());
    return balances;
}

// The rebuild reads each place's movements as they come and puts them in order itself: the balances
// the sorted statement gave, for a product whose later lines are written in other cases, lines of
// one moment, an invoice without a time, and a count of two lines of one product.
TEST_P(StatementFormsTest, StockRebuildGivesTheBalancesOfTheSortedMovements)
{
    db::Database& database = *m_database;
    LoadConstants();
    ASSERT_TRUE(LogIn("admin", GetDemoPassword()));
    const int transfer = SelectInt(database, "SELECT Max([ID]) FROM [Transfers] WHERE [IsDraft] = False AND "
                                             "[ToID] IN (SELECT [ID] FROM [Places] WHERE [HasBalance] = True)");
    const wxString articul = SelectString(database, "SELECT TOP 1 [ProductArticul] FROM [TransfersDetails] WHERE "
                                                    "[TransferID] = " + IntToText(transfer) + " ORDER BY [ID]");
    ASSERT_FALSE(articul.empty());
    const auto line = [&](int into, const wxString& product, const char* quantity) {
        database.Execute(MakeSql("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity]) "
                                 "VALUES ({0}, {1}, {2})",
                                 IntToText(into), SqlTextLiteral(product), quantity));
    };
    // The same product in other cases, on the latest invoice and on one of no time.
    line(transfer, articul.Upper(), "2.5");
    line(transfer, articul.Lower(), "1.25");
    database.Execute(MakeSql("INSERT INTO [Transfers] ([Time], [FromID], [ToID], [IsDraft], [IsStocktaking]) "
                             "SELECT Null, [FromID], [ToID], False, False FROM [Transfers] WHERE [ID] = {0}",
                             IntToText(transfer)));
    const int timeless = SelectInt(database, "SELECT Max([ID]) FROM [Transfers]");
    line(timeless, articul.Lower(), "4");
    // A count of two lines of the product at the moment of another invoice.
    database.Execute(MakeSql("INSERT INTO [Transfers] ([Time], [FromID], [ToID], [IsDraft], [IsStocktaking]) "
                             "SELECT [Time], Null, [ToID], False, True FROM [Transfers] WHERE [ID] = {0}",
                             IntToText(transfer - 1)));
    const int count = SelectInt(database, "SELECT Max([ID]) FROM [Transfers]");
    line(count, articul, "7");
    line(count, articul.Upper(), "3");

    const std::vector<wxString> expected = EarlierBalances(database);
    ASSERT_TRUE(RecalcAllStockBalances());
    std::vector<wxString> rebuilt;
    {
        db::Recordset rows(database);
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [PlaceID], [ProductArticul], [InStock] FROM [StockBalance]",
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            rebuilt.push_back(VariantToText(rows.GetFieldValue(0)) + "|" + VariantToText(rows.GetFieldValue(1)) + "|" +
                              DoubleToText(VariantToDouble(rows.GetFieldValue(2))) + "|");
    }
    std::sort(rebuilt.begin(), rebuilt.end());
    EXPECT_EQ(expected, rebuilt);
    EXPECT_GT(expected.size(), 3u);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// The clients' birthday reminders read only the clients whose birthdays lie near the window,
// through the index on the birthdays: the same reminders in the same order as a walk of every
// row of the saved query gave, for a birthday on every day of a leap year and on 29 February of
// another, a time of day that rounds to the next day, a birth before 1900, and windows that cross
// the year's end, start or end on 29 February, and are too wide for ranges.
TEST_P(StatementFormsTest, BirthdayRemindersAreThoseOfEveryRowOfTheQuery)
{
    db::Database& database = *m_database;
    for (const char* key : {"%employees_plus%", "%remind_client_card_gap%", "%remind_client_card_clear%",
                            "%certificates_plus%"})
        database.Execute(MakeSql("UPDATE [Constants] SET [Value] = '0' WHERE [Name] = {0}", SqlTextLiteral(key)));
    std::vector<wxString> birthdays;
    for (int day = 0; day < 366; ++day)
        birthdays.push_back(DoubleToText(ole::DateTime(1988, 1, 1).GetValue() + day));
    for (const char* odd : {"#2/29/1992#", "#12/31/1975# + TimeSerial(23, 59, 59) + 0.7 / 86400", "#3/2/1899#",
                            "#12/29/1899# + TimeSerial(6, 0, 0)", "#1/1/1899#"})
        birthdays.push_back(odd);
    {
        db::Transaction together(database);
        for (const wxString& birthday : birthdays)
            database.Execute("INSERT INTO [Clients] ([LastName], [Birthday]) VALUES ('Birthday', " + birthday + ")");
        together.Commit();
    }
    const int lastReminder = SelectInt(database, "SELECT Max([ID]) FROM [Reminders]");

    for (const ole::DateTime& now : {m_now, ole::DateTime(2026, 12, 30, 10, 0, 0), ole::DateTime(2028, 2, 28, 9, 0, 0),
                                     ole::DateTime(2028, 2, 29, 23, 0, 0), ole::DateTime(2027, 2, 27, 0, 0, 0),
                                     ole::DateTime(2027, 3, 1, 12, 0, 0)})
        for (const int days : {1, 30, 300, 301})
        {
            SCOPED_TRACE(now.Format("%d.%m.%Y") + wxString::Format(" + %d days", days));
            database.Execute("DELETE FROM [Reminders] WHERE [ID] > " + IntToText(lastReminder));
            database.Execute(MakeSql("UPDATE [Constants] SET [Value] = {0} WHERE [Name] = '%clients_plus%'",
                                     SqlTextLiteral(IntToText(days))));
            LoadConstants();
            ole::Clock::SetFixed(now);
            std::vector<wxString> expected;
            std::set<wxString> reminded;
            for (const wxString& row : Rows(database, wxString("SELECT [ClientID], CDbl([Time]) FROM [Reminders]")))
                reminded.insert(row);
            {
                db::Recordset rows(database);
                rows.Open(db::Recordset::OpenType::Snapshot, "SELECT * FROM [ClientsBirthdayQuery]", db::ReadOnly);
                for (; !rows.IsEOF(); rows.MoveNext())
                {
                    const ole::DateTime birthday = VariantToDate(rows.GetFieldValue("ClosestBirthday"));
                    const wxString row =
                        VariantToText(rows.GetFieldValue("ID")) + "|" + DoubleToText(birthday.GetValue()) + "|";
                    if (birthday.IsValid() && birthday >= DatePart(now) && birthday <= now + double(days) &&
                        !reminded.count(row))
                        expected.push_back(row);
                }
            }
            CreateAutoReminders();
            EXPECT_EQ(expected, Rows(database, "SELECT [ClientID], CDbl([Time]) FROM [Reminders] WHERE [TypeID] = 200 "
                                               "AND [ID] > " + IntToText(lastReminder) + " ORDER BY [ID]"));
            EXPECT_GE(expected.size(), std::size_t(days));
        }
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, StatementFormsTest, ::testing::Values("demo", "five-year"));

} // namespace
