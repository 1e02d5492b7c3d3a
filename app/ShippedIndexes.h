#pragma once
// The plain indexes of the shipped schema for a file made by an earlier release: the schema lives
// in the file, so the indexes a later release ships reach only new files unless an opened file
// gets the ones it lacks. An index changes no answer and the file stays readable by an earlier
// copy of the program; a unique index is left alone, since it would refuse rows the file holds
// or an earlier copy writes.

#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

struct ShippedIndex
{
    wxString name;
    wxString table;
    std::vector<wxString> columns;
    wxString statement; // the Jet statement that makes it
};

// The plain indexes of the shipped schema, in the order of its files.
const std::vector<ShippedIndex>& GetShippedIndexes();

// Makes every shipped index whose table and columns the file has, that no index of the file covers
// with the same columns in the same order and whose name the table's indexes do not use, in one transaction that looks
// again under its write lock, so that two workstations starting together make each index once.
// Cheap when nothing is missing: one read of the file's index list. Returns how many it made; a
// failure throws and leaves the file as it was.
int CreateMissingIndexes(db::Database& database);
