#include "tests/support/TestDatabase.h"

#include <set>
#include <stdexcept>
#include <string>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Secrets.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

namespace testsupport {

namespace {

wxString DataFolder()
{
    return SourceDir() + "/database/data/";
}

} // namespace

void CreateQueryDef(db::Database& database, const char* name)
{
    // A query file holds one SELECT, with or without a closing ";".
    const auto statements =
        dbtext::SplitStatements(ReadTextFile(SourceDir() + "/database/queries/" + name + ".sql"));
    database.CreateQueryDef(name, wxString::FromUTF8(statements.at(0)));
}

void InsertRows(db::Database& database, const wxString& table, const dbtext::Rows& rows)
{
    for (const auto& row : rows.values)
    {
        wxString columns, values;
        for (size_t i = 0; i < rows.columns.size(); ++i)
        {
            columns += (i ? ", [" : "[") + wxString::FromUTF8(rows.columns[i]) + "]";
            values += (i ? ", " : "") + (row[i] ? SqlTextLiteral(wxString::FromUTF8(*row[i])) : wxString("Null"));
        }
        database.Execute("INSERT INTO [" + table + "] (" + columns + ") VALUES (" + values + ")");
    }
}

void LoadMessages(db::Database& database, const std::vector<wxString>& files)
{
    std::vector<wxString> names = files;
    if (names.empty())
    {
        wxArrayString all;
        wxDir::GetAllFiles(DataFolder() + "messages", &all, "*.tsv", wxDIR_FILES);
        all.Sort();
        for (const wxString& path : all)
            names.push_back(wxFileNameFromPath(path));
    }
    std::set<std::string> loaded;
    for (const wxString& name : names)
    {
        const wxString path = DataFolder() + "messages/" + name;
        const dbtext::Rows rows = dbtext::ReadMessages(ReadTextFile(path), path.utf8_string());
        for (const auto& row : rows.values)
            if (loaded.insert(*row[0]).second)
                database.Execute("INSERT INTO [Messages] ([SysName], [TextRU]) VALUES (" +
                                 SqlTextLiteral(wxString::FromUTF8(*row[0])) + ", " +
                                 SqlTextLiteral(wxString::FromUTF8(row[1].value_or(""))) + ")");
    }
}

void AddUsers(db::Database& database, const wxString& bossName, const wxString& clerkName)
{
    const auto name = [](const wxString& text) { return text.empty() ? wxString("Null") : SqlTextLiteral(text); };
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, " + name(bossName) + ")");
    database.Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('clerk', Null, " + name(clerkName) + ")");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    database.Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
}

TestDatabase::TestDatabase(const char* folderPrefix)
    : m_folder(folderPrefix), m_responder(std::make_unique<ui::TestResponder>())
{
}

TestDatabase::~TestDatabase()
{
    m_host.reset();
    if (m_globals & kTempFiles)
        SetAppTempFiles(nullptr);
    if (m_globals & kConstants)
        SetAppConstants(nullptr);
    if (m_globals & kTexts)
        GetLocalizer().Close();
    if (m_installed)
        SetAppDatabase(nullptr);
    m_database.reset();
}

void TestDatabase::Create(const wxString& fileName)
{
    m_path = m_folder.File(fileName);
    m_database = db::Database::Create(m_path, Password());
}

void TestDatabase::CopyDemonstration()
{
    const wxString shipped = ShippedDatabase();
    if (!wxFileExists(shipped))
        throw std::runtime_error("no demonstration database " + shipped.utf8_string());
    CopyOf(shipped, "salon_2_8_0.mdb", GetDatabasePassword());
}

void TestDatabase::CopyOf(const wxString& source, const wxString& fileName, const wxString& password)
{
    m_path = m_folder.File(fileName);
    if (!wxCopyFile(source, m_path))
        throw std::runtime_error("cannot copy " + source.utf8_string());
    m_database = db::Database::Open(m_path, password);
}

void TestDatabase::Open(const wxString& path, const wxString& password)
{
    m_path = path;
    m_database = db::Database::Open(path, password);
}

