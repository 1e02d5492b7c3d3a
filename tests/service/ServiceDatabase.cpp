/*
 * Builds a complete database file and makes it the application's own. The constructor creates the
 * file, then fills schema, saved queries, texts, options, reminder types and users in a single
 * transaction, and calls Install only after the commit, with "boss" as the user. SetConstant
 * changes a constant later, in the table first and then in the loaded store.
 */
#include "ServiceDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

ServiceDatabase::ServiceDatabase() : TestDatabase("servicedb")
{
    Create("service.mdb");
    // One transaction: one write of the file instead of one a statement.
    db::Transaction transaction(Get());
    RunSchemaFiles({"core.sql", "clients.sql", "staff.sql", "service.sql", "products.sql"});
    CreateQueries({"ClientsQuery", "EmployeesQuery", "ClientsBirthdayQuery", "EmployeesBirthdayQuery",
                   "CertificatesRemindersQuery"});
    LoadMessages({"app-and-reports.tsv", "clients-products-service.tsv", "scripting-and-services.tsv"});
    LoadOptions("Options-clients-products-service.tsv");
    const wxString types = testsupport::SourceDir() + "/database/data/RemindersTypes.tsv";
    // Only the name becomes a text literal; the ID and the three flags enter the SQL as the file
    // spells them, so they must be valid SQL values. All five cells must be present, because each
    // is dereferenced.
    for (const auto& row : dbtext::ReadTable(testsupport::ReadTextFile(types)).values)
        Execute(MakeSql("INSERT INTO [RemindersTypes] ([ID], [Name], [IsClient], [IsEmployee], [IsAuto]) "
                        "VALUES ({0}, {1}, {2}, {3}, {4})",
                        wxString::FromUTF8(*row[0]), SqlTextLiteral(wxString::FromUTF8(*row[1])),
                        wxString::FromUTF8(*row[2]), wxString::FromUTF8(*row[3]), wxString::FromUTF8(*row[4])));
    AddUsers();
    transaction.Commit();
    Install(kTexts | kConstants | kHost, "boss");
}

void ServiceDatabase::SetConstant(const wxString& key, const wxString& value)
{
    // Deleting first lets one path serve a new key, a changed value and a removal, and leaves no
    // second row for the key.
    Execute(MakeSql("DELETE FROM [Constants] WHERE [Name]={0}", SqlTextLiteral(key)));
    if (!value.empty())
        Execute(MakeSql("INSERT INTO [Constants] ([Name], [Value]) VALUES ({0}, {1})", SqlTextLiteral(key),
                        SqlTextLiteral(value)));
    // The store is reloaded even after a removal, so it does not keep the old value.
    Constants().LoadConstants();
}
