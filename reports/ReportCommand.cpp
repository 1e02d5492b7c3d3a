#include "reports/ReportCommand.h"

#include <wx/arrstr.h>
#include <wx/strconv.h>

#include "app/Conversions.h"
#include "app/TextUtils.h"
#include "reports/ReportParamInfo.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

wxString Trimmed(const wxString& text)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return trimmed;
}

// One "Field=value" pair of a criterion, rebuilt; false when it is not one.
bool ParseCriterionPair(const wxString& pair, wxString& rebuilt)
{
    const int equals = pair.Find('=');
    if (equals == wxNOT_FOUND)
        return false;
    wxString field = Trimmed(pair.Left(equals));
    const wxString value = Trimmed(pair.Mid(equals + 1));
    if (field.StartsWith("[") && field.EndsWith("]"))
        field = field.Mid(1, field.length() - 2);
    if (!IsPlainSqlName(field))
        return false;
    int number = 0;
    if (ParseWholeInt(value, number))
    {
        rebuilt = field + "=" + IntToText(number);
        return true;
    }
    if (value.length() >= 2 && (value[0] == '\'' || value[0] == '"') && value.Last() == value[0])
    {
        const wxString quote(value[0]);
        wxString inner = value.Mid(1, value.length() - 2);
        // A lone quote of the kind inside would have ended the text.
        wxString rest = inner;
        rest.Replace(quote + quote, wxString());
        if (rest.Contains(quote))
            return false;
        inner.Replace(quote + quote, quote);
        rebuilt = field + "=" + QuoteSqlText(inner);
        return true;
    }
    return false;
}

} // namespace

bool SplitReportCommand(const wxString& text, ReportCommandText& command)
{
    const int open = text.Find('(');
    if (text.empty() || open == wxNOT_FOUND)
        return false;
    command.name = text.Left(open);
    const int close = text.Find(')', true);
    command.rawArguments = close != wxNOT_FOUND && close > open ? text.Mid(open + 1, close - open - 1) : wxString();
    return true;
}

std::vector<wxString> SplitReportArguments(const wxString& rawArguments)
{
    std::vector<wxString> arguments;
    SplitQuotedToStringArray(arguments, rawArguments, ",");
    return arguments;
}

bool HasCommandModifier(const wxString& name, const char* modifier)
{
    return name.Contains(modifier);
}

wxString UrlDecode(const wxString& text)
{
    const std::string in = text.utf8_string();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        const char c = in[i];
        if (c == '+')
            out += ' ';
        else if (c == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0)
        {
            const int high = HexValue(in[i + 1]);
            const int low = HexValue(in[i + 2]);
            out += static_cast<char>(low >= 0 ? high * 16 + low : high);
            i += 2;
        }
        else
            out += c;
    }
    const wxString decoded = wxString::FromUTF8(out.data(), out.size());
    if (!decoded.empty() || out.empty())
        return decoded;
    return wxString(out.data(), wxCSConv("windows-1251"), out.size());
}

ReportFormValues ParseFormData(const wxString& body, const std::function<void(const wxString& part)>& badPart)
{
    ReportFormValues values;
    for (const wxString& part : wxSplit(body, '&', '\0'))
    {
        if (part.empty())
            continue;
        const int equals = part.Find('=');
        if (equals == wxNOT_FOUND)
        {
            if (badPart)
                badPart(part);
            continue;
        }
        const wxString name = UrlDecode(part.Left(equals));
        const wxString value = UrlDecode(part.Mid(equals + 1));
        const auto found = values.find(name);
        if (found == values.end())
            values.emplace(name, value);
        else
            found->second += "," + value;
    }
    return values;
}

bool ParseIdArgument(const wxString& text, int& value)
{
    return ParseWholeInt(text, value);
}

bool ParseBoolArgument(const wxString& text, bool& value)
{
    const wxString trimmed = Trimmed(text);
    if (trimmed.IsSameAs("True", false) || trimmed == "-1" || trimmed == "1")
        value = true;
    else if (trimmed.IsSameAs("False", false) || trimmed == "0")
        value = false;
    else
        return false;
    return true;
}

bool ParseDateLiteralArgument(const wxString& text, ole::DateTime& date)
{
    const wxString trimmed = Trimmed(text);
    if (trimmed.length() < 7 || !trimmed.StartsWith("#") || !trimmed.EndsWith("#"))
        return false;
    const wxArrayString parts = wxSplit(trimmed.Mid(1, trimmed.length() - 2), '/', '\0');
    if (parts.size() != 3)
        return false;
    int numbers[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
    {
        const wxString& part = parts[i];
        if (part.empty() || part.length() > 4)
            return false;
        for (wxUniChar c : part)
            if (!IsAsciiDigit(c))
                return false;
        numbers[i] = TextToInt(part);
    }
    const ole::DateTime read(numbers[2], numbers[0], numbers[1]);
    if (!read.IsValid() || read.GetYear() != numbers[2] || read.GetMonth() != numbers[0] || read.GetDay() != numbers[1])
        return false;
    date = read;
    return true;
}

bool ParseCompactDateTimeArgument(const wxString& text, ole::DateTime& dateTime)
{
    const wxString trimmed = Trimmed(text);
    // The card takes the time to the minute too: the seconds may be left out.
    if (trimmed.length() != 14 && trimmed.length() != 12)
        return false;
    for (wxUniChar c : trimmed)
        if (!IsAsciiDigit(c))
            return false;
    auto part = [&](size_t start, size_t count) { return TextToInt(trimmed.Mid(start, count)); };
    const int second = trimmed.length() == 14 ? part(12, 2) : 0;
    const ole::DateTime read(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), second);
    if (!read.IsValid() || read.GetYear() != part(0, 4) || read.GetMonth() != part(4, 2) ||
        read.GetDay() != part(6, 2) || read.GetHour() != part(8, 2) || read.GetMinute() != part(10, 2) ||
        read.GetSecond() != second)
        return false;
    dateTime = read;
    return true;
}

bool ParseRecordCriterionArgument(const wxString& text, wxString& criterion)
{
    // Split at the word AND outside quotes.
    std::vector<wxString> pairs;
    wxString current;
    wxUniChar quote = 0;
    const wxString upper = text.Upper();
    for (size_t i = 0; i < text.length(); ++i)
    {
        const wxUniChar c = text[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            current += c;
            continue;
        }
        if (c == '\'' || c == '"')
        {
            quote = c;
            current += c;
            continue;
        }
        const bool wordStart = i == 0 || text[i - 1] == ' ';
        if (wordStart && upper.Mid(i, 4) == "AND " && i > 0)
        {
            pairs.push_back(current);
            current.clear();
            i += 3;
            continue;
        }
        current += c;
    }
    if (quote != 0)
        return false;
    pairs.push_back(current);

    wxString rebuilt;
    for (const wxString& pair : pairs)
    {
        wxString one;
        if (!ParseCriterionPair(pair, one))
            return false;
        rebuilt += (rebuilt.empty() ? "" : " AND ") + one;
    }
    criterion = rebuilt;
    return true;
}

bool IsPlainSqlName(const wxString& text)
{
    if (text.empty() || IsAsciiDigit(text[0]) || text.length() > 64)
        return false;
    for (wxUniChar c : text)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_')
            return false;
    return true;
}
