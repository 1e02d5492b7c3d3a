#pragma once
// What the benchmark groups share: files made only by the groups that use them and removed at
// the end, and jobs measured in a fresh process of this same program (the first open of a
// file costs what a warm loop hides: the engine's start, the translation and the page cache).

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "app/AppConst.h"
#include "app/TempFiles.h"
#include "platform/db/Database.h"

namespace bench {

// The database a group of benchmarks measures on, made on the group's first run and kept while the
// program runs: a scratch folder of its own and the file in it, with the program's globals
// installed over it; at the end the globals are torn down and the folder removed with everything
// in it. A group keeps it in a function-local static:
//
//     bench::BenchDatabase& Setting()
//     {
//         static bench::BenchDatabase setting("velmora-stock-bench");
//         if (setting.IsMade())
//             return setting;
//         db::Database& database = setting.Create("stock.mdb");
//         ...
//         setting.Install(bench::BenchDatabase::kConstants);
//         return setting;
//     }
class BenchDatabase
{
public:
    // What Install puts in place of the program's globals (the application's database always).
    enum Globals : unsigned
    {
        kConstants = 1, // the constants store over [Constants], read at once
        kTexts = 2,     // the message texts, read through the localizer
        kTempFiles = 4, // the application's temporary-file list
        kPageFolder = 8, // the report pages written into the folder
    };

    explicit BenchDatabase(const char* prefix);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    bool IsMade() const { return m_database != nullptr; }
    // A new empty file in the folder, a copy of the demonstration database as the build made it
    // (bench::ShippedDatabase()), or a file that exists elsewhere, open.
    db::Database& Create(const wxString& fileName);
    db::Database& CopyDemonstration(const wxString& fileName);
    db::Database& Open(const wxString& path, const wxString& password);
    void Install(unsigned globals);
    // Closes the file; it stays made, for the runs to open it themselves.
    void Close() { m_database->Close(); }

    db::Database& Get() { return *m_database; }
    CAppConst& Constants() { return *m_constants; }
    const wxString& Folder() const { return m_folder; }
    const wxString& Path() const { return m_path; }

private:
    void MakeFolder();

    const char* m_prefix;
    wxString m_folder;
    wxString m_path;
    std::unique_ptr<db::Database> m_database;
    unsigned m_globals = 0;
    bool m_installed = false;
    std::unique_ptr<CAppConst> m_constants;
    CTempFileList m_tempFiles;
};

// A file in the temporary folder that is removed when the program ends (with its journal).
std::string ScratchFile(const std::string& prefix);
void RemoveScratchFiles();

// Writes what the system still holds of a file to the disk, so that a copy just made does not
// make the first commit on it wait for hundreds of megabytes to be written.
void FlushToDisk(const std::string& path);

// A job a fresh process runs: given its arguments, it does its work and reports what it
// measured itself (its own clock from before the database is opened, its peak memory above
// what it held before).
struct Measured
{
    double seconds = 0;
    double peakMb = 0;
    // A third figure a job may give (0 unless it does).
    double extra = 0;
    bool ok = false;
    // Further figures of the job by name (a name is one word).
    std::map<std::string, double> figures;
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

// The processor time this process has used so far, all its threads, in seconds.
double ProcessorSeconds();

// Resident memory now, and the most this process has held, in megabytes.
double ResidentMb();
double PeakResidentMb();

} // namespace bench
