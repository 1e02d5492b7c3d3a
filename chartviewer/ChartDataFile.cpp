#include "chartviewer/ChartDataFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
const wxString kWhiteSpace = wxS(" \t\n\v\f\r");
const wxString kFieldSeparators = wxS(";");

// Windows-1251, upper half; 0x98 has no character and becomes U+FFFD.
const wchar_t kCp1251Upper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

wchar_t Cp1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte < 0xC0)
        return kCp1251Upper[byte - 0x80];
    return static_cast<wchar_t>(0x0410 + (byte - 0xC0));
}

bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

std::vector<wxString> SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    size_t start = 0;
    while (start <= text.length())
    {
        size_t end = text.find('\n', start);
        if (end == wxString::npos)
            end = text.length();
        wxString line = text.substr(start, end - start);
        if (!line.empty() && line.Last() == '\r')
            line.RemoveLast();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
} // namespace

void SplitTokens(std::vector<wxString>& array, const wxString& line, const wxString& separators)
{
    size_t pos = 0;
    while (pos < line.length())
    {
        size_t start = line.find_first_not_of(separators, pos);
        if (start == wxString::npos)
            break;
        size_t end = line.find_first_of(separators, start);
        if (end == wxString::npos)
            end = line.length();
        wxString field = line.substr(start, end - start);
        size_t first = field.find_first_not_of(kWhiteSpace);
        if (first == wxString::npos)
            field.clear();
        else
            field = field.substr(first, field.find_last_not_of(kWhiteSpace) - first + 1);
        array.push_back(field);
        pos = end;
    }
}

double ChartTextToNumber(const wxString& field)
{
    size_t i = 0;
    const size_t length = field.length();
    while (i < length && kWhiteSpace.find(field[i]) != wxString::npos)
        ++i;

    bool negative = false;
    if (i < length && (field[i] == '+' || field[i] == '-'))
    {
        negative = field[i] == '-';
        ++i;
    }

    // Take the longest prefix of the form digits [. digits] [e [sign] digits].
    std::string number;
    bool haveDigits = false;
    while (i < length && IsDigit(field[i]))
    {
        number += static_cast<char>(field[i].GetValue());
        haveDigits = true;
        ++i;
    }
    if (i < length && field[i] == '.')
    {
        number += '.';
        ++i;
        while (i < length && IsDigit(field[i]))
        {
            number += static_cast<char>(field[i].GetValue());
            haveDigits = true;
            ++i;
        }
    }
    if (!haveDigits)
        return 0.0;
    if (i < length && (field[i] == 'e' || field[i] == 'E'))
    {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < length && (field[j] == '+' || field[j] == '-'))
            exponent += static_cast<char>(field[j++].GetValue());
        if (j < length && IsDigit(field[j]))
        {
            while (j < length && IsDigit(field[j]))
                exponent += static_cast<char>(field[j++].GetValue());
            number += exponent;
        }
    }

    double value = 0.0;
    const auto result =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

wxString DecodeChartText(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    // A byte-order mark is not part of the title.
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (skip == bytes.size())
        return wxString();
    wxString text = wxString::FromUTF8(bytes.data() + skip, bytes.size() - skip);
    if (!text.empty())
        return text;

    std::wstring wide;
    wide.reserve(bytes.size());
    for (unsigned char byte : bytes)
        wide += Cp1251ToUnicode(byte);
    return wxString(wide);
}

ChartData ParseChartData(const wxString& text)
{
    const std::vector<wxString> lines = SplitLines(text);
    size_t next = 0;
    auto readLine = [&]() { return next < lines.size() ? lines[next++] : wxString(); };

    ChartData data;
    data.title = readLine();
    data.subtitle = readLine();
    SplitTokens(data.categoryLabels, readLine(), kFieldSeparators);

    for (;;)
    {
        ChartStrip strip;
        strip.title = readLine();
        if (strip.title.empty())
            break;
        SplitTokens(strip.seriesNames, readLine(), kFieldSeparators);
        std::vector<wxString> fields;
        SplitTokens(fields, readLine(), kFieldSeparators);

        // The file lists each series' points in turn; the strip keeps them point by point.
        const size_t seriesCount = strip.seriesNames.size();
        strip.values.assign(fields.size(), 0.0);
        const size_t points = seriesCount ? fields.size() / seriesCount : 0;
        size_t k = 0;
        for (size_t s = 0; s < seriesCount; ++s)
        {
            for (size_t p = 0; p < points; ++p, ++k)
            {
                if (!fields[k].empty())
                    strip.values[p * seriesCount + s] = ChartTextToNumber(fields[k]);
            }
        }

        if (!strip.values.empty() && seriesCount > 0)
            data.strips.push_back(std::move(strip));
    }
    return data;
}

bool IsChartDataText(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    for (unsigned char byte : bytes)
    {
        // Text has no control characters but the line ends, tabs and page breaks.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\v' && byte != '\f')
            return false;
        if (byte == 0x7F)
            return false;
    }
    return true;
}

bool ReadChartDataFile(const wxString& path, ChartData& data, wxString& error)
{
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    auto fail = [&](int code) {
        wxString reason;
        switch (code)
        {
        case ENOENT: reason = wxString::FromUTF8("Такого файла нет."); break;
        case EACCES:
        case EPERM: reason = wxString::FromUTF8("Нет прав на чтение файла."); break;
        case EISDIR: reason = wxString::FromUTF8("Это папка, а не файл."); break;
        default: reason = wxString::FromUTF8("Файл не удаётся прочитать."); break;
        }
        error = wxString::Format(wxString::FromUTF8("Не удаётся открыть файл данных диаграммы «%s».\n%s"),
                                 path, reason);
        return false;
    };

    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.fn_str(), "rb"));
    if (!file)
        return fail(errno ? errno : ENOENT);

    std::string bytes;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, count);
    if (std::ferror(file.get()))
        return fail(errno ? errno : EIO);
    if (!IsChartDataText(bytes))
    {
        error = wxString::Format(
            wxString::FromUTF8("Файл «%s» не является файлом данных диаграммы: %s"), path,
            bytes.empty() ? wxString::FromUTF8("он пуст.") : wxString::FromUTF8("в нём не текст."));
        return false;
    }

    data = ParseChartData(DecodeChartText(bytes));
    return true;
}
