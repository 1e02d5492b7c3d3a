#pragma once
// The report engine's dialogs as the program shows them (the chooser, the parameter sheet, the
// save dialog, the wait cursor), and the reports menu built from the database.

#include <vector>

#include "reports/ReportChoice.h"
#include "reports/ReportDialogs.h"

class wxMenu;
class wxWindow;

class WxReportDialogs : public CReportDialogs
{
public:
    bool ChooseReport(db::Database& database, int& reportId, bool& saveToFile) override;
    bool AskParameters(CReportParamSheet& sheet) override;
    bool AskSavePath(const wxString& suggestedName, wxString& path) override;
    void BeginBusy() override;
    void EndBusy() override;
};

// One submenu per report group; item ids are the wx ids of commands 50000 + report ID.
wxMenu* CreateReportsMenu(const std::vector<ReportMenuGroup>& groups);
