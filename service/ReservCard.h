#pragma once
// What the line editor of a service card needs of its card: the card's client and the way it is
// priced and discounted, the card's date and number, its certificate issue lines, and its line
// recordset. The service card document implements it; the line page never reaches further.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

class CRecordsetDoc;

// The fields of a card's header that every line of it carries: the card's save writes them into
// its lines, and a line added to a stored card takes them at once.
inline constexpr const char* kHeaderFieldsOfLines[] = {"Time",     "AccountingDate",   "ClientID",
                                                       "EmployeeID", "ClientEmployeeID", "ClientCardID"};

// Those fields of the lines s taken from their header sm ("s.[Time]=sm.[Time], ..."), for a statement
// "UPDATE [Sales] s, [SalesMaster] sm SET ... WHERE sm.ID=s.Number ...".
inline wxString HeaderOfLinesAssignments()
{
    wxString assignments;
    for (const char* field : kHeaderFieldsOfLines)
        assignments += wxString::Format("%ss.[%s]=sm.[%s]", assignments.empty() ? "" : ", ", field, field);
    return assignments;
}

// Those fields as a list of columns, each named after the prefix ("[Time], [AccountingDate], ..." for
// no prefix, "sm.[Time], ..." for "sm."), for a line written with its header's in one statement
// "INSERT INTO [Sales] (..., <fields>) SELECT ..., sm.<fields> FROM [SalesMaster] AS sm ...".
inline wxString HeaderFieldsOfLinesList(const wxString& prefix = wxString())
{
    wxString list;
    for (const char* field : kHeaderFieldsOfLines)
        list += wxString::Format("%s%s[%s]", list.empty() ? "" : ", ", prefix, field);
    return list;
}

class IReservCard
{
public:
    virtual ~IReservCard() = default;

    // The card client's [Clients].ID, 0 when none is chosen.
    virtual int GetClientID() const = 0;
    // The client's discount as a fraction (0.1 for 10 %).
    virtual double GetClientDiscount() const = 0;
    // "%discounting_programs%" and "%discounting_type%", read when the card was created.
    virtual int GetDiscountingPrograms() const = 0;
    virtual int GetDiscountingType() const = 0;
    // The date of the card's header.
    virtual ole::DateTime GetCardDate() const = 0;
    // The client has UseInnerPrice.
    virtual bool GetUseInnerPrice() const = 0;
    // The card is a sale to an employee.
    virtual bool IsEmployeeSale() const = 0;
    // "%sales_stockbalance_format%": the decimals of the stock text.
    virtual int GetStockBalanceFormat() const = 0;
    // "%use_certificates%" is "True" whatever its case.
    virtual bool UseCertificates() const = 0;
    // The card's [SalesMaster].ID: the Number of its lines.
    virtual int GetCardNumber() const = 0;
    // The number of the card's certificate issue lines as last counted.
    virtual int GetCertificateLinesCount() const = 0;
    virtual void CountCertificateLines() = 0;
    // The client's card in force at the card's date, 0 when there is none.
    virtual int GetClientCardID() = 0;
    // Inserts or updates the card's bonus, discount and correction lines.
    virtual void UpdateSpecialLines() = 0;
    // The card's lines: the document over the line query, whose recordset's edit mode tells
    // whether the pages sit in a new-record sheet.
    virtual CRecordsetDoc& GetLinesDocument() = 0;
    virtual void RequeryLines() = 0;
    virtual void SetModifiedFlag(bool modified = true) = 0;

    bool PricesAtInnerPrice() const { return GetUseInnerPrice() || IsEmployeeSale(); }
};
