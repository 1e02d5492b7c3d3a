#pragma once
// Field types as the program names them; the numbers are those of the old data access constants,
// which stored settings and callers may still compare against.

#include <wx/string.h>

namespace db {

enum class FieldType
{
    Unknown = 0,
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

struct FieldInfo
{
    wxString name;
    FieldType type = FieldType::Unknown;
    int size = 0;           // characters for Text, bytes otherwise
    bool required = false;
    bool updatable = false;
    bool counter = false;   // an auto-numbered key
    wxString table;         // the base table the column comes from, empty for computed columns
};

} // namespace db
