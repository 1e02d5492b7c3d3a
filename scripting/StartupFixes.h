#pragma once
// The start's repair of the sale lines on any connection to the file, from any thread: the marks of
// new documents whose workstations have ended are removed with the service cards their forms wrote
// only for a computation, then the lines of service cards that no longer exist or were never saved
// (StartupFixes.cpp says which). Nothing is shown; a failure is kept for the program's thread to
// tell.

class CKeptErrorReports;

namespace db {
class Database;
}

void DeleteOrphanSales(db::Database& database, CKeptErrorReports& failures);
