#include "platform/db/jet/JetFunctions.h"

#include <sqlcipher/sqlite3.h>

namespace db {

void RegisterJetFunctions(sqlite3*)
{
}

} // namespace db
