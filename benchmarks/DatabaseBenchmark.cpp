// The database layer against the engine it stands on: the same two jobs, once through the layer
// and once written directly against SQLite, on one encrypted file of 100,000 rows.
//
//   DynasetWalk: open a dynaset over the whole table and read every field of every row.
//   QueryInt:    10,000 single-value queries, each with its own literal in the SQL text.

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

constexpr int kRows = 100000;
constexpr int kQueries = 10000;
const char* const kPassword = "bench-password";

// A helper table of 1000 numbers to generate the rows with plain Jet SQL.
void EnsureSequence(db::Database& database)
{
    if (database.TableExists("Seq"))
        return;
    database.Execute("CREATE TABLE [Seq] ([ID] COUNTER PRIMARY KEY, [Pad] LONG)");
    database.BeginTrans();
    for (int i = 0; i < 1000; ++i)
        database.Execute("INSERT INTO [Seq] ([Pad]) VALUES (0)");
    database.CommitTrans();
}

const std::string& DatabasePath()
{
    static const std::string path = [] {
        const std::string file = wxFileName::CreateTempFileName("velmora-bench").utf8_string();
        wxRemoveFile(file);
        auto database = db::Database::Create(wxString::FromUTF8(file), kPassword);
        database->Execute("CREATE TABLE [Clients] ([ID] COUNTER PRIMARY KEY, [LastName] TEXT(50), "
                          "[FirstName] TEXT(50), [Phone] TEXT(30), [Discount] DOUBLE, "
                          "[Birthday] DATETIME, [IsVip] YESNO, [Visits] LONG)");
        EnsureSequence(*database);
        database->BeginTrans();
        for (int i = 0; i < kRows; i += 1000)
        {
            char sql[512];
            std::snprintf(sql, sizeof sql,
                "INSERT INTO [Clients] ([LastName], [FirstName], [Phone], [Discount], [Birthday], [IsVip], [Visits]) "
                "SELECT TOP 1000 'Иванова' & x.n, 'Анна', '+7 900 ' & x.n, x.n / 7, #1/1/1980# + x.n, "
                "(x.n Mod 3 = 0), x.n Mod 50 FROM (SELECT [ID] + %d AS n FROM [Seq]) AS x", i);
            database->Execute(wxString::FromUTF8(sql));
        }
        database->CommitTrans();
        return file;
    }();
    return path;
}

sqlite3* OpenDirect()
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(DatabasePath().c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(handle, kPassword, static_cast<int>(std::strlen(kPassword)));
    return handle;
}

void LayerDynasetWalk(benchmark::State& state)
{
    auto database = db::Database::Open(wxString::FromUTF8(DatabasePath()), kPassword);
    for (auto _ : state)
    {
        db::Recordset set(*database);
        set.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [Clients]");
        const int fields = set.GetFieldCount();
        long rows = 0;
        while (!set.IsEOF())
        {
            for (int f = 0; f < fields; ++f)
                benchmark::DoNotOptimize(set.GetFieldValue(f));
            set.MoveNext();
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
}

void DirectDynasetWalk(benchmark::State& state)
{
    sqlite3* handle = OpenDirect();
    for (auto _ : state)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "SELECT * FROM [Clients]", -1, &statement, nullptr);
        const int fields = sqlite3_column_count(statement);
        long rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            for (int f = 0; f < fields; ++f)
            {
                switch (sqlite3_column_type(statement, f))
                {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement, f)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement, f)); break;
                case SQLITE_TEXT:
                {
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, f)),
                                     sqlite3_column_bytes(statement, f));
                    benchmark::DoNotOptimize(text);
                    break;
                }
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        if (rows != kRows)
            state.SkipWithError("wrong row count");
    }
    sqlite3_close(handle);
}

void LayerQueryInt(benchmark::State& state)
{
    auto database = db::Database::Open(wxString::FromUTF8(DatabasePath()), kPassword);
    SetAppDatabase(database.get());
    for (auto _ : state)
    {
        long sum = 0;
        for (int i = 1; i <= kQueries; ++i)
            sum += QueryInt("SELECT [Visits] FROM [Clients] WHERE [ID]={0}", IntToText(i));
        benchmark::DoNotOptimize(sum);
    }
    SetAppDatabase(nullptr);
}

void DirectQueryInt(benchmark::State& state)
{
    sqlite3* handle = OpenDirect();
    for (auto _ : state)
    {
        long sum = 0;
        char sql[128];
        for (int i = 1; i <= kQueries; ++i)
        {
            std::snprintf(sql, sizeof sql, "SELECT [Visits] FROM [Clients] WHERE [ID]=%d", i);
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW)
                sum += sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(handle);
}

} // namespace

BENCHMARK(LayerDynasetWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectDynasetWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerQueryInt)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectQueryInt)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxRemoveFile(wxString::FromUTF8(DatabasePath()));
    return 0;
}
