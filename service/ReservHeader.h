#pragma once
// The header of a service card as its form holds it, and the rules by which it comes from the
// card's [SalesMaster] row and goes back into it: the sale type read as 1 when it is missing,
// the end of the visit from its start and duration (past midnight the hour starts again at 0),
// the accounting day (the day before for a start at or before the end-of-day time), the inner
// sale written to the inner client with the buying employee beside it, the card's discount
// percent to one decimal. No window: the form moves these values to and from its controls.

#include <wx/string.h>

#include "platform/ole/DateTime.h"
#include "platform/ole/Variant.h"

namespace db {
class Recordset;
}

// The sale types as the form lists them (index = SaleType - 1).
enum ReservSaleType : int
{
    kSaleOrdinary = 0,
    kSaleInner = 1,
    kSaleMaterials = 2,
    kSaleAllExpenses = 3,
    kSaleMasterWork = 4,
};

struct ReservHeader
{
    int number = 0;
    ole::DateTime date;        // the card's day (time of day 00:00)
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    wxString duration;         // the [Durations] key "hh:mm"; empty when none is chosen
    int saleTypeIndex = kSaleOrdinary;
    int payMethod = -1;        // -1: none chosen
    int client = -1;           // the client, or the buying employee of an inner sale; -1: none
    wxString clientCode;
    int master = -1;
    wxString masterCode;
    int orderType = -1;        // the kind of service's [Products].ID; -1: none
    wxString serviceCode;
    wxString comments;
    bool chequePrinted = false;
};

// SaleType of a card as a list index: Null, 0 and negative numbers are the ordinary sale (index 0).
int SaleTypeIndexOf(const ole::Variant& saleType);

// The card is an inner sale: its ClientEmployeeID is not Null.
bool IsInnerSaleRecord(db::Recordset& master);

// The header as the row has it; for an inner sale the client is the buying employee.
ReservHeader ReadReservHeader(db::Recordset& master, bool innerSale);

// The end of a visit: start plus the duration key, the hour wrapping past midnight; the start
// when there is no duration; -1 and -1 for a start that is no time of day.
void ComputeEndTime(int startHour, int startMinute, const wxString& duration, int& endHour, int& endMinute);

// The day a visit counts for: the day of its start, one day earlier when the time of day is at or
// before the end-of-day time. The end-of-day text reads as the time-text reader reads it (empty
// is 00:00); a text that gives no valid time of day moves no card.
ole::DateTime AccountingDateOf(const ole::DateTime& start, const wxString& endOfDay);

// The card's discount percent shown for its discount line: the line's discount d (positive) over
// the base b, to one decimal with halves going down; 0 when there is no base to divide by.
double DiscountPercentOfLine(double discount, double base);
// A typed percent to one decimal, cut towards zero.
double TruncateToTenth(double value);

// A start hour, start minute or bonus count as typed into its field: a whole number (blanks
// around it allowed), brought into [low, high] as the field's up-down keeps it. False when the
// text is empty or no whole number: the field is refused, not read as 0.
bool ReadWholeField(const wxString& text, int low, int high, int& value);

// What keeps the header from being written: the message key and the control to put the focus
// on (0: none).
struct ReservHeaderRefusal
{
    wxString key;
    int control = 0;
    explicit operator bool() const { return !key.empty(); }
};
// innerClient: the [Clients].ID of the client marked IsInner, 0 when there is none.
ReservHeaderRefusal CheckReservHeader(const ReservHeader& header, bool innerSale, int innerClient);

// Writes the header into the row being edited or added (checked first). kkm: the cash desk of the
// user's [Users] row; endOfDay: "%midnight_time%".
void WriteReservHeader(db::Recordset& master, const ReservHeader& header, bool innerSale, int innerClient, int kkm,
                       const wxString& endOfDay);
