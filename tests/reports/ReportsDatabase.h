#pragma once
// A fresh database with the shipped core and report schema, installed as the application's
// database with its constants store, a test host that answers questions, a page folder of its
// own, the application's temporary-file list, and report dialogs that a test scripts. Users:
// "boss" (administrator, named "Начальник") and "clerk" (role "staff", named "Клерк").
// Small report definitions are added with AddReport, AddStyle, AddComponent and AddParameter.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "reports/ReportDialogs.h"
#include "reports/ReportParamSheet.h"
#include "tests/support/TestDatabase.h"

// Report dialogs that answer from the test's script and remember what they were shown.
class FakeReportDialogs : public CReportDialogs
{
public:
    bool ChooseReport(db::Database& database, int& reportId, bool& saveToFile) override;
    bool AskParameters(CReportParamSheet& sheet) override;
    bool AskSavePath(const wxString& suggestedName, wxString& path) override;
    void BeginBusy() override { ++busy; }
    void EndBusy() override { --busy; }

    // The chooser's answer: -1 cancels.
    int chosenReport = -1;
    bool saveToFile = false;
    // The sheet's answer: fills the values (by slot name) and confirms; none cancels.
    std::function<bool(CReportParamSheet& sheet)> answerSheet;
    wxString savePath; // empty cancels
    int sheetsShown = 0;
    std::vector<std::vector<ReportParamPageKind>> sheetPages;
    std::vector<wxString> suggestedNames;
    int busy = 0;
};

// The program's report set-up around the fixture's database while the object lives: the test's
// report dialogs and a page folder of its own (the fixture's folder).
class ReportsTestDatabase : public testsupport::TestDatabase
{
public:
    explicit ReportsTestDatabase(const char* folderPrefix);
    ~ReportsTestDatabase() override;

    FakeReportDialogs& Dialogs() { return m_dialogs; }
    const wxString& Folder() const { return GetFolder(); }

protected:
    // Installs the globals of the report engine (texts, constants, temporary files, host) and the
    // page folder.
    void InstallReports(const wxString& login, const wxString& password = wxString());

private:
    FakeReportDialogs m_dialogs;
    ScopedReportDialogs m_scopedDialogs{m_dialogs};
};

class ReportsDatabase : public ReportsTestDatabase
{
public:
    ReportsDatabase();

    // A report with that ID; flags, prefix and suffix as given.
    void AddReport(int id, const char* sysName, const char* name, const char* flags = "", const char* prefix = "",
                   const char* suffix = "", int groupId = 1);
    void AddStyle(int id, const char* flags, const char* tableAttributes = "", const char* cellPrefix = "",
                  const char* cellSuffix = "", const char* headerCellAttributes = "");
    // Returns the component's ID (its position among the report's components by ID).
    int AddComponent(int reportId, const char* sql, int styleId, int localId = 0, int parentId = -1,
                     const char* header = "", const char* colFlags = "", const char* hiddenFields = "",
                     const char* joinCondition = "", const char* colWidth = "");
    void AddParameter(int reportId, const char* name, const char* type, const char* label = "",
                      const char* defaultValue = "", bool showInReport = false, bool showInFileName = false,
                      const char* sql = "", const char* def = "", bool hidden = false);

    // The whole file as text.
    static wxString ReadFile(const wxString& path);
};

// The demonstration database as the build made it (a copy in a temporary folder), open as the
// application's database with its constants and texts, the administrator logged in, and report
// dialogs that confirm every parameter sheet with the values its pages start from.
class ShippedDatabase : public ReportsTestDatabase
{
public:
    ShippedDatabase();
};

// Stores into every slot of the sheet the value its page starts from, as OK on an untouched sheet.
bool AcceptSheetDefaults(CReportParamSheet& sheet);

// The error reports shown since the last clear, as "key: text" lines for a failure message.
wxString DescribeErrorReports();
