#include "platform/db/jet/JetFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/db/jet/JetDate.h"

namespace db::jet {

namespace {

const char* const kMonthNames[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль",
                                   "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const kMonthGenitive[] = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                      "августа", "сентября", "октября", "ноября", "декабря"};
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен",
                                   "окт", "ноя", "дек"};
const char* const kDayNames[] = {"воскресенье", "понедельник", "вторник", "среда", "четверг",
                                 "пятница", "суббота"};
const char* const kDayShort[] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};

std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string TwoDigits(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// Splits a pattern into its ';' sections, leaving quoted text and escapes alone.
std::vector<std::string> Sections(const std::string& pattern)
{
    std::vector<std::string> out(1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            out.back() += pattern.substr(i, 2);
            ++i;
        } else if (c == '"') {
            size_t close = pattern.find('"', i + 1);
            if (close == std::string::npos)
                close = pattern.size() - 1;
            out.back() += pattern.substr(i, close - i + 1);
            i = close;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

struct NumberElement
{
    enum Kind { Zero, Hash, Point, Literal, Exponent } kind;
    std::string text; // Literal; Exponent: "E+" / "E-" / "e+" / "e-"
    int exponentDigits = 0;
};

std::string Group(const std::string& digits)
{
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out;
}

// The digits of |value| × 10^places rounded half away from zero, worked on the value's 15
// significant decimal digits as the original formatter did, so that 2.675 shows as 2.68 although
// its binary form lies a little below.
std::string RoundedDigits(double value, int places)
{
    value = std::fabs(value);
    if (!std::isfinite(value))
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string significant;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            significant += *p;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    long cut = static_cast<long>(exponent) + 1 + places; // digits kept before rounding
    std::string out;
    bool carry = false;
    if (cut < 0) {
        out = "0";
    } else if (cut >= static_cast<long>(significant.size())) {
        out = significant + std::string(static_cast<size_t>(cut) - significant.size(), '0');
    } else {
        out = significant.substr(0, static_cast<size_t>(cut));
        carry = significant[static_cast<size_t>(cut)] >= '5';
    }
    if (carry) {
        int i = static_cast<int>(out.size()) - 1;
        for (; i >= 0 && out[i] == '9'; --i)
            out[i] = '0';
        if (i >= 0)
            ++out[i];
        else
            out.insert(out.begin(), '1');
    }
    size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

std::string FormatSection(double value, const std::string& section, bool addMinus)
{
    std::vector<NumberElement> elements;
    bool grouping = false;
    bool percent = false;
    bool seenPoint = false;
    bool seenDigit = false;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '0' || c == '#') {
            elements.push_back({c == '0' ? NumberElement::Zero : NumberElement::Hash, "", 0});
            seenDigit = true;
        } else if (c == '.' && !seenPoint) {
            elements.push_back({NumberElement::Point, "", 0});
            seenPoint = true;
        } else if (c == ',') {
            // between digit placeholders of the integer part it asks for thousands separators
            if (seenDigit && !seenPoint && i + 1 < section.size() && (section[i + 1] == '0' || section[i + 1] == '#'))
                grouping = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-') && seenDigit) {
            NumberElement e{NumberElement::Exponent, section.substr(i, 2), 0};
            i += 2;
            while (i < section.size() && (section[i] == '0' || section[i] == '#')) {
                ++e.exponentDigits;
                ++i;
            }
            --i;
            elements.push_back(e);
        } else if (c == '\\' && i + 1 < section.size()) {
            elements.push_back({NumberElement::Literal, section.substr(i + 1, 1), 0});
            // a multi-byte character escaped whole
            size_t j = i + 2;
            while (j < section.size() && (static_cast<unsigned char>(section[j]) & 0xC0) == 0x80)
                elements.back().text += section[j++];
            i = j - 1;
        } else if (c == '"') {
            size_t close = section.find('"', i + 1);
            if (close == std::string::npos)
                close = section.size();
            elements.push_back({NumberElement::Literal, section.substr(i + 1, close - i - 1), 0});
            i = close;
        } else {
            if (c == '%')
                percent = true;
            elements.push_back({NumberElement::Literal, std::string(1, c), 0});
        }
    }
    if (percent)
        value *= 100.0;
    bool negative = value < 0;
    value = std::fabs(value);

    size_t pointIndex = elements.size();
    size_t exponentIndex = elements.size();
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].kind == NumberElement::Point && pointIndex == elements.size())
            pointIndex = i;
        if (elements[i].kind == NumberElement::Exponent && exponentIndex == elements.size())
            exponentIndex = i;
    }
    size_t fractionEnd = exponentIndex;
    int integerPlaces = 0, fractionPlaces = 0;
    for (size_t i = 0; i < fractionEnd; ++i) {
        bool digit = elements[i].kind == NumberElement::Zero || elements[i].kind == NumberElement::Hash;
        if (!digit)
            continue;
        if (i < pointIndex)
            ++integerPlaces;
        else
            ++fractionPlaces;
    }

