/*
 * Builds a large benchmark database from a small demonstration file, then checks what an import
 * made of such data. A copy of the demonstration file is filled table by table with scaled, dated
 * rows: catalogue, staff and clients come first because the later steps draw products, employees,
 * clients and cards from the lists these leave in memory. A finished file can be turned back into
 * one with the previous release's indexes and definitions. The comparison then sets source and
 * target side by side by table totals, constants and definition hashes, and returns a list of
 * differences. Row counts are read from the saved file, not kept while generating.
 */
#include "benchmarks/FiveYearFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/Secrets.h"
#include "app/ShippedDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Exception.h"
#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

namespace bench {

namespace {

// 1826 days, which is 260 whole weeks and 6 days. Sales relies on that remainder: its last
// invoiced week, number 259, ends at offset 1819, exactly seven days before today.
constexpr int kDays = 5 * 365 + 1;

// Writes a date as an Access SQL literal between number signs, month first, because the engine
// reads such literals in that order whatever the regional settings are. The argument is an OLE
// date: whole days with the time of day as the fraction, so .375 is 9:00.
wxString Date(double days)
{
    const ole::DateTime date(days);
    return wxString::Format("#%d/%d/%d %d:%02d:%02d#", date.GetMonth(), date.GetDay(), date.GetYear(),
                            date.GetHour(), date.GetMinute(), date.GetSecond());
}

// Drops the time of day, so 45000.75 gives midnight of day 45000. Needed for columns that hold a
// plain date.
wxString Day(double days)
{
    return Date(std::floor(days));
}

// Rounds to two decimals before the text is made, so 91.4567 is written as 91.46 and long
// fractions from the random factors never reach the SQL.
wxString Num(double value)
{
    return DoubleToText(std::round(value * 100) / 100);
}

wxString Int(long value)
{
    return wxString::Format("%ld", value);
}

wxString Bool(bool value)
{
    return value ? "True" : "False";
}

// Size of a table at the given scale, but not below the floor: Scaled(3000, 0.01, 20) is 30, while
// a scale of 0.001 gives 3 and so returns 20. Callers often subtract the rows already present; a
// negative result simply means their loops add nothing.
long Scaled(long full, double scale, long least)
{
    return std::max(least, std::lround(static_cast<double>(full) * scale));
}

// A new row made from a demonstration row: every column copied but those given.
class RowCopier
{
public:
    RowCopier(db::Database& database, const wxString& table) : m_database(database), m_table(table)
    {
        // The column list is read once here, so one copier can serve thousands of rows without
        // asking for the table's structure again.
        for (const db::FieldInfo& field : database.GetTableFields(table))
            m_columns.push_back(field.name);
    }

    // The values are SQL expressions, not plain data: texts must come already quoted, and an
    // expression such as [LastName] & '-7' is evaluated against the model row. Keys must match the
    // column names in letter case too, since a key that matches no column is silently ignored. If
    // no row has templateId, nothing is inserted.
    void Copy(long templateId, const std::map<wxString, wxString>& values)
    {
        wxString names;
        wxString selected;
        for (const wxString& column : m_columns)
        {
            names += (names.empty() ? "[" : ", [") + column + "]";
            auto given = values.find(column);
            // Names and expressions are built in the same pass, so the two lists stay in step.
            // With ID given as 7 and Name not given, the statement becomes INSERT ([ID], [Name])
            // SELECT 7, [Name].
            selected += (selected.empty() ? "" : ", ") + (given != values.end() ? given->second : "[" + column + "]");
        }
        m_database.Execute("INSERT INTO [" + m_table + "] (" + names + ") SELECT " + selected + " FROM [" + m_table +
                           "] WHERE [ID] = " + Int(templateId));
    }

private:
    db::Database& m_database;
    wxString m_table;
    std::vector<wxString> m_columns;
};

// Collects the first column of the query, which must be a long integer, in the order the query
// returns it. Callers sort by ID so that the picks made from the list are repeatable.
std::vector<long> Ids(db::Database& database, const wxString& sql)
{
    std::vector<long> ids;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot, sql, db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        ids.push_back(rows.GetFieldValue(0).GetI4());
    return ids;
}

// Nz turns the Null that Max gives for an empty table into 0, so callers can take the next free
// number with a plain ++ and start at 1.
long MaxId(db::Database& database, const wxString& table)
{
    return SelectInt(database, "SELECT Nz(Max([ID]), 0) FROM [" + table + "]");
}

struct Product
{
    // Key into the generator's unit table and the value stored in sale and invoice lines.
    wxString articul;
    int kind = 0; // 0 service, 1 goods, 2 material
    // Kept at 0 for materials, which are written to sale lines without a price.
    double price = 0;
    wxString unit;
};

struct Line
{
    long id;
    wxString articul;
    double quantity;
};

// Holds the state shared by the steps. Each step writes rows to the database and also keeps in
// memory what the later ones choose from, so a step run alone would find empty lists.
class Generator
{
public:
    // The seed is fixed, so the same demonstration file gives the same sequence of random choices
    // with the same standard library. The dates still move, because they are counted back from
    // today.
    Generator(db::Database& database, double scale, const std::function<void(const wxString&)>& progress)
        : m_database(database), m_scale(scale), m_progress(progress), m_random(20260517)
    {
        m_today = ole::DateTime::Today().GetValue();
        m_first = m_today - kDays;
    }

    // The order matters. Sales needs products, masters, clients and their cards; Transfers
    // continues the invoice numbers Sales left and fills up to the target after its automatic
    // invoices; Certificates picks among the service cards already made; Reminders, BonusTransfers
    // and WorkDays use the client and employee lists.
    void Run()
    {
        Step("Products", [this] { Products(); });
        Step("Employees", [this] { Employees(); });
        Step("Clients", [this] { Clients(); });
        Step("CurrencyRates", [this] { CurrencyRates(); });
        Step("SalesMaster", [this] { Sales(); });
        Step("Transfers", [this] { Transfers(); });
        Step("Reminders", [this] { Reminders(); });
        Step("BonusTransfers", [this] { BonusTransfers(); });
        Step("Certificates", [this] { Certificates(); });
        Step("WorkDays", [this] { WorkDays(); });
    }

private:
    // Runs one step in its own transaction, which spares a commit for every inserted row. Commit
    // is reached only if the work did not throw; the steps before it are then already committed.
    template <typename Work> void Step(const wxString& table, Work work)
    {
        // An empty function is allowed and means that no progress is reported.
        if (m_progress)
            m_progress(table);
        db::Transaction transaction(m_database);
        work();
        transaction.Commit();
    }

