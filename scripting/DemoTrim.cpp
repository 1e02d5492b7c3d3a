// The trimming of a working database into demonstration material.
#include "scripting/DemoTrim.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Backup.h"

#include <cmath>
#include <vector>

namespace demotrim {

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

wxString Number(int value)
{
    return IntToText(value);
}

// The IDs a query gives in its first column, read whole before anything is deleted.
std::vector<int> ReadIds(const wxString& sql, int column = 1)
{
    std::vector<int> ids;
    db::Database* database = GetAppDatabase();
    db::Recordset rows(*database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql);
    for (; !rows.IsEOF(); rows.MoveNext())
        ids.push_back(VariantToInt(rows.GetFieldValue(column)));
    return ids;
}

const char* const kClientsWithoutLines =
    "DELETE * FROM Clients AS cl WHERE NOT EXISTS (SELECT ID FROM Sales WHERE ClientID=cl.ID) AND IsSystem=false";
const char* const kStaffWithoutLines = "DELETE * FROM Employees AS emp WHERE NOT EXISTS (SELECT ID FROM Sales WHERE "
                                       "EmployeeID=emp.ID OR ClientEmployeeID=emp.ID) AND JobID<>24";
const char* const kCardsWithoutLines =
    "DELETE * FROM SalesMaster AS sm WHERE NOT EXISTS (SELECT * FROM Sales WHERE Number=sm.ID)";

void ClientPass()
{
    try
    {
        const std::vector<int> clients = ReadIds(
            "SELECT Count(*), ClientID FROM SalesReportQuery AS s WHERE NOT IsNull(ClientID) GROUP BY ClientID ORDER BY "
            "Count(*) DESC, ClientID");
        for (size_t i = kKeptClients; i < clients.size(); ++i)
        {
            const wxString id = Number(clients[i]);
            // A system client (the inner client, say) is not removed: the pass ends there, and the
            // developer learns that more clients than the busiest stay.
            if (QueryBool("SELECT IsSystem FROM Clients WHERE ID={0}", id))
            {
                ui::MessageBox(U("Some errors in deleting clients."), wxString(), ui::MB_OK);
                return;
            }
            ExecSql("DELETE * FROM Sales WHERE ClientID={0}", id);
            ExecSql("DELETE * FROM Clients WHERE ID={0}", id);
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "Some errors in deleting clients.", wxString(), __FILE__, __LINE__);
    }
}

void StaffPass()
{
    try
    {
        db::Database* database = GetAppDatabase();
        std::vector<std::pair<int, int>> jobs;  // ID, JobIDCount
        {
            db::Recordset rows(*database);
            rows.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, JobIDCount FROM Jobs ORDER BY ID");
            for (; !rows.IsEOF(); rows.MoveNext())
                jobs.emplace_back(GetFieldInt(rows, "ID", true), GetFieldInt(rows, "JobIDCount", true));
        }
        for (const auto& [job, count] : jobs)
        {
            const std::vector<int> staff = ReadIds(
                wxString::Format("SELECT (SELECT Count(*) FROM Sales WHERE EmployeeID=s.EmployeeID OR "
                                 "ClientEmployeeID=s.EmployeeID), EmployeeID, JobID FROM SalesReportQuery AS s WHERE "
                                 "JobID=%d AND NOT IsNull(EmployeeID) GROUP BY EmployeeID, JobID ORDER BY 1 DESC, "
                                 "EmployeeID",
                                 job));
            if (staff.empty())
                continue;
            int keep = count;
            if (keep <= 0)
            {
                const std::optional<wxString> answer = ui::InputBox(
                    U("Введите количество работников для профессии ") +
                        QueryString("select name from jobs where id={0}", Number(job)),
                    U("Количество работников"), "4");
                if (!answer)
                    return;
                keep = std::max(0, TextToInt(*answer));
            }
            for (size_t i = keep; i < staff.size(); ++i)
            {
                ExecSql("DELETE * FROM Sales WHERE EmployeeID={0} OR ClientEmployeeID={0}", Number(staff[i]));
                ExecSql("DELETE * FROM Employees WHERE ID={0}", Number(staff[i]));
            }
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "Some errors in deleting employees.", wxString(), __FILE__, __LINE__);
    }
}

void PerturbColumn(const wxString& table, const wxString& column)
{
    try
    {
        db::Database* database = GetAppDatabase();
        db::Recordset rows(*database);
        rows.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM [" + table + "]");
        std::uniform_int_distribution<int> percent(0, kLargestChange);
        std::uniform_int_distribution<int> coin(0, 1);
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            if (IsFieldNull(rows, column))
                continue;
            const double value = GetFieldDouble(rows, column, true);
            const int sign = coin(Random()) ? 1 : -1;
            const double moved = MoveValue(value, percent(Random()), sign);
            if (moved == value)
                continue;
            rows.Edit();
            rows.SetFieldValue(column, ole::Variant(moved));
            rows.Update();
        }
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "Some errors in updating products.", wxString(), __FILE__, __LINE__);
    }
}

