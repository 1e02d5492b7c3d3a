#pragma once
// The table transport: copies tables of another database file of the system into the open
// database by the rows of [TablesTransport]. A scenario is a number: a numbered scenario N takes
// the rows marked IsInScenario<N> and carries each over by its TransportType (1 full replacement,
// 2 update of ValueFields by KeyFields, 3 deletion only, 4 deletion then copy); 10 appends what
// the document tables (IsDoc) miss: invoices and service cards whole, every other table's rows by
// ID; 11 replaces the catalogue of services.
//
// Each table is reached through a link "lnk_" + its name. All links of a scenario are made
// first; its statements then run in one transaction, so a failure leaves the open database as it
// was (the failure is reported and the transport gives false). Names read from [TablesTransport]
// are checked against the open database's tables and columns and bracketed: a row naming a
// table or column that does not exist is reported and left out.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <wx/string.h>

namespace transport {

constexpr int kAppendDocumentsScenario = 10;
constexpr int kServiceCatalogScenario = 11;

// The user's choice of a scenario (the list "TransportScenarioChoice"); nothing after Cancel.
// The program installs the dialog; without one the choice counts as cancelled.
using ScenarioChooser = std::function<std::optional<int>()>;
void SetScenarioChooser(ScenarioChooser chooser);

// What a transport that ran through did: its scenario, the tables whose rows it replaced with
// the other file's (methods 1 and 4, and over demonstration data the tables the other file lacks,
// which it emptied), and for scenario 10 the IDs of the rows it added to each table (the numbers
// documents took here).
struct Outcome
{
    int scenario = 0;
    std::vector<wxString> replaced;
    std::map<wxString, std::vector<long>> appended;

    // Whether the table's rows were replaced (the name compared without regard to case).
    bool Replaced(const wxString& table) const;
    // The rows of the table the transport brought: all of them (replaced), or the IDs added.
    // Nothing for a table it did not touch.
    bool Brought(const wxString& table, std::vector<long>& ids) const;
};

// Runs the scenario with the other file at path (opened with the password; an empty one for a
// file without a key). True when it ran through; false when it failed (reported) or when the
// catalogue scenario could not link its tables. outcome, when given, learns what it did.
//
// Over demonstration data (replacingDemoData) the demonstration data goes first, in the same
// transaction: every deletion scenario's rows, the file's mark of demonstration data ("%is_demo_data%"
// becomes "False") and the rows of every table of the scenario that the other file lacks, so that
// no demonstration row stays to name the rows that come by their IDs.
//
// Scenario 10 adds invoices and service cards whole: a document the open file holds (the same
// number and the same time) stays as it is; one it lacks comes with all its lines, under new
// numbers where the open file uses its numbers for other documents (the user is told how many).
//
// progress, when given, hears the share (0 to 1) of the other file's rows carried over so far, after
// each table; Esc stops the statement running, and the transaction undoes the scenario.
//
// committing, when given, runs inside the scenario's transaction just before it commits, with what
// the scenario did: what it writes commits with the tables, and its failure (a db::Exception) undoes
// the scenario as any other.
using Progress = std::function<void(double share)>;
using Committing = std::function<void(const Outcome& outcome)>;
bool RunScenario(const wxString& path, const wxString& password, int scenario, Outcome* outcome = nullptr,
                 bool replacingDemoData = false, const Progress& progress = {}, const Committing& committing = {});

// The transport as its callers start it: scenario 1 without a question, or the scenario the user
// chooses (false after Cancel, nothing done).
bool TransportByScenario(const wxString& path, const wxString& password, bool useFirstScenario,
                         Outcome* outcome = nullptr, bool replacingDemoData = false, const Progress& progress = {},
                         const Committing& committing = {});

// Scenario 11: the open database's services become obsolete (articuls prefixed "_", moved into a
// new group "Устаревшие услуги" under the root group "Услуги"), and the service groups and
// services of the other file are copied in under the root, their group IDs shifted above every
// group ID of the open database.
bool ImportServiceCatalog(const wxString& path, const wxString& password, bool replacingDemoData = false,
                          const Committing& committing = {});

// The link name of a table of the other file.
wxString LinkName(const wxString& table);
// Whether the name is one the transport gives its links (a killed transport leaves them).
bool IsLinkName(const wxString& name);

} // namespace transport
