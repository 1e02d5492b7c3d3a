// Filling the query-filled drop-down with a chain salon's clients, as the service card does when it
// opens: the client list of 100,000 names, read from the file and put into the list.
//
//   FillClientDropDown:       the program's drop-down with all 100,000 clients.
//   DropDownClientList:       its list dropped down and closed again, the first time.
//   TypeIntoClientList:       a name typed into it, completed from the list.
//   FillNativeDropDown/N:     the toolkit's native GTK drop-down filled the same way, item by item,
//                             with the first N clients: what the card did before. Each item costs
//                             more than the last, so 100,000 is out of reach; the sizes show the
//                             growth.
//   FillNativeDropDownBulk/N: the native drop-down given the same names in one call, which on GTK
//                             still inserts them one by one and grows the same way.
//
// It needs a display: run it as `xvfb-run -a build/benchmarks/velmora_gui_benchmarks`.

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdint>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "app/DaoComboBox.h"
#include "app/DaoComboList.h"
#include "benchmarks/BenchmarkSupport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

constexpr long kClients = 100000;
const char* const kListSql = "SELECT [ID], [NameForList] FROM [Clients] ORDER BY [NameForList], [ID]";

// 2^17 clients made by doubling one with INSERT … SELECT, cut to 100,000.
db::Database& Clients()
{
    static bench::BenchDatabase setting("velmora-dropdown-bench");
    if (setting.IsMade())
        return setting.Get();
    db::Database& database = setting.Create("clients.mdb");
    database.Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [NameForList] TEXT(150))");
    database.Execute(wxString::FromUTF8("INSERT INTO [Clients] ([NameForList]) VALUES ('Морозова Анна')"));
    for (int i = 0; i < 17; ++i)
        database.Execute("INSERT INTO [Clients] ([NameForList]) SELECT [NameForList] & ' ' & [ID] FROM [Clients]");
    database.Execute(wxString::Format("DELETE FROM [Clients] WHERE [ID] > %ld", kClients));
    return database;
}

wxFrame* Frame()
{
    static wxFrame* frame = [] {
        auto* made = new wxFrame(nullptr, wxID_ANY, "bench");
        made->Show();
        return made;
    }();
    return frame;
}

void FillClientDropDown(benchmark::State& state)
{
    db::Database& database = Clients();
    for (auto _ : state)
    {
        auto* combo = new CDaoComboBox(Frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCB_DROPDOWN);
        combo->Init(&database, true);
        combo->Fill(kListSql);
        if (combo->GetCount() != static_cast<unsigned>(kClients))
            state.SkipWithError("the list does not hold every client");
        combo->Destroy();
    }
}
BENCHMARK(FillClientDropDown)->Unit(benchmark::kMillisecond);

void DropDownClientList(benchmark::State& state)
{
    db::Database& database = Clients();
    auto* combo = new CDaoComboBox(Frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCB_DROPDOWN);
    combo->Init(&database, true);
    combo->Fill(kListSql);
    for (auto _ : state)
    {
        combo->Popup();
        wxYield();
        combo->Dismiss();
        wxYield();
    }
    combo->Destroy();
}
BENCHMARK(DropDownClientList)->Unit(benchmark::kMillisecond)->Iterations(1);

// One letter typed into the list: the completion looks the typed text up among all the names.
void TypeIntoClientList(benchmark::State& state)
{
    db::Database& database = Clients();
    auto* combo = new CDaoComboBox(Frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCB_DROPDOWN);
    combo->Init(&database, true);
    combo->Fill(kListSql);
    const wxString typed = wxString::FromUTF8("Морозова Анна 1 9");
    for (auto _ : state)
    {
        combo->SetSelection(wxNOT_FOUND);
        combo->SetValue(typed);
        if (combo->GetSelectedKey() < 0)
            state.SkipWithError("the typed name was not completed");
    }
    combo->Destroy();
}
BENCHMARK(TypeIntoClientList)->Unit(benchmark::kMillisecond);

wxString FirstClientsSql(long count)
{
    return wxString::Format("SELECT TOP %ld [ID], [NameForList] FROM [Clients] ORDER BY [NameForList], [ID]", count);
}

void FillNativeDropDown(benchmark::State& state)
{
    db::Database& database = Clients();
    for (auto _ : state)
    {
        auto* combo = new wxComboBox(Frame(), wxID_ANY);
        DaoComboList list;
        combo->Freeze();
        list.Fill(database, FirstClientsSql(state.range(0)), false, wxString(), [combo](const wxString& text, int data) {
            const int index = combo->Append(text);
            combo->SetClientData(index, reinterpret_cast<void*>(static_cast<intptr_t>(data)));
            return index;
        });
        combo->Thaw();
        combo->Destroy();
    }
}
BENCHMARK(FillNativeDropDown)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

void FillNativeDropDownBulk(benchmark::State& state)
{
    db::Database& database = Clients();
    for (auto _ : state)
    {
        auto* combo = new wxComboBox(Frame(), wxID_ANY);
        wxArrayString names;
        DaoComboList list;
        list.Fill(database, FirstClientsSql(state.range(0)), false, wxString(), [&names](const wxString& text, int) {
            names.Add(text);
            return static_cast<int>(names.size()) - 1;
        });
        combo->Append(names);
        combo->Destroy();
    }
}
BENCHMARK(FillNativeDropDownBulk)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // A job of a fresh process starts the program itself, which is its own wx application.
    if (bench::RunChildJobIfAsked(argc, argv))
        return 0;
    // The benchmark's own options first: the toolkit refuses options it does not know.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Frame()->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    bench::RemoveScratchFiles();
    return 0;
}
