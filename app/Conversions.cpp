/*
 * Turns values into other forms: typed text into numbers and dates, database variants into
 * numbers, display text or Jet SQL literals, and dates into parts, sums and patterns. The public
 * functions are thin layers over a few local helpers that read and write numbers in the C locale,
 * so a decimal comma in the user's locale reaches neither SQL nor saved text. Variant functions
 * switch on the stored type and hand the value to the matching number, date or text function. No
 * state is kept between calls; weekday and month names are queried from the database each time.
 * Input that cannot be read mostly comes back as 0, false, empty text or a null or day-0 date,
 * while ParseDateByPattern can also throw.
 */
#include "app/Conversions.h"

#include "platform/ole/CLocale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <climits>
#include <stdexcept>
#include <vector>

#include <wx/arrstr.h>

#include "app/DbFunctions.h"

namespace {

using ole::CLocale;
using ole::CLocaleScope;

// The arguments must match the format, as for printf. Output longer than 127 characters is cut,
// and a formatting error gives the empty string.
std::string FormatCUtf8(const char* format, ...)
{
    // The scope has to be alive while vsnprintf runs, because the locale decides the decimal mark.
    CLocaleScope scope;
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return std::string();
    // vsnprintf returns the length the whole output needed, which may exceed the buffer, so it is
    // capped at what was really written.
    return std::string(buffer, std::min<size_t>(size_t(length), sizeof buffer - 1));
}

// A value that is a whole number of ten-thousandths or coarser (amounts, prices, counts), written
// from that integer. A decimal of at most 15 significant digits that reads back as the value is
// what "%.15g" rounds it to, and from 1e-4 up to 1e15 "%.15g" writes it without an exponent and
// without trailing zeros: the fewest decimals that read back.
bool AppendShortDecimal(std::string& out, double value)
{
    static const double kScales[] = {1, 10, 100, 1000, 10000};
    // Zero is left to the caller's general path so that -0 keeps its sign. The negated comparison
    // also turns NaN away, which a plain >= would let through.
    if (value == 0 || !(std::fabs(value) < 1e15))
        return false;
    for (int decimals = 0; decimals < 5; ++decimals)
    {
        // For 12.5 the first pass gives 12, which does not read back; the second gives 125, and
        // 125 / 10 is 12.5 again, so one decimal is enough.
        const double scaled = std::nearbyint(value * kScales[decimals]);
        // Sixteen digits or more would go past what "%.15g" shows, and further decimals only make
        // the number longer, so the search ends here.
        if (std::fabs(scaled) >= 1e15)
            return false;
        if (scaled / kScales[decimals] != value)
            continue;
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(scaled))).ptr;
        const int length = static_cast<int>(end - digits);
        if (scaled < 0)
            out += '-';
        // The last "decimals" digits belong after the point. With no digits left in front of it a
        // 0 is written, as printf does.
        if (length > decimals)
            out.append(digits, static_cast<size_t>(length - decimals));
        else
            out += '0';
        if (decimals > 0)
        {
            out += '.';
            // Restores the zeros the integer lost: 0.05 is found as 5 with two decimals, so one
            // zero goes in before the 5.
            out.append(static_cast<size_t>(std::max(decimals - length, 0)), '0');
            out.append(end - std::min(decimals, length), end);
        }
        return true;
    }
    return false;
}

// What "%.15g" writes in the C locale, without printf: pages write numbers by the thousand.
void AppendNumber15(std::string& out, double value)
{
    if (AppendShortDecimal(out, value))
        return;
    char buffer[32];
    // to_chars ignores the locale, and with the general format and a precision it is defined to
    // write what printf's "%.15g" would in the C locale.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    out.append(buffer, static_cast<size_t>(end - buffer));
}

// The 16-character buffer holds any 32-bit integer with its sign (11 characters at most). A 64-bit
// type would need a larger one.
template <typename Integer>
void AppendInteger(std::string& out, Integer value)
{
    char buffer[16];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, static_cast<size_t>(end - buffer));
}

