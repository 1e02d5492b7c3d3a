#pragma once
// The plain indexes of the shipped schema for a file made by an earlier release: the schema lives
// in the file, so the indexes a later release ships reach only new files unless an opened file
// gets the ones it lacks. An index changes no answer and the file stays readable by an earlier
// copy of the program; the schema's unique indexes are not made, since they would refuse rows the
// file holds or an earlier copy writes.

#include <functional>
#include <vector>

#include <wx/string.h>

namespace db {
class Database;
}

struct ShippedIndex
{
    wxString name;
    wxString table;
    std::vector<wxString> columns; // empty for a computed column, as the file lists it
    std::vector<wxString> reads;   // the columns the computed ones read
    wxString statement;            // the Jet statement that makes it
};

// The plain indexes of the shipped schema, in the order of its files.
const std::vector<ShippedIndex>& GetShippedIndexes();

// Makes every shipped index whose table and columns the file has and that the file lacks: an index
// of the shipped name with another definition (other columns, another order of them, or unique)
// is dropped and made as shipped; one of another name over the same columns counts as present.
// A computed column compares with any computed column; such an index is made only when the table
// has the columns it reads.
// One transaction that looks again under its write lock, so that two workstations starting
// together make each index once. Cheap when nothing is missing: one read of the file's index
// list. progress, when given, hears before each index and at the end how many of how many are
// made. Returns how many it made; a failure throws and leaves the file as it was.
int CreateMissingIndexes(db::Database& database, const std::function<void(int made, int total)>& progress = {});

// How many indexes CreateMissingIndexes would make now.
int CountMissingIndexes(db::Database& database);
