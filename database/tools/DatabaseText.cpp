/*
 * Turns the text sources of a database into statements, rows and records, and single values into
 * Jet literals. The readers cut their text with Lines, skip blank lines and those starting with
 * '#', and return fields in which nullopt stands for Null. MergeKeyed joins keyed rows from
 * several sources, and ToJetLiteral later writes one value for the type of its column. Nothing is
 * kept between calls, and malformed input ends in a std::runtime_error.
 */
#include "database/tools/DatabaseText.h"

#include <clocale>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/ole/DateTime.h"

namespace dbtext {

namespace {

// Drops the '\r' of Windows line ends, since the text may have been read in binary mode. A newline
// at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Gives at least one field, even for an empty line, so callers may read fields[0] unchecked. Two
// tabs in a row, or one at the end, give an empty field.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Reads left to right and consumes an escape as a pair, so two backslashes followed by n give one
// backslash and an n, not a line break. A backslash before any other character, or at the end,
// stays as it is.
std::string Unescape(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 1 < field.size())
        {
            const char next = field[i + 1];
            if (next == 'n') { out += '\n'; ++i; continue; }
            if (next == 't') { out += '\t'; ++i; continue; }
            if (next == '\\') { out += '\\'; ++i; continue; }
        }
        out += field[i];
    }
    return out;
}

bool IsComment(const std::string& line) { return !line.empty() && line[0] == '#'; }

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

double ParseNumber(const std::string& text)
{
    // strtod follows the C locale, which the tool never changes; a comma is not a decimal point.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12x" stops at the x and an empty text does not move end at
    // all, so both throw.
    if (end == text.c_str() || *end != '\0')
        throw std::runtime_error("not a number: " + text);
    return value;
}

} // namespace

// Only a line whose first non-blank characters are "--" is dropped; a "--" after other text stays,
// so one inside a string literal is not cut.
std::string StripComments(const std::string& text)
{
    std::string out;
    for (const auto& line : Lines(text))
    {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "--") == 0)
            continue;
        out += line;
        out += '\n';
    }
    return out;
}

// A semicolon ends a statement only as the last non-blank character of its line; one in mid-line
// stays part of the text. The last statement may do without it.
std::vector<std::string> SplitStatements(const std::string& text)
{
    std::vector<std::string> statements;
    std::string current;
    for (const auto& line : Lines(StripComments(text)))
    {
        current += line;
        current += '\n';
        const size_t last = line.find_last_not_of(" \t");
        if (last != std::string::npos && line[last] == ';')
        {
            // Cuts the semicolon together with the blanks and the newline behind it; a lone
            // semicolon leaves nothing and is not kept.
            current.erase(current.find_last_of(';'));
            if (!IsBlank(current))
                statements.push_back(current);
            current.clear();
        }
    }
    if (!IsBlank(current))
        statements.push_back(current);
    return statements;
}

Rows ReadTable(const std::string& text)
{
    Rows rows;
    for (const auto& line : Lines(text))
    {
        if (IsComment(line) || IsBlank(line))
            continue;
        auto fields = SplitTabs(line);
        // The first line that is neither blank nor a comment names the columns.
        if (rows.columns.empty())
        {
            rows.columns = fields;
            continue;
        }
        if (fields.size() > rows.columns.size())
            throw std::runtime_error("more fields than columns in: " + line);
        std::vector<std::optional<std::string>> row;
        // Every row gets as many values as there are columns. With three columns, a line holding
        // just "1" gives 1, Null, Null. An empty field is Null too, so a table cannot express an
        // empty string.
        for (size_t i = 0; i < rows.columns.size(); ++i)
        {
            if (i < fields.size() && !fields[i].empty())
                row.emplace_back(Unescape(fields[i]));
            else
                row.emplace_back(std::nullopt);
        }
        rows.values.push_back(std::move(row));
    }
    return rows;
}

Rows ReadConstants(const std::string& text)
{
    Rows rows;
    rows.columns = {"Name", "Value"};
    for (const auto& line : Lines(text))
    {
        if (IsComment(line) || IsBlank(line))
            continue;
        const auto fields = SplitTabs(line);
        // The size test comes first, as front and back need a non-empty string; it also refuses
        // "%%", which has no name inside.
        if (fields[0].size() < 3 || fields[0].front() != '%' || fields[0].back() != '%')
            throw std::runtime_error("a constant's name is written between percent signs: " + line);
        // Unlike in ReadTable, the value is not unescaped, and a missing one becomes an empty
        // string instead of Null.
        rows.values.push_back({fields[0], fields.size() > 1 ? std::optional<std::string>(fields[1])
                                                           : std::optional<std::string>(std::string())});
    }
    return rows;
}

