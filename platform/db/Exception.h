#pragma once
// The one exception type of the database layer: the engine's message, a numeric code and the
// Jet SQL text that failed.

#include <stdexcept>
#include <string>

#include <wx/string.h>

namespace db {

// Codes below 1000 are the engine's own result codes; the layer's own failures use these.
enum ErrorCode
{
    kErrorConstraint = 19,        // the engine's own: a unique index or a required field refused the row
    kErrorSyntax = 3000,          // Jet SQL the translator cannot read
    kErrorNotSupported = 3001,    // a form the translator knows but cannot express
    kErrorWrongPassword = 3031,   // the file is not a database or the password is wrong
    kErrorFileNotFound = 3024,    // opening never creates a file
    kErrorNoCurrentRecord = 3021, // reading or editing with no current record
    kErrorNotUpdatable = 3027,    // the recordset or the column cannot be written
    kErrorUpdateWithoutEdit = 3020,
    kErrorItemNotFound = 3265,    // no such field, table or query
    kErrorNotSupportedHere = 3251, // the operation is not available on this kind of recordset
    kErrorRecordDeleted = 3167,   // the row was deleted, here or by another workstation
    kErrorWriteConflict = 3197,   // another workstation changed the row since it was read
    kErrorTransaction = 3034,
    kErrorAlreadyExists = 3204,   // Create over an existing file
    kErrorConversion = 3421,      // a value that does not fit the field's type
    kErrorInvalidBookmark = 3159,
    kErrorClosed = 3420,          // the database or recordset is closed
    kErrorLocked = 3218,          // another workstation held the file longer than the busy time-out
    kErrorInterrupted = 3059,     // the interrupt check stopped the statement (Database::SetInterruptCheck)
    kErrorInUse = 3045,           // the file is in exclusive use, or exclusive use is refused
    kErrorCopyKeptChanging = 3997, // other workstations changed the file during every pass of a copy
    kErrorInternal = 3998,        // a fault inside the layer, reported instead of escaping
    kErrorNotEncrypted = 3999,    // the engine linked here would write plain files
};

class Exception : public std::runtime_error
{
public:
    Exception(int code, const wxString& message, const wxString& sql = wxString())
        : std::runtime_error(message.utf8_string()), m_code(code), m_message(message), m_sql(sql)
    {
    }

    int GetCode() const { return m_code; }
    const wxString& GetMessage() const { return m_message; }
    const wxString& GetSql() const { return m_sql; }

private:
    int m_code;
    wxString m_message;
    wxString m_sql;
};

} // namespace db