wxString Number15(double value)
{
    std::string text;
    AppendNumber15(text, value);
    return wxString::FromAscii(text.data(), text.size());
}

// The value is passed on as a double through variable arguments, so the format must hold a single
// floating-point conversion.
wxString FormatC(const char* format, double value)
{
    const std::string text = FormatCUtf8(format, value);
    return wxString::FromAscii(text.data(), text.size());
}

int SaturateToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Casting a double outside int's range is undefined in C++, so NaN and both ends are settled
// before the cast. 3e9 gives INT_MAX, and -2.9 gives -2.
int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

// strtol with the given base; 0 when no number is at the start.
int ReadInteger(const wxString& text, int base)
{
    const std::string utf8 = text.utf8_string();
    // strtoll itself stops at the limits of long long, so even a very long digit string arrives as
    // a large value and is then clamped to int. Base 0 lets the text choose between decimal, octal
    // and hexadecimal by its prefix.
    return SaturateToInt(std::strtoll(utf8.c_str(), nullptr, base));
}

// Only the decimal form "%f" read on the platform the data comes from: no hexadecimal
// fractions, no "inf" or "nan".
float ReadFloat(const wxString& text)
{
    // The scan below finds how much of the text is a plain decimal number, and only that prefix is
    // given to strtof_l. "0x1A" therefore reads as 0, because the scan stops at the x.
    const std::string utf8 = text.utf8_string();
    size_t i = 0;
    const size_t n = utf8.size();
    auto digits = [&] {
        const size_t start = i;
        while (i < n && utf8[i] >= '0' && utf8[i] <= '9')
            ++i;
        return i > start;
    };
    while (i < n && std::isspace(static_cast<unsigned char>(utf8[i])))
        ++i;
    if (i < n && (utf8[i] == '+' || utf8[i] == '-'))
        ++i;
    bool any = digits();
    if (i < n && utf8[i] == '.')
    {
        ++i;
        // digits() must stand first: it moves the position past the fraction, and with the
        // operands swapped it would be skipped whenever there were digits before the point.
        any = digits() || any;
    }
    if (!any)
        return 0.0f;
    if (i < n && (utf8[i] == 'e' || utf8[i] == 'E'))
    {
        // Remembers the e so that an exponent without digits can be given back: "12e+" reads as
        // 12.
        const size_t mark = i++;
        if (i < n && (utf8[i] == '+' || utf8[i] == '-'))
            ++i;
        if (!digits())
            i = mark;
    }
    return strtof_l(utf8.substr(0, i).c_str(), nullptr, CLocale());
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

wxString DigitsOf(const wxString& text)
{
    wxString digits;
    for (wxUniChar c : text)
        if (IsDigit(c))
            digits += c;
    return digits;
}

// A format held in settings may name any conversion; the one value is converted to what the
// first conversion expects, and any further conversion is dropped.
wxString FormatValueSafely(const wxString& format, const ole::Variant& value)
{
    wxString out;
    bool used = false;
    const size_t n = format.length();
    for (size_t i = 0; i < n; ++i)
    {
        const wxUniChar c = format[i];
        if (c != '%')
        {
            out += c;
            continue;
        }
        // A doubled percent sign is a literal one and does not use up the value.
        if (i + 1 < n && format[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        const size_t start = i;
        size_t j = i + 1;
        wxString directive = "%";
        while (j < n && wxString("-+ #0").Find(format[j]) != wxNOT_FOUND)
            directive += format[j++];
        int width = 0;
        // The cap keeps a long run of digits from overflowing int while all of them are still
        // consumed.
        while (j < n && IsDigit(format[j]))
            width = std::min(width * 10 + int(format[j++].GetValue() - '0'), 10000);
        int precision = -1;
        if (j < n && format[j] == '.')
        {
            ++j;
            precision = 0;
            while (j < n && IsDigit(format[j]))
                precision = std::min(precision * 10 + int(format[j++].GetValue() - '0'), 10000);
        }
        // Length modifiers are dropped because the value is always passed below as an int,
        // unsigned, double or wxString, whatever size the setting names. "%5.2lf" becomes "%5.2f".
        while (j < n && wxString("hlLqjzt").Find(format[j]) != wxNOT_FOUND)
            ++j;
        // The text ended inside a directive, so the unfinished piece is shown as it was written.
        if (j >= n)
        {
            out += format.Mid(start);
            break;
        }
        const wxUniChar conversion = format[j];
        // Widths beyond a screen line are a mistake in the setting, not something to allocate.
        if (width > 0)
            directive += wxString::Format("%d", std::min(width, 256));
        if (precision >= 0)
            directive += wxString::Format(".%d", std::min(precision, 64));
        // Moves to the conversion letter before any of the continues below; the loop's own
        // increment then steps past it.
        i = j;
        if (wxString("diuoxXfFeEgGaAsScCnp").Find(conversion) == wxNOT_FOUND)
        {
            // Not a conversion: keep the text as written.
            out += format.SubString(start, j);
            continue;
        }
        // Conversions that would write to or print a pointer have no value to show.
        if (conversion == 'n' || conversion == 'p')
            continue;
        if (used)
            continue;
        used = true;

        // Covers the formatting below so that floating-point conversions write a decimal point.
        CLocaleScope scope;
        switch (static_cast<wxChar>(conversion))
        {
        case 'd':
        case 'i':
            out += wxString::Format(directive + "d", VariantToInt(value));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            out += wxString::Format(directive + wxString(conversion), unsigned(VariantToInt(value)));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            out += wxString::Format(directive + wxString(conversion), VariantToDouble(value));
            break;
        case 's':
        case 'S':
        case 'c':
        case 'C':
        default:
            // Character conversions also print the whole text. VariantToText is called without a
            // format here, so it cannot come back into this function.
            out += wxString::Format(directive + "s", VariantToText(value));
            break;
        }
    }
    return out;
}

} // namespace

int TextToInt(const wxString& text)
{
    return ReadInteger(text, 10);
}

// value is written only on success, so a caller's default survives a failed parse.
bool ParseWholeInt(const wxString& text, int& value)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    size_t i = 0;
    if (i < trimmed.length() && (trimmed[i] == '-' || trimmed[i] == '+'))
        ++i;
    // Empty text, blanks alone and a lone sign end here.
    if (i == trimmed.length())
        return false;
    for (size_t k = i; k < trimmed.length(); ++k)
        if (trimmed[k] < '0' || trimmed[k] > '9')
            return false;
    long long number = 0;
    // ToLongLong fails on numbers beyond 64 bits; the comparisons then reject those that fit 64
    // bits but not an int.
    if (!trimmed.ToLongLong(&number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

float TextToFloat(const wxString& text)
{
    return ReadFloat(text);
}

wxString IntToText(int value)
{
    // What "%d" writes, without a format to parse: pages and SQL write many numbers.
    const std::string text = std::to_string(value);
    return wxString::FromAscii(text.data(), text.size());
}

wxString FormatIntText(int value)
{
    return IntToText(value);
}

double RoundToKopecks(double amount)
{
    // Adding 0.0 turns negative zero into plain zero: -0.001 becomes -0.1 kopecks, rounds to -0,
    // and leaves as 0.
    return std::round(amount * 100) / 100 + 0.0;
}

wxString DoubleToText(double value)
{
    return FormatC("%.14g", value);
}

bool ParseNumberText(const wxString& text, double& value)
{
    wxString typed = text;
    typed.Trim(true).Trim(false);
    // Each comma becomes a point, so "1,234.5" ends up with two points and is refused below rather
    // than read as 1.234.
    typed.Replace(",", ".");
    if (typed.empty())
        return false;
    const std::string utf8 = typed.utf8_string();
    char* end = nullptr;
    const double parsed = strtod_l(utf8.c_str(), &end, CLocale());
    // strtod also reads "inf", "nan" and hexadecimal numbers: none of them is a typed amount.
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(parsed) ||
        utf8.find_first_of("xXnN") != std::string::npos)
        return false;
    value = parsed;
    return true;
}

wxString FormatNumberText(const char* format, double value)
{
    return FormatC(format, value);
}

wxString BoolToText(bool value)
{
    return value ? "True" : "False";
}

// With step 50 and threshold 0.5, 127 gives 2.54, the fraction reaches the threshold, and the
// result is 150. With step -10, 1.26 gives 12.6 and comes back as 1.3.
float RoundToStep(float value, int step, float threshold)
{
    if (step == 0)
        return value;
    const float quotient = step > 0 ? value / float(step) : value * float(-step);
    float whole = 0.0f;
    // modf cuts toward zero and gives the fraction the sign of the value, so a negative value does
    // not reach a positive threshold and simply loses its fraction.
    const float fraction = std::modf(quotient, &whole);
    if (fraction >= threshold)
        whole += 1.0f;
    return step > 0 ? whole * float(step) : whole / float(-step);
}

// For A0099 the prefix is A and the digits without leading zeros are 99; the addition gives 100,
// and one zero restores the length of five. A999 has no room left and grows to A1000.
wxString IncrementCodeNumber(const wxString& text)
{
    size_t prefixLength = text.length();
    while (prefixLength > 0 && IsDigit(text[prefixLength - 1]))
        --prefixLength;
    const wxString prefix = text.Left(prefixLength);

    // Decimal addition on the digits themselves, so that long codes (bar codes) do not overflow.
    wxString digits = text.Mid(prefixLength);
    // When there are only zeros, or no digits, the search returns npos and the minimum erases
    // whatever is there. The carry alone then makes the number 1.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.length()));
    wxString number;
    int carry = 1;
    for (size_t i = digits.length(); i-- > 0;)
    {
        const int d = (digits[i].GetValue() - '0') + carry;
        carry = d / 10;
        number.insert(0, 1, wxUniChar('0' + d % 10));
    }
    // A carry left over after the highest digit becomes a new leading 1.
    if (carry)
        number.insert(0, 1, wxUniChar('1'));

    // Signed arithmetic is needed because the count is negative when the number has outgrown the
    // old length.
    const long zeros = long(text.length()) - long(prefix.length()) - long(number.length());
    return prefix + wxString('0', zeros > 0 ? size_t(zeros) : 0) + number;
}

wxString KeepChars(const wxString& text, const wxString& allowed)
{
    wxString kept;
    for (wxUniChar c : text)
        if (allowed.Find(c) != wxNOT_FOUND)
            kept += c;
    return kept;
}

// Text without a point gives 0, even if it is a number. Parts after the second point are ignored.
double VersionTextToNumber(const wxString& text)
{
    const int dot = text.Find('.');
    if (text.empty() || dot == wxNOT_FOUND)
        return 0.0;
    const int major = TextToInt(text.Left(dot));
    wxString minor = text.Mid(dot + 1);
    const int nextDot = minor.Find('.');
    if (nextDot != wxNOT_FOUND)
        minor = minor.Left(nextDot);
    // The length of the minor part sets its weight, so leading zeros count: "5.50" adds 50 * 0.01
    // and gives 5.5, while "5.05" adds 5 * 0.01.
    return major + TextToInt(minor) * std::pow(0.1, double(minor.length()));
}

// The first occurrence of "key=" is used. A value with no blank after it runs to the end of the
// line.
wxString GetCommandLineValue(const wxString& commandLine, const wxString& key)
{
    const wxString pattern = key + "=";
    const size_t start = commandLine.find(pattern);
    if (start == wxString::npos)
        return wxString();
    const size_t valueStart = start + pattern.length();
    const size_t end = commandLine.find(' ', valueStart);
    return commandLine.substr(valueStart, end == wxString::npos ? wxString::npos : end - valueStart);
}

int VariantToInt(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::I2: return value.GetI2();
    case ole::VarType::I4: return value.GetI4();
    case ole::VarType::R4: return TruncateToInt(value.GetR4());
    case ole::VarType::R8: return TruncateToInt(value.GetR8());
    case ole::VarType::Currency: return TruncateToInt(value.GetCurrency().ToDouble());
    case ole::VarType::Text: return ReadInteger(value.GetText(), 0);
    case ole::VarType::Bool: return value.GetBool() ? 1 : 0;
    default: return 0;
    }
}

int OleVariantToInt(const ole::Variant& value)
{
    return VariantToInt(value);
}

// The value is truncated to an integer first, so 0.5 counts as false.
bool OleVariantToBool(const ole::Variant& value)
{
    return OleVariantToInt(value) != 0;
}

double VariantToDouble(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::I2: return value.GetI2();
    case ole::VarType::I4: return value.GetI4();
    case ole::VarType::R4: return value.GetR4();
    case ole::VarType::R8: return value.GetR8();
    case ole::VarType::Currency: return value.GetCurrency().ToDouble();
    // The single-precision reading shows after widening: the text "0.1" becomes about
    // 0.10000000149.
    case ole::VarType::Text: return ReadFloat(value.GetText());
    case ole::VarType::Bool: return value.GetBool() ? 1.0 : 0.0;
    default: return 0.0;
    }
}

// Currency and bool are answered in the first switch, so a format has no effect on them. A date
// takes the format as its pattern, and the types left over go through FormatValueSafely when a
// format is given.
wxString VariantToText(const ole::Variant& value, const wxString& nullText, const wxString& format)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
    case ole::VarType::Null:
        return nullText;
    case ole::VarType::Currency:
        return value.GetCurrency().Format();
    case ole::VarType::Bool:
        return BoolToText(value.GetBool());
    case ole::VarType::Date:
        return value.GetDate().Format(format.empty() ? wxString("%d %m %y") : format);
    default:
        break;
    }
    if (!format.empty())
        return FormatValueSafely(format, value);
    switch (value.GetType())
    {
    case ole::VarType::I2: return IntToText(value.GetI2());
    case ole::VarType::I4: return IntToText(value.GetI4());
    // A float is widened before printing, so its rounding error becomes visible: 0.1 stored as R4
    // prints 0.100000001490116.
    case ole::VarType::R4: return Number15(double(value.GetR4()));
    case ole::VarType::R8: return Number15(value.GetR8());
    case ole::VarType::Text: return value.GetText();
    default: return "Fish";
    }
}

