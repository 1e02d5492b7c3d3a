// The JETTEXT collation and the case-insensitive LIKE that share its folding.
//
//   CollationSortSurnames:  sorting 20,000 surnames the way a journal has them (Cyrillic with a
//                           shared stem, some Latin, cases mixed) with the collation.
//   CollationCompareEqual:  one comparison of two texts equal but for case, as `=` makes it.
//   CollationSqlOrderBy:    ORDER BY a JETTEXT column of 100,000 rows in memory.
//   CollationSqlLike:       a LIKE filter over the same rows.

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/db/jet/JetFunctions.h"
#include "platform/db/jet/JetText.h"

namespace {

std::vector<std::string> Surnames(size_t count)
{
    const char* const stems[] = {"Морозова", "морозов", "Иванова", "ЁЛКИНА", "Ефимов", "Smith", "smithson", "Ülker"};
    std::mt19937 random(17);
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i)
        names.push_back(stems[random() % std::size(stems)] + std::to_string(random() % 100000));
    return names;
}

bool Less(const std::string& a, const std::string& b)
{
    return db::jet::CompareText(a.data(), a.size(), b.data(), b.size()) < 0;
}

void CollationSortSurnames(benchmark::State& state)
{
    const std::vector<std::string> names = Surnames(20000);
    for (auto _ : state) {
        std::vector<const std::string*> order;
        order.reserve(names.size());
        for (const auto& name : names)
            order.push_back(&name);
        std::sort(order.begin(), order.end(), [](const std::string* a, const std::string* b) { return Less(*a, *b); });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(CollationSortSurnames)->Unit(benchmark::kMillisecond);

void CollationCompareEqual(benchmark::State& state)
{
    const std::string a = "Морозова-Ефимова Anna", b = "МОРОЗОВА-ефимова ANNA";
    for (auto _ : state)
        benchmark::DoNotOptimize(db::jet::CompareText(a.data(), a.size(), b.data(), b.size()));
}
BENCHMARK(CollationCompareEqual);

struct MemoryTable
{
    sqlite3* connection = nullptr;

    MemoryTable()
    {
        sqlite3_open(":memory:", &connection);
        db::RegisterJetFunctions(connection);
        sqlite3_exec(connection, "CREATE TABLE Clients (ID INTEGER PRIMARY KEY, LastName TEXT COLLATE JETTEXT)",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(connection, "INSERT INTO Clients (LastName) VALUES (?1)", -1, &insert, nullptr);
        for (const auto& name : Surnames(100000)) {
            sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~MemoryTable() { sqlite3_close(connection); }

    // Steps the statement to its end; the rows it gave.
    long Run(const char* sql) const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
        long rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }
};

const MemoryTable& Table()
{
    static const MemoryTable table;
    return table;
}

void CollationSqlOrderBy(benchmark::State& state)
{
    const MemoryTable& table = Table();
    for (auto _ : state)
        if (table.Run("SELECT ID FROM Clients ORDER BY LastName") != 100000)
            state.SkipWithError("wrong row count");
}
BENCHMARK(CollationSqlOrderBy)->Unit(benchmark::kMillisecond);

void CollationSqlLike(benchmark::State& state)
{
    const MemoryTable& table = Table();
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Run("SELECT ID FROM Clients WHERE jet_like(LastName, 'МОРОЗ*1#')"));
}
BENCHMARK(CollationSqlLike)->Unit(benchmark::kMillisecond);

} // namespace
