#pragma once
// The definitions a release ships inside the database file: report definitions (a report with its
// parameters and components, style sheets, table styles, groups), saved queries, journal options,
// message texts, stored scripts, the rights of reports and objects, and the named constants. They
// live in the file, so a later release's corrections reach a file a salon keeps only when the
// program brings them there. Each definition is a unit under a key ("report:20",
// "option:ReservQuery", "message:common/unit", ...); a unit's hash says which text it holds.
//
// A unit that a salon has not changed holds a text some release shipped: the hashes of every
// shipped text are kept (the history), so that the program tells "as an earlier release shipped
// it" (brought up to date) from "changed by the salon" (kept) and from "the salon's own" (kept).

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/ole/Variant.h"

namespace db {
class Database;
}

namespace definitions {

struct Row
{
    wxString table;
    std::vector<std::pair<wxString, ole::Variant>> fields;
};

struct Unit
{
    wxString key;
    std::vector<Row> rows;
    // A report's window size as a user saved it ([Reports].[Rect]): the user's, not part of the
    // definition's text, so it neither makes a shipped report "changed" nor is lost when one is
    // written over it.
    wxString windowSize;

    // FNV-1a of the unit's text form, as 16 hex digits.
    wxString Hash() const;
};

using Units = std::map<wxString, Unit>;

// Key -> the hashes of the texts the releases shipped under it.
using History = std::map<wxString, std::set<wxString>>;

// Every definition unit of the file.
Units Read(db::Database& database);

// The text form of units (one field a line, values escaped, types kept) and back.
std::string ToText(const Units& units);
Units FromText(const std::string& text);

// "key<TAB>hash" lines; "#" starts a comment.
History HistoryFromText(const std::string& text);
std::string HashesToText(const Units& units);

// What this release ships: its units and the history of earlier releases. The program sets them
// at its start (they are compiled into it); empty until then.
struct Shipped
{
    Units units;
    History history;
    // One hash of all units: a file marked with it holds this release's definitions already.
    wxString mark;
};
void SetShipped(const char* unitsText, const char* historyText);
const Shipped& GetShipped();

// The text of a message as this release ships it (with its line breaks), for the moments before
// the file has it; the file's own when this release does not ship the key.
wxString ShippedMessage(const Shipped& shipped, const wxString& key);

// Whether the unit holds a text a release shipped under its key (this one's included).
bool IsShippedText(const Unit& unit, const Shipped& shipped);

struct Outcome
{
    int added = 0;     // units the file lacked
    int updated = 0;   // units as an earlier release shipped them, now as this one ships them
    int kept = 0;      // units the salon changed or made, left as they are
};

// Whether the file still needs Upgrade: it does not carry this release's mark.
bool NeedsUpgrade(db::Database& database, const Shipped& shipped);

// Brings a file of an earlier release up to this release's definitions: adds the units it lacks,
// rewrites those that hold a text a release shipped, keeps the rest (the named constants are only
// added, never rewritten: they are the salon's settings), and marks the file. One transaction
// that reads the file's units again under its write lock; a failure throws and leaves the file as
// it was.
Outcome Upgrade(db::Database& database, const Shipped& shipped);

// Marks the file as holding the shipped definitions (what Upgrade does at its end).
void Mark(db::Database& database, const Shipped& shipped);

// After an import into this release's database: the units of the other file that no release
// shipped (the salon's own, or shipped ones the salon changed) are written over this file's, and
// rights the other file took away are taken away here. The constants come with the tables the
// import carries. Runs inside the caller's transaction.
Outcome KeepSalonDefinitions(db::Database& target, const Units& source, const Shipped& shipped);

// Writes the unit into the file in place of the one under its key (the rows of that unit first
// deleted). A report whose ID the file gives another report comes under a new ID.
void Write(db::Database& database, const Unit& unit);
// Removes the unit under the key from the file.
void Remove(db::Database& database, const wxString& key);

} // namespace definitions

// Gives definitions::SetShipped this release's definitions and history (the program's own, built
// from the shipped database; in the library shippeddefinitions).
void InstallShippedDefinitions();