// Integers, floating-point numbers and text are appended directly, without building a wxString.
// Their output must stay equal to what VariantToText gives without a format; the remaining types
// are sent there.
void AppendVariantTextUtf8(std::string& out, const ole::Variant& value, const char* nullText)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
    case ole::VarType::Null: out += nullText; break;
    case ole::VarType::I2: AppendInteger(out, value.GetI2()); break;
    case ole::VarType::I4: AppendInteger(out, value.GetI4()); break;
    case ole::VarType::R4: AppendNumber15(out, double(value.GetR4())); break;
    case ole::VarType::R8: AppendNumber15(out, value.GetR8()); break;
    case ole::VarType::Text: out += value.GetTextUtf8(); break;
    default: out += VariantToText(value).utf8_string(); break;
    }
}

std::string VariantToTextUtf8(const ole::Variant& value, const std::string& nullText)
{
    std::string text;
    AppendVariantTextUtf8(text, value, nullText.c_str());
    return text;
}

// Empty and Null give no text at all, while an empty string goes through SqlTextLiteral and
// becomes Null. A caller joining SQL has to handle the first case itself.
wxString VariantToSqlLiteral(const ole::Variant& value)
{
    switch (value.GetType())
    {
    case ole::VarType::Empty:
    case ole::VarType::Null: return wxString();
    case ole::VarType::I2: return IntToText(value.GetI2());
    case ole::VarType::I4: return IntToText(value.GetI4());
    case ole::VarType::R4: return FormatC("%.15g", double(value.GetR4()));
    case ole::VarType::R8: return FormatC("%.15g", value.GetR8());
    case ole::VarType::Currency: return FormatC("%.15g", value.GetCurrency().ToDouble());
    case ole::VarType::Date: return value.GetDate().Format("#%m/%d/%Y#");
    case ole::VarType::Text: return SqlTextLiteral(value.GetText());
    case ole::VarType::Bool: return SqlBoolLiteral(value.GetBool());
    }
    return "Fish";
}

