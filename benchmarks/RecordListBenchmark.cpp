// Opening a journal of 100,000 clients as its record list does: the document opens the journal's
// dynaset in the order its list asks for (the layout's order field), the list finds it already
// in that order, sizes itself (first row, last row, record count) and reads the rows of its first
// screen; then the user goes to the last record, and the list reads the rows around it.
//
//   OpenJournalAndMoveLast: the whole path, from the SQL text to the last row's texts.
//   ListCellsOfLastScreen:  only reading the window of rows around the last row of the sorted
//                           journal (the list's cost of a jump to the end once it is open).

#include <benchmark/benchmark.h>

#include <clocale>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "benchmarks/BenchmarkSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "records/ListLayout.h"
#include "records/RecRowCache.h"
#include "records/RecordsetDoc.h"

namespace {

constexpr long kJournalRows = 100000;
const char* const kJournalSql =
    "SELECT [ID], [Code], [LastName], [Phones], [Birthday], [IsCasual] FROM [Clients]";
const char* const kOrderField = "LastName";

// The list's columns as [Options] would give them for the clients' journal.
CListLayout JournalLayout()
{
    CListLayout layout;
    layout.fieldNames = {"Code", "LastName", "Phones", "Birthday", "IsCasual"};
    layout.formats = {"", "", "", "%d.%m.%Y", "bool"};
    return layout;
}

CRecRowCache::RowReader RowReader(const CListLayout& layout)
{
    return [&layout](db::Recordset& recordset) {
        std::vector<wxString> texts;
        for (int column = 0; column < layout.GetColumnCount(); ++column)
            texts.push_back(FormatListCell(recordset.GetFieldValue(layout.GetFieldName(column)),
                                           layout.GetFormat(column), "Да", "Нет"));
        return texts;
    };
}

// The list's side of the document: the order it asks the rows in.
class OrderedList : public CRecordsetDocListener
{
public:
    void OnUpdate(long, void*) override {}
    wxString GetOpenSort() override { return kOrderField; }
};

// The journal's database, open while a benchmark of this group runs.
class JournalScope
{
public:
    JournalScope() : m_previous(GetAppDatabase()) { SetAppDatabase(&Database()); }
    ~JournalScope() { SetAppDatabase(m_previous); }

private:
    // 2^17 rows made by doubling one row with INSERT … SELECT, cut to 100,000; the file goes
    // when the program ends.
    static db::Database& Database()
    {
        static std::unique_ptr<db::Database> database;
        if (database)
            return *database;
        const wxString path = wxString::FromUTF8(bench::ScratchFile("velmora-journal"));
        auto created = db::Database::Create(path, "bench-password");
        created->Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [Code] TEXT(50), "
                         "[LastName] TEXT(100), [Phones] TEXT(100), [Birthday] DATETIME, "
                         "[IsCasual] YESNO DEFAULT False)");
        created->Execute(wxString::FromUTF8("INSERT INTO [Clients] ([Code], [LastName], [Phones], [Birthday]) "
                                            "VALUES ('1', 'Морозова', '+7 900 000', #3/5/1980#)"));
        for (int i = 0; i < 17; ++i)
            created->Execute("INSERT INTO [Clients] ([Code], [LastName], [Phones], [Birthday]) "
                             "SELECT [Code] & 'x', [LastName] & [ID], [Phones], [Birthday] + 1 FROM [Clients]");
        created->Execute(wxString::Format("DELETE FROM [Clients] WHERE [ID] > %ld", kJournalRows));
        database = std::move(created);
        return *database;
    }

    db::Database* m_previous;
};

void OpenJournalAndMoveLast(benchmark::State& state)
{
    JournalScope journal;
    const CListLayout layout = JournalLayout();
    const CRecRowCache::RowReader reader = RowReader(layout);
    OrderedList list;
    for (auto _ : state)
    {
        CRecordsetDoc document;
        document.AddListener(&list);
        if (!document.OpenSql(kJournalSql))
        {
            state.SkipWithError("the journal did not open");
            break;
        }
        db::Recordset& recordset = *document.GetRecordset();
        if (recordset.GetSort() != kOrderField)
        {
            state.SkipWithError("the journal was not opened in the list's order");
            break;
        }
        CRecRowCache cache;
        const long rows = cache.Reset(&recordset);
        cache.Fetch(recordset, 0, reader);
        recordset.MoveLast();
        const auto* last = cache.Fetch(recordset, recordset.GetAbsolutePosition(), reader);
        if (rows != kJournalRows || !last)
        {
            state.SkipWithError("unexpected journal");
            break;
        }
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(OpenJournalAndMoveLast)->Unit(benchmark::kMillisecond);

void ListCellsOfLastScreen(benchmark::State& state)
{
    JournalScope journal;
    const CListLayout layout = JournalLayout();
    const CRecRowCache::RowReader reader = RowReader(layout);
    OrderedList list;
    CRecordsetDoc document;
    document.AddListener(&list);
    document.OpenSql(kJournalSql);
    db::Recordset& recordset = *document.GetRecordset();
    for (auto _ : state)
    {
        CRecRowCache cache;
        cache.Reset(&recordset);
        recordset.MoveLast();
        benchmark::DoNotOptimize(cache.Fetch(recordset, recordset.GetAbsolutePosition(), reader));
    }
}
BENCHMARK(ListCellsOfLastScreen)->Unit(benchmark::kMicrosecond);

} // namespace
