#include "platform/db/jet/JetFunctions.h"

#include <sqlcipher/sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/strconv.h>

#include "platform/db/jet/JetDate.h"
#include "platform/db/jet/JetFormat.h"
#include "platform/db/jet/JetText.h"
#include "platform/ole/Clock.h"
#include "platform/ole/DateTime.h"

namespace db {

using namespace jet;

namespace {

// ---- reading arguments ----

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string Trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool ParseNumber(const std::string& text, double& out)
{
    std::string t = Trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

std::string TextOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return NumberText(sqlite3_value_double(v));
    case SQLITE_NULL: return std::string();
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return text ? std::string(text, sqlite3_value_bytes(v)) : std::string();
    }
    }
}

bool NumberOf(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = static_cast<double>(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    case SQLITE_TEXT: {
        std::string t = Trimmed(TextOf(v));
        if (t == "True" || t == "TRUE" || t == "true") { out = -1; return true; }
        if (t == "False" || t == "FALSE" || t == "false") { out = 0; return true; }
        return ParseNumber(t, out);
    }
    default: return false;
    }
}

bool DateOf(sqlite3_value* v, double& out)
{
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        std::string t = TextOf(v);
        ole::DateTime date = ole::DateTime::Parse(wxString::FromUTF8(Trimmed(t).c_str()));
        if (date.IsValid()) {
            out = date.GetValue();
            return true;
        }
        return ParseNumber(t, out);
    }
    return NumberOf(v, out);
}

void Fail(sqlite3_context* context, const char* message) { sqlite3_result_error(context, message, -1); }

void ResultText(sqlite3_context* context, const std::string& text)
{
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Whole numbers go back as integers so that they compare and print as Jet's did.
void ResultNumber(sqlite3_context* context, double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(context, static_cast<sqlite3_int64>(value));
    else
        sqlite3_result_double(context, value);
}

// Banker's rounding, as CInt, CLng, Round and the integer operators of the original engine do.
double RoundEven(double value) { return std::nearbyint(value); }

#define NULL_IN_NULL_OUT(count)                          \
    for (int i_ = 0; i_ < (count); ++i_)                 \
        if (IsNull(argv[i_])) {                          \
            sqlite3_result_null(context);                \
            return;                                      \
        }

#define NUMBER_ARG(index, name)                          \
    double name = 0;                                     \
    if (!NumberOf(argv[index], name)) {                  \
        Fail(context, "Type mismatch");                  \
        return;                                          \
    }

#define DATE_ARG(index, name)                            \
    double name = 0;                                     \
    if (!DateOf(argv[index], name)) {                    \
        Fail(context, "Type mismatch");                  \
        return;                                          \
    }

// ---- operators ----

void Concat(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i]))
            continue;
        any = true;
        out += TextOf(argv[i]);
    }
    if (any)
        ResultText(context, out);
    else
        sqlite3_result_null(context);
}

void Add(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        ResultText(context, TextOf(argv[0]) + TextOf(argv[1]));
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]), sum;
        if (!__builtin_add_overflow(a, b, &sum)) {
            sqlite3_result_int64(context, sum);
            return;
        }
    }
    NUMBER_ARG(0, a);
    NUMBER_ARG(1, b);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT || sqlite3_value_type(argv[1]) == SQLITE_FLOAT)
        sqlite3_result_double(context, a + b);
    else
        ResultNumber(context, a + b);
}

// The integer operators \ and Mod round both operands to whole numbers before they divide.
template <typename Divide>
void WholeDivision(sqlite3_context* context, sqlite3_value** argv, Divide divide)
{
    NULL_IN_NULL_OUT(2);
    NUMBER_ARG(0, a);
    NUMBER_ARG(1, b);
    a = RoundEven(a);
    b = RoundEven(b);
    if (b == 0) {
        Fail(context, "Division by zero");
        return;
    }
    ResultNumber(context, divide(a, b));
}

void IntDiv(sqlite3_context* context, int, sqlite3_value** argv)
{
    WholeDivision(context, argv, [](double a, double b) { return std::trunc(a / b); });
}

void Mod(sqlite3_context* context, int, sqlite3_value** argv)
{
    WholeDivision(context, argv, [](double a, double b) { return std::fmod(a, b); });
}

void Pow(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    NUMBER_ARG(0, a);
    NUMBER_ARG(1, b);
    sqlite3_result_double(context, std::pow(a, b));
}

