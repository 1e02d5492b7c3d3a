#pragma once
// The letters of table styles and component columns, and the small text services the component
// writer and the built-in pages share.

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

namespace db {
class Recordset;
}

// Style letters of [ReportTableStyles].Flags (upper case; any other character is ignored).
enum TableStyleFlag : unsigned
{
    TS_TABLE = 0x1,          // T
    TS_CHILDREN = 0x2,       // C
    TS_REPEAT_HEADER = 0x4,  // E
    TS_VERTICAL = 0x8,       // V
    TS_CROSS = 0x10,         // B
    TS_LIST = 0x20,          // L
    TS_SPANS = 0x40,         // S
    TS_SEPARATOR = 0x80,     // P
    TS_CONDITION = 0x100,    // R
    TS_CELL_CHILDREN = 0x200, // I
    TS_NO_HEADING = 0x400,   // H
    TS_TABS = 0x800,         // A
    TS_BAR_CHART = 0x1000,   // D
    TS_NO_HEADER = 0x2000,   // N
    TS_CHART_FILE = 0x4000,  // G
    TS_WORDS = 0x8000,       // W
    TS_ACTION = 0x10000,     // Q
    TS_COMMANDS = 0x20000,   // X
    TS_HANDLER = 0x40000,    // K
    TS_MARKUP = 0x80000,     // U: every value of the component is the definition's own markup
};

// Column letters of [ReportComponents].ColFlags.
enum ColumnFlag : unsigned
{
    CF_LEFT = 0x1,        // L
    CF_RIGHT = 0x2,       // R
    CF_CENTER = 0x4,      // C
    CF_GROUP = 0x8,       // G
    CF_HEADING = 0x10,    // H
    CF_ROW = 0x20,        // V
    CF_VALUE = 0x40,      // B
    CF_VERTICAL = 0x80,   // T
    CF_SUMMARY = 0x100,   // S
    CF_KEY = 0x200,       // K
    CF_BAR_VALUE = 0x400, // D
    CF_BAR_MAX = 0x800,   // M
    CF_CHILD = 0x1000,    // I
    CF_BREAKS = 0x2000,   // F
    CF_MARKUP = 0x4000,   // U: the column holds the definition's own markup, written unescaped
};

unsigned ParseTableStyleFlags(const wxString& text);
// One set per column, count entries, zero when the text has fewer; "," or "|" moves on.
std::vector<unsigned> ParseColumnFlags(const wxString& text, int count);

// Split at ",", each item trimmed, empty items dropped.
std::vector<wxString> SplitTrimmedList(const wxString& text);
int FindStringInArray(const wxString& text, const std::vector<wxString>& array);
// -1, 0 or 1 by plain character codes.
int CompareTextItems(const wxString& a, const wxString& b);
wxString BlankIfNotEmpty(const wxString& text);
// The colour of bar n: five colours in turn.
wxString GetRowColour(int n);
// Appends each distinct display text (Null as empty) of the column in the order first seen, over
// all rows or those the filter finds.
void GetDistinctColumnValues(std::vector<wxString>& values, db::Recordset& recordset, int column,
                             const wxString& filter);

// Text as HTML content or attribute value: & < > " and ' written as entities.
wxString HtmlEscape(const wxString& text);
// The same on UTF-8 text, appended to out (the page writer's fast path).
void AppendHtmlEscaped(std::string& out, std::string_view text);

