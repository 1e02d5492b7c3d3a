#pragma once
// The application's open database, for the functions that work on it without being handed one.

namespace db {
class Database;
}

// Null while no database is open. The application object owns the database; this only observes.
db::Database* GetAppDatabase();
void SetAppDatabase(db::Database* database);
// The open database for statements that throw: db::Exception when none is open.
db::Database& RequireAppDatabase();