void DecodeValue(sqlite3_value* v, std::u32string& out)
{
    int type = sqlite3_value_type(v);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        DecodeUtf8(text ? text : "", text ? sqlite3_value_bytes(v) : 0, out);
    } else {
        std::string text = TextOf(v);
        DecodeUtf8(text.data(), text.size(), out);
    }
}

void Like(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    // A filter calls this once a row, so the texts are decoded into storage kept between calls.
    thread_local std::u32string text, pattern;
    DecodeValue(argv[0], text);
    DecodeValue(argv[1], pattern);
    sqlite3_result_int(context, LikeMatch(text, pattern) ? 1 : 0);
}

int CollateJetText(void*, int aLength, const void* a, int bLength, const void* b)
{
    return CompareText(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

// ---- numbers ----

void KeepKind(sqlite3_context* context, sqlite3_value* original, double value)
{
    if (sqlite3_value_type(original) == SQLITE_FLOAT)
        sqlite3_result_double(context, value);
    else
        ResultNumber(context, value);
}

void Int(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    KeepKind(context, argv[0], std::floor(x));
}

void Fix(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    KeepKind(context, argv[0], std::trunc(x));
}

void Round(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(argc);
    NUMBER_ARG(0, x);
    double places = 0;
    if (argc > 1 && !NumberOf(argv[1], places)) {
        Fail(context, "Type mismatch");
        return;
    }
    double scale = std::pow(10.0, std::trunc(places));
    double scaled = x * scale;
    // representation noise (2.675 * 100 = 267.49999…) must not decide the rounding
    double nearest = std::round(scaled * 1e9) / 1e9;
    double rounded = RoundEven(nearest) / scale;
    if (places <= 0)
        KeepKind(context, argv[0], rounded);
    else
        sqlite3_result_double(context, rounded);
}

void Sgn(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    sqlite3_result_int(context, x > 0 ? 1 : (x < 0 ? -1 : 0));
}

void Sqr(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    if (x < 0) {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_double(context, std::sqrt(x));
}

void Val(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        NUMBER_ARG(0, x);
        ResultNumber(context, x);
        return;
    }
    // Val skips blanks anywhere and stops at the first character that cannot continue a number.
    std::string digits;
    for (char c : TextOf(argv[0]))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            digits += c;
    size_t i = 0;
    // &H and &O numbers as the language writes them: up to four hex digits are a 16-bit value
    // (&HFFFF is -1), up to eight a 32-bit one; a trailing & makes a 16-bit one a Long.
    if (digits.size() >= 2 && digits[0] == '&' && (std::toupper(static_cast<unsigned char>(digits[1])) == 'H' ||
                                                   std::toupper(static_cast<unsigned char>(digits[1])) == 'O')) {
        const int base = std::toupper(static_cast<unsigned char>(digits[1])) == 'H' ? 16 : 8;
        uint64_t value = 0;
        for (i = 2; i < digits.size(); ++i) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(digits[i])));
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
            if (digit >= base)
                break;
            value = value * base + digit;
            if (value > 0xFFFFFFFFull) {
                Fail(context, "Overflow");
                return;
            }
        }
        const bool asLong = i < digits.size() && digits[i] == '&';
        if (value <= 0xFFFF && !asLong)
            sqlite3_result_int(context, static_cast<int16_t>(value));
        else if (value <= 0xFFFF)
            sqlite3_result_int(context, static_cast<int>(value));
        else
            sqlite3_result_int(context, static_cast<int32_t>(static_cast<uint32_t>(value)));
        return;
    }
    std::string number;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-'))
        number += digits[i++];
    while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])))
        number += digits[i++];
    if (i < digits.size() && digits[i] == '.') {
        number += digits[i++];
        while (i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])))
            number += digits[i++];
    }
    if (i + 1 < digits.size() && (digits[i] == 'e' || digits[i] == 'E' || digits[i] == 'd' || digits[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < digits.size() && (digits[j] == '+' || digits[j] == '-'))
            exponent += digits[j++];
        if (j < digits.size() && std::isdigit(static_cast<unsigned char>(digits[j]))) {
            while (j < digits.size() && std::isdigit(static_cast<unsigned char>(digits[j])))
                exponent += digits[j++];
            number += exponent;
        }
    }
    double value = std::strtod(number.c_str(), nullptr);
    ResultNumber(context, value);
}

void Str(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    std::string text = NumberText(x);
    ResultText(context, x >= 0 ? " " + text : text);
}

