#pragma once
// The functions, aggregates and the JETTEXT collation that translated Jet SQL calls. Every
// connection the database layer opens registers them before running any statement.

struct sqlite3;

namespace db {

void RegisterJetFunctions(sqlite3* connection);

} // namespace db
