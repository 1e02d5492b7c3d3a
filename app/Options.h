#pragma once
// Per-window and per-form data of the user interface kept by name in [Options]: journal queries,
// list layouts, window placements and splitter sizes. Nothing is cached: each read opens the
// table afresh, so a value written by another workstation is seen at the next read.

#include <memory>

#include <wx/string.h>

#include "platform/db/Recordset.h"

namespace db {
class Database;
}

// The [Options] table with its two text columns, Name and Value.
class COptionsSet
{
public:
    explicit COptionsSet(db::Database& database);

    // A dynaset over the whole table.
    void Open();
    void Close();
    bool IsOpen() const { return m_recordset.IsOpen(); }

    // The Value of the first row named so; empty when there is none or the Value is Null.
    wxString GetValue(const wxString& name);

    db::Recordset& GetRecordset() { return m_recordset; }

private:
    db::Recordset m_recordset;
};

// The option's value from the application's database; empty when missing. A database failure is
// reported ("app/errors/cannot-read-option") and gives the empty text.
wxString ReadOption(const wxString& name);

// Sets the option's value, creating its row when it has none. A failure is reported by the
// statement that failed ("app/errors/cannot-execute-query"); the result says whether it worked.
bool WriteOption(const wxString& name, const wxString& value);

// The same reads with the failure message of the caller's kind: the key is formatted with name
// and (when not empty) detail. Used by the window layout functions.
wxString ReadOptionReporting(const wxString& optionName, const wxString& messageKey,
                             const wxString& name, const wxString& detail = wxString());

// A saved splitter size: the decimal number the text begins with (after blanks), at least 0.
// False when the text does not begin with a number, so the splitter keeps its size.
bool ParseSplitterPos(const wxString& text, int& size);
