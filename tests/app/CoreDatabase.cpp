#include "CoreDatabase.h"

#include "app/AppDatabase.h"
#include "tests/support/SchemaDatabase.h"

CoreDatabase::CoreDatabase() : m_folder("coredb")
{
    m_database = db::Database::Create(m_folder.File("core.mdb"), "test-key");
    testsupport::RunSchemaFile(*m_database, "core.sql");
    testsupport::CreateUsersQuery(*m_database);
    SetAppDatabase(m_database.get());
}

CoreDatabase::~CoreDatabase()
{
    SetAppDatabase(nullptr);
    m_database.reset();
}

void CoreDatabase::Execute(const char* utf8Sql)
{
    Execute(wxString::FromUTF8(utf8Sql));
}

void CoreDatabase::Execute(const wxString& sql)
{
    m_database->Execute(sql);
}

wxString CoreDatabase::SourceDir()
{
    return testsupport::SourceDir();
}
