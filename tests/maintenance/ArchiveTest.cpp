// The document archive: the periods and the first guess the dialog shows, the split at a month's
// first second, a move that changes nothing the second time, counters above the archive, a move
// that fails half-way and leaves every table as it was, and the archive tables' layout. Also the
// check of the sale lines' invoices, which must not free lines of archived invoices.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "maintenance/DocArchive.h"
#include "maintenance/InvoiceCheck.h"
#include "platform/ole/Clock.h"
#include "scripting/MaintenanceDatabase.h"

namespace {

const char* const kTables[] = {"Sales", "SalesMaster", "Transfers", "TransfersDetails",
                               "ArcSales", "ArcSalesMaster", "ArcTransfers", "ArcTransfersDetails"};

class ArchiveTest : public testing::Test
{
protected:
    ~ArchiveTest() override { ole::Clock::Reset(); }

    // A card with one line at that moment; an invoice with one line.
    void AddCard(int id, const ole::DateTime& time)
    {
        db.Execute(wxString::Format("INSERT INTO [SalesMaster] ([ID], [Time]) VALUES (%d, %s)", id, SqlDateTimeLiteral(time)));
        db.Execute(wxString::Format("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (%d, %d, 1, %s)",
                                    id * 10, id, SqlDateTimeLiteral(time)));
    }
    void AddInvoice(int id, const ole::DateTime& time)
    {
        db.Execute(wxString::Format("INSERT INTO [Transfers] ([ID], [Time]) VALUES (%d, %s)", id, SqlDateTimeLiteral(time)));
        db.Execute(wxString::Format("INSERT INTO [TransfersDetails] ([ID], [TransferID], [Quantity]) VALUES (%d, %d, 1)",
                                    id * 10, id));
    }

    // The IDs of every table, to compare whole states.
    std::map<wxString, std::vector<int>> State()
    {
        std::map<wxString, std::vector<int>> state;
        for (const char* table : kTables)
        {
            auto set = OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                                        wxString::Format("SELECT [ID] FROM [%s] ORDER BY [ID]", table));
            for (; set && !set->IsEOF(); set->MoveNext())
                state[table].push_back(GetFieldInt(*set, "ID"));
        }
        return state;
    }
    std::vector<int> Ids(const char* table) { return State()[table]; }

    MaintenanceDatabase db;
    CDocArchive archive;
};

TEST_F(ArchiveTest, ASplitAtTheFirstSecondOfAMonthArchivesThatSecondAndKeepsTheNext)
{
    AddCard(1, ole::DateTime(2008, 5, 1, 0, 0, 0));
    AddCard(2, ole::DateTime(2008, 5, 1, 0, 0, 1));
    AddCard(3, ole::DateTime(2008, 5, 20, 12, 0, 0));
    AddCard(4, ole::DateTime(2008, 3, 3, 9, 0, 0));
    AddInvoice(1, ole::DateTime(2008, 4, 30, 18, 0, 0));
    AddInvoice(2, ole::DateTime(2008, 5, 2, 10, 0, 0));
    archive.RefreshPeriods();
    EXPECT_EQ(archive.GetWorkFrom(), Utf8("Апрель 2008")) << "the later of the two beginnings";
    EXPECT_EQ(archive.GetWorkTo(), Utf8("Май 2008"));
    EXPECT_EQ(archive.GetArchiveFrom(), GetMessageText("common/not-data"));
    EXPECT_EQ(archive.GetChosenIndex(), CDocArchive::AllToWork);
    EXPECT_EQ(archive.GetBoundary(CDocArchive::LastMonth), ole::DateTime(2008, 5, 1));
    EXPECT_EQ(db.Constants().GetConstant("%archive_from_date%"), "1899-12-30 00:00:00");

    EXPECT_TRUE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("archive/all-done")});
    EXPECT_EQ(Ids("SalesMaster"), (std::vector<int>{2, 3}));
    EXPECT_EQ(Ids("Sales"), (std::vector<int>{20, 30}));
    EXPECT_EQ(Ids("ArcSalesMaster"), (std::vector<int>{1, 4}));
    EXPECT_EQ(Ids("ArcSales"), (std::vector<int>{10, 40}));
    EXPECT_EQ(Ids("Transfers"), std::vector<int>{2});
    EXPECT_EQ(Ids("TransfersDetails"), std::vector<int>{20});
    EXPECT_EQ(Ids("ArcTransfers"), std::vector<int>{1});
    EXPECT_EQ(Ids("ArcTransfersDetails"), std::vector<int>{10});
    // What the dialog shows now, and the constants the reports may read.
    EXPECT_EQ(archive.GetArchiveFrom(), Utf8("Апрель 2008"));
    EXPECT_EQ(archive.GetArchiveTo(), Utf8("Апрель 2008"));
    EXPECT_EQ(archive.GetWorkFrom(), Utf8("Май 2008"));
    EXPECT_EQ(archive.GetChosenIndex(), CDocArchive::LastMonth);
    EXPECT_EQ(db.String("SELECT [Value] FROM [Constants] WHERE [Name]='%archive_from_date%'"), "2008-04-30 18:00:00");
    EXPECT_EQ(db.Constants().GetConstant("%archive_to_date%"), "2008-04-30 18:00:00");

    // The same again changes nothing.
    const auto before = State();
    EXPECT_TRUE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(State(), before);

    // Everything back to work, then everything into the archive, then a split that brings the
    // newer documents back with their lines.
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToWork));
    EXPECT_EQ(Ids("SalesMaster"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Ids("ArcSales").empty());
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToArchive));
    EXPECT_EQ(archive.GetChosenIndex(), CDocArchive::AllToArchive);
    EXPECT_TRUE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(State(), before);
}

