#include "platform/ole/DateTime.h"

#include <cmath>
#include <cstdint>

#include "platform/ole/Clock.h"

namespace ole {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// 1 January 100 and 31 December 9999 as day numbers.
constexpr int64_t kMinDay = -657434;
constexpr int64_t kMaxDay = 2958465;
// Day 0 (30 December 1899) counted from 1 January 1970.
constexpr int64_t kUnixEpochOffset = 25569;

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Proleptic Gregorian calendar, days counted from 1 January 1970 (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

bool PartsAreValid(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
           minute <= 59 && second >= 0 && second <= 59;
}

// The OLE day number of valid parts: the day, then the time of day written as a fraction that
// keeps the day's sign (day -1 at 06:00 is -1.25).
double OleFromParts(int year, int month, int day, int hour, int minute, int second)
{
    const int64_t dayNumber = DaysFromCivil(year, month, day) + kUnixEpochOffset;
    const double fraction = (hour * 3600 + minute * 60 + second) / double(kSecondsPerDay);
    return dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction;
}

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March", "April", "May", "June",
                                     "July", "August", "September", "October", "November",
                                     "December"};

} // namespace

int64_t DayNumberFromCivil(int64_t year, int month, int day)
{
    return DaysFromCivil(year, month, day) + kUnixEpochOffset;
}

void CivilFromDayNumber(int64_t dayNumber, int& year, int& month, int& day)
{
    CivilFromDays(dayNumber - kUnixEpochOffset, year, month, day);
}

DateTime::DateTime() = default;

