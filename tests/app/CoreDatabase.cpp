#include "CoreDatabase.h"

#include "tests/support/SchemaDatabase.h"

CoreDatabase::CoreDatabase() : TestDatabase("coredb")
{
    Create("core.mdb");
    RunSchemaFiles({"core.sql"});
    testsupport::CreateUsersQuery(Get());
    // Only the database: the tests install the texts, constants and host they need themselves.
    Install(0);
}

wxString CoreDatabase::SourceDir()
{
    return testsupport::SourceDir();
}