    long Count(const char* table) { return SelectInt(m_database, wxString("SELECT Count(*) FROM [") + table + "]"); }

    // A number from 0 to count - 1. The count must be at least 1, since the distribution is
    // undefined when its upper bound is below its lower one.
    long Pick(long count) { return std::uniform_int_distribution<long>(0, count - 1)(m_random); }
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(m_random); }
    // The list must not be empty, as Pick needs a count of at least 1. The result refers into the
    // list, so it is good only until the list grows.
    template <typename T> const T& Any(const std::vector<T>& values) { return values[Pick(values.size())]; }

    // Half the cards go to a tenth of the clients: a salon's regulars.
    long AnyClient()
    {
        // The regulars are the front of the list, which begins with the demonstration's own
        // clients. With 1000 clients they are the first 100; with fewer than ten the minimum of 1
        // keeps Pick's range valid.
        const long regulars = std::max<long>(1, m_clients.size() / 10);
        // The other half draws from the whole list, regulars included, so together they get 0.5 +
        // 0.5 * 0.1, or 55 percent of the draws.
        return Uniform() < 0.5 ? m_clients[Pick(regulars)] : Any(m_clients);
    }

    void Products()
    {
        // The catalogue's own services, goods and materials are the models; the special lines,
        // certificates and booking kinds stay as they are.
        RowCopier copier(m_database, "Products");
        db::Recordset rows(m_database);
        rows.Open(db::Recordset::OpenType::Snapshot,
                  "SELECT [ID], [Articul], [TypeID], [GroupID], [Price], [MeasureUnit] FROM [Products] "
                  "WHERE [TypeID] IN (10, 20) ORDER BY [ID]",
                  db::ReadOnly);
        struct Model
        {
            long id;
            Product product;
        };
        std::vector<Model> models;
        // The existing rows are recorded in m_products and m_units too, so sales and invoices use
        // the original catalogue beside the copies.
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            Model model;
            model.id = rows.GetFieldValue("ID").GetI4();
            model.product.articul = rows.GetFieldValue("Articul").GetText();
            const bool service = rows.GetFieldValue("TypeID").GetI4() == 20;
            // Goods and materials share a TypeID here, so the articul's prefix tells them apart.
            // The letter is Cyrillic, hence the conversion from UTF-8; a Latin M would match
            // nothing.
            const bool material = model.product.articul.StartsWith(wxString::FromUTF8("М-"));
            model.product.kind = service ? 0 : material ? 2 : 1;
            model.product.price = material ? 0 : VariantToDouble(rows.GetFieldValue("Price"));
            model.product.unit = rows.GetFieldValue("MeasureUnit").IsNull() ? wxString::FromUTF8("шт")
                                                                              : rows.GetFieldValue("MeasureUnit").GetText();
            models.push_back(model);
            m_products[model.product.kind].push_back(model.product);
            m_units[model.product.articul] = model.product.unit;
        }
        rows.Close();
        // At least six copies are made even at a tiny scale. Six steps of the four-step cycle
        // below reach services, goods and materials alike.
        const long total = Scaled(3000, m_scale, static_cast<long>(models.size()) + 6);
        long id = MaxId(m_database, "Products");
        // Half services, a quarter goods, a quarter materials.
        for (long made = models.size(), n = 0; made < total; ++made, ++n)
        {
            // With n from 0 to 3 the kinds are 0, 0, 1, 2, and then the cycle repeats.
            const int kind = n % 4 < 2 ? 0 : n % 4 == 2 ? 1 : 2;
            // The models of this kind are used in turn. The catalogue must hold at least one
            // product of each kind, because the index is taken modulo the size of this list.
            std::vector<const Model*> same;
            for (const Model& model : models)
                if (model.product.kind == kind)
                    same.push_back(&model);
            const Model& model = *same[n % same.size()];
            Product product = model.product;
            // Keeps the part before the first hyphen and replaces the rest, so a material's copy
            // still has its prefix: n = 3 turns М-015 into М-10003. The growing number makes the
            // copies differ from one another.
            product.articul = model.product.articul.BeforeFirst('-') + "-" + wxString::Format("%05ld", 10000 + n);
            // Between 80 and 120 percent of the model's price, rounded to tens: 1000 with a factor
            // of 0.932 gives 930. A material stays at 0.
            product.price = std::round(model.product.price * (0.8 + 0.4 * Uniform()) / 10) * 10;
            // The entries of a braced list are evaluated from left to right, so the increment of
            // id happens before anything that follows it. ScanCode is cleared so that a copy does
            // not carry its model's code.
            copier.Copy(model.id, {{"ID", Int(++id)},
                                   {"Articul", SqlTextLiteral(product.articul)},
                                   {"Name", "[Name] & ' " + Int(10000 + n) + "'"},
                                   {"Price", Num(product.price)},
                                   {"ScanCode", "Null"}});
            m_products[kind].push_back(product);
            m_units[product.articul] = product.unit;
        }
    }

    void Employees()
    {
        RowCopier copier(m_database, "Employees");
        // Everyone whose job is not 4; only these are put on service cards. The list must not be
        // empty, since new employees are modelled on it. The inner join leaves out employees
        // without a matching job.
        const std::vector<long> masters =
            Ids(m_database, "SELECT e.[ID] FROM [Employees] AS e INNER JOIN [Jobs] AS j ON e.[JobID] = j.[ID] "
                            "WHERE j.[ID] <> 4 ORDER BY e.[ID]");
        const std::vector<long> desk =
            Ids(m_database, "SELECT e.[ID] FROM [Employees] AS e INNER JOIN [Jobs] AS j ON e.[JobID] = j.[ID] "
                            "WHERE j.[ID] = 4 ORDER BY e.[ID]");
        // masters and desk stay as they are while m_masters and m_employees grow, so new rows are
        // always modelled on the demonstration's people and suffixes do not pile up on the last
        // names.
        m_masters = masters;
        m_employees = masters;
        m_employees.insert(m_employees.end(), desk.begin(), desk.end());
        const long total = Scaled(60, m_scale, static_cast<long>(m_employees.size()) + 3);
        long id = MaxId(m_database, "Employees");
        for (long n = m_employees.size(); n < total; ++n)
        {
            // One new employee in six gets a desk job, if the demonstration has a model for it.
            const bool master = n % 6 != 0 || desk.empty();
            const long model = master ? Any(masters) : Any(desk);
            // Code, last name and passport use the id that the first entry has just increased. New
            // employees are hired up to 699 days before the first generated day, so none of them
            // works before being hired.
            copier.Copy(model, {{"ID", Int(++id)},
                                {"Code", SqlTextLiteral(Int(id))},
                                {"LastName", "[LastName] & '-" + Int(id) + "'"},
                                {"Birthday", Day(ole::DateTime(1965 + Pick(35), 1, 1).GetValue() + Pick(365))},
                                {"HireDate", Day(m_first - Pick(700))},
                                {"Passport", SqlTextLiteral(wxString::Format("45 %02ld %06ld", id % 100, 100000 + id))}});
            m_employees.push_back(id);
            if (master)
                m_masters.push_back(id);
        }
    }

