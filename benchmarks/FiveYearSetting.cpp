#include "benchmarks/FiveYearSetting.h"

#include <chrono>
#include <cstdio>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/Secrets.h"
#include "app/ShippedIndexes.h"
#include "benchmarks/BenchmarkSupport.h"
#include "benchmarks/FiveYearFile.h"
#include "platform/db/Database.h"

namespace bench {

wxString RunDir()
{
    wxString runDir;
    if (!wxGetEnv("VELMORA_RUN_DIR", &runDir))
        runDir = VELMORA_RUN_DIR;
    return runDir;
}

const wxString& FiveYearPath()
{
    static wxString path;
    if (!path.empty())
        return path;
    wxString scaleText = "1";
    wxGetEnv("VELMORA_FIVE_YEAR_SCALE", &scaleText);
    double scale = 1;
    scaleText.ToCDouble(&scale);
    if (!wxGetEnv("VELMORA_FIVE_YEAR_FILE", &path))
        path = wxFileName::GetTempDir() + "/velmora-five-year-" + scaleText + ".mdb";
    if (!wxFileName::FileExists(path))
    {
        std::fprintf(stderr, "Making the five-year file %s at scale %g ...\n", static_cast<const char*>(path.utf8_str()),
                     scale);
        const auto start = std::chrono::steady_clock::now();
        MakeFiveYearFile(RunDir() + "/salon_2_8_0.mdb", path + ".making", scale, [](const wxString& table) {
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
    return copy;
}

wxString FiveYearStartedCopy(const char* prefix)
{
    const wxString copy = FiveYearScratchCopy(prefix);
    CreateMissingIndexes(*db::Database::Open(copy, GetDatabasePassword()));
    return copy;
}

} // namespace bench