ole::DateTime DatePart(const ole::DateTime& date)
{
    if (!date.IsValid())
        return ole::DateTime::Null();
    return ole::DateTime(date.GetYear(), date.GetMonth(), date.GetDay());
}

ole::DateTime TimePart(const ole::DateTime& date)
{
    if (!date.IsValid())
        return ole::DateTime::Null();
    // The fixed day is day 0 of OLE dates, so the result holds just the time of day.
    return ole::DateTime(1899, 12, 30, date.GetHour(), date.GetMinute(), date.GetSecond());
}

void SplitDateTime(const ole::DateTime& dateTime, ole::DateTime& date, ole::DateTime& time)
{
    date = DatePart(dateTime);
    time = TimePart(dateTime);
}

// Takes the day from one value and the time from the other; if either is not valid, the result is
// null.
ole::DateTime CombineDateTime(const ole::DateTime& date, const ole::DateTime& time)
{
    if (!date.IsValid() || !time.IsValid())
        return ole::DateTime::Null();
    return ole::DateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(),
                         time.GetMinute(), time.GetSecond());
}

ole::DateTime AddMonths(const ole::DateTime& date, int months)
{
    if (!date.IsValid())
        return ole::DateTime::Null();
    // Counts months from year 0 so that crossing a year needs no special case: January 2024 plus 1
    // is 24289, which divides into year 2024 and month 2.
    const long monthIndex = long(date.GetYear()) * 12 + (date.GetMonth() - 1) + months;
    // Integer division rounds toward zero, so negative counts are shifted to round down. Index -1
    // then gives year -1, month 12, and the month stays within 1 to 12.
    const long year = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const int month = int(monthIndex - year * 12) + 1;
    ole::DateTime result;
    // SetDate returns 0 when the date exists, so days are tried downward from the original one: 31
    // January 2024 plus a month fails for 31 and 30 and stops at 29 February.
    for (int day = date.GetDay(); day >= 1; --day)
        if (result.SetDate(int(std::max(std::min(year, 100000L), -100000L)), month, day) == 0)
            return result;
    return result; // the year left the calendar's range: invalid
}

