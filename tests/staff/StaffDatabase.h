#pragma once
// A fresh database of the shipped schema with the saved queries the staff and expenses journals
// read, installed as the application's database, and a test host that answers the questions.
// Users: "boss" (administrator, logged in), "clerk" (role "staff", no rights until granted).

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class StaffDatabase : public testsupport::TestDatabase
{
public:
    StaffDatabase();

    // An [Options] row (a journal's query or a list layout).
    void SetOption(const wxString& name, const wxString& value);
    // The questions the user was asked, one a line.
    wxString Questions() const;
};

wxString U(const char* utf8);
