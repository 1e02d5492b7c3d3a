#pragma once
// A fresh encrypted database in a temporary folder with the shipped core schema (messages,
// constants, options, users and rights, …) and the saved query of the user list, made through
// the real database layer and installed as the application's database while the object lives.

#include <wx/string.h>

#include "tests/support/TestDatabase.h"

class CoreDatabase : public testsupport::TestDatabase
{
public:
    CoreDatabase();

    // The shipped source folder (VELMORA_SOURCE_DIR).
    static wxString SourceDir();
};
