#pragma once
// Small databases for the start-up tests: the shipped schema in a temporary folder, with the
// users, message texts and constants a case needs.

#include <map>

#include <wx/string.h>

#include "tests/support/TempFolder.h"

struct StartupDatabaseContent
{
    bool demoData = false;
    std::map<wxString, wxString> constants;  // more constants, key with its percent signs
    bool withMessages = true;                 // false: no [Messages] table at all
    bool withConstants = true;                // false: no [Constants] table at all
};

using testsupport::TempFolder;

// Writes the database to path with the program's database password (or the one given). Users:
// "admin" (role admin, the demonstration password), "anna" (password "secret"), "bob" (no
// password). Message texts for the login failures; the constants the start-up reads.
void MakeStartupDatabase(const wxString& path, const StartupDatabaseContent& content,
                         const wxString& password = wxString());
