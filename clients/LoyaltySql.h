#pragma once
// The statements of the loyalty computations, on one database: every read and write throws the
// layer's exception, so that a computation that writes several rows stops at the first failure
// and its caller reports that failure once and leaves the rows as they were (its transaction is
// not committed). A read that finds no row, or Null, gives 0, false or a null date.

#include <wx/string.h>

#include "app/DbFunctions.h"
#include "platform/ole/DateTime.h"
#include "platform/ole/Variant.h"

namespace db {
class Database;
class Recordset;
}

class LoyaltySql
{
public:
    explicit LoyaltySql(db::Database& database) : m_database(database) {}

    db::Database& GetDatabase() const { return m_database; }

    // The first field of the first row; Empty when there is no row.
    ole::Variant Value(const wxString& sql) const;
    int Int(const wxString& sql) const;
    double Double(const wxString& sql) const;
    bool Bool(const wxString& sql) const;
    ole::DateTime Date(const wxString& sql) const;
    bool Exists(const wxString& sql) const;
    void Execute(const wxString& sql) const;

private:
    db::Database& m_database;
};

// A number of the computations truncated as they count: toward zero, into the 32-bit range.
int TruncateToInt32(double value);

// A date as a Jet date literal; Null for a null date.
wxString SqlDateOrNull(const ole::DateTime& date);
