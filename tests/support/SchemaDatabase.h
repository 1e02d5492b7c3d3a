#pragma once
// Databases of the tests made from the shipped schema (database/schema/*.sql) through the real
// database layer.

#include <string>
#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

namespace testsupport {

// The source folder (VELMORA_SOURCE_DIR, set by CTest).
wxString SourceDir();

// The demonstration database as the build made it from its text (VELMORA_SHIPPED_DATABASE), which
// no program opens: the fixture every test copies, never the run folder's copy the program writes to.
wxString ShippedDatabase();

// The whole file; throws when it cannot be read.
std::string ReadTextFile(const wxString& path);

// Runs database/schema/<name> ("core.sql") statement by statement.
void RunSchemaFile(db::Database& database, const wxString& name);

// The names of every .sql file of database/schema, in name order.
std::vector<wxString> SchemaFileNames();

// The shipped saved query database/queries/<name>.sql, under its name.
void CreateShippedQuery(db::Database& database, const wxString& name);

// The saved query the login dialog lists the users through (database/queries/UsersQuery.sql).
void CreateUsersQuery(db::Database& database);

} // namespace testsupport
