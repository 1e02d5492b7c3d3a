#pragma once
// A fresh database with the shipped schema of the catalogue, the stock, the service card and the
// archive, the saved queries the catalogue and the balances read, every message text of the
// program, and the constants the catalogue and the balances use. It is installed as the
// application's database with its texts and constants and a test host that answers the
// questions. Users: "boss" (administrator, logged in) and "clerk" (role "staff", rights given per
// test).

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class CatalogueDatabase : public testsupport::TestDatabase
{
public:
    // A database of the shipped schema, or a copy of the demonstration database as the build made
    // it (VELMORA_SHIPPED_DATABASE), the administrator logged in.
    enum class Kind
    {
        Schema,
        Demonstration,
        Shared,  // the file another process made with this fixture, opened as a second workstation
    };
    explicit CatalogueDatabase(Kind kind = Kind::Schema, const wxString& sharedFile = wxString());

    int Int(const wxString& sql) { return Count(sql); }
    double Double(const wxString& sql) { return Number(sql); }
};

// The text of a message key as the program shows it.
wxString MessageText(const char* key);