    void Clients()
    {
        RowCopier clients(m_database, "Clients");
        RowCopier cards(m_database, "ClientCards");
        // System clients are neither copied nor picked for cards and reminders. At least one other
        // client must exist, because the loop takes n modulo the number of models.
        const std::vector<long> models = Ids(m_database, "SELECT [ID] FROM [Clients] WHERE [IsSystem] = False ORDER BY [ID]");
        const std::vector<long> cardModels = Ids(m_database, "SELECT [ID] FROM [ClientCards] WHERE [IsClosed] = False ORDER BY [ID]");
        m_clients = models;
        // Remembers the newest open card of each existing client, or 0 if there is none.
        for (long client : models)
            m_cardOf[client] = SelectInt(m_database, "SELECT Nz(Max([ID]), 0) FROM [ClientCards] WHERE [IsClosed] = False "
                                                     "AND [ClientID] = " + Int(client));
        const long total = Scaled(100000, m_scale, static_cast<long>(models.size()) + 20);
        long id = MaxId(m_database, "Clients");
        long cardId = MaxId(m_database, "ClientCards");
        for (long n = models.size(); n < total; ++n)
        {
            const long client = ++id;
            const long model = models[n % models.size()];
            // Serves as the client's scan code and also as the number of the client's cards.
            const wxString code = wxString::Format("CL%06ld", client);
            const bool birthday = Pick(5) != 0;
            // The fields of a legal entity are reset, so a copy is a private person even when its
            // model was a company. The phone number is built from the digits of the id: 12345
            // gives the groups 45, 001, 23 and 45. A birthday is missing for about one client in
            // five.
            clients.Copy(model, {{"ID", Int(client)},
                                 {"Code", SqlTextLiteral(Int(client))},
                                 {"LastName", SqlTextLiteral(LastNameOf(n))},
                                 {"Birthday", birthday ? Day(ole::DateTime(1950 + Pick(55), 1, 1).GetValue() + Pick(365))
                                                       : wxString("Null")},
                                 {"ScanCode", SqlTextLiteral(code)},
                                 {"Mobile", SqlTextLiteral(wxString::Format("+7 (9%02ld) %03ld-%02ld-%02ld", client % 100,
                                                                            client / 10000 % 1000, client / 100 % 100,
                                                                            client % 100))},
                                 {"EMail", Pick(2) ? SqlTextLiteral(wxString::Format("client%ld@example.ru", client))
                                                   : wxString("Null")},
                                 {"Comments", "Null"},
                                 {"IsJur", "False"},
                                 {"JurName", "Null"},
                                 {"JurAddress", "Null"},
                                 {"INN", "Null"}});
            m_clients.push_back(client);
            // Every tenth client has no card, and Sales then writes Null for it and gives no
            // discount. Without a card model nobody new gets one.
            if (n % 10 == 0 || cardModels.empty())
            {
                m_cardOf[client] = 0;
                continue;
            }
            // Falls between the first day and 31 days before today, so each new card has been open
            // for a month at least.
            const double opened = m_first + Pick(kDays - 30);
            // A tenth of the cards replaced an earlier one that was closed when the client moved up.
            if (n % 10 == 1)
                cards.Copy(Any(cardModels), {{"ID", Int(++cardId)},
                                             {"CardNumber", SqlTextLiteral(code)},
                                             {"ClientID", Int(client)},
                                             {"TypeID", "1"},
                                             {"CreateDate", Day(opened - 380)},
                                             {"CloseDate", Day(opened - 1)},
                                             {"IsClosed", "True"},
                                             {"Debit", "0"},
                                             {"Debit2", "0"},
                                             {"AccumSum", "0"},
                                             {"PreAccumSum", "0"}});
            // Type 2 is for the clients who had an earlier card of type 1. Of the others about one
            // in ten gets type 3 and the rest type 1.
            const int type = n % 10 == 1 ? 2 : Pick(10) == 0 ? 3 : 1;
            cards.Copy(Any(cardModels), {{"ID", Int(++cardId)},
                                         {"CardNumber", SqlTextLiteral(code)},
                                         {"ClientID", Int(client)},
                                         {"TypeID", Int(type)},
                                         {"CreateDate", Day(opened)},
                                         {"CloseDate", "Null"},
                                         {"IsClosed", "False"},
                                         {"Debit", "0"},
                                         {"Debit2", Int(Pick(80))},
                                         {"AccumSum", Int(Pick(100) * 10)},
                                         {"PreAccumSum", type == 1 ? wxString("0") : Int(2000 + Pick(30) * 100)}});
            // cardId is now the open card's number even when a closed one was inserted before it,
            // so sales refer to the current card.
            m_cardOf[client] = cardId;
        }
    }

    // Combines 15 surnames with an empty suffix or one from 1 to 6, giving 105 different values
    // before they repeat. For n = 31 the index is 1 and the suffix is -2; n = 105 is the same as n
    // = 0.
    wxString LastNameOf(long n)
    {
        static const char* const kNames[] = {
            "Иванова Светлана Петровна",  "Петрова Анна Сергеевна",      "Сидорова Елена Викторовна",
            "Козлова Наталья Ивановна",   "Новикова Юлия Александровна", "Федорова Ольга Дмитриевна",
            "Михайлова Татьяна Олеговна", "Алексеева Ксения Игоревна",   "Васильева Марина Юрьевна",
            "Павлова Дарья Андреевна",    "Семенова Ирина Владимировна", "Голубева Виктория Сергеевна",
            "Иванов Сергей Николаевич",   "Петров Алексей Викторович",   "Смирнов Андрей Михайлович"};
        const wxString whole = wxString::FromUTF8(kNames[n % 15]);
        return whole.BeforeFirst(' ') + (n / 15 % 7 ? wxString::Format("-%ld", n / 15 % 7) : wxString());
    }