    int exponent = 0;
    if (exponentIndex < elements.size() && value != 0) {
        int lead = integerPlaces > 0 ? integerPlaces : 1;
        exponent = static_cast<int>(std::floor(std::log10(value))) - (lead - 1);
        value /= std::pow(10.0, exponent);
        double check = std::round(value * std::pow(10.0, fractionPlaces)) / std::pow(10.0, fractionPlaces);
        if (check >= std::pow(10.0, lead)) {
            ++exponent;
            value /= 10.0;
        }
    }

    std::string digits = RoundedDigits(value, fractionPlaces);
    if (static_cast<int>(digits.size()) <= fractionPlaces)
        digits = std::string(fractionPlaces + 1 - digits.size(), '0') + digits;
    std::string integerDigits = digits.substr(0, digits.size() - fractionPlaces);
    std::string fractionDigits = digits.substr(digits.size() - fractionPlaces);
    bool allZero = digits.find_first_not_of('0') == std::string::npos;
    if (integerDigits == "0")
        integerDigits.clear();

    // The integer part: digits fill the placeholders from the right, the leftmost takes the rest.
    std::vector<std::string> shown(elements.size());
    std::string orphanDigits; // integer digits of a pattern with no integer placeholder
    size_t orphanAt = 0;
    if (grouping) {
        int zeros = 0;
        for (size_t i = 0; i < pointIndex && i < fractionEnd; ++i)
            if (elements[i].kind == NumberElement::Zero)
                ++zeros;
        std::string d = integerDigits;
        if (static_cast<int>(d.size()) < zeros)
            d = std::string(zeros - d.size(), '0') + d;
        bool placed = false;
        for (size_t i = 0; i < pointIndex && i < fractionEnd; ++i) {
            auto k = elements[i].kind;
            if (k == NumberElement::Zero || k == NumberElement::Hash) {
                if (!placed)
                    shown[i] = Group(d);
                placed = true;
            } else if (!placed) {
                shown[i] = elements[i].text;
            }
        }
    } else {
        std::string remaining = integerDigits;
        size_t last = std::min(pointIndex, fractionEnd);
        int firstPlaceholder = -1;
        for (size_t i = 0; i < last; ++i)
            if (elements[i].kind == NumberElement::Zero || elements[i].kind == NumberElement::Hash) {
                firstPlaceholder = static_cast<int>(i);
                break;
            }
        for (size_t j = last; j-- > 0;) {
            const auto& e = elements[j];
            if (e.kind == NumberElement::Zero || e.kind == NumberElement::Hash) {
                if (static_cast<int>(j) == firstPlaceholder) {
                    shown[j] = remaining.empty() ? (e.kind == NumberElement::Zero ? "0" : "") : remaining;
                    remaining.clear();
                } else if (!remaining.empty()) {
                    shown[j] = remaining.substr(remaining.size() - 1);
                    remaining.pop_back();
                } else {
                    shown[j] = e.kind == NumberElement::Zero ? "0" : "";
                }
            } else {
                shown[j] = e.text;
            }
        }
        if (firstPlaceholder < 0 && !remaining.empty())
            orphanDigits = remaining;
        orphanAt = last;
    }

