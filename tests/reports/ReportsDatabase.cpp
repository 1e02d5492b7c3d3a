#include "ReportsDatabase.h"

#include <fstream>

#include <wx/filefn.h>
#include <wx/utils.h>
#include <sstream>
#include <stdexcept>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"
#include "reports/ReportPage.h"
#include "tests/support/SchemaDatabase.h"

namespace {

wxString Text(const char* utf8)
{
    return SqlTextLiteral(wxString::FromUTF8(utf8));
}

} // namespace

bool FakeReportDialogs::ChooseReport(db::Database&, int& reportId, bool& save)
{
    reportId = chosenReport;
    save = saveToFile;
    return chosenReport != -1;
}

bool FakeReportDialogs::AskParameters(CReportParamSheet& sheet)
{
    ++sheetsShown;
    std::vector<ReportParamPageKind> kinds;
    for (const ReportParamPage& page : sheet.pages)
        kinds.push_back(page.kind);
    sheetPages.push_back(kinds);
    return answerSheet ? answerSheet(sheet) : false;
}

bool FakeReportDialogs::AskSavePath(const wxString& suggestedName, wxString& path)
{
    suggestedNames.push_back(suggestedName);
    path = savePath;
    return !savePath.empty();
}

ReportsDatabase::ReportsDatabase() : m_folder("reportsdb")
{
    m_database = db::Database::Create(m_folder.File("reports.mdb"), "test-key");
    RunSchemaFile("core.sql");
    RunSchemaFile("reports.sql");
    const auto statements = dbtext::SplitStatements(testsupport::ReadTextFile(
        testsupport::SourceDir() + "/database/queries/ReportParametersQuery.sql"));
    m_database->CreateQueryDef("ReportParametersQuery", wxString::FromUTF8(statements.at(0)));
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('DATE', 'Дата')");
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('INT', 'Целое число')");
    Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('STRING', 'Строка')");

    // The engine's texts, as the program has them.
    for (const char* file : {"app-and-reports.tsv", "report-commands.tsv"})
    {
        const wxString path = testsupport::SourceDir() + "/database/data/messages/" + file;
        const dbtext::Rows rows = dbtext::ReadMessages(testsupport::ReadTextFile(path), path.utf8_string());
        db::Transaction transaction(*m_database);
        for (const auto& row : rows.values)
            m_database->Execute("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES (" +
                                SqlTextLiteral(wxString::FromUTF8(*row[0])) + ", " +
                                SqlTextLiteral(wxString::FromUTF8(row[1].value_or(""))) + ")");
        transaction.Commit();
    }
    m_program = std::make_unique<InstalledProgram>(*m_database, m_folder.GetPath(), m_responder, m_dialogs);

    Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, 'Начальник')");
    Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('clerk', Null, 'Клерк <b>')");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
    Execute("INSERT INTO [ReportCSS] ([ID], [Name], [CSS]) VALUES (1, 'default', 'body{}')");
    LogInAs("boss");
    ClearRecentErrorReports();
}

ReportsDatabase::~ReportsDatabase()
{
    m_program.reset();
    m_database.reset();
}

InstalledProgram::InstalledProgram(db::Database& database, const wxString& pageFolder, ui::TestResponder& responder,
                                   FakeReportDialogs& dialogs)
    : m_host(responder), m_dialogs(dialogs)
{
    SetAppDatabase(&database);
    GetLocalizer().Open();
    m_constants = std::make_unique<CAppConst>(&database, "SELECT [Name], [Value] FROM [Constants]");
    m_constants->LoadConstants();
    SetAppConstants(m_constants.get());
    SetAppTempFiles(&m_tempFiles);
    SetReportPageFolder(pageFolder);
}

InstalledProgram::~InstalledProgram()
{
    SetReportPageFolder(wxString());
    SetAppTempFiles(nullptr);
    SetAppConstants(nullptr);
    GetLocalizer().Close();
    SetAppDatabase(nullptr);
}

void ReportsDatabase::Execute(const wxString& sql)
{
    try
    {
        m_database->Execute(sql);
    }
    catch (const db::Exception& error)
    {
        throw std::runtime_error(error.what() + std::string(" in: ") + sql.utf8_string());
    }
}

void ReportsDatabase::RunSchemaFile(const wxString& name)
{
    testsupport::RunSchemaFile(*m_database, name);
}

int ReportsDatabase::Count(const wxString& sql)
{
    return SelectInt(*m_database, sql);
}

