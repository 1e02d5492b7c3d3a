#include "OlderCardDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "database/tools/DatabaseText.h"
#include "tests/support/SchemaDatabase.h"

OlderCardDatabase::OlderCardDatabase()
{
    db::Transaction transaction(Get());
    testsupport::RunSchemaFile(Get(), "scripting.sql");
    for (const char* query : {"EmployeesQueryWork", "ProductsQuery", "ServicesQuery", "SalesQueryReserv"})
    {
        const auto statements = dbtext::SplitStatements(
            testsupport::ReadTextFile(testsupport::SourceDir() + "/database/queries/" + query + ".sql"));
        Get().CreateQueryDef(query, wxString::FromUTF8(statements.at(0)));
    }
    const wxString options = testsupport::SourceDir() + "/database/data/Options-scripting-and-services.tsv";
    for (const auto& row : dbtext::ReadTable(testsupport::ReadTextFile(options)).values)
        Get().Execute("INSERT INTO [Options] ([Name], [Value]) VALUES (" + SqlTextLiteral(wxString::FromUTF8(*row[0])) +
                      ", " + SqlTextLiteral(wxString::FromUTF8(row[1].value_or(""))) + ")");
    const char* rows[] = {
        "INSERT INTO Clients (ID, Code, LastName, IsInner) VALUES (1, '1', 'Внутренний', True)",
        "INSERT INTO Clients (ID, Code, LastName, FirstName, Discount) VALUES (7, '7', 'Петрова', 'Анна', 0.15)",
        "INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (8, '8', 'Орлова', 'Ольга')",
        "INSERT INTO Employees (ID, Code, LastName, FirstName) VALUES (1, '1', 'Смирнова', 'Ольга')",
        "INSERT INTO Employees (ID, Code, LastName, FirstName) VALUES (2, '2', 'Кузнецова', 'Мария')",
        "INSERT INTO Employees (ID, Code, LastName, DismissDate) VALUES (3, '3', 'Уволена', #1/1/2020#)",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price) VALUES (1, 'S1', 'Стрижка', 20, True, 200)",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price) VALUES (2, 'S10', 'Стрижка детская', 20, True, 150)",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price) VALUES (3, 'XS1', 'Укладка', 20, True, 300)",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price) VALUES (4, 'G7', 'Шампунь', 10, False, 95)",
        "INSERT INTO SalesMaster (ID, ClientID) VALUES (40, 7)",
        "INSERT INTO Sales (Number, LineNumber, ProductArticul, Quantity, Income, ClientID, EmployeeID) "
        "VALUES (40, 1, 'S1', 1, 200, 7, 1)",
    };
    for (const char* row : rows)
        Execute(row);
    transaction.Commit();
}

wxString OlderCardDatabase::Lines(int number)
{
    wxString text;
    db::Recordset lines(Get());
    lines.Open(db::Recordset::OpenType::Snapshot,
               wxString::Format("SELECT * FROM Sales WHERE Number=%d ORDER BY ID", number), db::ReadOnly);
    for (; !lines.IsEOF(); lines.MoveNext())
    {
        if (!text.empty())
            text << " ";
        text << VariantToText(lines.GetFieldValue("ProductArticul")) << ":"
             << wxString::FromCDouble(VariantToDouble(lines.GetFieldValue("Quantity"))) << ":"
             << wxString::FromCDouble(VariantToDouble(lines.GetFieldValue("Income")));
    }
    return text;
}