ole::DateTime LastDayOfMonth(const ole::DateTime& date)
{
    if (!date.IsValid() || date.GetYear() < 0)
        return ole::DateTime(0.0);
    // The first day that forms a valid date is the last of the month, which leaves leap years to
    // DateTime.
    for (int day = 31; day >= 28; --day)
    {
        const ole::DateTime last(date.GetYear(), date.GetMonth(), day);
        if (last.IsValid())
            return last;
    }
    return ole::DateTime(0.0);
}

// Separators do not matter, only digit positions: "2024-03-05 14:30" gives 202403051430, twelve
// digits, so seconds are 0. Digits after the fourteenth are ignored.
ole::DateTime ParseCompactDateTime(const wxString& text)
{
    const wxString digits = DigitsOf(text);
    if (digits.length() < 12)
        return ole::DateTime(0.0);
    auto part = [&](size_t start, size_t count) { return TextToInt(digits.Mid(start, count)); };
    const int second = digits.length() >= 14 ? part(12, 2) : 0;
    return ole::DateTime(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), second);
}

// With a colon the parts may be of any length, and seconds are dropped. Without one the positions
// are fixed, two digits for the hour and two for the minute, so a single digit leaves the hour at
// 0.
ole::DateTime ParseTimeText(const wxString& text)
{
    const wxString kept = KeepChars(text, "0123456789:");
    int hour = 0, minute = 0;
    const int colon = kept.Find(':');
    if (colon != wxNOT_FOUND)
    {
        hour = TextToInt(kept.Left(colon));
        wxString rest = kept.Mid(colon + 1);
        const int nextColon = rest.Find(':');
        minute = TextToInt(nextColon == wxNOT_FOUND ? rest : rest.Left(nextColon));
    }
    else
    {
        if (kept.length() >= 2)
            hour = TextToInt(kept.Left(2));
        if (kept.length() >= 4)
            minute = TextToInt(kept.Mid(2, 2));
    }
    return ole::DateTime(1899, 12, 30, hour, minute, 0);
}

