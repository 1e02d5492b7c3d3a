#include "app/AppDatabase.h"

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