    void CurrencyRates()
    {
        // Every month of the five years has its rates, as the months of the demonstration do.
        std::set<std::pair<int, int>> months;
        for (double day = m_first; day <= m_today; day += 1)
        {
            const ole::DateTime date(day);
            months.insert({date.GetYear(), date.GetMonth()});
        }
        for (const auto& month : months)
            for (const auto& rate : {std::make_pair("RUR", 1.0), std::make_pair("EUR", 92.0), std::make_pair("USD", 86.0)})
                if (SelectInt(m_database, MakeSql("SELECT Count(*) FROM [CurrencyRates] WHERE [Year] = {0} AND [Month] = {1} "
                                                  "AND [Currency] = {2}",
                                                  Int(month.first), Int(month.second), SqlTextLiteral(rate.first))) == 0)
                    m_database.Execute(MakeSql("INSERT INTO [CurrencyRates] ([Month], [Year], [Currency], [Rate]) "
                                               "VALUES ({0}, {1}, {2}, {3})",
                                               Int(month.second), Int(month.first), SqlTextLiteral(rate.first),
                                               Num(rate.second * (0.9 + 0.2 * Uniform()))));
    }

    // The service cards of five years, a few of them bookings of the coming week. Every line older
    // than a week was taken by that week's automatic invoice: the goods by the one of sold goods
    // (TypeID 120, sales floor to sold goods), services and materials by the one of used
    // materials (TypeID 130, treatment rooms to used materials).
    void Sales()
    {
        // May be zero or negative when the file already has enough cards; the loop and the closing
        // of weeks are then skipped. The transfer counters below are set all the same, because
        // Transfers continues from them.
        const long cards = Scaled(400000, m_scale, 40) - Count("SalesMaster");
        long cardId = MaxId(m_database, "SalesMaster");
        long lineId = MaxId(m_database, "Sales");
        m_transferId = MaxId(m_database, "Transfers");
        m_transferLineId = MaxId(m_database, "TransfersDetails");
        const double lastTaken = std::floor(m_today) - 7;
        // Number of the seven-day block being filled, counted from m_first, or -1 before the
        // first. A block begins on the weekday of m_first, so it need not be a calendar week.
        long week = -1;
        long goodsInvoice = 0, materialsInvoice = 0;
        std::map<wxString, double> goods, materials;
        // Writes both invoices of the current block, dated at 9:00 on the first day of the next
        // one, the materials about half an hour after the goods. It captures by reference, so it
        // must run before week and the two invoice numbers move on.
        const auto closeWeek = [&] {
            const double monday = m_first + 7.0 * (week + 1) + 0.375;
            AutomaticInvoice(goodsInvoice, monday, 1, 5, 120, goods);
            AutomaticInvoice(materialsInvoice, monday + 0.02, 2, 6, 130, materials);
        };
        for (long n = 0; n < cards; ++n)
        {
            // Spread evenly over the five years and a week ahead; bookings have no lines yet.
            const double day = std::floor(m_first + (kDays + 7.0) * n / cards);
            // Cards of today count as bookings too. Those from the six days before today have
            // lines, but no invoice has taken them yet.
            const bool booking = day > m_today - 1;
            const bool taken = day <= lastTaken;
            const long thisWeek = static_cast<long>((day - m_first) / 7);
            // The invoice numbers are reserved before their rows exist, because every sale line of
            // the block must store one, while the totals for the invoices are known only at its
            // end. Blocks without cards are skipped and get no invoices.
            if (taken && thisWeek != week)
            {
                if (week >= 0)
                    closeWeek();
                week = thisWeek;
                goodsInvoice = ++m_transferId;
                materialsInvoice = ++m_transferId;
            }
            // Starts on the hour or half hour, from 9:00 to 19:30.
            const double time = day + (9 + Pick(11)) / 24.0 + (Pick(2) ? 0.5 / 24 : 0);
            const long client = AnyClient();
            const long employee = Any(m_masters);
            const long card = m_cardOf[client];
            const wxString cardText = card ? Int(card) : wxString("Null");
            m_database.Execute(
                "INSERT INTO [SalesMaster] ([ID], [Time], [AccountingDate], [Duration], [OrderTypeID], [ClientID], "
                "[EmployeeID], [ClientEmployeeID], [ClientCardID], [PayMethodID], [SaleType], [KKM], [ChequePrinted], "
                "[Comments], [SalarySum]) VALUES (" +
                Int(++cardId) + ", " + Date(time) + ", " + Day(day) + ", TimeSerial(1,0,0), " + Int(14 + Pick(4)) + ", " +
                Int(client) + ", " + Int(employee) + ", Null, " + cardText + ", " + Int(1 + Pick(2)) + ", 1, 1, " +
                Bool(!booking) + ", Null, Null)");
            if (booking)
                continue;
            const double discount = card ? 0.05 : 0;
            long lineNumber = 0;
            // Adds one line to the current card and returns its ID, which the caller passes as the
            // parent of the material used up by a service. Income is the discounted sum in whole
            // units: 920 with a 5 percent discount gives 874. A material has no price, discount or
            // income. The invoice number is stored only if the line is old enough to have been
            // taken.
            const auto addLine = [&](const Product& product, double quantity, bool material, long parent, long invoice) {
                const double price = material ? 0 : product.price;
                const double income = std::round(price * quantity * (1 - discount));
                m_database.Execute(
                    "INSERT INTO [Sales] ([ID], [Number], [LineNumber], [Time], [AccountingDate], [ClientID], "
                    "[EmployeeID], [ClientEmployeeID], [ClientCardID], [ProductArticul], [Quantity], [UnitQuantity], "
                    "[PosUnit], [ProductUnit], [SinglePrice], [Discount], [Income], [CalculationType], [IsByAbonement], "
                    "[IsMaterial], [ParentID], [TransferID], [CertificateID], [CertificateOperation], "
                    "[CertificateTransferSum]) VALUES (" +
                    Int(++lineId) + ", " + Int(cardId) + ", " + Int(++lineNumber) + ", " + Date(time) + ", " + Day(day) +
                    ", " + Int(client) + ", " + Int(employee) + ", Null, " + cardText + ", " +
                    SqlTextLiteral(product.articul) + ", " + Num(quantity) + ", " + Num(quantity) + ", " +
                    SqlTextLiteral(product.unit) + ", " + SqlTextLiteral(product.unit) + ", " + Num(price) + ", " +
                    Num(material ? 0 : discount) + ", " + Num(income) + ", Null, False, " + Bool(material) + ", " +
                    Int(parent) + ", " + (taken ? Int(invoice) : wxString("Null")) + ", 0, 0, 0)");
                return lineId;
            };
            // About seven cards in ten have one service, the others two.
            const int services = Pick(10) < 7 ? 1 : 2;
            for (int s = 0; s < services; ++s)
            {
                // A service line points at the materials invoice but adds nothing to its totals;
                // only the material consumed with it becomes an invoice line.
                const long service = addLine(Any(m_products[0]), 1, false, 0, materialsInvoice);
                const Product& material = Any(m_products[2]);
                const double quantity = 5 + Pick(20);
                addLine(material, quantity, true, service, materialsInvoice);
                // The totals grow under the same condition that makes addLine store the invoice
                // number, so invoice quantities equal the sums of the lines that refer to them.
                if (taken)
                    materials[material.articul] += quantity;
            }
            if (Pick(10) < 4)
            {
                const Product& product = Any(m_products[1]);
                addLine(product, 1, false, 0, goodsInvoice);
                if (taken)
                    goods[product.articul] += 1;
            }
        }
        // The last block has no following card to close it. If no card was old enough, week is
        // still -1 and there is nothing to write.
        if (week >= 0)
            closeWeek();
    }