    // The fraction part: left to right; '#' places drop trailing zeros.
    if (pointIndex < elements.size()) {
        shown[pointIndex] = ".";
        size_t k = 0;
        std::vector<size_t> placeIndex;
        for (size_t i = pointIndex + 1; i < fractionEnd; ++i) {
            const auto& e = elements[i];
            if (e.kind == NumberElement::Zero || e.kind == NumberElement::Hash) {
                shown[i] = std::string(1, fractionDigits[k++]);
                placeIndex.push_back(i);
            } else {
                shown[i] = e.text;
            }
        }
        for (size_t p = placeIndex.size(); p-- > 0;) {
            size_t i = placeIndex[p];
            if (elements[i].kind == NumberElement::Hash && shown[i] == "0")
                shown[i].clear();
            else
                break;
        }
    }
    if (exponentIndex < elements.size()) {
        const auto& e = elements[exponentIndex];
        std::string sign = exponent < 0 ? "-" : (e.text[1] == '+' ? "+" : "");
        std::string ed = std::to_string(std::abs(exponent));
        if (static_cast<int>(ed.size()) < e.exponentDigits)
            ed = std::string(e.exponentDigits - ed.size(), '0') + ed;
        shown[exponentIndex] = std::string(1, e.text[0]) + sign + ed;
        for (size_t i = exponentIndex + 1; i < elements.size(); ++i)
            shown[i] = elements[i].text;
    }
    std::string out;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i == orphanAt)
            out += orphanDigits;
        out += shown[i];
    }
    if (orphanAt >= shown.size())
        out += orphanDigits;
    if (negative && addMinus && !allZero)
        out = "-" + out;
    return out;
}

struct DateToken
{
    enum Kind { Literal, Day, Weekday, Week, Month, Quarter, DayOfYear, Year2, Year4, Hour, Minute, Second, AmPm, ShortDate, LongDate, LongTime, General } kind;
    int width = 1;
    std::string text;
};

bool StartsWithNoCase(const std::string& s, size_t i, const char* word)
{
    for (size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != std::tolower(static_cast<unsigned char>(word[k])))
            return false;
    return true;
}

