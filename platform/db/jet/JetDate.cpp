#include "platform/db/jet/JetDate.h"

#include "platform/ole/DateTime.h"

#include <cctype>
#include <cmath>

namespace db::jet {

long DaySerial(long year, long month, long day)
{
    long m0 = month - 1;
    year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m0 = ((m0 % 12) + 12) % 12;
    const int64_t first = ole::DayNumberFromCivil(year, static_cast<int>(m0) + 1, 1);
    return static_cast<long>(first) + (day - 1);
}

void CivilFromSerial(long serial, int& year, int& month, int& day)
{
    ole::CivilFromDayNumber(serial, year, month, day);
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
