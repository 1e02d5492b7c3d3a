#include "RecordsDatabase.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <wx/filename.h>
#include <wx/utils.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"

namespace {

wxString SourceDir()
{
    wxString dir;
    if (!wxGetEnv("VELMORA_SOURCE_DIR", &dir))
        throw std::runtime_error("VELMORA_SOURCE_DIR is not set");
    return dir;
}

} // namespace

RecordsDatabase::RecordsDatabase()
{
    m_folder = wxFileName::CreateTempFileName("recdb");
    wxRemoveFile(m_folder);
    wxFileName::Mkdir(m_folder);
    m_database = db::Database::Create(m_folder + "/records.mdb", "test-key");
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
    wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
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
    const wxString path = SourceDir() + "/database/schema/" + name;
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.utf8_string());
    std::ostringstream text;
    text << in.rdbuf();
    for (const std::string& sql : dbtext::SplitStatements(text.str()))
        m_database->Execute(wxString::FromUTF8(sql));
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
