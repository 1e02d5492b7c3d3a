#pragma once
// The employees as the staff journal edits them and as other windows read one employee's name:
// a dynaset over the saved query [EmployeesQuery], which gives the [Employees] columns and the
// computed names (FullName on documents, NameForList in lists, JobName, QualificationName).

#include <vector>

#include "platform/db/Recordset.h"

class CEmployeesSet : public db::Recordset
{
public:
    explicit CEmployeesSet(db::Database& database) : db::Recordset(database) {}

    static wxString GetDefaultSQL() { return "[EmployeesQuery]"; }
    void Open(OpenType type = OpenType::Dynaset, const wxString& sql = GetDefaultSQL(), int options = 0);

    // The 18 columns of the set, in their order: the editable [Employees] columns, the key and the
    // four computed names.
    static const std::vector<wxString>& GetFieldNames();

    // The current row's full name; empty when it is Null or there is no current row.
    wxString GetFullName() const;
};
