#pragma once
// What the five-year benchmarks (velmora_fiveyear_benchmarks and the report windows' share in
// velmora_gui_benchmarks) share: the file, the program's globals set up over it, the engine's own
// clock of the statements an action runs, and a shipped report run over a period.

#include <map>
#include <string>

#include <wx/string.h>

#include "benchmarks/BenchmarkSupport.h"

struct sqlite3;

namespace db {
class Database;
}

namespace bench {

// The run folder of the build (VELMORA_RUN_DIR), where the programs lie.
wxString RunDir();

// $VELMORA_FIVE_YEAR_FILE, made when missing at scale $VELMORA_FIVE_YEAR_SCALE (1 unless set) from
// the demonstration database; kept for the next run (about 450 MB at scale 1).
const wxString& FiveYearPath();
// Whether that file is there already (nothing is made).
bool FiveYearFileExists();

// A copy of the five-year file that this run may change; gone when the program ends.
wxString FiveYearScratchCopy(const char* prefix);
// A copy as the program's first start on it leaves it: with the shipped indexes that the file of
// an earlier generator lacks.
wxString FiveYearStartedCopy(const char* prefix);

// The five-year file as the previous release left it with a salon that kept it (its indexes and
// definitions of then); made once beside it and kept.
const wxString& EarlierReleasePath();

// The engine's own clock of every statement run on one database while it is held.
class StatementClock
{
public:
    explicit StatementClock(db::Database& database);
    // With VELMORA_STATEMENT_REPORT set, the slowest statements go to the error output.
    ~StatementClock();
    StatementClock(const StatementClock&) = delete;
    StatementClock& operator=(const StatementClock&) = delete;

    double Seconds() const { return static_cast<double>(m_nanoseconds) / 1e9; }
    long Statements() const { return m_statements; }

private:
    static int Trace(unsigned type, void* self, void* statement, void* nanoseconds);

    sqlite3* m_handle;
    long long m_nanoseconds = 0;
    long m_statements = 0;
    std::map<std::string, std::pair<long long, long>> m_bySql;
};

// What the program sets up around an open database: the application's database and constants,
// the message texts, an administrator logged in, a folder for report pages, the built-in pages.
struct ProgramSetting : BenchDatabase
{
    explicit ProgramSetting(const wxString& path);
};

// The five-year file itself, read only, set up once; a setting on a copy in between (the stock,
// the archive) is replaced by it again.
ProgramSetting& ReadingSetting();

// Runs a shipped report by its system name as the command "Report" does, with the period given
// (Jet date literals) for its date parameters and the other parameters at their defaults. The
// page's path in `path`; false when no page came.
bool RunReport(const wxString& sysName, const wxString& from, const wxString& to, wxString& path);

} // namespace bench
