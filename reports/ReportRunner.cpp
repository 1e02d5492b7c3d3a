#include "reports/ReportRunner.h"

#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"

namespace {

ReportPageShower g_shower;

void RecordCommand(const char* text)
{
    if (const auto& event = GetReportEngineHooks().assistantEvent)
        event("command", text, {});
}

bool Show(std::unique_ptr<CReportEngine> engine, bool written, const wxString& path)
{
    if (!written || !g_shower)
        return false;
    g_shower(std::move(engine), path);
    return true;
}

} // namespace

void SetReportPageShower(ReportPageShower shower)
{
    g_shower = std::move(shower);
}

bool HasReportPageShower()
{
    return static_cast<bool>(g_shower);
}

bool RunReportList(db::Database& database)
{
    RecordCommand("id_reports_list_all");
    auto engine = std::make_unique<CReportEngine>(database);
    wxString path;
    const bool written = engine->ChooseAndRun(path);
    return Show(std::move(engine), written, path);
}

bool RunReportMenuItem(db::Database& database, int reportId)
{
    RecordCommand("id_reports_make_by_id");
    auto engine = std::make_unique<CReportEngine>(database);
    wxString path;
    const bool written = engine->RunById(reportId, path);
    return Show(std::move(engine), written, path);
}