wxCSConv& Cp1251()
{
    static wxCSConv conv(wxFONTENCODING_CP1251);
    return conv;
}

void Chr(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    x = RoundEven(x);
    if (x < 0 || x > 255) {
        Fail(context, "Invalid procedure call");
        return;
    }
    long code = static_cast<long>(x);
    std::string out;
    if (code < 128) {
        out.push_back(static_cast<char>(code));
    } else {
        char byte[2] = {static_cast<char>(code), 0};
        wxString s(byte, Cp1251());
        out = s.utf8_string();
    }
    ResultText(context, out);
}

void ChrW(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    x = RoundEven(x);
    if (x < -32768 || x > 65535) {
        Fail(context, "Invalid procedure call");
        return;
    }
    std::string out;
    AppendUtf8(out, static_cast<char32_t>(static_cast<long>(x) & 0xFFFF));
    ResultText(context, out);
}

// The first character of the text; an empty text is an invalid call.
bool FirstCharacter(sqlite3_context* context, sqlite3_value* value, char32_t& c)
{
    const std::u32string text = DecodeUtf8(TextOf(value));
    if (text.empty()) {
        Fail(context, "Invalid procedure call");
        return false;
    }
    c = text[0];
    return true;
}

void Asc(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    char32_t c = 0;
    if (!FirstCharacter(context, argv[0], c))
        return;
    if (c < 128) {
        sqlite3_result_int(context, static_cast<int>(c));
        return;
    }
    std::string utf8;
    AppendUtf8(utf8, c);
    wxCharBuffer encoded = wxString::FromUTF8(utf8.c_str()).mb_str(Cp1251());
    int code = encoded.length() == 1 ? static_cast<unsigned char>(encoded.data()[0]) : '?';
    sqlite3_result_int(context, code);
}

void AscW(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    char32_t c = 0;
    if (FirstCharacter(context, argv[0], c))
        sqlite3_result_int(context, static_cast<int>(c));
}

// ---- text ----

bool CountArg(sqlite3_context* context, sqlite3_value* v, long& out)
{
    double x;
    if (!NumberOf(v, x)) {
        Fail(context, "Type mismatch");
        return false;
    }
    x = RoundEven(x);
    if (x < 0 || x > 2147483647.0) {
        Fail(context, "Invalid procedure call");
        return false;
    }
    out = static_cast<long>(x);
    return true;
}

// Space and String build their text before the engine could refuse it: keep to its limit.
bool WithinLengthLimit(sqlite3_context* context, long length)
{
    int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (length > limit) {
        Fail(context, "Out of string space");
        return false;
    }
    return true;
}

void Left(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    long n;
    if (!CountArg(context, argv[1], n))
        return;
    std::u32string s = DecodeUtf8(TextOf(argv[0]));
    ResultText(context, EncodeUtf8(s.substr(0, static_cast<size_t>(n))));
}

void Right(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    long n;
    if (!CountArg(context, argv[1], n))
        return;
    std::u32string s = DecodeUtf8(TextOf(argv[0]));
    size_t count = std::min(s.size(), static_cast<size_t>(n));
    ResultText(context, EncodeUtf8(s.substr(s.size() - count)));
}

void Mid(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(argc);
    long start, length = -1;
    if (!CountArg(context, argv[1], start))
        return;
    if (start < 1) {
        Fail(context, "Invalid procedure call");
        return;
    }
    if (argc > 2 && !CountArg(context, argv[2], length))
        return;
    std::u32string s = DecodeUtf8(TextOf(argv[0]));
    if (static_cast<size_t>(start) > s.size()) {
        ResultText(context, std::string());
        return;
    }
    ResultText(context, EncodeUtf8(s.substr(start - 1, length < 0 ? std::u32string::npos : static_cast<size_t>(length))));
}

void Len(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(DecodeUtf8(TextOf(argv[0])).size()));
}

std::u32string Folded(std::u32string s)
{
    for (auto& c : s)
        c = ToLower(c);
    return s;
}

