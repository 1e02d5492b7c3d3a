/*
 * Opens the employees as a recordset, names their columns and reads the current row's full name as
 * text.
 */
#include "staff/EmployeesSet.h"

#include "app/Conversions.h"

void CEmployeesSet::Open(OpenType type, const wxString& sql, int options)
{
    db::Recordset::Open(type, sql, options);
}

const std::vector<wxString>& CEmployeesSet::GetFieldNames()
{
    static const std::vector<wxString> names = {
        "LastName", "FirstName",   "Patronymic", "Birthday", "Address",  "JobID",
        "Gender",   "Passport",    "HireDate",   "DismissDate", "Phones", "Code",
        "ID",       "QualificationID", "FullName", "JobName", "NameForList", "QualificationName",
    };
    return names;
}

wxString CEmployeesSet::GetFullName() const
{
    // An empty set is at both ends, so it gives the empty text here without reading a field.
    if (IsBOF() || IsEOF())
        return wxString();
    return VariantToText(GetFieldValue("FullName"));
}
