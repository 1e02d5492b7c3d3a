// Recalculating a client's cards against the time of the queries it runs:
//
//   ClientCardChain:        a client with 20 cards and 10,000 of the 100,000 sale lines, every
//                           card recalculated from the first (RecalcAllClientCards), balances
//                           written.
//   ClientCardChainQueries: the same chain's reads alone (the card rows, the sums of each card's
//                           period, its bonus transfers and its archive test), nothing written.

#include <benchmark/benchmark.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Localizer.h"
#include "benchmarks/BenchmarkSupport.h"
#include "clients/ClientCards.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

const int kCards = 20;
const int kClientLines = 10000;
const int kAllLines = 100000;

// Client 1 holds 20 cards of 30 days each from 1 January 2011, the last one open, and every
// tenth of the 100,000 lines; every fiftieth of hers pays with bonus units; a transfer a week.
bench::BenchDatabase& Setting()
{
    static bench::BenchDatabase setting("velmora-loyalty-bench");
    if (setting.IsMade())
        return setting;
    db::Database& database = setting.Create("bench.mdb");
    db::Transaction transaction(database);
    bench::ExecuteSchemaFiles(database, {"core.sql", "clients.sql", "service.sql", "scripting.sql"});
    database.Execute(wxString::FromUTF8("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES "
                                        "('common/bonus-articul', 'БОНУС')"));
    database.Execute("INSERT INTO [Constants] ([Name], [Value]) VALUES ('%this_office_id%', '1')");
    database.Execute("INSERT INTO [CardsType] ([ID], [Name], [Merit], [Rate]) VALUES (1, 'Std', 0, 1000)");
    const ole::DateTime start(2011, 1, 1);
    for (int card = 0; card < kCards; ++card)
    {
        const bool last = card == kCards - 1;
        database.Execute(MakeSql("INSERT INTO [ClientCards] ([ClientID], [TypeID], [CreateDate], [CloseDate], "
                                 "[IsClosed]) VALUES (1, 1, {0}, {1}, {2})",
                                 SqlDateLiteral(start + card * 30.0),
                                 last ? wxString("Null") : SqlDateLiteral(start + card * 30.0 + 29.0),
                                 SqlBoolLiteral(!last)));
    }
    const double span = kCards * 30.0;
    for (int line = 0; line < kAllLines; ++line)
    {
        const bool hers = line % (kAllLines / kClientLines) == 0;
        const bool bonus = hers && line % 500 == 0;
        database.Execute(MakeSql("INSERT INTO [Sales] ([ClientID], [Time], [ProductArticul], [Quantity], [Income]) "
                                 "VALUES ({0}, {1}, {2}, 1, {3})",
                                 IntToText(hers ? 1 : 2 + line % 99), DoubleToText((start + span * line / kAllLines).GetValue()),
                                 bonus ? wxString::FromUTF8("'БОНУС'") : wxString("'S'"),
                                 DoubleToText(bonus ? 0 : 150 + line % 700)));
    }
    for (int week = 0; week < span / 7; ++week)
        database.Execute(MakeSql("INSERT INTO [BonusTransfers] ([ClientFromID], [ClientToID], [OfficeFromID], "
                                 "[OfficeToID], [Count], [CreateDate]) VALUES ({0}, {1}, 1, {2}, 2.5, {3})",
                                 IntToText(week % 2 ? 1 : 3), IntToText(week % 2 ? 4 : 1), IntToText(week % 3 ? 1 : 2),
                                 SqlDateLiteral(start + week * 7.0)));
    transaction.Commit();
    setting.Install(bench::BenchDatabase::kConstants | bench::BenchDatabase::kTexts);
    return setting;
}

void ClientCardChain(benchmark::State& state)
{
    Setting();
    for (auto _ : state)
        if (RecalcAllClientCards(1, true) != 1)
        {
            state.SkipWithError("the chain was not recalculated");
            break;
        }
}
BENCHMARK(ClientCardChain)->Unit(benchmark::kMillisecond);

double First(db::Database& database, const wxString& sql)
{
    db::Recordset result(database);
    result.Open(db::Recordset::OpenType::ForwardOnly, sql, db::ReadOnly | db::ForwardOnlyOption);
    return result.IsEOF() ? 0 : VariantToDouble(result.GetFieldValue(0));
}

void ClientCardChainQueries(benchmark::State& state)
{
    db::Database& database = Setting().Get();
    const wxString bonus = wxString::FromUTF8("'БОНУС'");
    for (auto _ : state)
    {
        double sum = 0;
        db::Recordset cards(database);
        cards.Open(db::Recordset::OpenType::Snapshot,
                   "SELECT ID, CreateDate, CloseDate, TypeID FROM ClientCards WHERE ClientID=1 ORDER BY CreateDate",
                   db::ReadOnly);
        for (; !cards.IsEOF(); cards.MoveNext())
        {
            const ole::DateTime first(VariantToDouble(cards.GetFieldValue(1)));
            const ole::Variant close = cards.GetFieldValue(2);
            const ole::DateTime end = close.IsNull() ? ole::DateTime::Now() : ole::DateTime(VariantToDouble(close));
            const wxString from = SqlDateLiteral(first);
            const wxString to = SqlDateLiteral(end + 1.0);
            sum += First(database, "SELECT IsNoBonus FROM CardsType WHERE ID=1");
            sum += First(database, MakeSql("SELECT Sum(Income) FROM Sales WHERE ClientID=1 AND Time>={0} AND Time<{1}",
                                           from, to));
            sum += First(database, MakeSql("SELECT Sum(Quantity) FROM Sales WHERE ClientID=1 AND Time>={0} AND "
                                           "Time<{1} AND ProductArticul={2}",
                                           from, to, bonus));
            sum += First(database, MakeSql("SELECT Count(*) FROM ArcSales WHERE ClientID=1 AND Time>={0} AND Time<{1}",
                                           from, to));
            db::Recordset transfers(database);
            transfers.Open(db::Recordset::OpenType::ForwardOnly,
                           MakeSql("SELECT * FROM BonusTransfers WHERE CreateDate>={0} AND CreateDate<={1} AND "
                                   "(ClientFromID=1 OR ClientToID=1)",
                                   from, SqlDateLiteral(end)),
                           db::ReadOnly | db::ForwardOnlyOption);
            for (; !transfers.IsEOF(); transfers.MoveNext())
                sum += VariantToDouble(transfers.GetFieldValue("Count"));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ClientCardChainQueries)->Unit(benchmark::kMillisecond);

} // namespace