    // Writes the invoice under its reserved number, with one line for each product however many
    // sales it had. A block without goods still gets its invoice, just without lines. The totals
    // are emptied at the end; otherwise the next block would count the same quantities again.
    void AutomaticInvoice(long invoice, double time, long from, long to, long type, std::map<wxString, double>& totals)
    {
        m_database.Execute(wxString::FromUTF8(
                               "INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID], [IsStocktaking], [EmployeeID], "
                               "[Comments], [IsPaid], [PayDate], [IsDraft], [IncomingNumber], [TypeID], [Applied]) VALUES (") +
                           Int(invoice) + ", " + Date(time) + ", " + Int(from) + ", " + Int(to) + ", False, " +
                           Int(Any(m_employees)) + ", " +
                           SqlTextLiteral(wxString::FromUTF8(type == 120 ? "По новым продажам" : "По расходу материалов")) +
                           ", False, Null, False, Null, " + Int(type) + ", True)");
        for (const auto& total : totals)
            InvoiceLine(invoice, total.first, total.second, 0);
        ++m_transfers;
        totals.clear();
    }

    void InvoiceLine(long invoice, const wxString& articul, double quantity, double price)
    {
        // The articul must come from m_products, whose entries all have a unit in m_units. An
        // unknown one would get an empty unit here and be added to the map.
        const wxString unit = SqlTextLiteral(m_units[articul]);
        // Both units are the same, so Quantity and UnitQuantity are equal and no conversion takes
        // place.
        m_database.Execute("INSERT INTO [TransfersDetails] ([ID], [TransferID], [ProductArticul], [Quantity], [Price], "
                           "[Currency], [PosUnit], [UnitQuantity], [ProductUnit]) VALUES (" +
                           Int(++m_transferLineId) + ", " + Int(invoice) + ", " + SqlTextLiteral(articul) + ", " +
                           Num(quantity) + ", " + Num(price) + ", 'RUR', " + unit + ", " + Num(quantity) + ", " + unit + ")");
        ++m_transferLines;
    }

    // The invoices typed by hand: purchases into the warehouse, moves to the sales floor and the
    // treatment rooms, write-offs, a stocktaking now and then and a few drafts.
    void Transfers()
    {
        // The automatic invoices are committed by now and count toward the target. At least ten
        // are made by hand in any case, so that the usual shapes occur at a small scale.
        const long others = std::max(10L, Scaled(50000, m_scale, 0) - Count("Transfers"));
        const long totalLines = Scaled(500000, m_scale, 0) - Count("TransfersDetails");
        // Average number of lines needed to reach the line target, and 1 when the sales have
        // already filled it.
        const long perInvoice = std::max<long>(1, totalLines / others);
        for (long n = 0; n < others; ++n)
        {
            const double time = std::floor(m_first + static_cast<double>(kDays) * n / others) + (9 + Pick(9)) / 24.0;
            struct Shape
            {
                // Kept as SQL text rather than a number, because a stocktaking has no source and
                // needs the word Null in the statement.
                const char* from;
                long to;
                const char* comment;
                int kind; // of the products moved
                bool purchase;
            };
            static const Shape kShapes[] = {
                {"4", 3, nullptr, 1, true},          {"7", 3, "Поставка материалов", 2, true},
                {"3", 1, "Товары в торговый зал", 1, false}, {"3", 2, "Материалы в кабинеты", 2, false},
                {"2", 8, "Списание материалов", 2, false},   {"Null", 3, "Инвентаризация склада", 1, false}};
            // The rarer shapes are tested first and the four common ones alternate. For n = 99
            // both tests hold and the stocktaking wins, so each hundred invoices has two
            // stocktakings and four write-offs.
            const Shape& shape = kShapes[n % 50 == 49 ? 5 : n % 20 == 19 ? 4 : n % 4];
            // Only invoices of the last 60 days can be drafts, and a draft is written with Applied
            // set to False.
            const bool draft = n % 97 == 0 && time > m_today - 60;
            // Continues after the automatic invoices, so numbers do not follow the dates across
            // the two groups.
            const long invoice = ++m_transferId;
            m_database.Execute(
                "INSERT INTO [Transfers] ([ID], [Time], [FromID], [ToID], [IsStocktaking], [EmployeeID], [Comments], "
                "[IsPaid], [PayDate], [IsDraft], [IncomingNumber], [TypeID], [Applied]) VALUES (" +
                Int(invoice) + ", " + Date(time) + ", " + shape.from + ", " + Int(shape.to) + ", " +
                Bool(shape.to == 3 && wxString(shape.from) == "Null") + ", " + Int(Any(m_employees)) + ", " +
                (shape.comment ? SqlTextLiteral(wxString::FromUTF8(shape.comment)) : wxString("Null")) + ", " +
                Bool(shape.purchase && Pick(2)) + ", Null, " + Bool(draft) + ", " +
                (shape.purchase ? SqlTextLiteral(wxString::FromUTF8("ПК-") + wxString::Format("%05ld", invoice % 100000))
                                : wxString("Null")) +
                ", Null, " + Bool(!draft) + ")");
            // From 1 to 2 * perInvoice - 1, which averages perInvoice: for 9 the range is 1 to 17.
            const long lines = 1 + Pick(2 * perInvoice - 1);
            for (long line = 0; line < lines; ++line)
            {
                const Product& product = Any(m_products[shape.kind]);
                // A purchase costs 60 percent of the sale price plus 1, so goods sold at 920 are
                // bought at 553 and materials, whose price is 0, still cost 1. Other moves carry
                // no price.
                InvoiceLine(invoice, product.articul, 1 + Pick(shape.kind == 2 ? 500 : 10),
                            shape.purchase ? std::round(product.price * 0.6) + 1 : 0);
            }
            ++m_transfers;
        }
    }

