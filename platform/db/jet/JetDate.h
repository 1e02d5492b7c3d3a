#pragma once
// Calendar arithmetic on OLE day numbers for the Jet date functions. Parts, validation and the
// linear day count come from ole::DateTime; what it does not offer is here: day serials that roll
// out-of-range parts over (DateSerial(2011, 13, 1) is 1 January 2012, day 0 the month's eve), as
// the original engine did, and the date literals of Jet SQL with their AM/PM.

#include <string>

namespace db::jet {

struct DateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0; // 1 = Sunday
    int dayOfYear = 0;
};

// Days from 30 December 1899 to the given civil date; months and days out of range roll over.
long DaySerial(long year, long month, long day);
void CivilFromSerial(long serial, int& year, int& month, int& day);

// The continuous count of days behind an OLE day number and back.
double ToLinear(double oleDays);
double FromLinear(double linearDays);

// The parts of an OLE date, rounded to the second; false outside 100 … 9999.
bool SplitDate(double oleDays, DateParts& parts);
// An OLE date from parts that must all be valid; false otherwise.
bool MakeDate(int year, int month, int day, int hour, int minute, int second, double& oleDays);
// Two-digit years as the system read them: 0–29 are 2000–2029, 30–99 are 1930–1999.
int ExpandYear(int year);

// "3/5/2011" (month/day/year, as Jet date literals are written), "5.3.2011" (day.month.year, as
// the Russian locale writes dates), "2011-03-05", each optionally followed by "14:30[:05]" and
// AM/PM, or a time alone (on day 0). False when unreadable or impossible.
bool ParseDateText(const std::string& text, double& oleDays);

} // namespace db::jet
