#pragma once
// The work tables that computed pages and report statements empty and refill on every run. Each
// connection works on copies of its own, so that two workstations computing the same page at the
// same moment never mix their rows.

namespace db {
class Database;
}

// Gives this connection its own copies of the work tables it does not have yet (a table the
// database lacks is left out). A database failure passes to the caller.
void UsePrivateWorkTables(db::Database& database);
