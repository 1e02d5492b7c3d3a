/*
 * Supplies SQL texts, filter formats and display texts to a card that picks a client, a master and
 * a service. The lookup functions only compose text, with {0} and {1} left in place for the caller
 * to fill, while the scan search and the client information query the database themselves.
 * MakeClientInfo chooses a discount line by the programme mode and puts it before the card text
 * from CardPart. Nothing is kept between calls, so they may come in any order.
 */
#include "service/ReservLookups.h"

#include <cmath>

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientsDoc.h"
#include "platform/db/Recordset.h"

namespace {

// The full list gives two conditions joined by OR with no brackets around them, so a caller that
// adds an AND must bracket the result first.
wxString ServicesWhere(bool fullServiceList)
{
    return wxString("[IsOrderType]=True ") + (fullServiceList ? " OR [IsService]=True" : "");
}

// The client card part of the information, empty when the card cannot be read (reported).
wxString CardPart(int clientKey, int card)
{
    // What one bonus is worth, whatever sign the bonus product's price is kept with.
    const double bonusValue = std::fabs(
        QueryDouble("SELECT Price FROM Products WHERE Articul={0}", SqlTextLiteral(GetMessageText("common/bonus-articul"))));
    try
    {
        std::unique_ptr<db::Recordset> row = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot,
            "SELECT [CardNumber], [CreateDate], [TypeID], [AccumSum], [Debit2], [PreAccumSum], (SELECT Name FROM "
            "CardsType WHERE ID=cc.TypeID) AS [TypeName] FROM ClientCards cc WHERE cc.ID={0}",
            IntToText(card));
        if (!row || !row->IsOpen() || row->IsEOF())
            return wxString();
        // Bonuses count in whole units, cut toward zero before they are priced: 7.9 bonuses at a
        // price of -1.5 become 7, then 7 * 1.5 = 10.5, shown as 10 roubles.
        const long bonus = static_cast<long>(std::trunc(GetFieldDouble(*row, "Debit2", true)));
        const ole::DateTime created = GetFieldDate(*row, "CreateDate");
        const wxString issued = created.IsValid() ? created.Format("%d/%m/%y") : wxString();
        // Sales since the card was created plus the amount carried in PreAccumSum: 12000 and 3000
        // show as 15000. Without a valid creation date the query compares Time with Null, which no
        // sale satisfies.
        const double purchases =
            QueryDouble("SELECT Sum(Income) FROM Sales WHERE Time>={0} AND ClientID={1}",
                        created.IsValid() ? SqlDateLiteral(created) : wxString("Null"), IntToText(clientKey)) +
            GetFieldDouble(*row, "PreAccumSum", true);
        return wxString::Format(wxString::FromUTF8("Всего: %i / %i руб. (Карта № %s \"%s\" %s) \nнакопления на "
                                                    "бонус: %d руб. на карту: %d руб."),
                                static_cast<int>(bonus), static_cast<int>(std::trunc(bonus * bonusValue)),
                                GetFieldString(*row, "CardNumber"), GetFieldString(*row, "TypeName"), issued,
                                static_cast<int>(std::trunc(GetFieldDouble(*row, "AccumSum", true))),
                                static_cast<int>(std::trunc(purchases)));
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "reserv/errors/in-create-assist", wxString(), __FILE__, __LINE__);
    }
    catch (const CUserException&)
    {
    }
    // Reached after either exception, so a failed read costs only the card text and the caller can
    // still show the discount line.
    return wxString();
}

// The line ends with its own line break, so the card text can follow directly; an empty name
// leaves no blank line behind.
wxString ProgrammeLine(const wxString& name)
{
    return name.empty() ? wxString() : wxString::FromUTF8("Программа скидок: \"") + name + "\"\n";
}

} // namespace

