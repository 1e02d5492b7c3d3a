#pragma once
// A database table edited inside a report page. The built-in page "TableEditor" writes the
// table's rows and its column layout as script data; the page's own script (a report text, not
// the program's) builds the editable grid and posts it back to the command "TableEditorSave",
// which this file saves.
//
// The layout is configuration in [Options] under the table's name: "ColFieldNames" and
// "ColDisplayNames" (split at ","), "ColFormats" (split at "|"), and "Query", the editor's rows.
// Only a table that has all four is edited, and only the columns the layout names are written.

#include <vector>

#include <wx/string.h>

#include "platform/db/FieldType.h"
#include "reports/ReportCommand.h"

namespace db {
class Database;
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

struct TableEditorLayout
{
    std::vector<wxString> fields;
    std::vector<wxString> captions;
    std::vector<wxString> formats;
    wxString query;

    // The three lists are as long as one another and every field name is a plain name.
    bool IsUsable() const;
};

// The layout of the table; false after a database failure (reported with the message key).
bool ReadTableEditorLayout(db::Database& database, const wxString& table, TableEditorLayout& layout,
                           const wxString& failureKey);

// The query with the filter added: after its first " where " (as "filter AND "), else before its
// " order by" (as " WHERE filter "), else at its end; "NULL" adds nothing.
wxString AddTableEditorFilter(const wxString& query, const wxString& filter);

// A JavaScript string literal's inner text: backslash, quote, line breaks, "<" and "/" escaped,
// so that no value ends the script block it stands in.
wxString EscapeScriptString(const wxString& text);

// The table and the condition the report edits, "TableName" and "QueryFilter", as the report's
// definition gives them (the parameters' default values). A value a command passes for them by
// position is never taken: a link could otherwise open another table in the editor or put SQL of
// its own into the condition.
wxString GetTableEditorParameter(const CReportEngine& engine, const wxString& name);

// The built-in page handler "TableEditor" (the parameters "TableName" and "QueryFilter").
int TableEditorPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                    CReportTableStylesSet& styles);

// The SQL literal of a posted text for a column of the type: false when the text is not a value
// of the type (a Date is read with the column's format).
bool ToSqlLiteralByFieldType(const wxString& text, db::FieldType type, const wxString& format, wxString& literal);

// Saves a posted grid: deletes the rows of the condition that the page showed (shownIds) and the
// post no longer keeps, updates the kept rows of the condition and inserts the new ones (but those
// left blank), all in one transaction. The condition is "NULL" for none. Every posted value is
// checked first; a bad one refuses the whole save with a message naming it. Without posted values
// nothing is written. True when the save was committed.
bool SaveTableEditor(db::Database& database, const wxString& table, const wxString& condition,
                     const std::vector<int>& shownIds, const ReportFormValues* values);