void InStr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    int textIndex = 0;
    long start = 1;
    if (argc >= 3) {
        if (IsNull(argv[0])) {
            Fail(context, "Invalid use of Null");
            return;
        }
        if (!CountArg(context, argv[0], start))
            return;
        if (start < 1) {
            Fail(context, "Invalid procedure call");
            return;
        }
        textIndex = 1;
    }
    if (IsNull(argv[textIndex]) || IsNull(argv[textIndex + 1])) {
        sqlite3_result_null(context);
        return;
    }
    bool binary = false;
    if (argc == 4) {
        double compare = 1;
        NumberOf(argv[3], compare);
        binary = compare == 0;
    }
    std::u32string text = DecodeUtf8(TextOf(argv[textIndex]));
    std::u32string sought = DecodeUtf8(TextOf(argv[textIndex + 1]));
    if (!binary) {
        text = Folded(text);
        sought = Folded(sought);
    }
    if (static_cast<size_t>(start) > text.size()) {
        sqlite3_result_int(context, 0);
        return;
    }
    size_t found = text.find(sought, start - 1);
    sqlite3_result_int64(context, found == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(found + 1));
}

void UCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    std::u32string s = DecodeUtf8(TextOf(argv[0]));
    for (auto& c : s)
        c = ToUpper(c);
    ResultText(context, EncodeUtf8(s));
}

void LCase(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    ResultText(context, EncodeUtf8(Folded(DecodeUtf8(TextOf(argv[0])))));
}

void TrimBoth(sqlite3_context* context, sqlite3_value** argv, bool left, bool right)
{
    std::string s = TextOf(argv[0]);
    size_t a = 0, b = s.size();
    if (left)
        while (a < b && s[a] == ' ')
            ++a;
    if (right)
        while (b > a && s[b - 1] == ' ')
            --b;
    ResultText(context, s.substr(a, b - a));
}

void Trim(sqlite3_context* context, int, sqlite3_value** argv) { NULL_IN_NULL_OUT(1); TrimBoth(context, argv, true, true); }
void LTrim(sqlite3_context* context, int, sqlite3_value** argv) { NULL_IN_NULL_OUT(1); TrimBoth(context, argv, true, false); }
void RTrim(sqlite3_context* context, int, sqlite3_value** argv) { NULL_IN_NULL_OUT(1); TrimBoth(context, argv, false, true); }

void Replace(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(3);
    std::string s = TextOf(argv[0]);
    std::string find = TextOf(argv[1]);
    std::string with = TextOf(argv[2]);
    if (find.empty()) {
        ResultText(context, s);
        return;
    }
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(find, pos);
        if (hit == std::string::npos)
            break;
        out += s.substr(pos, hit - pos) + with;
        pos = hit + find.size();
    }
    ResultText(context, out + s.substr(pos));
}

void Space(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    long n;
    if (!CountArg(context, argv[0], n) || !WithinLengthLimit(context, n))
        return;
    ResultText(context, std::string(static_cast<size_t>(n), ' '));
}

void String(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    long n;
    if (!CountArg(context, argv[0], n))
        return;
    std::string unit;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        std::u32string s = DecodeUtf8(TextOf(argv[1]));
        if (s.empty()) {
            Fail(context, "Invalid procedure call");
            return;
        }
        AppendUtf8(unit, s[0]);
    } else {
        NUMBER_ARG(1, code);
        code = RoundEven(code);
        if (code < 0 || code > 255) {
            Fail(context, "Invalid procedure call");
            return;
        }
        // The character Chr gives for the code, Cyrillic above 127.
        const char byte[2] = {static_cast<char>(static_cast<long>(code)), 0};
        if (code < 128)
            unit.assign(1, byte[0]);
        else
            unit = wxString(byte, Cp1251()).utf8_string();
    }
    if (!WithinLengthLimit(context, n * static_cast<long>(unit.size())))
        return;
    std::string out;
    for (long i = 0; i < n; ++i)
        out += unit;
    ResultText(context, out);
}

// ---- dates ----

double NowValue() { return ole::Clock::Now().GetValue(); }

void Now(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_double(context, NowValue()); }

void Today(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_double(context, std::floor(ToLinear(NowValue())));
}

void TimeNow(sqlite3_context* context, int, sqlite3_value**)
{
    double linear = ToLinear(NowValue());
    sqlite3_result_double(context, linear - std::floor(linear));
}