// A card's lines go with their card whatever their own times say; a line of no card (the older
// single-form window stores none) goes by its own time.
TEST_F(ArchiveTest, ASplitMovesACardsLinesWithTheCard)
{
    AddCard(1, ole::DateTime(2008, 4, 20, 10, 0, 0));
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber]) VALUES (11, 1, 2)"); // no time
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (12, 1, 3, #5/3/2008#)");
    AddCard(2, ole::DateTime(2008, 5, 10, 10, 0, 0));
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber]) VALUES (21, 2, 2)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (22, 2, 3, #4/2/2008#)");
    // Lines of the older window: cards 3 and 4 have no header.
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (30, 3, 1, #4/25/2008#)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time]) VALUES (40, 4, 1, #5/25/2008#)");
    archive.RefreshPeriods();
    ASSERT_EQ(archive.GetBoundary(CDocArchive::LastMonth), ole::DateTime(2008, 5, 1));

    const size_t logged = db.Responder().GetLog().size();
    EXPECT_TRUE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(Ids("ArcSalesMaster"), std::vector<int>{1});
    EXPECT_EQ(Ids("ArcSales"), (std::vector<int>{10, 11, 12, 30}));
    // The move shows its progress, rising step by step to the end, and takes it down before the
    // message that it is done.
    std::vector<int> values;
    std::vector<ui::TestResponder::Kind> kinds;
    for (size_t i = logged; i < db.Responder().GetLog().size(); ++i)
    {
        const ui::TestResponder::Record& record = db.Responder().GetLog()[i];
        if (record.kind == ui::TestResponder::Kind::ProgressValue)
            values.push_back(record.value);
        else
            kinds.push_back(record.kind);
    }
    ASSERT_GE(values.size(), 4u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GE(values.back(), 99);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), ui::TestResponder::Kind::ProgressBegin);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ui::TestResponder::Kind::ProgressEnd), kinds.end());
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), ui::TestResponder::Kind::WaitShow), kinds.end());
    EXPECT_EQ(Ids("SalesMaster"), std::vector<int>{2});
    EXPECT_EQ(Ids("Sales"), (std::vector<int>{20, 21, 22, 40}));

    // Everything archived, then the last two months back: each card comes back whole.
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToArchive));
    EXPECT_TRUE(archive.Apply(CDocArchive::LastTwoMonths));
    EXPECT_EQ(Ids("SalesMaster"), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids("Sales"), (std::vector<int>{10, 11, 12, 20, 21, 22, 30, 40}));
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToArchive));
    EXPECT_TRUE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(Ids("ArcSales"), (std::vector<int>{10, 11, 12, 30}));
    EXPECT_EQ(Ids("Sales"), (std::vector<int>{20, 21, 22, 40}));
}

