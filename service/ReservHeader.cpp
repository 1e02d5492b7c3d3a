/*
 * Moves a service card's header between its database row and a ReservHeader value, and checks that
 * value before it is written. ReadReservHeader fills the value, using -1 for a Null reference or a
 * missing start, and gets the end of the visit from ComputeEndTime. CheckReservHeader should pass
 * before WriteReservHeader, which stores the references and derives the accounting day from the
 * same start it writes. The remaining functions are small number rules for percents and typed
 * fields and keep no state.
 */
#include "service/ReservHeader.h"

#include <algorithm>
#include <cmath>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Recordset.h"
#include "reports/ReportParamInfo.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Minutes of a "hh:mm" key; -1 when it names no time of day.
int DurationMinutes(const wxString& duration)
{
    const ole::DateTime time = ParseTimeText(duration);
    if (!time.IsValid())
        return -1;
    return time.GetHour() * 60 + time.GetMinute();
}

} // namespace

// A stored 2 gives index 1, kSaleInner. WriteReservHeader adds the 1 back, so a row read with a
// Null sale type is written as 1.
int SaleTypeIndexOf(const ole::Variant& saleType)
{
    const int value = OleVariantToInt(saleType);
    return value <= 0 ? kSaleOrdinary : value - 1;
}

bool IsInnerSaleRecord(db::Recordset& master)
{
    return !IsFieldNull(master, "ClientEmployeeID");
}

ReservHeader ReadReservHeader(db::Recordset& master, bool innerSale)
{
    ReservHeader header;
    header.number = GetFieldInt(master, "ID");
    header.serviceCode = GetFieldString(master, "ProductArticul");
    header.orderType = IsFieldNull(master, "OrderTypeID") ? -1 : GetFieldInt(master, "OrderTypeID");
    // In an inner sale ClientID holds the inner client that WriteReservHeader puts there, so the
    // buyer has to come from the employee columns.
    const char* clientColumn = innerSale ? "ClientEmployeeID" : "ClientID";
    header.clientCode = GetFieldString(master, innerSale ? "ClientEmployeeCode" : "ClientCode");
    header.client = IsFieldNull(master, clientColumn) ? -1 : GetFieldInt(master, clientColumn);
    header.masterCode = GetFieldString(master, "EmployeeCode");
    header.master = IsFieldNull(master, "EmployeeID") ? -1 : GetFieldInt(master, "EmployeeID");
    const ole::DateTime time = GetFieldDate(master, "Time");
    // A row without a time gets today's date but -1 for hour and minute, which ComputeEndTime
    // turns into an end of -1 and -1.
    header.date = time.IsValid() ? DatePart(time) : ole::DateTime::Today();
    header.startHour = time.IsValid() ? time.GetHour() : -1;
    header.startMinute = time.IsValid() ? time.GetMinute() : -1;
    const ole::DateTime duration = GetFieldDate(master, "Duration");
    header.duration = duration.IsValid() ? duration.Format("%H:%M") : wxString();
    // Needs the start and the duration already set above.
    ComputeEndTime(header.startHour, header.startMinute, header.duration, header.endHour, header.endMinute);
    header.comments = GetFieldString(master, "Comments");
    header.payMethod = IsFieldNull(master, "PayMethodID") ? -1 : GetFieldInt(master, "PayMethodID");
    header.saleTypeIndex = SaleTypeIndexOf(master.GetFieldValue("SaleType"));
    header.chequePrinted = GetFieldBool(master, "ChequePrinted");
    return header;
}

void ComputeEndTime(int startHour, int startMinute, const wxString& duration, int& endHour, int& endMinute)
{
    if (startHour < 0 || startHour > 23 || startMinute < 0 || startMinute > 59)
    {
        endHour = endMinute = -1;
        return;
    }
    // An unreadable duration comes back as -1 and is raised to 0, so the visit ends at its start
    // instead of a minute before it.
    const int length = duration.empty() ? 0 : std::max(DurationMinutes(duration), 0);
    // 23:30 plus 01:15 is 1410 + 75 = 1485 minutes; modulo 1440 that leaves 45, so the end is
    // 00:45.
    const int end = (startHour * 60 + startMinute + length) % kMinutesPerDay;
    endHour = end / 60;
    endMinute = end % 60;
}

