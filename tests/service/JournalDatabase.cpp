/*
 * Fills a database for the journal tests and lets them add cards and lines to it. The constructor
 * puts tables, saved queries, options and base rows in within one transaction; AddCard and AddLine
 * then write single rows straight by SQL, usually at times from DayTime. A card and its lines
 * belong together through the number alone, [SalesMaster].ID and [Sales].Number, so both calls
 * must be given the same one.
 */
#include "JournalDatabase.h"

#include "app/Conversions.h"

JournalDatabase::JournalDatabase()
{
    db::Transaction transaction(Get());
    RunSchemaFiles({"staff.sql"});
    CreateQueries({"EmployeesQuery", "ServicesQuery", "SalesQueryReserv"});
    // Only options whose names begin with Sales are taken from the file.
    LoadOptions("Options-scripting-and-services.tsv", [](const wxString& name) { return name.StartsWith("Sales"); });
    const char* rows[] = {
        "INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (7, '7', 'Орлова', 'Анна')",
        "INSERT INTO Clients (ID, Code, LastName, IsInner) VALUES (9, '9', 'Салон', True)",
        "INSERT INTO Employees (ID, LastName, FirstName, Patronymic) VALUES (1, 'Петрова', 'Ольга', 'Ивановна')",
        "INSERT INTO Employees (ID, LastName, FirstName) VALUES (2, 'Седова', 'Вера')",
        "INSERT INTO Employees (ID, LastName, FirstName) VALUES (3, 'Лисина', 'Мария')",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price, MeasureUnit) "
        "VALUES (1, 'S1', 'Стрижка', 20, True, 500, 'шт')",
        "INSERT INTO Products (ID, Articul, Name, TypeID, IsService, Price, MeasureUnit) "
        "VALUES (2, 'G1', 'Шампунь', 10, False, 95, 'шт')",
    };
    for (const char* row : rows)
        Execute(row);
    transaction.Commit();
}

// Adding a whole number to a DateTime moves it by days: DayTime(9, 30, 1) is 16 March 2011, 9:30.
ole::DateTime JournalDatabase::DayTime(int hour, int minute, int day)
{
    return ole::DateTime(2011, 3, 15, hour, minute, 0) + day;
}

// An ID of zero is stored as Null, not as 0. The card's own employee is always 1.
void JournalDatabase::AddCard(int number, const ole::DateTime& time, int clientId, int clientEmployeeId)
{
    Execute(wxString::Format("INSERT INTO SalesMaster (ID, [Time], ClientID, ClientEmployeeID, EmployeeID) "
                             "VALUES (%d, %s, %s, %s, 1)",
                             number, SqlDateTimeLiteral(time), clientId ? wxString::Format("%d", clientId) : "Null",
                             clientEmployeeId ? wxString::Format("%d", clientEmployeeId) : "Null"));
}

// FromCDouble writes a decimal point in every locale; a decimal comma would split 1.5 into two
// values of the list.
void JournalDatabase::AddLine(int number, const ole::DateTime& time, const wxString& articul, double quantity,
                              double income, int employeeId, int lineNumber)
{
    Execute(wxString::Format("INSERT INTO Sales (Number, LineNumber, [Time], ProductArticul, Quantity, Income, "
                             "EmployeeID) VALUES (%d, %d, %s, %s, %s, %s, %d)",
                             number, lineNumber, SqlDateTimeLiteral(time), SqlTextLiteral(articul),
                             wxString::FromCDouble(quantity), wxString::FromCDouble(income), employeeId));
}