std::vector<DateToken> TokenizeDate(const std::string& p)
{
    std::vector<DateToken> tokens;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto run = [&](char letter) {
            size_t j = i;
            while (j < p.size() && std::tolower(static_cast<unsigned char>(p[j])) == letter)
                ++j;
            int n = static_cast<int>(j - i);
            i = j;
            return n;
        };
        if (c == '\\' && i + 1 < p.size()) {
            size_t j = i + 2;
            while (j < p.size() && (static_cast<unsigned char>(p[j]) & 0xC0) == 0x80)
                ++j;
            tokens.push_back({DateToken::Literal, 1, p.substr(i + 1, j - i - 1)});
            i = j;
        } else if (c == '"') {
            size_t close = p.find('"', i + 1);
            if (close == std::string::npos)
                close = p.size();
            tokens.push_back({DateToken::Literal, 1, p.substr(i + 1, close - i - 1)});
            i = close + 1;
        } else if (StartsWithNoCase(p, i, "am/pm")) {
            tokens.push_back({DateToken::AmPm, 5, p.substr(i, 5)});
            i += 5;
        } else if (StartsWithNoCase(p, i, "a/p")) {
            tokens.push_back({DateToken::AmPm, 3, p.substr(i, 3)});
            i += 3;
        } else if (StartsWithNoCase(p, i, "ampm")) {
            tokens.push_back({DateToken::AmPm, 4, "AM/PM"});
            i += 4;
        } else if (lc == 'd') {
            int n = run('d');
            if (n <= 2) tokens.push_back({DateToken::Day, n, ""});
            else if (n <= 4) tokens.push_back({DateToken::Weekday, n, ""});
            else if (n == 5) tokens.push_back({DateToken::ShortDate, n, ""});
            else tokens.push_back({DateToken::LongDate, n, ""});
        } else if (lc == 'w') {
            int n = run('w');
            tokens.push_back({n >= 2 ? DateToken::Week : DateToken::Weekday, n >= 2 ? 2 : 0, ""});
        } else if (lc == 'm') {
            tokens.push_back({DateToken::Month, std::min(run('m'), 4), ""});
        } else if (lc == 'q') {
            run('q');
            tokens.push_back({DateToken::Quarter, 1, ""});
        } else if (lc == 'y') {
            int n = run('y');
            if (n == 1) tokens.push_back({DateToken::DayOfYear, 1, ""});
            else if (n < 4) tokens.push_back({DateToken::Year2, 2, ""});
            else tokens.push_back({DateToken::Year4, 4, ""});
        } else if (lc == 'h') {
            tokens.push_back({DateToken::Hour, std::min(run('h'), 2), ""});
        } else if (lc == 'n') {
            tokens.push_back({DateToken::Minute, std::min(run('n'), 2), ""});
        } else if (lc == 's') {
            tokens.push_back({DateToken::Second, std::min(run('s'), 2), ""});
        } else if (lc == 't' && StartsWithNoCase(p, i, "ttttt")) {
            i += 5;
            tokens.push_back({DateToken::LongTime, 1, ""});
        } else if (lc == 'c') {
            ++i;
            tokens.push_back({DateToken::General, 1, ""});
        } else if (c == '/') {
            ++i;
            tokens.push_back({DateToken::Literal, 1, "."});
        } else {
            size_t j = i + 1;
            while (j < p.size() && (static_cast<unsigned char>(p[j]) & 0xC0) == 0x80)
                ++j;
            tokens.push_back({DateToken::Literal, 1, p.substr(i, j - i)});
            i = j;
        }
    }
    // m right after an hour, or right before seconds, is minutes
    int lastTime = -1;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == DateToken::Literal)
            continue;
        if (tokens[k].kind == DateToken::Month && tokens[k].width <= 2) {
            bool afterHour = lastTime >= 0 && tokens[lastTime].kind == DateToken::Hour;
            bool beforeSecond = false;
            for (size_t j = k + 1; j < tokens.size(); ++j) {
                if (tokens[j].kind == DateToken::Literal)
                    continue;
                beforeSecond = tokens[j].kind == DateToken::Second;
                break;
            }
            if (afterHour || beforeSecond)
                tokens[k].kind = DateToken::Minute;
        }
        lastTime = static_cast<int>(k);
    }
    return tokens;
}

int WeekOfYear(const DateParts& parts)
{
    // weeks begin on Sunday; week 1 holds 1 January
    long jan1 = DaySerial(parts.year, 1, 1);
    int jan1Weekday = static_cast<int>(((jan1 % 7) + 7 + 6) % 7) + 1;
    return (parts.dayOfYear - 1 + (jan1Weekday - 1)) / 7 + 1;
}

std::string GeneralDate(double oleDays)
{
    DateParts parts;
    if (!SplitDate(oleDays, parts))
        return NumberText(oleDays);
    std::string date = TwoDigits(parts.day) + "." + TwoDigits(parts.month) + "." + std::to_string(parts.year);
    std::string time = std::to_string(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
    bool hasTime = parts.hour || parts.minute || parts.second;
    bool hasDate = std::trunc(oleDays) != 0;
    if (!hasDate && hasTime)
        return time;
    return hasTime ? date + " " + time : date;
}

} // namespace

std::string NumberText(double value)
{
    if (value == 0)
        return "0";
    char buffer[64];
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    size_t e = text.find('e');
    if (e != std::string::npos) {
        // 1.5e+20 → 1.5E+20, as the original engine wrote it
        std::string mantissa = text.substr(0, e);
        int exponent = std::atoi(text.c_str() + e + 1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return mantissa + eb;
    }
    return text;
}

std::string ResolveNamedFormat(const std::string& pattern, bool& isGeneralDate)
{
    isGeneralDate = false;
    std::string name = Lower(pattern);
    if (name == "general number") return "";
    if (name == "currency") return "#,##0.00";
    if (name == "fixed") return "0.00";
    if (name == "standard") return "#,##0.00";
    if (name == "percent") return "0.00%";
    if (name == "scientific") return "0.00E+00";
    if (name == "general date") { isGeneralDate = true; return "c"; }
    if (name == "long date") return "dddddd";
    if (name == "medium date") return "dd-mmm-yy";
    if (name == "short date") return "ddddd";
    if (name == "long time") return "ttttt";
    if (name == "medium time") return "hh:nn";
    if (name == "short time") return "hh:nn";
    return pattern;
}

bool IsDatePattern(const std::string& pattern)
{
    bool dateLetter = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\') { ++i; continue; }
        if (c == '"') {
            size_t close = pattern.find('"', i + 1);
            if (close == std::string::npos)
                break;
            i = close;
            continue;
        }
        if (c == '0' || c == '#')
            return false;
        if (std::strchr("dDmMyYhHnNsSwWqQcCtT", c) || StartsWithNoCase(pattern, i, "am/pm") || StartsWithNoCase(pattern, i, "a/p"))
            dateLetter = true;
    }
    return dateLetter;
}

