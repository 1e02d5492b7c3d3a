#pragma once
// The report chooser without its window: the groups as tabs (tab 0 lists every report), the
// reports of the chosen tab, the chosen report's description and parameter lines, and the check
// before OK. The dialog (reports_ui, dialog 143) shows what this holds.

#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

class CReportChoiceModel
{
public:
    explicit CReportChoiceModel(db::Database& database) : m_database(database) {}

    // Tab 0 ("re/all") and one tab per [ReportGroups] row in ID order. A database failure is
    // reported and what was read stays.
    void LoadGroups();
    const std::vector<wxString>& GetTabNames() const { return m_tabNames; }

    // The reports of the group (-1: all of them, in the table's own order; else by name).
    void LoadReports(int groupId);
    const std::vector<wxString>& GetReportNames() const { return m_names; }
    // Frees the loaded reports.
    void ClearList();

    // A tab chosen: its group's reports are listed; the description and the parameter lines are
    // emptied; the chosen report stays until another is chosen.
    void SelectTab(int tab);
    // A report of the list chosen (-1: none).
    void SelectReport(int index);

    int GetGroupId() const { return m_groupId; }
    int GetReportId() const { return m_reportId; }
    int GetSelectedIndex() const { return m_index; }
    const wxString& GetDescription() const { return m_description; }
    // One line per parameter of the chosen report: label, tab, type name, tab, comment.
    const std::vector<wxString>& GetParamLines() const { return m_paramLines; }

    // OK with no report chosen shows "re/select-report-from-list" and keeps the dialog open.
    bool CanAccept() const;

private:
    void FillParamLines(int reportId);

    db::Database& m_database;
    std::vector<int> m_groupIds;
    std::vector<wxString> m_tabNames;
    int m_groupId = -1;
    int m_index = -1;
    int m_reportId = -1;
    std::vector<int> m_ids;
    std::vector<wxString> m_descriptions;
    std::vector<wxString> m_names;
    wxString m_description;
    std::vector<wxString> m_paramLines;
};

// The reports menu: one submenu per group in ID order, its reports by name, hidden ones left out;
// a report's command is 50000 + its ID.
struct ReportMenuItem
{
    int reportId;
    wxString name;
};
struct ReportMenuGroup
{
    wxString name;
    std::vector<ReportMenuItem> items;
};
constexpr int kReportMenuFirstCommand = 50000;
constexpr int kReportMenuLastCommand = 50999;
// A database failure is reported ("re/errors/in-create-reports-menu" or
// "re/errors/in-create-report-group-menu") and the menu read so far is given.
std::vector<ReportMenuGroup> ReadReportsMenu(db::Database& database);
// Every report whose command lies in the reports menu's range, shown in the menu or not: a hidden
// report's command still runs it.
std::vector<int> ReadReportMenuCommands(db::Database& database);