    void Reminders()
    {
        const long total = Scaled(30000, m_scale, 10) - Count("Reminders");
        for (long n = 0; n < total; ++n)
        {
            // Runs two weeks past today, so some reminders are still to come; those older than
            // yesterday are marked as done below.
            const double time = std::floor(m_first + static_cast<double>(kDays + 14) * n / total) + (9 + Pick(9)) / 24.0;
            static const long kTypes[] = {100, 110, 120, 130, 140};
            const long type = kTypes[n % 5];
            // Types 100 and 110 name a client only, 120 an employee only, 130 both and 140
            // neither.
            const bool client = type != 120 && type != 140;
            const bool employee = type == 120 || type == 130;
            m_database.Execute(wxString::FromUTF8("INSERT INTO [Reminders] ([Time], [CreateTime], [TypeID], [ClientID], "
                                                  "[EmployeeID], [Comments], [AutoComments], [ObjID], [IsDone]) VALUES (") +
                               Date(time) + ", " + Date(time - 1 - Pick(5)) + ", " + Int(type) + ", " +
                               (client ? Int(AnyClient()) : wxString("Null")) + ", " +
                               (employee ? Int(Any(m_employees)) : wxString("Null")) + ", " +
                               SqlTextLiteral(wxString::FromUTF8("Позвонить и уточнить время записи")) + ", Null, Null, " +
                               Bool(time < m_today - 1) + ")");
        }
    }

    void BonusTransfers()
    {
        const long total = Scaled(5000, m_scale, 5) - Count("BonusTransfers");
        for (long n = 0; n < total; ++n)
        {
            const long office = 1 + Pick(2);
            m_database.Execute("INSERT INTO [BonusTransfers] ([ClientFromID], [ClientToID], [OfficeFromID], [OfficeToID], "
                               "[Count], [CreateDate]) VALUES (" +
                               Int(AnyClient()) + ", " + Int(AnyClient()) + ", " + Int(office) + ", 1, " +
                               Int(1 + Pick(30)) + ", " + Day(m_first + Pick(kDays)) + ")");
        }
    }

    void Certificates()
    {
        const long total = Scaled(2000, m_scale, 5) - Count("Certificates");
        // Read after Sales has committed, so certificates can refer to the generated cards as
        // well. It must be at least 1 for the pick below.
        const long lastCard = MaxId(m_database, "SalesMaster");
        for (long n = 0; n < total; ++n)
        {
            // The half puts each certificate in the middle of its share of the period: five of
            // them over 1826 days start at offsets 182, 547, 913 and so on.
            const double start = std::floor(m_first + static_cast<double>(kDays) * (n + 0.5) / total);
            // Every fifth certificate has type 70, and every tenth has -1 in place of a client.
            // The database works out the end date by calendar months, so leap years need no care
            // here. Of those begun more than 365 days ago about two in three are closed.
            m_database.Execute(
                "INSERT INTO [Certificates] ([Number], [TypeID], [SalesNumber], [ClientID], [StartDate], [EndDate], "
                "[IsUnlimitedLifeTime], [IsClosed], [Comments], [IsCredit], [IsGift], [GiftSum], [SalaryCorrectionPercent]) "
                "VALUES (" +
                SqlTextLiteral(wxString::Format("CT%06ld", 200000 + n)) + ", " + Int(n % 5 ? 60 : 70) + ", " +
                Int(1 + Pick(lastCard)) + ", " + Int(n % 10 ? AnyClient() : -1) + ", " + Day(start) +
                ", DateAdd('m', 12, " + Day(start) + "), False, " + Bool(start + 365 < m_today && Pick(3)) +
                ", Null, False, False, 0, 0)");
        }
    }

    // Each employee works about three days of four, shift 1 on weekdays and 2 at the weekend.
    void WorkDays()
    {
        const long total = Scaled(80000, m_scale, 10) - Count("WorkDays");
        // Chance that one employee works on one day. For 80000 rows and 60 employees over 1840
        // days it is about 0.72. It is capped at 1 when there are more rows to make than employee
        // days.
        const double share = std::min(1.0, static_cast<double>(total) / (m_employees.size() * (kDays + 14.0)));
        long made = 0;
        // The schedule reaches two weeks ahead. The test on made stops exactly at the target when
        // chance has produced more days than expected.
        for (double day = std::floor(m_first); day <= std::floor(m_today) + 14 && made < total; day += 1)
        {
            // Days of the week are numbered from Sunday = 1, so 1 and 7 are the weekend.
            const int weekday = ole::DateTime(day).GetDayOfWeek();
            for (long employee : m_employees)
                if (Uniform() < share && made < total)
                {
                    m_database.Execute("INSERT INTO [WorkDays] ([Day], [EmployeeID], [SessionID]) VALUES (" + Day(day) +
                                       ", " + Int(employee) + ", " + (weekday == 1 || weekday == 7 ? "2" : "1") + ")");
                    ++made;
                }
        }
    }

