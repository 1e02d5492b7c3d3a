#include "RecordsDatabase.h"

RecordsDatabase::RecordsDatabase() : TestDatabase("recdb")
{
    Create("records.mdb");
    RunSchemaFiles({"core.sql"});
    AddUsers();
    Install(kConstants | kHost);
}