// With a limit of 03:00 a start at 03:00:00 counts for the day before, and one at 03:00:01 for its
// own day.
ole::DateTime AccountingDateOf(const ole::DateTime& start, const wxString& endOfDay)
{
    const ole::DateTime day = DatePart(start);
    const ole::DateTime limit = ParseTimeText(endOfDay);
    if (!start.IsValid() || !limit.IsValid())
        return day;
    const int startMinutes = start.GetHour() * 60 + start.GetMinute();
    const int limitMinutes = limit.GetHour() * 60 + limit.GetMinute();
    // A start with seconds after the limit's minute is after it.
    const bool atOrBefore = startMinutes < limitMinutes || (startMinutes == limitMinutes && start.GetSecond() == 0);
    if (!atOrBefore)
        return day;
    return ole::DateTime(day.GetValue() - 1);
}

// A discount of 12.5 on a base of 1000 gives x = 12.5, an exact half, and so 1.2; a discount of
// 12.6 gives 1.3.
double DiscountPercentOfLine(double discount, double base)
{
    if (base == 0)
        return 0;
    const double x = discount / base * 1000;
    double whole = std::trunc(x);
    // Halves go down: only more than a half rounds up. The tiny margin keeps a fraction that
    // binary arithmetic shows as 0.5000000001 a half.
    const double fraction = std::fabs(x - whole);
    if (fraction > 0.5 + 1e-9)
        whole += x < 0 ? -1 : 1;
    return whole / 10;
}

// 12.39 becomes 123.9 and is cut to 12.3. The margin takes the sign of the value, so negative
// numbers are cut towards zero in the same way.
double TruncateToTenth(double value)
{
    // A typed 12.3 is 12.29999... in binary: it stays 12.3.
    return std::trunc(value * 10 + (value < 0 ? -1e-7 : 1e-7)) / 10;
}

// The first missing item decides the answer, in the order employee, client, inner client; an empty
// key means the header may be written.
ReservHeaderRefusal CheckReservHeader(const ReservHeader& header, bool innerSale, int innerClient)
{
    if (header.master < 0)
        return {"common/should-specify-worker", 1131};
    if (header.client < 0)
        return {"common/should-specify-client", 1017};
    if (innerSale && innerClient == 0)
        return {"reserv/missing-inner-client", 0};
    return {};
}

void WriteReservHeader(db::Recordset& master, const ReservHeader& header, bool innerSale, int innerClient, int kkm,
                       const wxString& endOfDay)
{
    // A start of -1 is stored as 00:00. Seconds are zero, so a start in the very minute of the
    // end-of-day time goes to the day before.
    const ole::DateTime time(header.date.GetYear(), header.date.GetMonth(), header.date.GetDay(),
                             std::max(header.startHour, 0), std::max(header.startMinute, 0), 0);
    SetFieldDateOrNull(master, "Time", time, false);
    SetFieldDateOrNull(master, "AccountingDate", AccountingDateOf(time, endOfDay), false);
    SetFieldInt(master, "KKM", kkm);
    if (header.duration.empty())
        SetFieldNull(master, "Duration");
    else
        SetFieldDateOrNull(master, "Duration", ParseTimeText(header.duration), false);
    if (header.orderType < 0)
        SetFieldNull(master, "OrderTypeID");
    else
        SetFieldInt(master, "OrderTypeID", header.orderType);
    SetFieldInt(master, "SaleType", header.saleTypeIndex + 1);
    SetFieldInt(master, "ClientID", innerSale ? innerClient : header.client);
    SetFieldInt(master, "EmployeeID", header.master);
    // IsInnerSaleRecord goes by this column alone, so a card changed from an inner sale to another
    // type must have it set to Null.
    if (innerSale)
        SetFieldInt(master, "ClientEmployeeID", header.client);
    else
        SetFieldNull(master, "ClientEmployeeID");
    SetFieldStringIfChanged(master, "Comments", header.comments, true);
    if (header.payMethod < 0)
        SetFieldNull(master, "PayMethodID");
    else
        SetFieldInt(master, "PayMethodID", header.payMethod);
    SetFieldBool(master, "ChequePrinted", header.chequePrinted);
}

// On failure value keeps what it had. With limits 0 and 23 a typed 25 becomes 23.
bool ReadWholeField(const wxString& text, int low, int high, int& value)
{
    int number = 0;
    if (!ParseWholeInt(text, number))
        return false;
    value = std::min(std::max(number, low), high);
    return true;
}
