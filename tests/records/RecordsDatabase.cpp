#include "RecordsDatabase.h"

#include <stdexcept>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Users.h"
#include "tests/support/SchemaDatabase.h"

RecordsDatabase::RecordsDatabase() : m_folder("recdb")
{
    m_database = db::Database::Create(m_folder.File("records.mdb"), "test-key");
    RunSchemaFile("core.sql");
    SetAppDatabase(m_database.get());
    m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
    SetAppConstants(m_constants.get());
    m_host = std::make_unique<ui::ScopedHost>(m_responder);
    Execute("INSERT INTO [Users] ([Login], [Password]) VALUES ('boss', Null)");
    Execute("INSERT INTO [Users] ([Login], [Password]) VALUES ('clerk', Null)");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
    ClearRecentErrorReports();
}

RecordsDatabase::~RecordsDatabase()
{
    m_host.reset();
    SetAppConstants(nullptr);
    SetAppDatabase(nullptr);
    m_database.reset();
}

void RecordsDatabase::Execute(const wxString& sql)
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

void RecordsDatabase::RunSchemaFile(const wxString& name)
{
    testsupport::RunSchemaFile(*m_database, name);
}

void RecordsDatabase::Grant(const wxString& rightsObject)
{
    Execute(MakeSql("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) "
                    "VALUES ('staff', {0})",
                    SqlTextLiteral(rightsObject)));
}

void RecordsDatabase::LogInAs(const wxString& login)
{
    if (!LogIn(login, wxString()))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

int RecordsDatabase::Count(const wxString& sql)
{
    return SelectInt(*m_database, sql);
}