    // Held by reference, so the database must stay open as long as the generator is used.
    db::Database& m_database;
    double m_scale;
    std::function<void(const wxString&)> m_progress;
    // One engine serves all steps, so an extra draw in an early step changes everything generated
    // after it.
    std::mt19937 m_random;
    double m_today = 0;
    double m_first = 0;
    // By kind, the demonstration's own products first and the copies after them.
    std::map<int, std::vector<Product>> m_products;
    // Employees who can appear on service cards; each of them is in m_employees as well.
    std::vector<long> m_masters;
    std::vector<long> m_employees;
    // The order matters: AnyClient treats the first tenth as the regulars.
    std::vector<long> m_clients;
    // Open card by client, with 0 for none. Every client in m_clients has an entry.
    std::map<long, long> m_cardOf;
    std::map<wxString, wxString> m_units;
    // Last number given out, shared by the automatic invoices and those made by hand so that they
    // cannot collide. Sales sets it from the table.
    long m_transferId = 0;
    long m_transferLineId = 0;
    long m_transfers = 0;
    long m_transferLines = 0;
};

long Count(db::Database& database, const char* table)
{
    return SelectInt(database, wxString("SELECT Count(*) FROM [") + table + "]");
}

} // namespace

// The environment variable lets a run use another file without a rebuild; otherwise the path
// compiled in under the same name applies.
wxString ShippedDatabase()
{
    wxString path;
    if (!wxGetEnv("VELMORA_SHIPPED_DATABASE", &path))
        path = VELMORA_SHIPPED_DATABASE;
    return path;
}

// Overwrites an existing target. If generating fails part of the way, the exception passes on and
// the target stays behind with the steps committed so far.
FiveYearCounts MakeFiveYearFile(const wxString& demoFile, const wxString& target, double scale,
                                const std::function<void(const wxString&)>& progress)
{
    if (!wxCopyFile(demoFile, target, true))
        throw db::Exception(db::kErrorFileNotFound, "Cannot copy '" + demoFile + "' to '" + target + "'.");
    {
        auto database = db::Database::Open(target, GetDatabasePassword());
        Generator(*database, scale, progress).Run();
    }
    return CountFiveYearFile(target);
}

// The indexes of the previous release where this one differs: each of this release's with what the
// previous one had in its place (nothing where the index is new).
struct IndexChange
{
    const char* table;
    const char* current;
    // When it is null, the current index is only dropped. One entry keeps its name and changes
    // only its columns, so the drop has to come before the create.
    const char* earlier; // the statement of the previous release's index, or null
};

const IndexChange kIndexChanges[] = {
    {"Clients", "ClientsBirthdayIndex", nullptr},
    {"Clients", "ClientsNameForListIndex", nullptr},
    {"Certificates", "CertificatesEndDateIndex", nullptr},
    {"SalesMaster", "SalesMasterClientTimeIndex", "CREATE INDEX [SalesMasterClientIndex] ON [SalesMaster] ([ClientID])"},
    {"SalesMaster", "SalesMasterEmployeeTimeIndex", nullptr},
    {"Sales", "SalesAccountingDateIndex", nullptr},
    {"Sales", "SalesClientTimeIndex", "CREATE INDEX [SalesClientTimeIndex] ON [Sales] ([ClientID], [Time])"},
    {"Sales", "SalesEmployeeTimeIndex", nullptr},
    {"Reminders", "RemindersObjIndex", nullptr},
    {"Transfers", "TransfersFromIndex", nullptr},
    {"Transfers", "TransfersToIndex", nullptr},
    {"TransfersDetails", "TransfersDetailsLineIndex",
     "CREATE INDEX [TransfersDetailsTransferIndex] ON [TransfersDetails] ([TransferID])"},
};

// The definitions are read and parsed before the copy is made, so an unreadable definitions file
// leaves an existing target untouched. Indexes, definitions and the option then change in one
// transaction, so the file is not left between two releases.
void MakeEarlierReleaseFile(const wxString& fiveYearFile, const wxString& target, const wxString& definitionsFile)
{
    std::ifstream in(definitionsFile.fn_str(), std::ios::binary);
    if (!in)
        throw db::Exception(db::kErrorFileNotFound, "Cannot read '" + definitionsFile + "'.");
    std::ostringstream text;
    text << in.rdbuf();
    const definitions::Units earlier = definitions::FromText(text.str());
    if (!wxCopyFile(fiveYearFile, target, true))
        throw db::Exception(db::kErrorFileNotFound, "Cannot copy '" + fiveYearFile + "' to '" + target + "'.");
    auto database = db::Database::Open(target, GetDatabasePassword());
    db::Transaction transaction(*database);
    const std::vector<db::Database::IndexInfo> present = database->GetIndexes();
    for (const IndexChange& change : kIndexChanges)
    {
        // Index names are compared without regard to case. An index that is absent is not dropped,
        // since that would fail, but the previous release's statement still runs.
        const bool exists = std::any_of(present.begin(), present.end(), [&](const db::Database::IndexInfo& index) {
            return index.name.CmpNoCase(change.current) == 0;
        });
        if (exists)
            database->Execute(wxString::Format("DROP INDEX [%s] ON [%s]", change.current, change.table));
        if (change.earlier)
            database->Execute(change.earlier);
    }
    for (const auto& [key, unit] : earlier)
    {
        // A unit without rows stands for one the earlier release did not have, so it is removed
        // rather than written.
        if (unit.rows.empty())
            definitions::Remove(*database, key);
        else
            definitions::Write(*database, unit);
    }
    // A file of the earlier release must not carry this option.
    database->Execute("DELETE FROM [Options] WHERE [Name] = 'ShippedDefinitions'");
    transaction.Commit();
}