ole::DateTime ParseDateByPattern(const wxString& text, const wxString& pattern)
{
    if (pattern.empty())
        return ParseCompactDateTime(text);

    std::vector<int> fields; // index into "ymdHMS", or -1 for a part that names no field
    const wxString fieldLetters = "ymdHMS";
    // The '\0' argument switches off wxSplit's escape character, so a backslash in the pattern is
    // plain text. "%d.%m.%y" splits into an empty part, "d.", "m." and "y", which give the fields
    // 2, 1 and 0.
    for (wxString part : wxSplit(pattern, '%', '\0'))
    {
        part.Trim(true).Trim(false);
        if (part.empty())
            continue;
        // "%Y", the four-digit year of a display format, reads the year as "%y" does.
        fields.push_back(part[0] == 'Y' ? 0 : fieldLetters.Find(part[0]));
    }

    std::vector<int> numbers;
    std::vector<size_t> digitCounts;
    for (size_t i = 0; i < text.length();)
    {
        if (!IsDigit(text[i]))
        {
            ++i;
            continue;
        }
        const size_t start = i;
        long long number = 0;
        // The cap keeps the number within int however long the digit run is.
        for (; i < text.length() && IsDigit(text[i]); ++i)
            number = std::min(number * 10 + (text[i].GetValue() - '0'), 1000000000LL);
        numbers.push_back(int(number));
        digitCounts.push_back(i - start);
    }
    // Fewer numbers than fields are accepted, and the fields without a number stay 0. This check
    // also keeps fields[n] within bounds in the loop below.
    if (numbers.size() > fields.size())
        throw std::invalid_argument("the text holds more numbers than the pattern has fields");

    int values[6] = {0, 0, 0, 0, 0, 0};
    bool shortYear = false;
    for (size_t n = 0; n < numbers.size(); ++n)
    {
        // A number that falls on a part naming no field is consumed and dropped, so the following
        // numbers keep their places.
        if (fields[n] < 0)
            continue;
        values[fields[n]] = numbers[n];
        if (fields[n] == 0)
            shortYear = digitCounts[n] <= 2;
    }
    // Only a year of one or two digits stands for one of this century (11 is 2011); a year the
    // text writes in full is that year, 1979 included.
    if (shortYear && values[0] < 1980)
        values[0] += 2000;

    // A date with a time of day keeps both; a time alone stands on day 0.
    const bool hasDate = values[0] || values[1] || values[2];
    if (hasDate)
        return ole::DateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
    if (values[3] || values[4] || values[5])
        return ole::DateTime(1899, 12, 30, values[3], values[4], values[5]);
    return ole::DateTime(0.0);
}