std::string FormatNumber(double value, const std::string& pattern)
{
    if (pattern.empty())
        return NumberText(value);
    std::vector<std::string> sections = Sections(pattern);
    if (value < 0 && sections.size() >= 2 && !sections[1].empty())
        return FormatSection(-value, sections[1], false);
    if (value == 0 && sections.size() >= 3 && !sections[2].empty())
        return FormatSection(0, sections[2], false);
    return FormatSection(value, sections[0], true);
}

std::string FormatDate(double oleDays, const std::string& pattern)
{
    DateParts parts;
    if (!SplitDate(oleDays, parts))
        return NumberText(oleDays);
    std::vector<DateToken> tokens = TokenizeDate(pattern);
    bool twelveHour = false;
    for (const auto& t : tokens)
        if (t.kind == DateToken::AmPm)
            twelveHour = true;
    std::string out;
    for (const auto& t : tokens) {
        switch (t.kind) {
        case DateToken::Literal: out += t.text; break;
        case DateToken::Day: out += t.width == 2 ? TwoDigits(parts.day) : std::to_string(parts.day); break;
        case DateToken::Weekday:
            if (t.width == 0) out += std::to_string(parts.dayOfWeek);
            else out += t.width == 3 ? kDayShort[parts.dayOfWeek - 1] : kDayNames[parts.dayOfWeek - 1];
            break;
        case DateToken::Week: out += std::to_string(WeekOfYear(parts)); break;
        case DateToken::Month:
            if (t.width == 1) out += std::to_string(parts.month);
            else if (t.width == 2) out += TwoDigits(parts.month);
            else if (t.width == 3) out += kMonthShort[parts.month - 1];
            else out += kMonthNames[parts.month - 1];
            break;
        case DateToken::Quarter: out += std::to_string((parts.month - 1) / 3 + 1); break;
        case DateToken::DayOfYear: out += std::to_string(parts.dayOfYear); break;
        case DateToken::Year2: out += TwoDigits(parts.year % 100); break;
        case DateToken::Year4: out += std::to_string(parts.year); break;
        case DateToken::Hour: {
            int h = parts.hour;
            if (twelveHour) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += t.width == 2 ? TwoDigits(h) : std::to_string(h);
            break;
        }
        case DateToken::Minute: out += t.width == 2 ? TwoDigits(parts.minute) : std::to_string(parts.minute); break;
        case DateToken::Second: out += t.width == 2 ? TwoDigits(parts.second) : std::to_string(parts.second); break;
        case DateToken::AmPm: {
            bool pm = parts.hour >= 12;
            if (t.width == 3) {
                bool upper = std::isupper(static_cast<unsigned char>(t.text[0]));
                out += pm ? (upper ? "P" : "p") : (upper ? "A" : "a");
            } else {
                bool upper = std::isupper(static_cast<unsigned char>(t.text[0]));
                out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
            }
            break;
        }
        case DateToken::ShortDate:
            out += TwoDigits(parts.day) + "." + TwoDigits(parts.month) + "." + std::to_string(parts.year);
            break;
        case DateToken::LongDate:
            out += std::to_string(parts.day) + " " + kMonthGenitive[parts.month - 1] + " " + std::to_string(parts.year) + " г.";
            break;
        case DateToken::LongTime:
            out += std::to_string(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
            break;
        case DateToken::General: out += GeneralDate(oleDays); break;
        }
    }
    return out;
}

} // namespace db::jet
