/*
 * Finds, makes and opens the databases the five-year benchmarks run on, times the statements run
 * on them and runs reports over them. A database file is made on first request, kept on disk under
 * a name taken from the environment, and its path is remembered for the rest of the process.
 * Scratch copies start from that file, so changes to them leave it alone. The settings install one
 * database as the application's own, and RunReport works on whichever database is installed at
 * that moment.
 */
#include "benchmarks/FiveYearSetting.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Secrets.h"
#include "app/ShippedIndexes.h"
#include "app/Users.h"
#include "benchmarks/FiveYearFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "stock/StockPages.h"

namespace bench {

namespace {

wxString FiveYearFileName(wxString* scaleText = nullptr)
{
    // Stays "1" when the variable is not set, since wxGetEnv then leaves the string alone.
    wxString scale = "1";
    wxGetEnv("VELMORA_FIVE_YEAR_SCALE", &scale);
    if (scaleText)
        *scaleText = scale;
    wxString path;
    // A path given outright carries no scale, so an existing file there is used whatever the scale
    // says. Otherwise the scale is part of the name: 0.1 gives velmora-five-year-0.1.mdb, and
    // files of several scales lie side by side.
    if (!wxGetEnv("VELMORA_FIVE_YEAR_FILE", &path))
        path = wxFileName::GetTempDir() + "/velmora-five-year-" + scale + ".mdb";
    return path;
}

} // namespace

wxString RunDir()
{
    wxString runDir;
    if (!wxGetEnv("VELMORA_RUN_DIR", &runDir))
        runDir = VELMORA_RUN_DIR;
    return runDir;
}

bool FiveYearFileExists()
{
    return wxFileName::FileExists(FiveYearFileName());
}

const wxString& FiveYearPath()
{
    static wxString path;
    if (!path.empty())
        return path;
    wxString scaleText;
    path = FiveYearFileName(&scaleText);
    double scale = 1;
    // Reads the number with a decimal point whatever the user's locale.
    scaleText.ToCDouble(&scale);
    if (!wxFileName::FileExists(path))
    {
        std::fprintf(stderr, "Making the five-year file %s at scale %g ...\n", static_cast<const char*>(path.utf8_str()),
                     scale);
        const auto start = std::chrono::steady_clock::now();
        // Filled under a temporary name and renamed at the end, so a run broken off midway leaves
        // nothing that the existence check would take for a finished file.
        MakeFiveYearFile(ShippedDatabase(), path + ".making", scale, [](const wxString& table) {
            std::fprintf(stderr, "  %s\n", static_cast<const char*>(table.utf8_str()));
        });
        wxRenameFile(path + ".making", path);
        std::fprintf(stderr, "  made in %.0f s\n",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return path;
}

wxString FiveYearScratchCopy(const char* prefix)
{
    const wxString copy = wxString::FromUTF8(ScratchFile(prefix));
    wxCopyFile(FiveYearPath(), copy, true);
    // Written out now, so that this work does not run on into what is timed afterwards.
    FlushToDisk(copy.utf8_string());
    return copy;
}

wxString FiveYearStartedCopy(const char* prefix)
{
    const wxString copy = FiveYearScratchCopy(prefix);
    CreateMissingIndexes(*db::Database::Open(copy, GetDatabasePassword()));
    FlushToDisk(copy.utf8_string());
    return copy;
}

const wxString& EarlierReleasePath()
{
    static wxString path;
    if (!path.empty())
        return path;
    // Calling FiveYearPath first makes the five-year file itself if it is missing.
    path = FiveYearPath() + ".earlier.mdb";
    if (!wxFileName::FileExists(path))
    {
        MakeEarlierReleaseFile(FiveYearPath(), path + ".making",
                               VELMORA_SOURCE_DIR "/database/history/previous-release.defs");
        wxRenameFile(path + ".making", path);
    }
    return path;
}

StatementClock::StatementClock(db::Database& database) : m_handle(database.GetConnection()->Handle())
{
    // SQLite keeps one trace callback per connection, so a second clock on the same database takes
    // over from the first. The callback holds this object's address, and the database must outlive
    // the clock.
    sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &StatementClock::Trace, this);
}

StatementClock::~StatementClock()
{
    // Unhooked before anything else, as the callback would otherwise point to a destroyed object.
    sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    if (!wxGetEnv("VELMORA_STATEMENT_REPORT", nullptr))
        return;
    std::vector<std::pair<long long, std::string>> slowest;
    for (const auto& entry : m_bySql)
        slowest.emplace_back(entry.second.first, std::to_string(entry.second.second) + "x " + entry.first);
    // The time is the first of each pair, so sorting through reverse iterators puts the slowest
    // first.
    std::sort(slowest.rbegin(), slowest.rend());
    for (size_t i = 0; i < slowest.size() && i < 12; ++i)
        std::fprintf(stderr, "%8.3f s  %.300s\n", slowest[i].first / 1e9, slowest[i].second.c_str());
}

int StatementClock::Trace(unsigned type, void* self, void* statement, void* nanoseconds)
{
    if (type == SQLITE_TRACE_PROFILE)
    {
        auto* clock = static_cast<StatementClock*>(self);
        const sqlite3_int64 spent = *static_cast<sqlite3_int64*>(nanoseconds);
        clock->m_nanoseconds += spent;
        ++clock->m_statements;
        // The text has its parameters unfilled, so runs that differ only in bound values add up in
        // one entry.
        auto& bySql = clock->m_bySql[sqlite3_sql(static_cast<sqlite3_stmt*>(statement))];
        bySql.first += spent;
        ++bySql.second;
    }
    return 0;
}

ProgramSetting::ProgramSetting(const wxString& path) : BenchDatabase("velmora-five-year-pages")
{
    Open(path, GetDatabasePassword());
    Install(kConstants | kTempFiles | kPageFolder | kTexts);
    RegisterReportPages();
    RegisterStockPages();
    LogIn("admin", GetDemoPassword());
}

ProgramSetting& ReadingSetting()
{
    static ProgramSetting setting(FiveYearPath());
    // Another setting may have become the application's database since the last call. Pages are
    // not registered again here, as the constructor did that once.
    if (GetAppDatabase() != &setting.Get())
    {
        setting.Install(BenchDatabase::kConstants | BenchDatabase::kTempFiles | BenchDatabase::kPageFolder |
                        BenchDatabase::kTexts);
        LogIn("admin", GetDemoPassword());
    }
    return setting;
}

bool RunReport(const wxString& sysName, const wxString& from, const wxString& to, wxString& path)
{
    db::Database& database = *GetAppDatabase();
    // The system name comes first, then one value per parameter in the order of their IDs.
    std::vector<wxString> arguments{sysName};
    db::Recordset parameters(database);
    parameters.Open(db::Recordset::OpenType::Snapshot,
                    "SELECT p.[Name], p.[Type], p.[DefaultValue], p.[SQL] FROM [ReportParameters] AS p INNER JOIN "
                    "[Reports] AS r ON p.[ReportID] = r.[ID] WHERE r.[SysName] = " + SqlTextLiteral(sysName) +
                        " ORDER BY p.[ID]",
                    db::ReadOnly);
    for (; !parameters.IsEOF(); parameters.MoveNext())
    {
        const wxString name = VariantToText(parameters.GetFieldValue("Name"));
        const wxString type = VariantToText(parameters.GetFieldValue("Type"));
        wxString value = VariantToText(parameters.GetFieldValue("DefaultValue"));
        if (type == "DATE")
            value = name.Contains("From") ? from : to;
        else if (value == "%SQL%")
        {
            // The marker %SQL% stands for a default looked up by the parameter's own query.
            const ole::Variant first = SelectIntoVariant(database, VariantToText(parameters.GetFieldValue("SQL")));
            value = VariantToText(first);
        }
        arguments.push_back(value);
    }
    parameters.Close();
    CReportEngine engine(database);
    return engine.RunBySysName(arguments, path, false);
}

} // namespace bench