std::string IntervalOf(sqlite3_value* v)
{
    std::string s = Trimmed(TextOf(v));
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void ResultDate(sqlite3_context* context, double linear)
{
    double ole = FromLinear(linear);
    DateParts parts;
    if (!SplitDate(ole, parts)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_double(context, ole);
}

void DateAdd(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(3);
    std::string interval = IntervalOf(argv[0]);
    NUMBER_ARG(1, number);
    DATE_ARG(2, date);
    DateParts parts;
    if (!SplitDate(date, parts)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    double n = std::trunc(number);
    if (std::fabs(n) > 4.0e6) { // beyond any date this engine can hold, whatever the interval
        Fail(context, "Invalid procedure call");
        return;
    }
    double linear = ToLinear(date);
    if (interval == "yyyy" || interval == "q" || interval == "m") {
        long months = static_cast<long>(interval == "yyyy" ? n * 12 : interval == "q" ? n * 3 : n);
        long target = parts.year * 12L + (parts.month - 1) + months;
        long year = target >= 0 ? target / 12 : -((11 - target) / 12);
        int month = static_cast<int>(target - year * 12) + 1;
        // the day is kept where the month has it, else the month's last day
        long lastDay = DaySerial(year, month + 1, 1) - DaySerial(year, month, 1);
        long day = std::min<long>(parts.day, lastDay);
        double time = linear - std::floor(linear);
        ResultDate(context, DaySerial(year, month, day) + time);
        return;
    }
    double days;
    if (interval == "y" || interval == "d" || interval == "w") days = n;
    else if (interval == "ww") days = n * 7;
    else if (interval == "h") days = n / 24.0;
    else if (interval == "n") days = n / 1440.0;
    else if (interval == "s") days = n / 86400.0;
    else {
        Fail(context, "Invalid procedure call");
        return;
    }
    double result = linear + days;
    // keep whole seconds exact after adding fractions of a day
    result = std::round(result * 86400.0) / 86400.0;
    ResultDate(context, result);
}

int FirstDayOf(sqlite3_context* context, int argc, sqlite3_value** argv, int index, bool& ok)
{
    ok = true;
    if (argc <= index || IsNull(argv[index]))
        return 1;
    double d;
    if (!NumberOf(argv[index], d) || d < 0 || d > 7) {
        Fail(context, "Invalid procedure call");
        ok = false;
        return 1;
    }
    return d == 0 ? 1 : static_cast<int>(d);
}

long WeekStartSerial(long serial, int firstDay)
{
    // weekday of the serial, 1 = Sunday
    int weekday = static_cast<int>(((serial % 7) + 7 + 6) % 7) + 1;
    int back = (weekday - firstDay + 7) % 7;
    return serial - back;
}

void DateDiff(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(3);
    std::string interval = IntervalOf(argv[0]);
    DATE_ARG(1, d1);
    DATE_ARG(2, d2);
    bool ok;
    int firstDay = FirstDayOf(context, argc, argv, 3, ok);
    if (!ok)
        return;
    DateParts p1, p2;
    if (!SplitDate(d1, p1) || !SplitDate(d2, p2)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    double l1 = ToLinear(d1), l2 = ToLinear(d2);
    long long result;
    if (interval == "yyyy") result = p2.year - p1.year;
    else if (interval == "q") result = (p2.year * 4LL + (p2.month - 1) / 3) - (p1.year * 4LL + (p1.month - 1) / 3);
    else if (interval == "m") result = (p2.year * 12LL + p2.month) - (p1.year * 12LL + p1.month);
    else if (interval == "y" || interval == "d") result = static_cast<long long>(std::floor(l2) - std::floor(l1));
    else if (interval == "w") result = static_cast<long long>(std::trunc((std::floor(l2) - std::floor(l1)) / 7));
    else if (interval == "ww")
        result = (WeekStartSerial(static_cast<long>(std::floor(l2)), firstDay) -
                  WeekStartSerial(static_cast<long>(std::floor(l1)), firstDay)) / 7;
    else if (interval == "h") result = static_cast<long long>(std::floor(std::round(l2 * 86400) / 3600) - std::floor(std::round(l1 * 86400) / 3600));
    else if (interval == "n") result = static_cast<long long>(std::floor(std::round(l2 * 86400) / 60) - std::floor(std::round(l1 * 86400) / 60));
    else if (interval == "s") result = static_cast<long long>(std::round(l2 * 86400) - std::round(l1 * 86400));
    else {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_int64(context, result);
}

void DatePart(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(2);
    std::string interval = IntervalOf(argv[0]);
    DATE_ARG(1, date);
    bool ok;
    int firstDay = FirstDayOf(context, argc, argv, 2, ok);
    if (!ok)
        return;
    DateParts p;
    if (!SplitDate(date, p)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    int result;
    if (interval == "yyyy") result = p.year;
    else if (interval == "q") result = (p.month - 1) / 3 + 1;
    else if (interval == "m") result = p.month;
    else if (interval == "y") result = p.dayOfYear;
    else if (interval == "d") result = p.day;
    else if (interval == "w") result = (p.dayOfWeek - firstDay + 7) % 7 + 1;
    else if (interval == "ww") {
        long serial = DaySerial(p.year, p.month, p.day);
        long jan1 = DaySerial(p.year, 1, 1);
        result = static_cast<int>((WeekStartSerial(serial, firstDay) - WeekStartSerial(jan1, firstDay)) / 7 + 1);
    } else if (interval == "h") result = p.hour;
    else if (interval == "n") result = p.minute;
    else if (interval == "s") result = p.second;
    else {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_int(context, result);
}

void DateSerial(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(3);
    NUMBER_ARG(0, y);
    NUMBER_ARG(1, m);
    NUMBER_ARG(2, d);
    if (std::fabs(y) > 1.0e5 || std::fabs(m) > 1.0e6 || std::fabs(d) > 4.0e7) {
        Fail(context, "Invalid procedure call");
        return;
    }
    long year = static_cast<long>(RoundEven(y));
    if (year >= 0 && year < 100)
        year = ExpandYear(static_cast<int>(year));
    ResultDate(context, static_cast<double>(DaySerial(year, static_cast<long>(RoundEven(m)), static_cast<long>(RoundEven(d)))));
}

void TimeSerial(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(3);
    NUMBER_ARG(0, h);
    NUMBER_ARG(1, n);
    NUMBER_ARG(2, s);
    double seconds = RoundEven(h) * 3600 + RoundEven(n) * 60 + RoundEven(s);
    if (std::fabs(seconds) > 86400.0 * 4.0e6) {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_double(context, FromLinear(seconds / 86400.0));
}

void DateValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    sqlite3_result_double(context, std::floor(ToLinear(date)));
}

void TimeValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    double linear = ToLinear(date);
    sqlite3_result_double(context, linear - std::floor(linear));
}

template <int DateParts::*Field>
void PartOf(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    DateParts p;
    if (!SplitDate(date, p)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_int(context, p.*Field);
}

void Weekday(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    bool ok;
    int firstDay = FirstDayOf(context, argc, argv, 1, ok);
    if (!ok)
        return;
    DateParts p;
    if (!SplitDate(date, p)) {
        Fail(context, "Invalid procedure call");
        return;
    }
    sqlite3_result_int(context, (p.dayOfWeek - firstDay + 7) % 7 + 1);
}

// ---- conversions ----

void ToInteger(sqlite3_context* context, sqlite3_value** argv, double low, double high)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    double r = RoundEven(x);
    if (r < low || r > high) {
        Fail(context, "Overflow");
        return;
    }
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(r));
}

void CLng(sqlite3_context* context, int, sqlite3_value** argv) { ToInteger(context, argv, -2147483648.0, 2147483647.0); }
void CInt(sqlite3_context* context, int, sqlite3_value** argv) { ToInteger(context, argv, -32768.0, 32767.0); }
void CByte(sqlite3_context* context, int, sqlite3_value** argv) { ToInteger(context, argv, 0.0, 255.0); }

void CDbl(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    sqlite3_result_double(context, x);
}

void CSng(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    sqlite3_result_double(context, static_cast<double>(static_cast<float>(x)));
}

void CCur(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    sqlite3_result_double(context, RoundEven(x * 10000.0) / 10000.0);
}

void CStr(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    ResultText(context, TextOf(argv[0]));
}

void DateText(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    ResultText(context, FormatDate(date, "c"));
}

void CDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    DATE_ARG(0, date);
    sqlite3_result_double(context, date);
}

void CBool(sqlite3_context* context, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    NUMBER_ARG(0, x);
    sqlite3_result_int(context, x != 0 ? -1 : 0);
}

void IsNumeric(sqlite3_context* context, int, sqlite3_value** argv)
{
    double x;
    sqlite3_result_int(context, !IsNull(argv[0]) && NumberOf(argv[0], x) ? -1 : 0);
}

void IsDate(sqlite3_context* context, int, sqlite3_value** argv)
{
    double x;
    bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT && DateOf(argv[0], x) && !NumberOf(argv[0], x);
    sqlite3_result_int(context, date ? -1 : 0);
}

void Format(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1);
    std::string pattern = argc > 1 && !IsNull(argv[1]) ? TextOf(argv[1]) : std::string();
    std::string named;
    for (char c : pattern)
        named += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (named == "yes/no" || named == "true/false" || named == "on/off") {
        double x;
        if (!NumberOf(argv[0], x)) {
            ResultText(context, TextOf(argv[0]));
            return;
        }
        size_t slash = pattern.find('/');
        ResultText(context, x != 0 ? pattern.substr(0, slash) : pattern.substr(slash + 1));
        return;
    }
    bool generalDate = false;
    pattern = ResolveNamedFormat(pattern, generalDate);
    int type = sqlite3_value_type(argv[0]);
    if (pattern.empty()) {
        ResultText(context, TextOf(argv[0]));
        return;
    }
    if (IsDatePattern(pattern)) {
        double date;
        if (!DateOf(argv[0], date)) {
            ResultText(context, TextOf(argv[0]));
            return;
        }
        ResultText(context, FormatDate(date, pattern));
        return;
    }
    double number;
    if (type == SQLITE_TEXT && !NumberOf(argv[0], number)) {
        ResultText(context, TextOf(argv[0]));
        return;
    }
    if (!NumberOf(argv[0], number)) {
        ResultText(context, TextOf(argv[0]));
        return;
    }
    ResultText(context, FormatNumber(number, pattern));
}

// ---- aggregates ----

// A subquery read as one value: its only row's value, Null for none, an error for more.
struct SingleState
{
    sqlite3_value* value;
    long long rows;
};

void SingleStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(context, sizeof(SingleState)));
    if (state && ++state->rows == 1)
        state->value = sqlite3_value_dup(argv[0]);
}

void SingleFinal(sqlite3_context* context)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->rows == 0)
        sqlite3_result_null(context);
    else if (state->rows > 1)
        Fail(context, "At most one record can be returned by this subquery.");
    else if (state->value)
        sqlite3_result_value(context, state->value);
    else
        sqlite3_result_null(context);
    if (state) {
        sqlite3_value_free(state->value);
        state->value = nullptr;
    }
}