struct Person
{
    wxString table;
    int id = 0;
    bool exempt = false;
};

std::vector<Person> ReadPersons()
{
    std::vector<Person> persons;
    db::Database* database = GetAppDatabase();
    db::Recordset clients(*database);
    clients.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, IsSystem FROM Clients ORDER BY ID");
    for (; !clients.IsEOF(); clients.MoveNext())
        persons.push_back({"Clients", GetFieldInt(clients, "ID", true), GetFieldBool(clients, "IsSystem", true)});
    db::Recordset staff(*database);
    staff.Open(db::Recordset::OpenType::Snapshot, "SELECT ID, JobID FROM Employees ORDER BY ID");
    for (; !staff.IsEOF(); staff.MoveNext())
        persons.push_back({"Employees", GetFieldInt(staff, "ID", true), GetFieldInt(staff, "JobID", true) == kExemptJob});
    return persons;
}

// Exchanges of one name part between two persons picked at random (a client or an employee with
// equal chance, then one of its rows); the system clients and the exempt profession stay out.
void ShuffleNameColumn(const wxString& column)
{
    std::vector<Person> persons;
    try
    {
        persons = ReadPersons();
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, "Some errors in mixing names.", wxString(), __FILE__, __LINE__);
        return;
    }
    std::vector<const Person*> byTable[2];
    for (const Person& person : persons)
        byTable[person.table == "Clients" ? 1 : 0].push_back(&person);
    std::uniform_int_distribution<int> coin(0, 1);
    const auto pick = [&]() -> const Person* {
        const auto& list = byTable[coin(Random())];
        if (list.empty())
            return nullptr;
        return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(Random())];
    };
    for (int exchange = 0; exchange < kExchanges; ++exchange)
    {
        const Person* a = pick();
        const Person* b = pick();
        if (!a || !b || a->exempt || b->exempt)
            continue;
        const wxString valueA = QueryString("SELECT [" + column + "] FROM [" + a->table + "] WHERE ID={0}", Number(a->id));
        const wxString valueB = QueryString("SELECT [" + column + "] FROM [" + b->table + "] WHERE ID={0}", Number(b->id));
        if (!valueB.empty())
            ExecSql("UPDATE [" + a->table + "] SET [" + column + "]={0} WHERE ID={1}", SqlTextLiteral(valueB),
                    Number(a->id));
        if (!valueA.empty())
            ExecSql("UPDATE [" + b->table + "] SET [" + column + "]={0} WHERE ID={1}", SqlTextLiteral(valueA),
                    Number(b->id));
    }
}

} // namespace

std::mt19937& Random()
{
    static std::mt19937 random(std::random_device{}());
    return random;
}

void SeedRandom(unsigned seed)
{
    Random().seed(seed);
}

bool MonthBounds(int month, int year, ole::DateTime& start, ole::DateTime& next)
{
    if (month < 1 || month > 12 || year < 2000 || year > 2200)
        return false;
    start = ole::DateTime(year, month, 1, 0, 0, 0);
    next = month == 12 ? ole::DateTime(year + 1, 1, 1, 0, 0, 0) : ole::DateTime(year, month + 1, 1, 0, 0, 0);
    return true;
}

