/*
 * Holds one plain pointer to the open database; callers choose between a null result and an
 * exception when there is none.
 */
#include "app/AppDatabase.h"

#include "platform/db/Database.h"

namespace {

db::Database* g_appDatabase = nullptr;

} // namespace

db::Database* GetAppDatabase()
{
    return g_appDatabase;
}

void SetAppDatabase(db::Database* database)
{
    g_appDatabase = database;
}

db::Database& RequireAppDatabase()
{
    if (!g_appDatabase)
        throw db::Exception(0, "no database is open");
    return *g_appDatabase;
}
