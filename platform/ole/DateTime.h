#pragma once
// A point in time as OLE automation counts it: a double day number whose day 0 is 30 December
// 1899 and whose fraction is the time of day, plus a status. The database stores dates in this
// form, so date arithmetic, Int(date) and comparisons behave as the Jet engine's did.
//
// Negative day numbers follow OLE: the integer part is the day and the fraction still counts
// forward from that day's midnight, so -1.25 is 29 December 1899 06:00 (not 18:00 of 28 December).
// The range is 1 January 100 to 31 December 9999; parts of a value outside it read as -1.

#include <cstdint>

#include <wx/string.h>

namespace ole {

class DateTime
{
public:
    enum class Status { valid, invalid, null };

    // Day 0, valid.
    DateTime();
    explicit DateTime(double days);
    // Status invalid when the parts name no real date or time (month 13, 30 February, hour 24,
    // a year outside 100 ... 9999).
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static DateTime Null();
    // Both read ole::Clock, so a test can fix "now".
    static DateTime Now();
    static DateTime Today();

    double GetValue() const { return m_value; }
    Status GetStatus() const { return m_status; }
    void SetStatus(Status status) { m_status = status; }
    bool IsValid() const { return m_status == Status::valid; }
    bool IsNull() const { return m_status == Status::null; }

    // Parts are rounded to the nearest second first (23:59:59.6 reads as 00:00:00 of the next
    // day). Each is -1 when the value is not valid or outside the range.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday ... 7 = Saturday
    int GetDayOfYear() const; // 1 ... 366

    // 0 on success; otherwise the status becomes invalid and 1 is returned.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);
    int SetTime(int hour, int minute, int second);

    // strftime codes: %a %A %b %B %c %d %H %I %j %m %M %p %S %w %x %X %y %Y %%; the flag "#"
    // drops leading zeros (%#d). Names are the C locale's (English). A null value gives the empty
    // text, an invalid one or one outside the range gives the empty text as well.
    wxString Format(const wxString& pattern) const;

    // Reads "5.3.2011" (day.month.year), "3/5/2011" (month/day/year), "2011-03-05", each
    // optionally followed by a time "14:30" or "14:30:05", or a time alone (on day 0). Two-digit
    // years: 00-29 are 2000-2029, 30-99 are 1930-1999. Status invalid when unreadable.
    static DateTime Parse(const wxString& text);

    // Valid dates compare by the moment they stand for (so -0.25 and 0.25, both 30 December 1899
    // 06:00, are equal, and -1.25 comes after -1.0). A date that is not valid equals only another
    // of the same status; ordering ignores the status.
    bool operator==(const DateTime& other) const;
    bool operator!=(const DateTime& other) const { return !(*this == other); }
    bool operator<(const DateTime& other) const;
    bool operator>(const DateTime& other) const { return other < *this; }
    bool operator<=(const DateTime& other) const { return !(other < *this); }
    bool operator>=(const DateTime& other) const { return !(*this < other); }

    // Span arithmetic on the moment (not on the raw day number), keeping the OLE form of the
    // result: 30 December 1899 06:00 minus one day is -1.25.
    DateTime operator+(double days) const;
    DateTime operator-(double days) const { return *this + (-days); }
    DateTime& operator+=(double days) { return *this = *this + days; }
    DateTime& operator-=(double days) { return *this = *this - days; }
    double operator-(const DateTime& other) const;

    // The continuous count of days behind an OLE day number and back: -1.25 <-> -0.75.
    static double ToLinear(double oleDays);
    static double FromLinear(double linearDays);

private:
    struct Parts
    {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool GetParts(Parts& parts) const;

    double m_value = 0.0;
    Status m_status = Status::valid;
};

// The proleptic Gregorian calendar on OLE day numbers (day 0 is 30 December 1899), with no range
// check, for date functions that must count past the years DateTime accepts.
int64_t DayNumberFromCivil(int64_t year, int month, int day);
void CivilFromDayNumber(int64_t dayNumber, int& year, int& month, int& day);

} // namespace ole