double MoveValue(double value, int k, int sign)
{
    const double change = k * sign * value;
    const double moved = value + change / 100 > 0 ? value * 100 + change : value * 100 - change;
    // Cut to hundredths; the small allowance keeps 1200 computed as 1199.9999 at 12.00.
    return std::floor(moved + 1e-6) * 0.01;
}

void TrimDatabase(int month, int year)
{
    ole::DateTime start;
    ole::DateTime next;
    if (!MonthBounds(month, year, start, next))
        return;
    const wxString from = SqlDateTimeLiteral(start);
    const wxString to = SqlDateTimeLiteral(next);
    const wxString fromDay = SqlDateLiteral(start);
    const wxString toDay = SqlDateLiteral(next);
    ExecSql("DELETE * FROM Sales WHERE Time<{0} OR Time>{1}", from, to);
    ExecSql("DELETE * FROM SalesMaster WHERE Time<{0} OR Time>{1}", from, to);
    ExecSql(kCardsWithoutLines);
    ExecSql("DELETE * FROM Transfers WHERE Time<{0} OR Time>{1}", from, to);
    ExecSql("DELETE * FROM TransfersDetails AS trd WHERE NOT EXISTS (SELECT * FROM Transfers WHERE ID=trd.TransferID)");
    ExecSql("DELETE * FROM Advances WHERE Day<{0} OR Day>{1}", fromDay, toDay);
    ExecSql("DELETE * FROM Expenses WHERE Day<{0} OR Day>{1}", fromDay, toDay);
    ExecSql(kClientsWithoutLines);
    ExecSql(kStaffWithoutLines);

    ClientPass();
    StaffPass();

    ExecSql(kClientsWithoutLines);
    ExecSql(kStaffWithoutLines);
    ExecSql(kCardsWithoutLines);
    ExecSql("DELETE * FROM Advances AS adv WHERE NOT EXISTS (SELECT * FROM Employees WHERE ID=adv.EmployeeID)");
    ExecSql("DELETE * FROM ClientCards cc WHERE NOT EXISTS (SELECT * FROM Clients WHERE ID=cc.ClientID)");
    ExecSql("UPDATE Clients SET Address=' ', Phones=' ', Comments=' ', JurName=' ', JurAddress=' ', INN=' ', "
            "Rekvizit=' ', Photo=' '");
    ExecSql("UPDATE Employees SET Address=' ', Phones=' ', Passport=' '");
    ExecSql("DELETE * FROM WorkDays");
    ExecSql("INSERT INTO WorkDays SELECT * FROM EmpWorkDaysQuery");
    ExecSql("DELETE * FROM Products AS prd WHERE NOT EXISTS (SELECT * FROM Sales WHERE ProductArticul=prd.Articul) AND "
            "NOT EXISTS (SELECT * FROM TransfersDetails WHERE ProductArticul=prd.Articul) AND (TypeID=10 OR "
            "TypeID=20)");

    PerturbColumn("Products", "Norma");
    PerturbColumn("TransfersDetails", "Price");
    for (const char* column : {"LastName", "FirstName", "Patronymic"})
        ShuffleNameColumn(column);
}

void MakeDemoVersion()
{
    if (!IsCurrentUserAdmin())
    {
        ui::MessageBox(GetMessageText("access/not-enough-priv"), wxString(), ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    const std::optional<wxString> month = ui::InputBox(U("Месяц"), U("Месяц"), wxString());
    if (!month)
        return;
    const std::optional<wxString> year = ui::InputBox(U("Год"), U("Год"), wxString());
    if (!year)
        return;
    ole::DateTime start;
    ole::DateTime next;
    if (!MonthBounds(TextToInt(*month), TextToInt(*year), start, next))
    {
        ui::MessageBox(U("Введены неверные данные"), wxString(), ui::MB_OK);
        return;
    }
    db::Database* database = GetAppDatabase();
    if (!database)
        return;
    if (ui::MessageBox(FormatMessageText("scripter/demo-trim/confirm", database->GetPath()), wxString(),
                       ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    if (!EnsureSafetyCopy(U("ПередСозданиемДемоВерсии_")))
        return;
    TrimDatabase(TextToInt(*month), TextToInt(*year));
    ui::MessageBox(U("Готово."), wxString(), ui::MB_OK);
}

} // namespace demotrim
