#pragma once
// The report list (F9) and the items of the reports menu, as the application runs them: the
// engine writes the page and hands it, with itself, to the window that shows it. The report
// window installs that hand-over; until one is installed the commands are not offered.

#include <functional>
#include <memory>

#include <wx/string.h>

class CReportEngine;

namespace db {
class Database;
}

// Shows the written page; the window keeps the engine to rerun the report.
using ReportPageShower = std::function<void(std::unique_ptr<CReportEngine> engine, const wxString& path)>;
void SetReportPageShower(ReportPageShower shower);
bool HasReportPageShower();

// The report chooser, then the parameters and the page; false when nothing was shown.
bool RunReportList(db::Database& database);
// The report of a reports-menu item.
bool RunReportMenuItem(db::Database& database, int reportId);