struct PickState
{
    sqlite3_value* value;
    bool seen;
};

void FirstStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(context, sizeof(PickState)));
    if (state && !state->seen) {
        state->value = sqlite3_value_dup(argv[0]);
        state->seen = true;
    }
}

void LastStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(context, sizeof(PickState)));
    if (state) {
        sqlite3_value_free(state->value);
        state->value = sqlite3_value_dup(argv[0]);
        state->seen = true;
    }
}

void PickFinal(sqlite3_context* context)
{
    auto* state = static_cast<PickState*>(sqlite3_aggregate_context(context, 0));
    if (state && state->seen && state->value) {
        sqlite3_result_value(context, state->value);
        sqlite3_value_free(state->value);
        state->value = nullptr;
    } else {
        sqlite3_result_null(context);
    }
}

struct SpreadState
{
    long long count;
    double mean;
    double m2;
};

void SpreadStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    double x;
    if (IsNull(argv[0]) || !NumberOf(argv[0], x))
        return;
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(context, sizeof(SpreadState)));
    if (!s)
        return;
    ++s->count;
    double delta = x - s->mean;
    s->mean += delta / s->count;
    s->m2 += delta * (x - s->mean);
}

template <bool Sample, bool Root>
void SpreadFinal(sqlite3_context* context)
{
    auto* s = static_cast<SpreadState*>(sqlite3_aggregate_context(context, 0));
    long long n = s ? s->count : 0;
    if (n < (Sample ? 2 : 1)) {
        sqlite3_result_null(context);
        return;
    }
    double variance = s->m2 / (Sample ? n - 1 : n);
    sqlite3_result_double(context, Root ? std::sqrt(variance) : variance);
}

