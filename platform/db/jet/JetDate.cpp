#include "platform/db/jet/JetDate.h"

#include "platform/ole/DateTime.h"

#include <cctype>
#include <cmath>

namespace db::jet {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long DaysFromCivil(long y, long m, long d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& year, int& month, int& day)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

const long kEpochOffset = DaysFromCivil(1899, 12, 30);

} // namespace

long DaySerial(long year, long month, long day)
{
    long m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    return DaysFromCivil(year, m0 + 1, 1) - kEpochOffset + (day - 1);
}

void CivilFromSerial(long serial, int& year, int& month, int& day)
{
    CivilFromDays(serial + kEpochOffset, year, month, day);
}

double ToLinear(double oleDays) { return ole::DateTime::ToLinear(oleDays); }

double FromLinear(double linearDays) { return ole::DateTime::FromLinear(linearDays); }

bool SplitDate(double oleDays, DateParts& parts)
{
    if (!std::isfinite(oleDays))
        return false;
    const ole::DateTime date(oleDays);
    parts.year = date.GetYear();
    if (parts.year < 0)
        return false;
    parts.month = date.GetMonth();
    parts.day = date.GetDay();
    parts.hour = date.GetHour();
    parts.minute = date.GetMinute();
    parts.second = date.GetSecond();
    parts.dayOfWeek = date.GetDayOfWeek();
    parts.dayOfYear = date.GetDayOfYear();
    return true;
}

bool MakeDate(int year, int month, int day, int hour, int minute, int second, double& oleDays)
{
    const ole::DateTime date(year, month, day, hour, minute, second);
    if (!date.IsValid())
        return false;
    oleDays = date.GetValue();
    return true;
}

int ExpandYear(int year)
{
    if (year >= 0 && year < 30)
        return year + 2000;
    if (year >= 30 && year < 100)
        return year + 1900;
    return year;
}

} // namespace db::jet

namespace db::jet {

bool ParseDateText(const std::string& body, double& value)
{
    const char* p = body.c_str();
    auto skipBlanks = [&] { while (*p == ' ' || *p == '\t') ++p; };
    auto readInt = [&](int& out) -> bool {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        long v = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)) && v < 100000)
            v = v * 10 + (*p++ - '0');
        out = static_cast<int>(v);
        return true;
    };
    skipBlanks();
    int year = 1899, month = 12, day = 30;
    bool hasDate = false;
    const char* start = p;
    int a = 0, b = 0, c = 0;
    if (readInt(a)) {
        if (*p == '/' || *p == '-' || *p == '.') {
            char separator = *p++;
            int digitsOfFirst = static_cast<int>(p - start - 1);
            if (!readInt(b) || *p != separator)
                return false;
            ++p;
            if (!readInt(c))
                return false;
            if (digitsOfFirst > 2) {
                year = a; month = b; day = c;
            } else if (separator == '.') {
                day = a; month = b; year = ExpandYear(c);
            } else if (separator == '/') {
                month = a; day = b; year = ExpandYear(c);
            } else {
                return false;
            }
            hasDate = true;
        } else {
            p = start;
        }
    }
    skipBlanks();
    if (*p == 'T' && hasDate)
        ++p;
    int hour = 0, minute = 0, second = 0;
    if (*p) {
        if (!readInt(hour) || *p != ':')
            return false;
        ++p;
        if (!readInt(minute))
            return false;
        if (*p == ':') {
            ++p;
            if (!readInt(second))
                return false;
        }
        skipBlanks();
        if (*p) {
            std::string rest;
            for (; *p; ++p)
                if (*p != ' ')
                    rest.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
            if (hour < 1 || hour > 12)
                return false;
            if (rest == "AM" || rest == "A")
                hour = hour == 12 ? 0 : hour;
            else if (rest == "PM" || rest == "P")
                hour = hour == 12 ? 12 : hour + 12;
            else
                return false;
        }
    } else if (!hasDate) {
        return false;
    }
    return MakeDate(year, month, day, hour, minute, second, value);
}

} // namespace db::jet