wxString FormatDateText(const ole::DateTime& date)
{
    return date.Format("%d.%m.%Y");
}

wxString FormatDateTimeText(const ole::DateTime& date, bool separated)
{
    return date.Format(separated ? "%Y-%m-%d %H:%M:%S" : "%Y%m%d%H%M%S");
}

wxString FormatTimeText(const ole::DateTime& date, bool separated)
{
    return date.Format(separated ? "%H:%M" : "%H%M");
}

wxString WeekDayNameOfDate(const ole::DateTime& date, bool shortName)
{
    const int dayOfWeek = date.GetDayOfWeek();
    // A day of week below 1 names no weekday, so the database is not asked.
    if (dayOfWeek < 1)
        return wxString();
    return WeekDayName(dayOfWeek, shortName);
}

wxString WeekDayName(int id, bool shortName)
{
    return QueryString("SELECT {0} FROM WeekDays WHERE ID={1}", shortName ? "ShortName" : "Name",
                       IntToText(id));
}

wxString MonthName(int month)
{
    return QueryString("SELECT Name FROM Months WHERE ID={0}", IntToText(month));
}

// The result is a complete SQL expression with its own quotes, so callers must not quote it again.
// "it's" becomes 'it''s'.
wxString SqlTextLiteral(const wxString& text)
{
    if (text.empty())
        return "Null";
    wxString quoted = text;
    quoted.Replace("'", "''");
    // This must follow the doubling of quotes, because the replacement brings quotes that close
    // and reopen the literal: a|b becomes 'a'&Chr(124)&'b'. In the other order those quotes would
    // be doubled too.
    quoted.Replace("|", "'&Chr(124)&'");
    return "'" + quoted + "'";
}