TEST_F(ArchiveTest, RowsMadeAfterEverythingWasArchivedGetIdsAboveTheArchivedOnes)
{
    AddCard(1, ole::DateTime(2008, 5, 1));
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [Time]) VALUES (500, 1, #5/1/2008#)");
    AddInvoice(7, ole::DateTime(2008, 5, 1));
    archive.RefreshPeriods();
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToArchive));
    for (const char* table : {"Sales", "SalesMaster", "Transfers", "TransfersDetails"})
        EXPECT_EQ(db.Int(wxString::Format("SELECT Count(*) FROM [%s]", table)), 0) << table;
    db.Execute("INSERT INTO [Sales] ([Number]) VALUES (2)");
    db.Execute("INSERT INTO [SalesMaster] ([Comments]) VALUES ('new')");
    db.Execute("INSERT INTO [Transfers] ([Comments]) VALUES ('new')");
    EXPECT_GT(db.Int("SELECT Max(ID) FROM [Sales]"), 501);
    EXPECT_GT(db.Int("SELECT Max(ID) FROM [SalesMaster]"), 2);
    EXPECT_GT(db.Int("SELECT Max(ID) FROM [Transfers]"), 8);
    // And they come back beside them.
    EXPECT_TRUE(archive.Apply(CDocArchive::AllToWork));
    EXPECT_EQ(db.Int("SELECT Count(*) FROM [Sales]"), 3);
    EXPECT_TRUE(CDocArchive::RaiseCounter("ArcSales", "Sales")) << "nothing to do";
}

TEST_F(ArchiveTest, AMoveThatFailsHalfWayLeavesAllEightTablesAsTheyWere)
{
    AddCard(1, ole::DateTime(2008, 4, 1));
    AddCard(2, ole::DateTime(2008, 5, 10));
    AddInvoice(1, ole::DateTime(2008, 4, 2));
    AddInvoice(2, ole::DateTime(2008, 5, 3));
    // The archive of invoices no longer has its working table's layout: the invoices' move back
    // (the nineteenth statement) fails, after the cards, the lines and the invoices moved.
    db.Execute("ALTER TABLE [ArcTransfers] ADD COLUMN [Extra] TEXT(10)");
    archive.RefreshPeriods();
    const auto before = State();
    ClearRecentErrorReports();
    EXPECT_FALSE(archive.Apply(CDocArchive::LastMonth));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("archive/errors")});
    ASSERT_EQ(GetRecentErrorReports().size(), 1u) << "the failing statement is reported";
    EXPECT_TRUE(GetRecentErrorReports()[0].additional.Contains("INSERT INTO Transfers SELECT * FROM ArcTransfers"))
        << GetRecentErrorReports()[0].additional;
    EXPECT_EQ(db.Get().GetTransactionDepth(), 0);
    // The counters too: a new card takes the next number after the working table's.
    db.Execute("INSERT INTO [SalesMaster] ([Comments]) VALUES ('new')");
    EXPECT_EQ(db.Int("SELECT Max(ID) FROM [SalesMaster]"), 3);
}

