#include "platform/script/Conversion.h"

#include "platform/db/jet/JetDate.h"
#include "platform/db/jet/JetFormat.h"
#include "platform/script/Error.h"
#include "platform/script/Object.h"

#include <cmath>
#include <cwctype>
#include <limits>

namespace script {

namespace {

// The days before 1 January 100 and after 31 December 9999 as day numbers: a date lies strictly
// between them (a negative day number keeps its time as a positive fraction: -657434.5 is noon of
// 1 January 100).
constexpr double kDayBeforeFirst = -657435.0;
constexpr double kDayAfterLast = 2958466.0;

bool IsPaddingBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0xA0;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    return out;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool EqualsNoCase(const std::wstring& text, const wchar_t* word)
{
    size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != word[i])
            return false;
    return i == text.size();
}

std::wstring Trimmed(const std::wstring& text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsPaddingBlank(text[b]))
        ++b;
    while (e > b && IsPaddingBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

} // namespace

bool ParseRadixNumber(const std::wstring& digits, int radix, Value& number)
{
    if (digits.empty())
        return false;
    uint64_t v = 0;
    for (wchar_t c : digits)
    {
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (radix == 16 && c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (radix == 16 && c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        if (d >= radix)
            return false;
        v = v * radix + d;
        if (v > 0xFFFFFFFFu)
            return false;
    }
    // Up to 16 bits a number is an Integer's pattern, up to 32 a Long's: &HFFFF is -1.
    if (v <= 0xFFFF)
        number = Value::MakeInteger(static_cast<int16_t>(static_cast<uint16_t>(v)));
    else
        number = Value::MakeLong(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return true;
}

namespace {

bool ParseRadix(const std::wstring& digits, int radix, double& number)
{
    Value value;
    if (!ParseRadixNumber(digits, radix, value))
        return false;
    number = value.GetLong();
    return true;
}

} // namespace

double RoundHalfEven(double value)
{
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyint(value);
}

double CheckDateRange(double days)
{
    if (!(days > kDayBeforeFirst && days < kDayAfterLast))
        Raise(kOverflow);
    return days;
}

bool ParseNumber(const std::wstring& raw, double& number)
{
    const std::wstring text = Trimmed(raw);
    if (text.empty())
        return false;
    if (text.size() > 2 && text[0] == L'&')
    {
        const wchar_t kind = std::towlower(text[1]);
        if (kind == L'h')
            return ParseRadix(text.substr(2), 16, number);
        if (kind == L'o')
            return ParseRadix(text.substr(2), 8, number);
        return false;
    }
    size_t i = 0;
    if (text[i] == L'+' || text[i] == L'-')
        ++i;
    size_t digits = 0;
    while (i < text.size() && std::iswdigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == L'.')
    {
        ++i;
        while (i < text.size() && std::iswdigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        size_t expDigits = 0;
        while (i < text.size() && std::iswdigit(text[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    const std::string narrow = Narrow(text);
    number = std::strtod(narrow.c_str(), nullptr);
    if (!std::isfinite(number))
        Raise(kOverflow);
    return true;
}

bool ParseDate(const std::wstring& text, double& days)
{
    const std::wstring trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    for (wchar_t c : trimmed)
        if (c >= 0x80)
            return false;
    return db::jet::ParseDateText(Narrow(trimmed), days);
}

std::wstring NumberText(double value)
{
    return Widen(db::jet::NumberText(value));
}

std::wstring CurrencyText(int64_t scaled)
{
    const bool negative = scaled < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::wstring text = std::to_wstring(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction)
    {
        std::wstring digits = std::to_wstring(fraction);
        digits.insert(0, 4 - digits.size(), L'0');
        while (!digits.empty() && digits.back() == L'0')
            digits.pop_back();
        text += L"." + digits;
    }
    return negative ? L"-" + text : text;
}

std::wstring DateText(double days)
{
    db::jet::DateParts parts;
    if (!db::jet::SplitDate(days, parts))
        return NumberText(days);
    auto two = [](int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); };
    const std::wstring date = two(parts.day) + L"." + two(parts.month) + L"." + std::to_wstring(parts.year);
    const std::wstring time =
        std::to_wstring(parts.hour) + L":" + two(parts.minute) + L":" + two(parts.second);
    const bool hasTime = parts.hour || parts.minute || parts.second;
    // Parts are rounded to the second: 29.12.1899 23:59:59.9 is day -1 but reads as day 0.
    const bool onDayZero = parts.year == 1899 && parts.month == 12 && parts.day == 30;
    if (onDayZero)
        return time;
    return hasTime ? date + L" " + time : date;
}

Value MakeCurrencyFromDouble(double value)
{
    const double scaled = std::round(value * 10000.0);
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        Raise(kOverflow);
    return Value::MakeCurrency(static_cast<int64_t>(scaled));
}

Value ToPrimitive(const Value& value)
{
    const Value& v = value.Deref();
    if (v.GetType() != Type::Object)
        return v;
    Object* object = v.GetObject();
    if (!object)
        Raise(kObjectNotSet);
    Args none(nullptr, 0);
    Value result = InvokeMember(object, Object::kDefaultMember, Invocation::Get, none);
    if (result.IsObject())
        Raise(kNoSuchMember);
    return result;
}

double ToDouble(const Value& value)
{
    const Value& v = value.Deref();
    switch (v.GetType())
    {
    case Type::Empty: return 0.0;
    case Type::Null: Raise(kInvalidNull);
    case Type::Integer:
    case Type::Long:
    case Type::Boolean: return v.GetLong();
    case Type::Double:
    case Type::Date: return v.GetDouble();
    case Type::Currency: return static_cast<double>(v.GetCurrency()) / 10000.0;
    case Type::String:
    {
        double number;
        if (!ParseNumber(v.GetString(), number))
            Raise(kTypeMismatch);
        return number;
    }
    case Type::Object: return ToDouble(ToPrimitive(v));
    default: Raise(kTypeMismatch);
    }
}

int32_t ToLong(const Value& value)
{
    const Value& v = value.Deref();
    if (v.GetType() == Type::Integer || v.GetType() == Type::Long || v.GetType() == Type::Boolean)
        return v.GetLong();
    const double rounded = RoundHalfEven(ToDouble(v));
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        Raise(kOverflow);
    return static_cast<int32_t>(rounded);
}

int16_t ToInteger(const Value& value)
{
    const int32_t whole = ToLong(value);
    if (whole < INT16_MIN || whole > INT16_MAX)
        Raise(kOverflow);
    return static_cast<int16_t>(whole);
}

int64_t ToCurrency(const Value& value)
{
    const Value& v = value.Deref();
    if (v.GetType() == Type::Currency)
        return v.GetCurrency();
    if (v.GetType() == Type::Integer || v.GetType() == Type::Long || v.GetType() == Type::Boolean)
        return static_cast<int64_t>(v.GetLong()) * 10000;
    return MakeCurrencyFromDouble(ToDouble(v)).GetCurrency();
}

bool ToBoolean(const Value& value)
{
    const Value& v = value.Deref();
    switch (v.GetType())
    {
    case Type::Empty: return false;
    case Type::Null: Raise(kInvalidNull);
    case Type::Boolean:
    case Type::Integer:
    case Type::Long: return v.GetLong() != 0;
    case Type::Double:
    case Type::Date: return v.GetDouble() != 0.0;
    case Type::Currency: return v.GetCurrency() != 0;
    case Type::String:
    {
        const std::wstring text = Trimmed(v.GetString());
        if (EqualsNoCase(text, L"true") || EqualsNoCase(text, L"#true#"))
            return true;
        if (EqualsNoCase(text, L"false") || EqualsNoCase(text, L"#false#"))
            return false;
        double number;
        if (!ParseNumber(text, number))
            Raise(kTypeMismatch);
        return number != 0.0;
    }
    case Type::Object: return ToBoolean(ToPrimitive(v));
    default: Raise(kTypeMismatch);
    }
}

std::wstring ToText(const Value& value)
{
    const Value& v = value.Deref();
    switch (v.GetType())
    {
    case Type::Empty: return std::wstring();
    case Type::Null: Raise(kInvalidNull);
    case Type::Integer:
    case Type::Long: return std::to_wstring(v.GetLong());
    case Type::Boolean: return v.GetBoolean() ? L"True" : L"False";
    case Type::Double: return NumberText(v.GetDouble());
    case Type::Currency: return CurrencyText(v.GetCurrency());
    case Type::Date: return DateText(v.GetDate());
    case Type::String: return v.GetString();
    case Type::Object: return ToText(ToPrimitive(v));
    default: Raise(kTypeMismatch);
    }
}

double ToDate(const Value& value)
{
    const Value& v = value.Deref();
    switch (v.GetType())
    {
    case Type::Date: return v.GetDate();
    case Type::Null: Raise(kInvalidNull);
    case Type::String:
    {
        double days;
        if (!ParseDate(v.GetString(), days))
            Raise(kTypeMismatch);
        return days;
    }
    case Type::Object: return ToDate(ToPrimitive(v));
    case Type::Array:
    case Type::Missing: Raise(kTypeMismatch);
    default: return CheckDateRange(ToDouble(v));
    }
}

bool IsTrue(const Value& value)
{
    const Value& v = value.Deref();
    switch (v.GetType())
    {
    case Type::Boolean:
    case Type::Integer:
    case Type::Long: return v.GetLong() != 0;
    case Type::Null:
    case Type::Empty: return false;
    case Type::Object:
    {
        const Value primitive = ToPrimitive(v);
        return IsTrue(primitive);
    }
    default: return ToBoolean(v);
    }
}

} // namespace script
