#pragma once
// The report engine: turns one report definition of the database (a tree of components with
// table styles and parameters) into one HTML page file. One engine serves one report window: the
// window keeps it to rerun its report, to ask its parameters again and to list compatible
// reports. No window here: dialogs are reached through CReportDialogs (ReportDialogs.h).
//
// Entry points: ChooseAndRun (the report list, F9), RunById (an item of the reports menu),
// RunBySysName (the report command "Report"), Refresh (a report window's rerun), and
// PrepareParameters for the subsystems that use a report's parameters as their dialog.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "reports/ReportPage.h"
#include "reports/ReportParamInfo.h"
#include "reports/ReportSets.h"
#include "reports/WorkCalendarMarks.h"

class CReportParamSheet;

namespace db {
class Database;
class Recordset;
}

class CReportEngine
{
public:
    static constexpr int kMaxParams = 10;

    explicit CReportEngine(db::Database& database);
    virtual ~CReportEngine();
    CReportEngine(const CReportEngine&) = delete;
    CReportEngine& operator=(const CReportEngine&) = delete;

    void SetReportId(int reportId) { m_reportId = reportId; }
    int GetReportId() const { return m_reportId; }
    const wxString& GetSysName() const { return m_sysName; }
    const wxString& GetReportName() const { return m_reportName; }
    db::Database& GetDatabase() const { return m_database; }

    // Set when data the open page shows has changed; the window reruns the report on its focus.
    void SetRefreshPending(bool pending) { m_refreshPending = pending; }
    bool IsRefreshPending() const { return m_refreshPending; }
    // A loaded parameter of that name (case counts) holds exactly that stored value.
    bool HasParamValue(const wxString& name, const wxString& value) const;

    // Reads the report's properties from [Reports]; false after a database failure (reported).
    bool LoadReport();
    // Marks every parameter slot unset (the values stay), closes the recordsets and the file.
    void Reset();
    // Writes the page of the loaded report with the current values; failures are reported and
    // give false (no page, or a page cut short by a failed write).
    bool MakeReport(const wxString& path, const wxString& title);

    // Entry points; true when a page was written, its path in path.
    bool ChooseAndRun(wxString& path, int reportId = -1);
    bool RunById(int reportId, wxString& path);
    // arguments: the SysName, then values in parameter order in their stored form.
    bool RunBySysName(const std::vector<wxString>& arguments, wxString& path, bool askParameters);
    // Runs the report with the values given (never asking for others) as a step of another
    // computation: its statements and built-in pages run, but no page file is written and the run
    // is not logged. The program runs it for its own use, so the user's right to view the report
    // is not asked. False when it could not run, a statement of it that failed included: what the
    // computation reads would be no figure.
    bool RunWithoutPage(const std::vector<wxString>& arguments);
    // The engine reads its definitions through that cache (kept by the caller, who runs one report
    // after another as steps of one computation) instead of a cache of its own for each run.
    void ShareDefinitions(CReportDefinitionCache* definitions) { m_sharedDefinitions = definitions; }
    // Reruns the report into the same file with the same title and the current values.
    bool Refresh();

    // The report name followed by the shown parameters (a blank or, for the run log, a tab after
    // the name); the file name made from it.
    wxString GetTitleWithParameters(bool tabSeparator) const;
    wxString MakeReportFileName() const;
    // Prepares HTMLPrefix and HTMLSuffix: conditional blocks, constants, parameter macros.
    void ExpandPrefixSuffixMacros();

    // Parameters. ReadParameters: 0 loaded (and confirmed when asked), -1 cancelled, -2 failure.
    int ReadParameters(bool ask);
    // 0: nothing to ask or OK; -1: cancelled; -2: a type without a page (the sheet not shown).
    int AskParameters();
    // Loads and asks the parameters of the report; true when the user confirmed them.
    bool PrepareParameters(int reportId);
    // FromDate and ToDate as their Jet date literal, any other parameter as its edit text; empty
    // when no loaded parameter has the name.
    wxString GetParamValue(const wxString& name) const;
    int GetParamCount() const { return m_paramCount; }
    CReportParamInfo& GetParam(int index) { return m_params[index]; }
    const CReportParamInfo& GetParam(int index) const { return m_params[index]; }

    // The command that reruns the report with the same values, the parameters asked first when
    // asked for; and the other reports whose parameters the current values fill.
    wxString GetReportCommand(bool askParameters) const;
    void GetCompatibleReports(std::vector<wxString>& labels, std::vector<wxString>& commands) const;

    // The window's size saved for the report ("Rect"); 0 when none.
    int GetWindowWidth() const { return m_windowWidth; }
    int GetWindowHeight() const { return m_windowHeight; }
    const wxString& GetOutputPath() const { return m_outputPath; }
    const wxString& GetPageTitle() const { return m_pageTitle; }
    // A report whose Flags hold "URL" shows the address a built-in page stored instead of its file.
    bool IsShowAddress() const { return m_showAddress; }
    const wxString& GetPageAddress() const { return m_pageAddress; }
    void SetPageAddress(const wxString& address) { m_pageAddress = address; }