struct ScalarFunction
{
    const char* name;
    int argc; // -1: any number
    void (*function)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const ScalarFunction kScalars[] = {
    {"jet_concat", -1, Concat, true},
    {"jet_add", 2, Add, true},
    {"jet_intdiv", 2, IntDiv, true},
    {"jet_mod", 2, Mod, true},
    {"jet_pow", 2, Pow, true},
    {"jet_like", 2, Like, true},
    {"jet_int", 1, Int, true},
    {"jet_fix", 1, Fix, true},
    {"jet_round", 1, Round, true},
    {"jet_round", 2, Round, true},
    {"jet_sgn", 1, Sgn, true},
    {"jet_sqr", 1, Sqr, true},
    {"jet_val", 1, Val, true},
    {"jet_str", 1, Str, true},
    {"jet_chr", 1, Chr, true},
    {"jet_chrw", 1, ChrW, true},
    {"jet_asc", 1, Asc, true},
    {"jet_ascw", 1, AscW, true},
    {"jet_left", 2, Left, true},
    {"jet_right", 2, Right, true},
    {"jet_mid", 2, Mid, true},
    {"jet_mid", 3, Mid, true},
    {"jet_len", 1, Len, true},
    {"jet_instr", 2, InStr, true},
    {"jet_instr", 3, InStr, true},
    {"jet_instr", 4, InStr, true},
    {"jet_ucase", 1, UCase, true},
    {"jet_lcase", 1, LCase, true},
    {"jet_trim", 1, Trim, true},
    {"jet_ltrim", 1, LTrim, true},
    {"jet_rtrim", 1, RTrim, true},
    {"jet_replace", 3, Replace, true},
    {"jet_space", 1, Space, true},
    {"jet_string", 2, String, true},
    {"jet_now", 0, Now, false},
    {"jet_date", 0, Today, false},
    {"jet_time", 0, TimeNow, false},
    {"jet_dateadd", 3, DateAdd, true},
    {"jet_datediff", 3, DateDiff, true},
    {"jet_datediff", 4, DateDiff, true},
    {"jet_datepart", 2, DatePart, true},
    {"jet_datepart", 3, DatePart, true},
    {"jet_dateserial", 3, DateSerial, true},
    {"jet_timeserial", 3, TimeSerial, true},
    {"jet_datevalue", 1, DateValue, true},
    {"jet_timevalue", 1, TimeValue, true},
    {"jet_year", 1, PartOf<&DateParts::year>, true},
    {"jet_month", 1, PartOf<&DateParts::month>, true},
    {"jet_day", 1, PartOf<&DateParts::day>, true},
    {"jet_hour", 1, PartOf<&DateParts::hour>, true},
    {"jet_minute", 1, PartOf<&DateParts::minute>, true},
    {"jet_second", 1, PartOf<&DateParts::second>, true},
    {"jet_weekday", 1, Weekday, true},
    {"jet_weekday", 2, Weekday, true},
    {"jet_clng", 1, CLng, true},
    {"jet_cint", 1, CInt, true},
    {"jet_cbyte", 1, CByte, true},
    {"jet_cdbl", 1, CDbl, true},
    {"jet_csng", 1, CSng, true},
    {"jet_ccur", 1, CCur, true},
    {"jet_cstr", 1, CStr, true},
    {"jet_cdate", 1, CDate, true},
    {"jet_datetext", 1, DateText, true},
    {"jet_cbool", 1, CBool, true},
    {"jet_format", 1, Format, true},
    {"jet_format", 2, Format, true},
    {"jet_isnumeric", 1, IsNumeric, true},
    {"jet_isdate", 1, IsDate, true},
};

} // namespace

