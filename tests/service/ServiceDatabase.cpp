#include "ServiceDatabase.h"

#include <stdexcept>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/Users.h"
#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

namespace {

void CreateQuery(db::Database& database, const char* name)
{
    const auto statements = dbtext::SplitStatements(
        testsupport::ReadTextFile(testsupport::SourceDir() + "/database/queries/" + name + ".sql"));
    database.CreateQueryDef(name, wxString::FromUTF8(statements.at(0)));
}

// The rows of a data file whose first column is [Name]/[SysName]-like and second its value.
void LoadPairs(db::Database& database, const wxString& table, const wxString& columns, const dbtext::Rows& rows)
{
    for (const auto& row : rows.values)
        database.Execute("INSERT INTO [" + table + "] (" + columns + ") VALUES (" +
                         SqlTextLiteral(wxString::FromUTF8(*row[0])) + ", " +
                         SqlTextLiteral(wxString::FromUTF8(row[1].value_or(""))) + ")");
}

} // namespace

ServiceDatabase::ServiceDatabase() : m_folder("servicedb")
{
    m_database = db::Database::Create(m_folder.File("service.mdb"), "test-key");
    // One transaction: one write of the file instead of one a statement.
    db::Transaction transaction(*m_database);
    for (const char* schema : {"core.sql", "clients.sql", "staff.sql", "service.sql", "products.sql"})
        testsupport::RunSchemaFile(*m_database, schema);
    for (const char* query : {"ClientsQuery", "EmployeesQuery", "ClientsBirthdayQuery", "EmployeesBirthdayQuery",
                              "CertificatesRemindersQuery"})
        CreateQuery(*m_database, query);
    const wxString data = testsupport::SourceDir() + "/database/data/";
    for (const char* file : {"app-and-reports.tsv", "clients-products-service.tsv", "scripting-and-services.tsv"})
    {
        const wxString path = data + "messages/" + file;
        LoadPairs(*m_database, "Messages", "[SysName], [TextRU]",
                  dbtext::ReadMessages(testsupport::ReadTextFile(path), path.utf8_string()));
    }
    LoadPairs(*m_database, "Options", "[Name], [Value]",
              dbtext::ReadTable(testsupport::ReadTextFile(data + "Options-clients-products-service.tsv")));
    for (const auto& row : dbtext::ReadTable(testsupport::ReadTextFile(data + "RemindersTypes.tsv")).values)
        m_database->Execute(MakeSql("INSERT INTO [RemindersTypes] ([ID], [Name], [IsClient], [IsEmployee], [IsAuto]) "
                                    "VALUES ({0}, {1}, {2}, {3}, {4})",
                                    wxString::FromUTF8(*row[0]), SqlTextLiteral(wxString::FromUTF8(*row[1])),
                                    wxString::FromUTF8(*row[2]), wxString::FromUTF8(*row[3]),
                                    wxString::FromUTF8(*row[4])));
    transaction.Commit();
    SetAppDatabase(m_database.get());
    GetLocalizer().Open();
    m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
    SetAppConstants(m_constants.get());
    m_host = std::make_unique<ui::ScopedHost>(m_responder);
    Execute("INSERT INTO [Users] ([Login], [Password]) VALUES ('boss', Null)");
    Execute("INSERT INTO [Users] ([Login], [Password]) VALUES ('clerk', Null)");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('boss', 'admin')");
    Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('clerk', 'staff')");
    LogInAs("boss");
    ClearRecentErrorReports();
}

ServiceDatabase::~ServiceDatabase()
{
    m_host.reset();
    SetAppConstants(nullptr);
    GetLocalizer().Close();
    SetAppDatabase(nullptr);
    m_database.reset();
}

void ServiceDatabase::Execute(const wxString& sql)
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

int ServiceDatabase::Count(const wxString& sql)
{
    return SelectInt(*m_database, sql);
}

wxString ServiceDatabase::Text(const wxString& sql)
{
    return SelectString(*m_database, sql);
}

void ServiceDatabase::SetConstant(const wxString& key, const wxString& value)
{
    Execute(MakeSql("DELETE FROM [Constants] WHERE [Name]={0}", SqlTextLiteral(key)));
    if (!value.empty())
        Execute(MakeSql("INSERT INTO [Constants] ([Name], [Value]) VALUES ({0}, {1})", SqlTextLiteral(key),
                        SqlTextLiteral(value)));
    m_constants->LoadConstants();
}

void ServiceDatabase::LogInAs(const wxString& login)
{
    if (!LogIn(login, wxString()))
        throw std::runtime_error("cannot log in as " + login.utf8_string());
}

wxString ServiceDatabase::Errors()
{
    wxString text;
    for (const ErrorReportInfo& report : GetRecentErrorReports())
        text += report.errorCode + ": " + report.description + "\n";
    return text;
}