ReservLookupOptions GetReservLookup(ReservLookup lookup, bool fullServiceList)
{
    switch (lookup)
    {
    case ReservLookup::Client:
        // The braces fill ReservLookupOptions by position and every member is a wxString, so two
        // swapped entries would still compile.
        return {"SELECT [Code], [NameForList], [ID], [Discount] FROM [ClientsQuery]",
                "SELECT [ID], [NameForList] FROM [ClientsQuery]",
                "SELECT [ID], [NameForList] FROM [ClientsQuery] WHERE [ID]={0}",
                "[Code]={0}",
                "[Code] LIKE {1}",
                "SELECT * FROM [ClientsQuery] WHERE [Code] LIKE {1}",
                "ClientChoice",
                "common/errors/invalid-client-code"};
    case ReservLookup::InnerClient:
    {
        // The working employees as the master's lookup has them, each with no discount.
        ReservLookupOptions employees = GetReservLookup(ReservLookup::Master);
        // The constant 0 gives the row the same four columns, in the same order, as the client's
        // spin query.
        employees.spinSql = "SELECT [Code], [NameForList], [ID], 0 AS [Discount] FROM [EmployeesQueryWork]";
        return employees;
    }
    case ReservLookup::Master:
        return {"SELECT [Code], [NameForList], [ID] FROM [EmployeesQueryWork]",
                "SELECT [ID], [NameForList] FROM [EmployeesQueryWork]",
                wxString(),
                "[Code]={0}",
                "[Code] LIKE {1}",
                "SELECT * FROM [EmployeesQueryWork] WHERE [Code] LIKE {1}",
                "EmpChoice",
                "common/errors/invalid-worker-code"};
    // Services leave the switch because their queries share a condition that must be built first.
    case ReservLookup::Service:
        break;
    }
    const wxString where = ServicesWhere(fullServiceList);
    // The backslash keeps the colon literal instead of the locale's time separator. Only the
    // chooser query brackets the condition: AND binds tighter than OR, so without brackets the
    // code filter would apply to the IsService half alone.
    return {"SELECT prd.[Articul] AS [Articul], prd.[Name] AS [Name], prd.[ID] AS [ID], Format([Duration], 'hh\\:mm') AS [DurationStr] FROM "
            "[ProductsQuery] prd WHERE " + where,
            "SELECT [ID], [Name]  FROM ProductsQuery WHERE " + where + " ORDER BY IsOrderType, Articul",
            wxString(),
            "[Articul]={0}",
            "[Articul] LIKE {1}",
            "SELECT * FROM [ProductsQuery] WHERE (" + where + ") AND [Articul] LIKE {1}",
            "ProductChoice",
            "reserv/no-reserv-service"};
}

bool OffersFullServiceList()
{
    const CAppConst* constants = GetAppConstants();
    // Without loaded constants the answer is false, which gives the shorter list.
    return constants && constants->GetConstant("%plan_sales_full_service_list%").IsSameAs("True", false);
}

wxString DurationsSql()
{
    // Uses the same hh:mm format as DurationStr in the service query, so the two texts can be
    // matched; the order follows the stored duration, not the text.
    return "SELECT Format([Duration], 'hh\\:mm'), [Name] FROM [Durations] ORDER BY [Duration]";
}

wxString PayMethodsSql(bool innerSale)
{
    return innerSale ? "SELECT [ID], [Name] FROM [PayMethods] WHERE ID IN (1,4)"
                     : "SELECT [ID], [Name] FROM [PayMethods] WHERE ID<>4";
}

ScannedClient FindClientByScan(const wxString& code, const wxString& clientPrefix, wxString& clientCode)
{
    // Cleared first, so that a code refused by the prefix test doesn't leave the caller with an
    // earlier client.
    clientCode.clear();
    if (!IsClientScanCode(code, clientPrefix))
        return ScannedClient::NotClientCode;
    clientCode = QueryString("SELECT Code FROM Clients WHERE ScanCode = {0}", SqlTextLiteral(code));
    // An empty result means not found, so a client stored with an empty Code is reported that way
    // too.
    return clientCode.empty() ? ScannedClient::NotFound : ScannedClient::Found;
}

wxString ScannedClientNotFoundText(const wxString& code)
{
    return wxString::Format(wxString::FromUTF8("Клиент с указанным штрих-кодом %s не найден."), code);
}

wxString MakeClientInfo(const ClientInfoInput& input)
{
    // Both -1 and 0 stand for no client chosen, and no query is run for them.
    if (input.clientKey == -1 || input.clientKey == 0)
        return wxString();
    const wxString card = input.clientCard != 0 ? CardPart(input.clientKey, input.clientCard) : wxString();
    wxString discount;
    // The mode decides where the discount comes from: the document's own figure, the client's
    // programme or the card type's programme. A fraction of 0.05 in mode 1 reads as 5.0%.
    switch (input.programsMode)
    {
    case 1:
        if (input.clientDiscount != 0)
            discount = wxString::Format(wxString::FromUTF8("Постоянная скидка: %.1f%%\n"), input.clientDiscount * 100);
        break;
    case 2:
        discount = ProgrammeLine(QueryString(
            "SELECT ds.Name FROM Clients cl LEFT JOIN Discounts ds ON cl.DiscountsID=ds.ID WHERE cl.ID={0}",
            IntToText(input.clientKey)));
        break;
    case 3:
        // The programme is found through the card: its TypeID leads to the card type, whose
        // DiscountsID names the discount.
        if (input.clientCard > 0)
            discount = ProgrammeLine(QueryString("SELECT Name FROM Discounts WHERE ID=(SELECT DiscountsID FROM "
                                                 "CardsType WHERE [ID]=(SELECT TypeID From ClientCards WHERE ID={0}))",
                                                 IntToText(input.clientCard)));
        break;
    // Other modes show the card text alone.
    default:
        break;
    }
    return discount + card;
}
