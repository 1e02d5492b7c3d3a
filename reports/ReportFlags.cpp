#include "reports/ReportFlags.h"

#include <array>
#include <set>

#include <wx/arrstr.h>

#include "app/Conversions.h"
#include "platform/db/Recordset.h"

namespace {

unsigned StyleBit(wxUniChar letter)
{
    switch (letter.GetValue())
    {
    case 'T': return TS_TABLE;
    case 'C': return TS_CHILDREN;
    case 'E': return TS_REPEAT_HEADER;
    case 'V': return TS_VERTICAL;
    case 'B': return TS_CROSS;
    case 'L': return TS_LIST;
    case 'S': return TS_SPANS;
    case 'P': return TS_SEPARATOR;
    case 'R': return TS_CONDITION;
    case 'I': return TS_CELL_CHILDREN;
    case 'H': return TS_NO_HEADING;
    case 'A': return TS_TABS;
    case 'D': return TS_BAR_CHART;
    case 'N': return TS_NO_HEADER;
    case 'G': return TS_CHART_FILE;
    case 'W': return TS_WORDS;
    case 'Q': return TS_ACTION;
    case 'X': return TS_COMMANDS;
    case 'K': return TS_HANDLER;
    case 'U': return TS_MARKUP;
    default: return 0;
    }
}

unsigned ColumnBit(wxUniChar letter)
{
    switch (letter.GetValue())
    {
    case 'L': return CF_LEFT;
    case 'R': return CF_RIGHT;
    case 'C': return CF_CENTER;
    case 'G': return CF_GROUP;
    case 'H': return CF_HEADING;
    case 'V': return CF_ROW;
    case 'B': return CF_VALUE;
    case 'T': return CF_VERTICAL;
    case 'S': return CF_SUMMARY;
    case 'K': return CF_KEY;
    case 'D': return CF_BAR_VALUE;
    case 'M': return CF_BAR_MAX;
    case 'I': return CF_CHILD;
    case 'F': return CF_BREAKS;
    case 'U': return CF_MARKUP;
    default: return 0;
    }
}

} // namespace

unsigned ParseTableStyleFlags(const wxString& text)
{
    unsigned flags = 0;
    for (wxUniChar c : text)
        flags |= StyleBit(c);
    return flags;
}

std::vector<unsigned> ParseColumnFlags(const wxString& text, int count)
{
    std::vector<unsigned> flags(count > 0 ? count : 0, 0u);
    int column = 0;
    for (wxUniChar c : text)
    {
        if (c == ',' || c == '|')
            ++column;
        else if (column < count)
            flags[column] |= ColumnBit(c);
    }
    return flags;
}

std::vector<wxString> SplitTrimmedList(const wxString& text)
{
    std::vector<wxString> items;
    for (wxString item : wxSplit(text, ',', '\0'))
    {
        item.Trim(true).Trim(false);
        if (!item.empty())
            items.push_back(item);
    }
    return items;
}

int FindStringInArray(const wxString& text, const std::vector<wxString>& array)
{
    for (size_t i = 0; i < array.size(); ++i)
        if (array[i] == text)
            return static_cast<int>(i);
    return -1;
}

int CompareTextItems(const wxString& a, const wxString& b)
{
    // UTF-8 bytes compare in the order of their character codes.
    const int result = a.utf8_string().compare(b.utf8_string());
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

wxString BlankIfNotEmpty(const wxString& text)
{
    return text.empty() ? wxString() : wxString(" ");
}

wxString GetRowColour(int n)
{
    static const char* const colours[] = {"#FFAEAE", "#CACAFF", "#CCFFCC", "#FFD7AE", "#FFFFC4"};
    return colours[((n % 5) + 5) % 5];
}

void GetDistinctColumnValues(std::vector<wxString>& values, db::Recordset& recordset, int column,
                             const wxString& filter)
{
    if (recordset.IsBOF() && recordset.IsEOF())
        return;
    std::set<wxString> seen;
    auto take = [&] {
        const wxString text = VariantToText(recordset.GetFieldValue(column));
        if (seen.insert(text).second)
            values.push_back(text);
    };
    if (filter.empty())
    {
        for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext())
            take();
        return;
    }
    for (bool found = recordset.FindFirst(filter); found; found = recordset.FindNext(filter))
        take();
}

wxString HtmlEscape(const wxString& text)
{
    if (text.find_first_of("&<>\"'") == wxString::npos)
        return text;
    wxString out;
    out.reserve(text.length() + 16);
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void AppendHtmlEscaped(std::string& out, std::string_view text)
{
    // The bytes that become entities, found by one table look-up per byte.
    static const auto special = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : {'&', '<', '>', '"', '\''})
            table[c] = true;
        return table;
    }();
    size_t done = 0;
    const size_t length = text.size();
    for (size_t i = 0; i < length; ++i)
    {
        if (!special[static_cast<unsigned char>(text[i])])
            continue;
        out.append(text.data() + done, i - done);
        switch (text[i])
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += "&#39;"; break;
        }
        done = i + 1;
    }
    out.append(text.data() + done, length - done);
}