void ReportsDatabase::LogInAs(const wxString& login)
{
    if (!LogIn(login, wxString()))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

void ReportsDatabase::AddReport(int id, const char* sysName, const char* name, const char* flags,
                                const char* prefix, const char* suffix, int groupId)
{
    Execute(wxString::Format("INSERT INTO [Reports] ([ID], [SysName], [Name], [Flags], [HTMLPrefix], [HTMLSuffix], "
                             "[GroupID], [CSSID]) VALUES (%d, %s, %s, %s, %s, %s, %d, 0)",
                             id, Text(sysName), Text(name), Text(flags), Text(prefix), Text(suffix), groupId));
}

void ReportsDatabase::AddStyle(int id, const char* flags, const char* tableAttributes, const char* cellPrefix,
                               const char* cellSuffix, const char* headerCellAttributes)
{
    Execute(wxString::Format("INSERT INTO [ReportTableStyles] ([ID], [Name], [Flags], [TableAttributes], "
                             "[CellPrefix], [CellSuffix], [HeaderCellAttributes]) VALUES (%d, 's%d', %s, %s, %s, "
                             "%s, %s)",
                             id, id, Text(flags), Text(tableAttributes), Text(cellPrefix), Text(cellSuffix),
                             Text(headerCellAttributes)));
}

int ReportsDatabase::AddComponent(int reportId, const char* sql, int styleId, int localId, int parentId,
                                  const char* header, const char* colFlags, const char* hiddenFields,
                                  const char* joinCondition, const char* colWidth)
{
    Execute(wxString::Format("INSERT INTO [ReportComponents] ([ReportID], [SQL], [TableStyleID], [LocalID], "
                             "[ParentID], [Header], [ColFlags], [HiddenFields], [JoinCondition], [ColWidth]) "
                             "VALUES (%d, %s, %d, %d, %d, %s, %s, %s, %s, %s)",
                             reportId, Text(sql), styleId, localId, parentId, Text(header), Text(colFlags),
                             Text(hiddenFields), Text(joinCondition), Text(colWidth)));
    return Count("SELECT Max(ID) FROM ReportComponents");
}

void ReportsDatabase::AddParameter(int reportId, const char* name, const char* type, const char* label,
                                   const char* defaultValue, bool showInReport, bool showInFileName,
                                   const char* sql, const char* def, bool hidden)
{
    Execute(wxString::Format("INSERT INTO [ReportParameters] ([ReportID], [Name], [Type], [Label], [ShortLabel], "
                             "[DefaultValue], [ShowInReport], [ShowInFileName], [SQL], [Def], [IsHidden]) "
                             "VALUES (%d, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                             reportId, Text(name), Text(type), Text(label), Text(label), Text(defaultValue),
                             SqlBoolLiteral(showInReport), SqlBoolLiteral(showInFileName), Text(sql), Text(def),
                             SqlBoolLiteral(hidden)));
}

wxString ReportsDatabase::ReadFile(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    return wxString::FromUTF8(text.str());
}

bool AcceptSheetDefaults(CReportParamSheet& sheet)
{
    for (ReportParamPage& page : sheet.pages)
    {
        for (CReportParamInfo* slot : page.slots)
        {
            switch (page.kind)
            {
            case ReportParamPageKind::Def: slot->SetValue(DefStoredValue(DefInitialCheck(*slot))); break;
            case ReportParamPageKind::Period:
            case ReportParamPageKind::Date: slot->SetValue(DateStoredValue(DateInitial(*slot))); break;
            case ReportParamPageKind::Int: slot->SetValue(IntStoredValue(IntInitial(*slot))); break;
            case ReportParamPageKind::IntList:
            {
                int key = 0;
                const bool selected = IntListInitialKey(*slot, key);
                slot->SetValue(IntListStoredValue(selected, key));
                break;
            }
            case ReportParamPageKind::IntMulti: slot->SetValue(FormatIntMultiValue(IntMultiInitialKeys(*slot))); break;
            case ReportParamPageKind::String: slot->SetValue(StringStoredValue(*slot, StringInitial(*slot))); break;
            case ReportParamPageKind::StringList:
            case ReportParamPageKind::PriceCur:
            {
                wxString key;
                TextListInitialKey(*slot, key);
                slot->SetValue(TextListStoredValue(*slot, key, page.kind == ReportParamPageKind::PriceCur));
                break;
            }
            }
        }
    }
    return true;
}

ShippedDatabase::ShippedDatabase() : m_folder("shippeddb")
{
    wxString runDir;
    if (!wxGetEnv("VELMORA_RUN_DIR", &runDir))
        throw std::runtime_error("VELMORA_RUN_DIR is not set");
    const wxString copy = m_folder.File("salon_2_8_0.mdb");
    if (!wxCopyFile(runDir + "/salon_2_8_0.mdb", copy))
        throw std::runtime_error("no demonstration database in " + runDir.utf8_string());
    m_database = db::Database::Open(copy, GetDatabasePassword());
    m_dialogs.answerSheet = AcceptSheetDefaults;
    m_program = std::make_unique<InstalledProgram>(*m_database, m_folder.GetPath(), m_responder, m_dialogs);
    if (!LogIn("admin", GetDemoPassword()))
        throw std::runtime_error("cannot log in to the demonstration database");
    ClearRecentErrorReports();
}

ShippedDatabase::~ShippedDatabase()
{
    m_program.reset();
    m_database.reset();
}

wxString DescribeErrorReports()
{
    wxString text;
    for (const ErrorReportInfo& report : GetRecentErrorReports())
        text += report.errorCode + ": " + report.description + " | " + report.additional + " | " +
                report.engineMessage + "\n";
    return text;
}
