#pragma once
// The definitions a release ships inside the database file, and how a new release brings them to a
// file a salon keeps. The model, in the order the code follows it:
//
// - Units. Each definition is a unit under a key: a report with its parameters and components
//   ("report:<SysName>"; a report without one is "report:#<ID>"), a saved query ("query:<name>"),
//   an [Options] row ("option:<name>"), a message, a script ("script:<SysName>"), a style sheet,
//   table style or report group ("report-css:<ID>", ...), the roles' rights to one report or object
//   ("report-rights:<SysName>", "object-rights:<object>"), a named constant. A unit's hash says
//   which text it holds. Reports are known by their SysName, as everything that names a report
//   does: the ID is where a file keeps a report, not part of its text, and a salon's own report
//   under an ID a release uses for another report is another report.
// - Releases. Every state of the shipped database text that may have reached a salon (each commit
//   of main that changed it) is a release of the history (database/history/shipped-definitions.tsv):
//   which text of each key it shipped, and the mark its program writes into a file. A file's release
//   is the one whose mark it carries, else the one its units agree with most.
// - What the salon did. A unit holding a text some release shipped is as shipped; any other text is
//   the salon's (changed or made). A unit the file lacks is new when the file's release did not ship
//   it, and removed by the salon when it did.
// - Groups. Units that only work together are decided together: a journal's query and its list
//   layout in [Options] ("<journal>Query", "<journal>ColFieldNames", "…ColDisplayNames",
//   "…ColFormats", "…ColWidths", "…ColFlags", "…FindCol", "…OrderField", "…KeyCol", "…ColNames")
//   are one group; every other unit is a group of its own.
// - The upgrade. A group whose every unit is as shipped or new is written as this release ships it;
//   a group the salon changed, made or removed a unit of stays whole as the file holds it. Named
//   constants (the salon's settings) are only added where missing. A kept unit that reads a saved
//   query this release rewrites, and a column of it that the new text no longer gives, is named to
//   the administrator. A file of no known release gets every unit it lacks but rights, which come
//   only with a report it lacks. The file is then marked with this release's mark, once.
// - The import into this release's database takes the other file's groups the salon changed or
//   made, and takes away a right the other file lacks only where its release shipped that right.

#include <map>
#include <optional>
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

    // FNV-1a of the unit's text form, as 16 hex digits; a report's ID is left out.
    wxString Hash() const;
};

using Units = std::map<wxString, Unit>;

// One state of the shipped database text: the commits that had it and the mark its program
// writes into a file.
struct Release
{
    std::vector<wxString> commits;
    wxString mark;
};

// What the releases shipped, in the order they were recorded.
struct History
{
    std::vector<Release> releases;
    // Commits that changed the text before the build made a database of it: they shipped nothing.
    std::vector<wxString> unbuilt;
    // Key -> hash of a text -> the releases (by index) that shipped that text under the key.
    std::map<wxString, std::map<wxString, std::vector<bool>>> texts;

    // Whether a release shipped the text under the key.
    bool Holds(const wxString& key, const wxString& hash) const;
    // Whether the release shipped the key, in any text.
    bool Shipped(const wxString& key, size_t release) const;
};

// Every definition unit of the file.
Units Read(db::Database& database);

// The text form of units (one field a line, values escaped, types kept) and back.
std::string ToText(const Units& units);
Units FromText(const std::string& text);

// The history's text: "unbuilt<TAB>commit,commit…", "release<TAB>mark<TAB>commit,commit…" lines
// in order, then "key<TAB>hash<TAB>releases" lines, the releases as indexes and ranges ("0-12,15");
// "#" starts a comment. HistoryToText writes it sorted, as the history file keeps it.
History HistoryFromText(const std::string& text);
std::string HistoryToText(const History& history);
// Adds a release, with its units, to the history; a release with the mark of one recorded
// already adds its commits to that one.
void AddRelease(History& history, const std::vector<wxString>& commits, const Units& units);

// One hash of all units: a file marked with it holds these definitions.
wxString MarkOf(const Units& units);

// What this release ships: its units and the history of earlier releases. The program sets them
// at its start (they are compiled into it); empty until then.
struct Shipped
{
    Units units;
    History history;
    wxString mark;
};
void SetShipped(const char* unitsText, const char* historyText);
const Shipped& GetShipped();

// The text of a message as this release ships it (with its line breaks), for the moments before
// the file has it; the file's own when this release does not ship the key.
wxString ShippedMessage(const Shipped& shipped, const wxString& key);

// Whether the unit holds a text a release shipped under its key (this one's included).
bool IsShippedText(const Unit& unit, const Shipped& shipped);

// The release of the history that made the file, given its units and mark; none when no release
// agrees with at least half of what the history knows.
std::optional<size_t> FileRelease(const Units& file, const wxString& fileMark, const History& history);

// The key of the group the unit belongs to (its own key when it stands alone).
wxString GroupOf(const wxString& key);

struct Outcome
{
    int added = 0;     // units the file lacked and no release of it shipped
    int updated = 0;   // units as an earlier release shipped them, now as this one ships them
    int kept = 0;      // units the salon changed or made, or that stand in a group with one, left as they are
    int removed = 0;   // units the salon removed, left out
    // Kept reports, queries and options that read a column a rewritten saved query no longer gives.
    std::vector<wxString> toCheck;
};

// Whether the file still needs Upgrade: it does not carry this release's mark.
bool NeedsUpgrade(db::Database& database, const Shipped& shipped);

// Brings a file of an earlier release up to this release's definitions (see the top of this file)
// and marks it. One transaction that reads the file's units again under its write lock; a failure
// throws and leaves the file as it was.
Outcome Upgrade(db::Database& database, const Shipped& shipped);

// Marks the file as holding the shipped definitions (what Upgrade does at its end).
void Mark(db::Database& database, const Shipped& shipped);

// After an import into this release's database: the groups of the other file that the salon
// changed or made are written over this file's, and rights the salon took away are taken away here
// (only where the other file's release shipped them; mark is the other file's). The constants come
// with the tables the import carries. Runs inside the caller's transaction.
Outcome KeepSalonDefinitions(db::Database& target, const Units& source, const wxString& sourceMark,
                             const Shipped& shipped);

// The mark the file carries, empty when it has none.
wxString ReadMark(db::Database& database);

// Writes the unit into the file in place of the one under its key (the rows of that unit first
// deleted). A report keeps the ID the file gives it; one the file lacks takes the unit's ID when
// that is free, else a new one.
void Write(db::Database& database, const Unit& unit);
// Removes the unit under the key from the file.
void Remove(db::Database& database, const wxString& key);

} // namespace definitions

// Gives definitions::SetShipped this release's definitions and history (the program's own, built
// from the shipped database; in the library shippeddefinitions).
void InstallShippedDefinitions();
