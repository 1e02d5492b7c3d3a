#pragma once
// A fresh database with the shipped core and report schema, installed as the application's
// database with its constants store, a test host that answers questions, a page folder of its
// own, the application's temporary-file list, and report dialogs that a test scripts. Users:
// "boss" (administrator, named "Начальник") and "clerk" (role "staff", named "Клерк").
// Small report definitions are added with AddReport, AddStyle, AddComponent and AddParameter.

#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "app/AppConst.h"
#include "app/TempFiles.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestResponder.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportParamSheet.h"
#include "tests/support/TempFolder.h"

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

// The program's set-up around an open database while the object lives: the application's
// database, texts and constants, the test's host and report dialogs, a temporary-file list and
// the page folder.
class InstalledProgram
{
public:
    InstalledProgram(db::Database& database, const wxString& pageFolder, ui::TestResponder& responder,
                     FakeReportDialogs& dialogs);
    ~InstalledProgram();
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    CAppConst& Constants() { return *m_constants; }
    CTempFileList& TempFiles() { return m_tempFiles; }

private:
    ui::ScopedHost m_host;
    ScopedReportDialogs m_dialogs;
    std::unique_ptr<CAppConst> m_constants;
    CTempFileList m_tempFiles;
};

class ReportsDatabase
{
public:
    ReportsDatabase();
    ~ReportsDatabase();
    ReportsDatabase(const ReportsDatabase&) = delete;
    ReportsDatabase& operator=(const ReportsDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }
    CAppConst& Constants() { return m_program->Constants(); }
    FakeReportDialogs& Dialogs() { return m_dialogs; }
    CTempFileList& TempFiles() { return m_program->TempFiles(); }
    const wxString& Folder() const { return m_folder.GetPath(); }

    // Jet statements given as UTF-8.
    void Execute(const wxString& sql);
    void Execute(const char* utf8Sql) { Execute(wxString::FromUTF8(utf8Sql)); }
    void RunSchemaFile(const wxString& name);
    int Count(const wxString& sql);
    void LogInAs(const wxString& login);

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

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    ui::TestResponder m_responder;
    FakeReportDialogs m_dialogs;
    std::unique_ptr<InstalledProgram> m_program;
};

// The demonstration database as the build made it (a copy in a temporary folder), open as the
// application's database with its constants and texts, the administrator logged in, and report
// dialogs that confirm every parameter sheet with the values its pages start from.
class ShippedDatabase
{
public:
    ShippedDatabase();
    ~ShippedDatabase();
    ShippedDatabase(const ShippedDatabase&) = delete;
    ShippedDatabase& operator=(const ShippedDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    ui::TestResponder& Responder() { return m_responder; }
    FakeReportDialogs& Dialogs() { return m_dialogs; }
    const wxString& Folder() const { return m_folder.GetPath(); }

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    ui::TestResponder m_responder;
    FakeReportDialogs m_dialogs;
    std::unique_ptr<InstalledProgram> m_program;
};

// Stores into every slot of the sheet the value its page starts from, as OK on an untouched sheet.
bool AcceptSheetDefaults(CReportParamSheet& sheet);

// The error reports shown since the last clear, as "key: text" lines for a failure message.
wxString DescribeErrorReports();
