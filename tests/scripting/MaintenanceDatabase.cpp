#include "MaintenanceDatabase.h"

#include <stdexcept>

#include <wx/filefn.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

namespace {

void InsertRows(db::Database& database, const wxString& table, const dbtext::Rows& rows)
{
    db::Transaction transaction(database);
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
    transaction.Commit();
}

// The database every fixture starts from, made once per test program and copied for each test.
const wxString& TemplateDatabase()
{
    static testsupport::TempFolder folder("maintenance-template");
    static const wxString path = [] {
        const wxString file = folder.File("template.mdb");
        auto database = db::Database::Create(file, MaintenanceDatabase::Password());
        for (const wxString& name : testsupport::SchemaFileNames())
            testsupport::RunSchemaFile(*database, name);
        const wxString data = testsupport::SourceDir() + "/database/data/";
        for (const char* messages : {"app-and-reports.tsv", "scripting-and-services.tsv", "maintenance.tsv"})
        {
            const wxString text = data + "messages/" + messages;
            InsertRows(*database, "Messages",
                       dbtext::ReadMessages(testsupport::ReadTextFile(text), text.utf8_string()));
        }
        InsertRows(*database, "Constants", dbtext::ReadConstants(testsupport::ReadTextFile(data + "constants.tsv")));
        InsertRows(*database, "Months", dbtext::ReadTable(testsupport::ReadTextFile(data + "Months.tsv")));
        database->Execute(wxString::FromUTF8("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('boss', Null, 'Начальник')"));
        database->Execute(wxString::FromUTF8("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('clerk', Null, 'Клерк')"));
        database->Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
        database->Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
        return file;
    }();
    return path;
}

} // namespace

MaintenanceDatabase::MaintenanceDatabase() : m_folder("maintenance"), m_path(m_folder.File("salon_2_8_0.mdb"))
{
    if (!wxCopyFile(TemplateDatabase(), m_path))
        throw std::runtime_error("cannot copy the fixture database");
    m_database = db::Database::Open(m_path, Password());

    SetAppDatabase(m_database.get());
    GetLocalizer().Open();
    m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
    m_constants->LoadConstants();
    SetAppConstants(m_constants.get());
    SetAppTempFiles(&m_tempFiles);
    LogInAs("boss");
    ClearRecentErrorReports();
}

MaintenanceDatabase::~MaintenanceDatabase()
{
    SetAppTempFiles(nullptr);
    SetAppConstants(nullptr);
    GetLocalizer().Close();
    SetAppDatabase(nullptr);
}

void MaintenanceDatabase::Execute(const char* utf8Sql)
{
    Execute(wxString::FromUTF8(utf8Sql));
}

void MaintenanceDatabase::Execute(const wxString& sql)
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

int MaintenanceDatabase::Int(const wxString& sql)
{
    return SelectInt(*m_database, sql);
}

wxString MaintenanceDatabase::String(const wxString& sql)
{
    return SelectString(*m_database, sql);
}

double MaintenanceDatabase::Double(const wxString& sql)
{
    return SelectDouble(*m_database, sql);
}

void MaintenanceDatabase::LogInAs(const wxString& login)
{
    if (!LogIn(login, wxString()))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

std::vector<wxString> MaintenanceDatabase::TakeMessages()
{
    std::vector<wxString> texts;
    for (const auto& question : m_responder.GetQuestions())
        texts.push_back(question.text);
    m_responder.ClearLog();
    return texts;
}

void MaintenanceDatabase::CloseDatabase()
{
    GetLocalizer().Close();
    m_constants->SetDatabase(nullptr);
    SetAppDatabase(nullptr);
    m_database.reset();
}

bool MaintenanceDatabase::OpenDatabase()
{
    try
    {
        m_database = db::Database::Open(m_path, Password());
    }
    catch (const db::Exception&)
    {
        return false;
    }
    SetAppDatabase(m_database.get());
    m_constants->SetDatabase(m_database.get());
    m_constants->LoadConstants();
    return GetLocalizer().Open();
}