// Putting a wildcard in brackets makes Jet match it literally: "50#" becomes *50[#]*. The pattern
// is not quoted yet and still has to be made into an SQL literal.
wxString LikeContainsPattern(const wxString& text)
{
    wxString pattern = "*";
    for (const wxUniChar c : text)
    {
        if (c == '[' || c == '*' || c == '?' || c == '#')
            pattern << '[' << c << ']';
        else
            pattern << c;
    }
    return pattern + "*";
}

wxString SqlDateLiteral(const ole::DateTime& date)
{
    // Month comes first and nothing is padded, whatever the user's date format: 5 March 2024 is
    // #3/5/2024#.
    return wxString::Format("#%d/%d/%d#", date.GetMonth(), date.GetDay(), date.GetYear());
}

wxString SqlTimeLiteral(const ole::DateTime& date)
{
    return wxString::Format("(TimeSerial(%d,%d,%d))", date.GetHour(), date.GetMinute(),
                            date.GetSecond());
}

wxString SqlDateTimeLiteral(const ole::DateTime& date)
{
    // The outer parentheses keep the sum together when it is placed inside a larger expression or
    // comparison.
    return wxString::Format("(%s + TimeSerial(%d,%d,%d))", SqlDateLiteral(date), date.GetHour(),
                            date.GetMinute(), date.GetSecond());
}

wxString SqlBoolLiteral(bool value)
{
    return value ? "True" : "False";
}

// Reads the form SqlDateLiteral writes. The first and last characters are removed without looking
// at them, and a missing part gives 0; the literal holds the month first, while the parameters
// start with the day.
void ParseSqlDateLiteral(const wxString& literal, int& day, int& month, int& year)
{
    const wxString inner = literal.length() >= 2 ? literal.Mid(1, literal.length() - 2) : wxString();
    const wxArrayString parts = wxSplit(inner, '/', '\0');
    month = parts.size() > 0 ? TextToInt(parts[0]) : 0;
    day = parts.size() > 1 ? TextToInt(parts[1]) : 0;
    year = parts.size() > 2 ? TextToInt(parts[2]) : 0;
}

ole::DateTime SqlDateLiteralToDate(const wxString& literal)
{
    int day = 0, month = 0, year = 0;
    ParseSqlDateLiteral(literal, day, month, year);
    return ole::DateTime(year, month, day);
}

// The order of the numbers is the saved format, and ParseWindowPlacement reads them in the same
// order, so both must change together.
wxString FormatWindowPlacement(const WindowPlacement& p)
{
    return wxString::Format("%u %u %u %d %d %d %d %d %d %d %d", p.length, p.flags, p.showCmd,
                            p.minPositionX, p.minPositionY, p.maxPositionX, p.maxPositionY,
                            p.normalLeft, p.normalTop, p.normalRight, p.normalBottom);
}

void ParseWindowPlacement(const wxString& text, WindowPlacement& p)
{
    const std::string utf8 = text.utf8_string();
    // sscanf stops at the first number it cannot read, which leaves that field and the ones after
    // it as the caller set them.
    std::sscanf(utf8.c_str(), "%u %u %u %d %d %d %d %d %d %d %d", &p.length, &p.flags, &p.showCmd,
                &p.minPositionX, &p.minPositionY, &p.maxPositionX, &p.maxPositionY, &p.normalLeft,
                &p.normalTop, &p.normalRight, &p.normalBottom);
    // Set after reading, so that a length stored in the text does not replace the structure's real
    // size.
    p.length = sizeof(WindowPlacement);
}

std::string TextToUtf8(const wxString& text)
{
    return text.utf8_string();
}
