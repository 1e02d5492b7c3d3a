/*
 * Fills a test database on top of what ServiceDatabase sets up, then reads a card's lines back as
 * text to compare. The constructor does all its work in one transaction, with the schema, queries
 * and options ahead of the rows. Lines() queries the Sales table itself, so it shows what was
 * stored, not what a document holds in memory.
 */
#include "OlderCardDatabase.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"

OlderCardDatabase::OlderCardDatabase()
{
    db::Transaction transaction(Get());
    RunSchemaFiles({"scripting.sql"});
    CreateQueries({"EmployeesQueryWork", "ProductsQuery", "ServicesQuery", "SalesQueryReserv"});
    LoadOptions("Options-scripting-and-services.tsv");
    // Each element is run as one statement. The last two literals have no comma between them, so
    // they join into a single INSERT.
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
    // Ordered by ID because LineNumber cannot tell an older card's lines apart: they are stored
    // with 0 there.
    lines.Open(db::Recordset::OpenType::Snapshot,
               wxString::Format("SELECT * FROM Sales WHERE Number=%d ORDER BY ID", number), db::ReadOnly);
    for (; !lines.IsEOF(); lines.MoveNext())
    {
        // The space goes only between lines, so a number without lines gives an empty string.
        if (!text.empty())
            text << " ";
        // FromCDouble writes a decimal point in every locale and no trailing zeros: 1.5 and 10.25
        // give "NONE:1.5:10.25", and 200 stays "200".
        text << VariantToText(lines.GetFieldValue("ProductArticul")) << ":"
             << wxString::FromCDouble(VariantToDouble(lines.GetFieldValue("Quantity"))) << ":"
             << wxString::FromCDouble(VariantToDouble(lines.GetFieldValue("Income")));
    }
    return text;
}