Rows ReadMessages(const std::string& text, const std::string& fileName)
{
    Rows rows;
    rows.columns = {"SysName", "TextRU"};
    for (const auto& line : Lines(text))
    {
        if (IsComment(line) || IsBlank(line))
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            throw std::runtime_error(fileName + ": a message line is key<TAB>text: " + line);
        // Only the first tab separates, so further tabs and backslashes remain in the message as
        // written.
        rows.values.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return rows;
}

// The rows need a key in the first column, which is dereferenced unchecked, and a text in the
// second. Keys differing in case count as different.
void MergeKeyed(Rows& all, const Rows& more, const std::string& source)
{
    if (all.columns.empty())
        all.columns = more.columns;
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < all.values.size(); ++i)
        index[*all.values[i][0]] = i;
    for (const auto& row : more.values)
    {
        const auto found = index.find(*row[0]);
        if (found == index.end())
        {
            // Taken before the push, the size is the new row's position. Indexing it at once also
            // checks repeats within the same source.
            index[*row[0]] = all.values.size();
            all.values.push_back(row);
        }
        else if (all.values[found->second][1] != row[1])
        {
            throw std::runtime_error(source + ": key " + *row[0] + " is given twice with different texts");
        }
    }
}

// Takes no Null; the caller writes that itself. The result goes into the SQL as it stands.
std::string ToJetLiteral(const std::string& text, db::FieldType type)
{
    switch (type)
    {
    case db::FieldType::Boolean:
        if (text == "True" || text == "TRUE" || text == "-1" || text == "1")
            return "True";
        if (text == "False" || text == "FALSE" || text == "0")
            return "False";
        throw std::runtime_error("not a Yes/No value: " + text);
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    {
        const double value = ParseNumber(text);
        // The cast drops any fraction, so 2.5 differs from 2 and is refused, while "2.0" passes
        // and is returned as written.
        if (value != static_cast<double>(static_cast<long long>(value)))
            throw std::runtime_error("not a whole number: " + text);
        return text;
    }
    case db::FieldType::Single:
    case db::FieldType::Double:
    case db::FieldType::Currency:
        ParseNumber(text);
        return text;
    case db::FieldType::Date:
    {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        // The time may be left out, its parts then staying 0. Jet literals put the month first:
        // "2024-03-05" reads three numbers and gives #3/5/2024 0:0:0#.
        const int read = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
        if (read < 3 || !ole::DateTime(y, mo, d, h, mi, s).IsValid())
            throw std::runtime_error("not a date (yyyy-mm-dd hh:mm:ss): " + text);
        char literal[64];
        std::snprintf(literal, sizeof literal, "#%d/%d/%d %d:%d:%d#", mo, d, y, h, mi, s);
        return literal;
    }
    default:
    {
        std::string quoted = "'";
        // An apostrophe inside the text is doubled so that it does not end the literal: O'Neil
        // becomes 'O''Neil'.
        for (const char c : text)
        {
            quoted += c;
            if (c == '\'')
                quoted += '\'';
        }
        return quoted + "'";
    }
    }
}

// A "[Table]" line opens a record and the "Column: value" lines below fill it. Block names hold
// for the whole text, so a later record can reuse a block, but only one that stands above it.
std::vector<Record> ReadRecords(const std::string& text, const std::string& fileName)
{
    std::vector<Record> records;
    std::map<std::string, std::string> blocks; // the named fields of several lines
    const std::vector<std::string> lines = Lines(text);
    auto fail = [&](size_t index, const std::string& why) {
        throw std::runtime_error(fileName + ":" + std::to_string(index + 1) + ": " + why);
    };
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (IsComment(line) || IsBlank(line))
            continue;
        if (line.front() == '[')
        {
            if (line.back() != ']' || line.size() < 3)
                fail(i, "a row starts with [Table]: " + line);
            records.push_back(Record{line.substr(1, line.size() - 2), static_cast<int>(i + 1), {}});
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            fail(i, "a field is Column: value: " + line);
        if (records.empty())
            fail(i, "a field before the first [Table]");
        const std::string column = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // Just the one space after the colon is dropped; further spaces belong to the value.
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        Record& record = records.back();
        for (const auto& field : record.fields)
            if (field.first == column)
                fail(i, "the field " + column + " is given twice");
        // A reference to a named block, as in "<<< Query >>>", where 13 characters less 8 leave
        // "Query". It is tested before the opening form, which begins alike. The length test keeps
        // the two marks from sharing one space.
        if (value.size() > 7 && value.compare(0, 4, "<<< ") == 0 && value.compare(value.size() - 4, 4, " >>>") == 0)
        {
            const auto named = blocks.find(value.substr(4, value.size() - 8));
            if (named == blocks.end())
                fail(i, "no field of several lines above is named " + value.substr(4, value.size() - 8));
            record.fields.emplace_back(column, named->second);
            continue;
        }
        if (value == "<<<" || value.compare(0, 4, "<<< ") == 0)
        {
            // Lines up to a bare ">>>" are taken as they are, '#' and blank ones included, and
            // joined without a final newline.
            size_t k = i + 1;
            std::string block;
            for (; k < lines.size() && lines[k] != ">>>"; ++k)
                block += (k > i + 1 ? "\n" : "") + lines[k];
            if (k == lines.size())
                fail(i, "the field " + column + " has no closing >>>");
            if (value != "<<<" && !blocks.emplace(value.substr(4), block).second)
                fail(i, "a field of several lines above is named " + value.substr(4) + " already");
            record.fields.emplace_back(column, block);
            // The loop's own increment then steps past the closing line.
            i = k;
            continue;
        }
        // Nothing after the colon means Null, whereas an empty block gives an empty string.
        if (value.empty())
            record.fields.emplace_back(column, std::nullopt);
        else
            record.fields.emplace_back(column, value);
    }
    return records;
}

} // namespace dbtext