    // What the component writer and the built-in pages use during a run.
    void WriteBody(int parent, db::Recordset* parentRow);
    int RunHandler(db::Recordset& row, CReportComponentsSet& components, CReportTableStylesSet& styles);
    CReportPageFile& GetOutput() { return m_output; }
    void AppendInitScript(const wxString& statements) { m_initScript += statements; }
    const wxString& GetInitScript() const { return m_initScript; }
    const wxString& GetComponentPath() const { return m_componentPath; }
    // The IDs of the rows the table editor of the last run wrote into its page: its save deletes
    // none but these.
    void SetTableEditorRows(std::vector<int> ids) { m_tableEditorRows = std::move(ids); }
    const std::vector<int>& GetTableEditorRows() const { return m_tableEditorRows; }
    // The work calendar of the last run: the days and employees whose marks its page may send.
    void SetWorkCalendar(const WorkCalendarShown& shown) { m_workCalendar = shown; }
    const std::optional<WorkCalendarShown>& GetWorkCalendar() const { return m_workCalendar; }

    // The writer's working state of one component and of one level (ReportComponent.h).
    struct Component;
    struct Level;

private:

    bool FindReportIdBySysName(const wxString& sysName, int& reportId);
    bool WriteRequestedPage(bool saveToFile, wxString& path);
    void WritePrintOnlyHeader();
    void WriteReportParameterBlock();
    // The parameters of the parameter block, each with its definition row (for the row's texts).
    void ForEachShownParameter(
        const std::function<void(const CReportParamInfo&, const CReportParametersSet&, bool last)>& write);
    // The chart data file's second line: the shown parameters as plain text.
    wxString MakeChartParameterLine();
    void WriteRunLog();
    void RecordMakeReportEvent();
    bool BlockHolds(const wxString& name) const;
    wxString PrepareComponentSql(const Component& component, db::Recordset* parentRow) const;
    bool BuildSheet(CReportParamSheet& sheet);

    // The writer kinds (ReportWriter*.cpp).
    bool WriteComponent(Level& level, int parent, db::Recordset* parentRow);
    void WriteVertical(Component& c);
    void WriteTable(Component& c);
    void WriteList(Component& c);
    void WriteCross(Component& c);
    void WriteTabs(Component& c);
    void WriteSpans(Component& c);
    void WriteWords(Component& c);
    void WriteBarChart(Component& c);
    void WriteChartFile(Component& c);
    bool TestStopCondition(Component& c);
    void RunRowCommands(Component& c);
    bool RunRowHandlers(Component& c);
    void StepProgress(Component& c, double step);
    wxString CellText(const Component& c, int visibleColumn, const wxString& nullText) const;
    void AppendCellUtf8(std::string& out, const Component& c, int visibleColumn, const char* nullText) const;

    bool m_refreshPending = false;
    wxString m_sysName;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    wxString m_pageTitle;
    wxString m_outputPath;
    wxString m_styleSheet;
    wxString m_bodyAttributes;
    wxString m_htmlPrefix;
    wxString m_htmlSuffix;
    wxString m_reportName;
    CReportParamInfo m_params[kMaxParams];
    int m_paramCount = 0;
    bool m_hasDefParams = false;
    std::unique_ptr<CReportComponentsSet> m_components;
    int m_reportId = -1;
    CReportPageFile m_output;
    std::unique_ptr<CReportTableStylesSet> m_styles;
    db::Database& m_database;
    wxString m_flags;
    wxString m_initScript;
    wxString m_componentPath;
    bool m_showAddress = false;
    wxString m_pageAddress;
    std::vector<int> m_tableEditorRows;
    std::optional<WorkCalendarShown> m_workCalendar;
    // The run's progress share per component and whether the top level shows it.
    bool m_profiling = false;
    bool m_saveToFile = false;
    bool m_withoutPage = false;
    // A component of the run failed (it was reported).
    bool m_componentFailed = false;
    // The loaded report's components and the one being written.
    const std::vector<CReportComponentRow>* m_componentRows = nullptr;
    const CReportComponentRow* m_component = nullptr;
    CReportDefinitionCache m_ownDefinitions;
    CReportDefinitionCache* m_sharedDefinitions = nullptr;
    CReportDefinitionCache& Definitions();
};

// The run time statistics of [Reports] after a run of that many whole seconds: the least, the
// most, and the integer half of the old average plus this run.
void UpdateReportStatistics(db::Database& database, int reportId, int seconds);

// Whether the role of the login may run the report ([UsersRoles] with [RolesRightsForReports]).
bool CheckReportRight(db::Database& database, const wxString& login, const wxString& sysName);
