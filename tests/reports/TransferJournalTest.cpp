// The shipped journal of transfer invoices ("stock_transfers") shows a period a hundred invoices at
// a time: the parts follow each other in the journal's order (time, then number) without a gap or a
// repeat, say where they stand, and link to the parts before and after them with the command the
// page carries; each invoice keeps its columns, its lines and its link to the form.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/regex.h>
#include <wx/tokenzr.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Far from the demonstration's days.
const char* const kFrom = "#3/1/2031#";
const char* const kTo = "#3/31/2031#";

class TransferJournalTest : public testing::Test
{
protected:
    // Invoices numbered 5001 on, made out of the journal's order: each number's time is a day
    // of March at 9:00, the same for every seventh invoice, and every invoice has a line.
    void AddInvoices(int count)
    {
        shipped.Get().BeginTrans();
        for (int i = 0; i < count; ++i)
        {
            const int id = 5001 + (i * 37) % count;
            Execute(wxString::Format("INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID], [Comments]) VALUES "
                                     "(%d, #3/%d/2031 9:00:00#, 3, 4, 'N%d')",
                                     id, 1 + i % 7, id));
            Execute(wxString::Format("INSERT INTO [TransfersDetails] ([TransferID], [ProductArticul], [Quantity], "
                                     "[Price], [Currency]) VALUES (%d, 'A-%d', 2, 10.5, 'RUR')",
                                     id, id));
        }
        shipped.Get().CommitTrans();
    }
    void Execute(const wxString& sql) { shipped.Get().Execute(sql); }

