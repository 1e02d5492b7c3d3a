#include "StaffDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

StaffDatabase::StaffDatabase() : TestDatabase("staffdb")
{
    Create("staff.mdb");
    // One transaction: the schema is written to the disk once, not statement by statement.
    db::Transaction schema(Get());
    RunSchemaFiles({"core.sql", "reports.sql", "staff.sql", "service.sql", "stock.sql", "products.sql", "expenses.sql",
                    "scripting.sql"});
    CreateQueries({"EmployeesQuery", "JobsQuery", "EmpFinanceQuery", "ProductGroupsQuery"});
    AddUsers();
    schema.Commit();
    Install(kConstants | kHost, "boss");
}

void StaffDatabase::SetOption(const wxString& name, const wxString& value)
{
    Execute(MakeSql("INSERT INTO [Options] ([Name], [Value]) VALUES ({0}, {1})", SqlTextLiteral(name),
                    SqlTextLiteral(value)));
}

wxString StaffDatabase::Questions() const
{
    wxString text;
    for (const wxString& question : Messages())
        text += question + "\n";
    return text;
}