void TestDatabase::RunSchemaFiles(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        RunSchemaFile(name);
}

void TestDatabase::RunSchemaFile(const wxString& name)
{
    testsupport::RunSchemaFile(*m_database, name);
}


void TestDatabase::CreateQueries(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        CreateQueryDef(*m_database, name);
}

void TestDatabase::LoadMessages(std::initializer_list<const char*> files)
{
    testsupport::LoadMessages(*m_database, std::vector<wxString>(files.begin(), files.end()));
}

void TestDatabase::LoadAllMessages()
{
    testsupport::LoadMessages(*m_database, {});
}

void TestDatabase::LoadOptions(const char* file, const std::function<bool(const wxString& name)>& keep)
{
    for (const auto& row : dbtext::ReadTable(ReadTextFile(DataFolder() + file)).values)
    {
        const wxString name = wxString::FromUTF8(*row[0]);
        if (!keep || keep(name))
            Execute("INSERT INTO [Options] ([Name], [Value]) VALUES (" + SqlTextLiteral(name) + ", " +
                    SqlTextLiteral(wxString::FromUTF8(row[1].value_or(""))) + ")");
    }
}

void TestDatabase::AddUsers(const wxString& bossName, const wxString& clerkName)
{
    testsupport::AddUsers(*m_database, bossName, clerkName);
}

void TestDatabase::Install(unsigned globals, const wxString& login, const wxString& password,
                           std::unique_ptr<ui::TestResponder> responder)
{
    m_installed = true;
    m_globals = globals;
    if (responder)
        m_responder = std::move(responder);
    SetAppDatabase(m_database.get());
    if (globals & kTexts)
        GetLocalizer().Open();
    if (globals & kConstants)
    {
        m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
        if ((globals & kLoadedConstants) == kLoadedConstants)
            m_constants->LoadConstants();
        SetAppConstants(m_constants.get());
    }
    if (globals & kTempFiles)
        SetAppTempFiles(&m_tempFiles);
    if (globals & kHost)
        m_host = std::make_unique<ui::ScopedHost>(*m_responder);
    if (!login.empty())
        LogInAs(login, password);
    ClearRecentErrorReports();
}

void TestDatabase::CloseFile()
{
    if (m_globals & kTexts)
        GetLocalizer().Close();
    if (m_constants)
        m_constants->SetDatabase(nullptr);
    SetAppDatabase(nullptr);
    m_database.reset();
}

bool TestDatabase::ReopenFile(const wxString& password)
{
    try
    {
        m_database = db::Database::Open(m_path, password);
    }
    catch (const db::Exception&)
    {
        return false;
    }
    SetAppDatabase(m_database.get());
    if (m_constants)
    {
        m_constants->SetDatabase(m_database.get());
        m_constants->LoadConstants();
    }
    return !(m_globals & kTexts) || GetLocalizer().Open();
}

void TestDatabase::Execute(const wxString& sql)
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

int TestDatabase::Count(const wxString& sql)
{
    return SelectInt(*m_database, sql);
}

double TestDatabase::Number(const wxString& sql)
{
    return SelectDouble(*m_database, sql);
}

wxString TestDatabase::Text(const wxString& sql)
{
    return SelectString(*m_database, sql);
}

void TestDatabase::LogInAs(const wxString& login, const wxString& password)
{
    if (!LogIn(login, password))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

void TestDatabase::Grant(const wxString& rightsObject)
{
    Execute(MakeSql("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('staff', {0})",
                    SqlTextLiteral(rightsObject)));
}

std::vector<wxString> TestDatabase::Messages() const
{
    std::vector<wxString> texts;
    for (const ui::TestResponder::Question& question : m_responder->GetQuestions())
        texts.push_back(question.text);
    return texts;
}

wxString TestDatabase::Errors()
{
    wxString text;
    for (const ErrorReportInfo& report : GetRecentErrorReports())
        text += report.errorCode + ": " + report.description + " " + report.engineMessage + "\n";
    return text;
}

} // namespace testsupport
