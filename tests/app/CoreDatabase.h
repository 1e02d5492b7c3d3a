#pragma once
// A fresh encrypted database in a temporary folder with the shipped core schema (messages,
// constants, options, users and rights, …) and the saved query of the user list, made through
// the real database layer and installed as the application's database while the object lives.

#include <memory>

#include <wx/string.h>

#include "platform/db/Database.h"
#include "tests/support/TempFolder.h"

class CoreDatabase
{
public:
    CoreDatabase();
    ~CoreDatabase();
    CoreDatabase(const CoreDatabase&) = delete;
    CoreDatabase& operator=(const CoreDatabase&) = delete;

    db::Database& Get() { return *m_database; }
    // Runs Jet statements given as UTF-8 (Cyrillic literals welcome).
    void Execute(const char* utf8Sql);
    void Execute(const wxString& sql);

    // The shipped source folder (VELMORA_SOURCE_DIR).
    static wxString SourceDir();

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
};