void RegisterJetFunctions(sqlite3* connection)
{
    for (const auto& f : kScalars) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(connection, f.name, f.argc, flags, nullptr, f.function, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(connection, "jet_single", 1, SQLITE_UTF8, nullptr, nullptr, SingleStep, SingleFinal, nullptr);
    sqlite3_create_function_v2(connection, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, FirstStep, PickFinal, nullptr);
    sqlite3_create_function_v2(connection, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, LastStep, PickFinal, nullptr);
    sqlite3_create_function_v2(connection, "jet_stdev", 1, SQLITE_UTF8, nullptr, nullptr, SpreadStep, SpreadFinal<true, true>, nullptr);
    sqlite3_create_function_v2(connection, "jet_stdevp", 1, SQLITE_UTF8, nullptr, nullptr, SpreadStep, SpreadFinal<false, true>, nullptr);
    sqlite3_create_function_v2(connection, "jet_var", 1, SQLITE_UTF8, nullptr, nullptr, SpreadStep, SpreadFinal<true, false>, nullptr);
    sqlite3_create_function_v2(connection, "jet_varp", 1, SQLITE_UTF8, nullptr, nullptr, SpreadStep, SpreadFinal<false, false>, nullptr);
    sqlite3_create_collation_v2(connection, "JETTEXT", SQLITE_UTF8, nullptr, CollateJetText, nullptr);
}

} // namespace db
