#pragma once
// What the report engine asks of the user's screen and of the program around it. The program
// installs the windows and its hooks at start-up; a test installs its own. No window header here.

#include <functional>
#include <utility>
#include <vector>

#include <wx/string.h>

class CReportParamSheet;

namespace db {
class Database;
}

class CReportDialogs
{
public:
    virtual ~CReportDialogs() = default;

    // The report chooser on the database: false when cancelled; otherwise the chosen report and
    // whether the user asked to save the page to a file of their choice.
    virtual bool ChooseReport(db::Database& database, int& reportId, bool& saveToFile) = 0;
    // The parameter sheet with the sheet's pages: true when confirmed, the values then stored in
    // the sheet's slots.
    virtual bool AskParameters(CReportParamSheet& sheet) = 0;
    // The file to save a page to, starting from the suggested name; false when cancelled.
    virtual bool AskSavePath(const wxString& suggestedName, wxString& path) = 0;
    // The wait cursor around a report run.
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
};

// The installed dialogs; before any is installed every dialog is cancelled.
CReportDialogs& GetReportDialogs();
// Installs (not owned) and returns the previous one; nullptr restores the cancelling default.
CReportDialogs* SetReportDialogs(CReportDialogs* dialogs);

class ScopedReportDialogs
{
public:
    explicit ScopedReportDialogs(CReportDialogs& dialogs) : m_previous(SetReportDialogs(&dialogs)) {}
    ~ScopedReportDialogs() { SetReportDialogs(m_previous); }
    ScopedReportDialogs(const ScopedReportDialogs&) = delete;
    ScopedReportDialogs& operator=(const ScopedReportDialogs&) = delete;

private:
    CReportDialogs* m_previous;
};

// What the engine hands to the program: a command of a page component (kind X) and the
// assistant's events. Unset hooks do nothing.
struct ReportEngineHooks
{
    std::function<void(const wxString& command)> runReportCommand;
    std::function<void(const wxString& kind, const wxString& text,
                       const std::vector<std::pair<wxString, wxString>>& variables)>
        assistantEvent;
};
void SetReportEngineHooks(ReportEngineHooks hooks);
const ReportEngineHooks& GetReportEngineHooks();