namespace {

// The tables that hold definitions, compared unit by unit, this release's own description of the
// import, and the work tables, not compared.
bool IsDefinitionTable(const wxString& table)
{
    // Constants are listed here because CompareImport checks them by value, one by one; the totals
    // of the table would only show that something differs.
    for (const char* name : {"TablesTransport", "Reports", "ReportParameters", "ReportComponents", "ReportCSS", "ReportTableStyles",
                             "ReportGroups", "Options", "Messages", "Scripts", "RolesRightsForReports",
                             "RolesRightsForObjects", "Constants"})
        if (table.CmpNoCase(name) == 0)
            return true;
    return false;
}

bool IsWorkTable(const wxString& table)
{
    // The last two tests look at the start of the name in lower case, so every table beginning
    // with temp or msys is passed over, whatever it holds.
    return table.CmpNoCase("Locks") == 0 || table.Lower().StartsWith("temp") || table.Lower().StartsWith("msys");
}

// What the import's fix-ups change by design, left out of the comparison: every user without a
// cash desk gets the first one, and the product tree gets the nodes of the system groups it lacks.
struct Conversion
{
    const char* table;
    const char* column; // left out of the sums, or null
    const char* rows;   // the rows compared, or null for all
};

const Conversion kConversions[] = {
    {"Users", "KKM", nullptr},
    {"ProductGroupsTreeInfo", nullptr, "[Name] NOT IN ('Корректировки', 'Сертификаты и Абонементы')"},
};

// "count; sum of each column" of a table.
std::vector<double> Totals(db::Database& database, const wxString& table)
{
    const Conversion* conversion = nullptr;
    for (const Conversion& known : kConversions)
        if (table.CmpNoCase(known.table) == 0)
            conversion = &known;
    wxString select = "Count(*)";
    for (const db::FieldInfo& field : database.GetTableFields(table))
    {
        if (conversion && conversion->column && field.name.CmpNoCase(conversion->column) == 0)
            continue;
        const wxString column = "[" + field.name + "]";
        // Text cannot be summed, so its length stands in for it. A text replaced by another of
        // equal length goes unnoticed.
        if (field.type == db::FieldType::Text || field.type == db::FieldType::Memo)
            select += ", Sum(Len(" + column + "))";
        else if (field.type == db::FieldType::Boolean)
            select += ", Sum(IIf(" + column + ", 1, 0))";
        else
            select += ", Sum(" + column + ")";
    }
    std::vector<double> totals;
    db::Recordset rows(database);
    rows.Open(db::Recordset::OpenType::Snapshot,
              "SELECT " + select + " FROM [" + table + "]" +
                  (conversion && conversion->rows ? " WHERE " + wxString::FromUTF8(conversion->rows) : wxString()),
              db::ReadOnly);
    // Sum gives Null for an empty table or a column without values, which is taken as 0.
    for (int i = 0; i < rows.GetFieldCount(); ++i)
        totals.push_back(rows.GetFieldValue(i).IsNull() ? 0 : VariantToDouble(rows.GetFieldValue(i)));
    return totals;
}

// Sums of fractions depend on the order in which the rows are added, so a relative difference of
// 1e-9 is accepted: 0.002 for a sum of 2000000. For values below 1 the limit is an absolute 1e-9.
// Different lengths mean that the columns themselves differ.
bool Same(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-9 * std::max(1.0, std::fabs(a[i])))
            return false;
    return true;
}

} // namespace

// Returns one text for each difference, and an empty list if none was found. The check goes from
// source to target only, so tables and definitions that exist just in the target are not reported.
std::vector<wxString> CompareImport(const wxString& source, const wxString& target)
{
    std::vector<wxString> lost;
    auto from = db::Database::Open(source, GetDatabasePassword());
    auto to = db::Database::Open(target, GetDatabasePassword());
    const std::vector<wxString> targetTables = to->GetTableNames();
    for (const wxString& table : from->GetTableNames())
    {
        if (IsDefinitionTable(table) || IsWorkTable(table) || from->IsLinkedTable(table))
            continue;
        if (std::none_of(targetTables.begin(), targetTables.end(),
                         [&](const wxString& name) { return name.CmpNoCase(table) == 0; }))
        {
            lost.push_back(table + ": missing");
            continue;
        }
        // Each side builds its query from its own columns, so a column added to or missing from
        // the target shows up as a difference too.
        const std::vector<double> a = Totals(*from, table);
        const std::vector<double> b = Totals(*to, table);
        if (!Same(a, b))
            lost.push_back(wxString::Format("%s: %.0f rows, %.0f after", table, a.empty() ? 0 : a[0], b.empty() ? 0 : b[0]));
    }
    {
        db::Recordset constants(*from);
        constants.Open(db::Recordset::OpenType::Snapshot, "SELECT [Name], [Value] FROM [Constants]", db::ReadOnly);
        for (; !constants.IsEOF(); constants.MoveNext())
        {
            const wxString name = VariantToText(constants.GetFieldValue(0));
            // The start-up choice that runs the import marks the file itself.
            if (name == "%is_demo_data%")
                continue;
            const wxString value = VariantToText(constants.GetFieldValue(1));
            if (SelectString(*to, "SELECT [Value] FROM [Constants] WHERE [Name] = " + SqlTextLiteral(name)) != value)
                lost.push_back("constant " + name);
        }
    }
    const definitions::Shipped& shipped = definitions::GetShipped();
    const definitions::Units before = definitions::Read(*from);
    const definitions::Units after = definitions::Read(*to);
    for (const auto& [key, unit] : before)
    {
        // These were compared by value above and would otherwise be reported twice.
        if (key.StartsWith("constant:"))
            continue;
        const auto found = after.find(key);
        const auto now = shipped.units.find(key);
        const bool kept = found != after.end() && found->second.Hash() == unit.Hash();
        // A unit recognised as shipped text may be replaced by this release's version, or may be
        // gone or different if this release no longer has it. Anything else must arrive unchanged.
        // With A in the source and B in this release, a target holding A or B is accepted and C is
        // reported; if A is the user's own text, only A will do.
        const bool upgraded = definitions::IsShippedText(unit, shipped) &&
                              (now == shipped.units.end() ||
                               (found != after.end() && found->second.Hash() == now->second.Hash()));
        if (!kept && !upgraded)
            lost.push_back("definition " + key);
    }
    return lost;
}

// Opens the file afresh and counts whole tables, so the demonstration's own rows are included.
FiveYearCounts CountFiveYearFile(const wxString& file)
{
    auto database = db::Database::Open(file, GetDatabasePassword());
    FiveYearCounts counts;
    counts.clients = Count(*database, "Clients");
    counts.cards = Count(*database, "ClientCards");
    counts.employees = Count(*database, "Employees");
    counts.products = Count(*database, "Products");
    counts.serviceCards = Count(*database, "SalesMaster");
    counts.saleLines = Count(*database, "Sales");
    counts.transfers = Count(*database, "Transfers");
    counts.transferLines = Count(*database, "TransfersDetails");
    counts.reminders = Count(*database, "Reminders");
    counts.bonusTransfers = Count(*database, "BonusTransfers");
    counts.certificates = Count(*database, "Certificates");
    counts.workDays = Count(*database, "WorkDays");
    return counts;
}

} // namespace bench
