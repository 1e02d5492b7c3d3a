#pragma once
// A fresh database of the shipped schema with the saved queries the reminders read, the message
// texts and the reminder types, installed as the application's database with its constants store
// and a test host that answers the questions. The administrator "boss" is logged in; "clerk" has
// the role "staff" and no rights until granted.

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class ServiceDatabase : public testsupport::TestDatabase
{
public:
    ServiceDatabase();

    // An empty value removes the constant.
    void SetConstant(const wxString& key, const wxString& value);
};

wxString U(const char* utf8);