DateTime::DateTime(double days) : m_value(days)
{
    if (!std::isfinite(days))
        m_status = Status::invalid;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

DateTime DateTime::Null()
{
    DateTime result;
    result.m_status = Status::null;
    return result;
}

DateTime DateTime::Now()
{
    return Clock::Now();
}

DateTime DateTime::Today()
{
    const DateTime now = Clock::Now();
    return DateTime(now.GetYear(), now.GetMonth(), now.GetDay());
}

bool DateTime::GetParts(Parts& parts) const
{
    if (m_status != Status::valid || !std::isfinite(m_value))
        return false;
    const double whole = std::trunc(m_value);
    // A value far beyond the range could not be held in the integer below.
    if (whole < kMinDay - 1 || whole > kMaxDay + 1)
        return false;
    int64_t day = static_cast<int64_t>(whole);
    int64_t seconds = std::llround(std::fabs(m_value - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay)
    {
        // Rounding reached the next midnight; for a negative day that is still the later day.
        ++day;
        seconds = 0;
    }
    if (day < kMinDay || day > kMaxDay)
        return false;

    CivilFromDays(day - kUnixEpochOffset, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    // Day 0 was a Saturday.
    parts.dayOfWeek = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
    parts.dayOfYear = static_cast<int>(DaysFromCivil(parts.year, parts.month, parts.day) -
                                       DaysFromCivil(parts.year, 1, 1)) + 1;
    return true;
}

int DateTime::GetYear() const { Parts p; return GetParts(p) ? p.year : -1; }
int DateTime::GetMonth() const { Parts p; return GetParts(p) ? p.month : -1; }
int DateTime::GetDay() const { Parts p; return GetParts(p) ? p.day : -1; }
int DateTime::GetHour() const { Parts p; return GetParts(p) ? p.hour : -1; }
int DateTime::GetMinute() const { Parts p; return GetParts(p) ? p.minute : -1; }
int DateTime::GetSecond() const { Parts p; return GetParts(p) ? p.second : -1; }
int DateTime::GetDayOfWeek() const { Parts p; return GetParts(p) ? p.dayOfWeek : -1; }
int DateTime::GetDayOfYear() const { Parts p; return GetParts(p) ? p.dayOfYear : -1; }

int DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!PartsAreValid(year, month, day, hour, minute, second))
    {
        m_value = 0.0;
        m_status = Status::invalid;
        return 1;
    }
    m_value = OleFromParts(year, month, day, hour, minute, second);
    m_status = Status::valid;
    return 0;
}

int DateTime::SetDate(int year, int month, int day)
{
    return SetDateTime(year, month, day, 0, 0, 0);
}

int DateTime::SetTime(int hour, int minute, int second)
{
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

wxString DateTime::Format(const wxString& pattern) const
{
    Parts p;
    if (!GetParts(p))
        return wxString();

    wxString out;
    for (auto it = pattern.begin(); it != pattern.end(); ++it)
    {
        if (*it != '%')
        {
            out += *it;
            continue;
        }
        auto codeIt = it + 1;
        if (codeIt == pattern.end())
        {
            out += '%';
            break;
        }
        bool noPadding = false;
        if (*codeIt == '#')
        {
            noPadding = true;
            ++codeIt;
            if (codeIt == pattern.end())
            {
                out += "%#";
                break;
            }
        }
        auto number = [&](int value, int width) {
            out += noPadding ? wxString::Format("%d", value) : wxString::Format("%0*d", width, value);
        };
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        switch (static_cast<wxChar>(*codeIt))
        {
        case 'a': out += wxString(kDayNames[p.dayOfWeek - 1]).Left(3); break;
        case 'A': out += kDayNames[p.dayOfWeek - 1]; break;
        case 'b': out += wxString(kMonthNames[p.month - 1]).Left(3); break;
        case 'B': out += kMonthNames[p.month - 1]; break;
        case 'c':
            number(p.month, 2); out += '/'; number(p.day, 2); out += '/'; number(p.year % 100, 2);
            out += ' ';
            number(p.hour, 2); out += ':'; number(p.minute, 2); out += ':'; number(p.second, 2);
            break;
        case 'd': number(p.day, 2); break;
        case 'H': number(p.hour, 2); break;
        case 'I': number(hour12, 2); break;
        case 'j': number(p.dayOfYear, 3); break;
        case 'm': number(p.month, 2); break;
        case 'M': number(p.minute, 2); break;
        case 'p': out += p.hour < 12 ? "AM" : "PM"; break;
        case 'S': number(p.second, 2); break;
        case 'w': out += wxString::Format("%d", p.dayOfWeek - 1); break;
        case 'x':
            number(p.month, 2); out += '/'; number(p.day, 2); out += '/'; number(p.year % 100, 2);
            break;
        case 'X':
            number(p.hour, 2); out += ':'; number(p.minute, 2); out += ':'; number(p.second, 2);
            break;
        case 'y': number(p.year % 100, 2); break;
        case 'Y': number(p.year, 4); break;
        case '%': out += '%'; break;
        default:
            // An unknown code stays in the text as written.
            out += '%';
            if (noPadding)
                out += '#';
            out += *codeIt;
            break;
        }
        it = codeIt;
    }
    return out;
}

namespace {

class Scanner
{
public:
    explicit Scanner(const wxString& text) : m_text(text) {}

    void SkipBlanks()
    {
        while (m_pos < m_text.length() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool AtEnd() const { return m_pos >= m_text.length(); }
    wxUniChar Peek() const { return AtEnd() ? wxUniChar(0) : m_text[m_pos]; }
    bool Accept(wxUniChar c)
    {
        if (Peek() != c || AtEnd())
            return false;
        ++m_pos;
        return true;
    }
    // Reads up to maxDigits digits; the count read goes to digits (0 when none).
    bool Number(int& value, int& digits, int maxDigits = 4)
    {
        value = 0;
        digits = 0;
        while (!AtEnd() && digits < maxDigits && Peek() >= '0' && Peek() <= '9')
        {
            value = value * 10 + (Peek().GetValue() - '0');
            ++digits;
            ++m_pos;
        }
        return digits > 0;
    }
    size_t Position() const { return m_pos; }
    void Rewind(size_t pos) { m_pos = pos; }

private:
    const wxString& m_text;
    size_t m_pos = 0;
};

bool ReadTime(Scanner& in, int& hour, int& minute, int& second)
{
    int digits = 0;
    second = 0;
    if (!in.Number(hour, digits, 2) || !in.Accept(':') || !in.Number(minute, digits, 2))
        return false;
    if (in.Accept(':') && !in.Number(second, digits, 2))
        return false;
    return true;
}

} // namespace

DateTime DateTime::Parse(const wxString& text)
{
    DateTime invalid;
    invalid.m_status = Status::invalid;

    Scanner in(text);
    in.SkipBlanks();
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;

    const size_t start = in.Position();
    int first = 0, firstDigits = 0;
    in.Number(first, firstDigits);
    const wxUniChar separator = in.Peek();
    if (firstDigits > 0 && (separator == '.' || separator == '/' || separator == '-'))
    {
        int second_ = 0, third = 0, secondDigits = 0, thirdDigits = 0;
        in.Accept(separator);
        if (!in.Number(second_, secondDigits, 2) || !in.Accept(separator) ||
            !in.Number(third, thirdDigits))
            return invalid;
        if (firstDigits == 4)
        {
            year = first, month = second_, day = third;
            if (thirdDigits > 2)
                return invalid;
        }
        else
        {
            if (firstDigits > 2)
                return invalid;
            if (separator == '/')
                month = first, day = second_;
            else if (separator == '.')
                day = first, month = second_;
            else
                return invalid;
            year = third;
            if (thirdDigits <= 2)
                year += year < 30 ? 2000 : 1900;
            else if (thirdDigits != 4)
                return invalid;
        }
        const size_t afterDate = in.Position();
        in.SkipBlanks();
        if (!in.AtEnd())
        {
            if (in.Position() == afterDate && !in.Accept('T'))
                return invalid;
            if (!ReadTime(in, hour, minute, second))
                return invalid;
        }
    }
    else
    {
        in.Rewind(start);
        if (!ReadTime(in, hour, minute, second))
            return invalid;
    }
    in.SkipBlanks();
    if (!in.AtEnd())
        return invalid;
    DateTime result;
    result.SetDateTime(year, month, day, hour, minute, second);
    return result;
}

double DateTime::ToLinear(double oleDays)
{
    if (oleDays >= 0)
        return oleDays;
    const double whole = std::trunc(oleDays);
    return whole + (whole - oleDays);
}

double DateTime::FromLinear(double linearDays)
{
    if (linearDays >= 0)
        return linearDays;
    const double whole = std::floor(linearDays);
    return whole + (whole - linearDays);
}

bool DateTime::operator==(const DateTime& other) const
{
    if (m_status != other.m_status)
        return false;
    if (m_status != Status::valid)
        return true;
    return ToLinear(m_value) == ToLinear(other.m_value);
}

bool DateTime::operator<(const DateTime& other) const
{
    return ToLinear(m_value) < ToLinear(other.m_value);
}

DateTime DateTime::operator+(double days) const
{
    DateTime result(FromLinear(ToLinear(m_value) + days));
    if (m_status != Status::valid)
        result.m_status = m_status;
    return result;
}

double DateTime::operator-(const DateTime& other) const
{
    return ToLinear(m_value) - ToLinear(other.m_value);
}

} // namespace ole