TEST_F(ArchiveTest, ThePeriodsOfAnEmptyDatabaseAndTheFirstGuesses)
{
    archive.RefreshPeriods();
    for (const wxString& text : {archive.GetWorkFrom(), archive.GetWorkTo(), archive.GetArchiveFrom(), archive.GetArchiveTo()})
        EXPECT_EQ(text, Utf8("нет данных"));
    EXPECT_FALSE(archive.CanApply());
    EXPECT_EQ(archive.GetReferenceMonth(), -1);
    EXPECT_EQ(db.Constants().GetConstant("%archive_to_date%"), "1899-12-30 00:00:00");

    // The work begins on the first second of this year: "За текущий год".
    ole::Clock::SetFixed(ole::DateTime(2009, 6, 5, 12, 0, 0));
    AddCard(1, ole::DateTime(2009, 1, 1));
    AddCard(2, ole::DateTime(2009, 6, 1));
    db.Execute("INSERT INTO [ArcSales] ([ID], [Time]) VALUES (1, #12/3/2008#)");
    archive.RefreshPeriods();
    EXPECT_EQ(archive.GetChosenIndex(), CDocArchive::CurrentYear);
    EXPECT_EQ(archive.GetBoundary(CDocArchive::CurrentYear), ole::DateTime(2009, 1, 1));
    // Otherwise the choice that keeps as many months as the work holds (six here); thirty months
    // match no choice, and none is offered until the user picks one.
    db.Execute("UPDATE [Sales] SET [Time]=#1/2/2009# WHERE [Number]=1");
    archive.RefreshPeriods();
    EXPECT_EQ(archive.GetChosenIndex(), CDocArchive::LastSixMonths);
    db.Execute("UPDATE [Sales] SET [Time]=#1/2/2007# WHERE [Number]=1");
    archive.RefreshPeriods();
    EXPECT_EQ(archive.GetChosenIndex(), -1);
    // Latest document in January 2009 and two months: the work keeps December and January.
    db.Execute("DELETE * FROM [Sales] WHERE [Number]=2");
    db.Execute("UPDATE [Sales] SET [Time]=#1/20/2009# WHERE [Number]=1");
    archive.RefreshPeriods();
    EXPECT_EQ(archive.GetBoundary(CDocArchive::LastTwoMonths), ole::DateTime(2008, 12, 1));
    EXPECT_EQ(archive.GetBoundary(CDocArchive::LastYear), ole::DateTime(2008, 2, 1));
}

// Each archive table repeats its working table's columns in the same order: the move copies rows
// with "SELECT *".
TEST_F(ArchiveTest, TheArchiveTablesHaveTheColumnsOfTheirWorkingTables)
{
    for (const char* table : {"Sales", "SalesMaster", "Transfers", "TransfersDetails"})
    {
        const auto work = db.Get().GetTableFields(table);
        const auto archived = db.Get().GetTableFields(wxString("Arc") + table);
        ASSERT_EQ(work.size(), archived.size()) << table;
        for (size_t i = 0; i < work.size(); ++i)
        {
            EXPECT_EQ(work[i].name, archived[i].name) << table << " column " << i;
            EXPECT_EQ(work[i].type, archived[i].type) << table << "." << work[i].name;
        }
    }
}

TEST_F(ArchiveTest, TheInvoiceCheckFreesOnlyLinesWhoseInvoiceIsGoneEverywhere)
{
    db.Execute("INSERT INTO [Transfers] ([ID], [Time]) VALUES (1, #5/2/2008#)");
    db.Execute("INSERT INTO [ArcTransfers] ([ID], [Time]) VALUES (2, #4/30/2008#)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [TransferID]) VALUES (1, 1, 1)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [TransferID]) VALUES (2, 1, 2)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [TransferID]) VALUES (3, 1, 3)");
    db.Execute("INSERT INTO [Sales] ([ID], [Number], [TransferID]) VALUES (4, 1, Null)");
    const wxString done = Utf8("Проверка накладных закончена.");
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(CheckTransfers());
        EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{done});
        EXPECT_EQ(db.Int("SELECT Count(*) FROM [Sales] WHERE [TransferID] Is Null"), 2);
        EXPECT_EQ(db.Int("SELECT [TransferID] FROM [Sales] WHERE [ID]=2"), 2) << "its invoice is archived";
    }
    db.LogInAs("clerk");
    EXPECT_FALSE(CheckTransfers());
    EXPECT_EQ(db.TakeMessages(), std::vector<wxString>{GetMessageText("access/not-enough-priv")});
    // A failing statement shows its error, not the completion text.
    db.LogInAs("boss");
    db.Get().DeleteTable("ArcTransfers");
    ClearRecentErrorReports();
    EXPECT_FALSE(CheckTransfers());
    EXPECT_TRUE(db.TakeMessages().empty());
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
}

} // namespace
