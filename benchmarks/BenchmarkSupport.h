#pragma once
// What the benchmark groups share: files made only by the groups that use them and removed at
// the end, and jobs measured in a fresh process of this same program (the first open of a
// file costs what a warm loop hides: the engine's start, the translation and the page cache).

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace db {
class Database;
}

namespace bench {

// A file in the temporary folder that is removed when the program ends (with its journal).
std::string ScratchFile(const std::string& prefix);
void RemoveScratchFiles();

// A job a fresh process runs: given its arguments, it does its work and reports what it
// measured itself (its own clock from before the database is opened, its peak memory above
// what it held before).
struct Measured
{
    double seconds = 0;
    double peakMb = 0;
    bool ok = false;
};
using ChildJob = std::function<Measured(const std::vector<std::string>& arguments)>;
void RegisterChildJob(const std::string& name, ChildJob job);

// Runs this program again as `--child=<name> <arguments…>` and reads what the job measured.
Measured RunInFreshProcess(const std::string& name, const std::vector<std::string>& arguments);

// When this process is such a child: runs its job, prints the result and returns true.
bool RunChildJobIfAsked(int argc, char** argv);

// The whole text of a file of the source tree (a path relative to it); empty when it cannot be read.
std::string ReadSourceFile(const char* relative);

// Makes the tables of the shipped schema files (names under database/schema/, e.g. "core.sql"),
// and the stored queries of database/queries/<name>.sql, on a scratch database.
void ExecuteSchemaFiles(db::Database& database, std::initializer_list<const char*> schemaFiles);
void CreateQueryDefs(db::Database& database, std::initializer_list<const char*> queryNames);

// Resident memory now, and the most this process has held, in megabytes.
double ResidentMb();
double PeakResidentMb();

} // namespace bench