    std::vector<int> JournalOrder()
    {
        std::vector<int> ids;
        db::Recordset rows(shipped.Get());
        rows.Open(db::Recordset::OpenType::Snapshot,
                  wxString::Format("SELECT [ID] FROM [Transfers] WHERE [Time] >= %s AND [Time] < #4/1/2031# ORDER BY "
                                   "[Time], [ID]",
                                   kFrom),
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            ids.push_back(VariantToInt(rows.GetFieldValue(0)));
        return ids;
    }

    wxString Page(const std::vector<wxString>& arguments)
    {
        CReportEngine engine(shipped.Get());
        wxString path;
        EXPECT_TRUE(engine.RunBySysName(arguments, path, false)) << DescribeErrorReports();
        EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
        EXPECT_EQ(shipped.Dialogs().sheetsShown, 0);
        return ReportsDatabase::ReadFile(path);
    }

    // The invoices of a page in the order they stand, by their links to the form.
    static std::vector<int> Shown(const wxString& page)
    {
        std::vector<int> ids;
        wxRegEx link("rc:OpenForm\\(transfer,ID=([0-9]+)\\)");
        for (wxString rest = page; link.Matches(rest);)
        {
            size_t start = 0, length = 0;
            link.GetMatch(&start, &length, 1);
            ids.push_back(TextToInt(rest.Mid(start, length)));
            rest = rest.Mid(start + length);
        }
        return ids;
    }

    // The arguments of the page's link whose text starts with the given words, as the command
    // "ReportThisWindow" hands them to the report; none when the page has no such link.
    static std::vector<wxString> LinkArguments(const wxString& page, const wxString& words)
    {
        const size_t text = page.find(words);
        if (text == wxString::npos)
            return {};
        const size_t start = page.rfind("href=\"rc:ReportThisWindow(", text);
        const size_t open = page.find('(', start);
        const size_t close = page.find(")\"", open);
        std::vector<wxString> arguments;
        for (const wxString& part : wxStringTokenize(page.Mid(open + 1, close - open - 1), ","))
            arguments.push_back(part);
        return arguments;
    }

    static std::vector<int> Slice(const std::vector<int>& ids, size_t from, size_t to)
    {
        return std::vector<int>(ids.begin() + from, ids.begin() + std::min(to, ids.size()));
    }

    ShippedDatabase shipped;
};

TEST_F(TransferJournalTest, APeriodShowsAHundredInvoicesAtATimeInTheJournalsOrder)
{
    AddInvoices(250);
    const std::vector<int> order = JournalOrder();
    ASSERT_EQ(order.size(), 250u);

    const wxString first = Page({"stock_transfers", kFrom, kTo});
    EXPECT_EQ(Shown(first), Slice(order, 0, 100));
    // Where the part stands, above and below the invoices; no way back from the first.
    const wxString where = U("Накладные 1–100 из 250.");
    ASSERT_NE(first.find(where), wxString::npos);
    EXPECT_NE(first.find(where), first.rfind(where));
    EXPECT_FALSE(first.Contains(U("предыдущие")));
    const std::vector<wxString> toSecond = LinkArguments(first, U("следующие 100"));
    ASSERT_EQ(toSecond, (std::vector<wxString>{"stock_transfers", kFrom, kTo, IntToText(order[100])}));

    const wxString second = Page(toSecond);
    EXPECT_EQ(Shown(second), Slice(order, 100, 200));
    EXPECT_TRUE(second.Contains(U("Накладные 101–200 из 250.")));
    EXPECT_EQ(LinkArguments(second, U("&lt;&lt; предыдущие 100")),
              (std::vector<wxString>{"stock_transfers", kFrom, kTo, IntToText(order[0])}));
    const std::vector<wxString> toThird = LinkArguments(second, U("следующие 100"));
    ASSERT_EQ(toThird.size(), 4u);

    const wxString third = Page(toThird);
    EXPECT_EQ(Shown(third), Slice(order, 200, 250));
    EXPECT_TRUE(third.Contains(U("Накладные 201–250 из 250.")));
    EXPECT_FALSE(third.Contains(U("следующие")));
    EXPECT_EQ(LinkArguments(third, U("&lt;&lt; предыдущие 100")), toSecond);

    // Each invoice keeps its columns and its lines: number, comment, sum and the line's articul.
    const int shown = order[150];
    EXPECT_TRUE(second.Contains(wxString::Format("<td  align=\"right\">%d</td>", shown)));
    EXPECT_TRUE(second.Contains(wxString::Format("<td >N%d</td>", shown)));
    EXPECT_TRUE(second.Contains(wxString::Format("<td >A-%d</td>", shown)));
    EXPECT_TRUE(second.Contains("<td  align=\"right\">21.00</td>"));
}

TEST_F(TransferJournalTest, AShortPeriodIsOnePageAndAGoneFirstInvoiceStartsAtTheBeginning)
{
    AddInvoices(100);
    const std::vector<int> order = JournalOrder();
    const wxString page = Page({"stock_transfers", kFrom, kTo});
    EXPECT_EQ(Shown(page), order);
    EXPECT_FALSE(page.Contains(U("Накладные ")));

    Execute("INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID]) VALUES (6001, #3/31/2031 23:00:00#, 3, 4)");
    const wxString second = Page({"stock_transfers", kFrom, kTo, "6001"});
    EXPECT_EQ(Shown(second), std::vector<int>{6001});
    EXPECT_TRUE(second.Contains(U("Накладные 101–101 из 101.")));
    // The invoice a link started from was deleted meanwhile: the journal starts again.
    Execute("DELETE * FROM [Transfers] WHERE [ID] = 6001");
    Execute("INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID]) VALUES (6002, #3/31/2031 23:00:00#, 3, 4)");
    const wxString gone = Page({"stock_transfers", kFrom, kTo, "6001"});
    EXPECT_EQ(Shown(gone), Slice(JournalOrder(), 0, 100));
    EXPECT_TRUE(gone.Contains(U("Накладные 1–100 из 101.")));
    // Deletions leave the period a hundred invoices or fewer: a part refreshed past its first
    // invoice still says where it stands, above and below, and leads back.
    Execute(wxString::Format("DELETE * FROM [Transfers] WHERE [ID] = %d", order[0]));
    const wxString tail = Page({"stock_transfers", kFrom, kTo, "6002"});
    EXPECT_EQ(Shown(tail), std::vector<int>{6002});
    const wxString where = U("Накладные 100–100 из 100.");
    ASSERT_NE(tail.find(where), wxString::npos);
    EXPECT_NE(tail.find(where), tail.rfind(where));
    EXPECT_EQ(LinkArguments(tail, U("&lt;&lt; предыдущие 100")),
              (std::vector<wxString>{"stock_transfers", kFrom, kTo, IntToText(order[1])}));
    EXPECT_FALSE(tail.Contains(U("следующие")));
}

// The reports offered beside the journal share its period (a whole month, so also as the month);
// the editors of the places and of the discount programmes, whose parameters are hidden and take
// nothing from it, are not among them.
// Beside another report of a period the journal itself is offered on that period, from its start.
TEST_F(TransferJournalTest, TheReportsOfferedBesideItShareItsPeriod)
{
    const auto offered = [this](const std::vector<wxString>& arguments) {
        CReportEngine engine(shipped.Get());
        wxString path;
        EXPECT_TRUE(engine.RunBySysName(arguments, path, false)) << DescribeErrorReports();
        std::vector<wxString> labels, commands;
        engine.GetCompatibleReports(labels, commands);
        EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
        commands.erase(std::remove(commands.begin(), commands.end(), wxString()), commands.end());
        return commands;
    };
    const std::vector<wxString> beside = offered({"stock_transfers", kFrom, kTo});
    ASSERT_FALSE(beside.empty());
    for (const wxString& command : beside)
        EXPECT_TRUE(command.Contains(wxString(",") + kFrom + "," + kTo) || command.EndsWith(",3,2031)")) << command;

    const std::vector<wxString> toJournal = offered({"reminders_for_period", kFrom, kTo});
    EXPECT_NE(std::find(toJournal.begin(), toJournal.end(), wxString("Report(stock_transfers,") + kFrom + "," + kTo + ")"),
              toJournal.end());
}

} // namespace
