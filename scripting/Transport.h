#pragma once
// The table transport: copies tables of another database file of the system into the open
// database by the rows of [TablesTransport]. A scenario is a number: a numbered scenario N takes
// the rows marked IsInScenario<N> and carries each over by its TransportType (1 full replacement,
// 2 update of ValueFields by KeyFields, 3 deletion only, 4 deletion then copy); 10 appends the
// rows of the document tables (IsDoc) that are missing by ID; 11 replaces the catalogue of
// services.
//
// Each table is reached through a link "lnk_" + its name. All links of a scenario are made
// first; its statements then run in one transaction, so a failure leaves the open database as it
// was (the failure is reported and the transport gives false). Names read from [TablesTransport]
// are checked against the open database's tables and columns and bracketed: a row naming a
// table or column that does not exist is reported and left out.

#include <functional>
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

// What a transport that ran through did: its scenario and the tables whose rows it replaced with
// the other file's (methods 1 and 4).
struct Outcome
{
    int scenario = 0;
    std::vector<wxString> replaced;

    // Whether the table's rows were replaced (the name compared without regard to case).
    bool Replaced(const wxString& table) const;
};

// Runs the scenario with the other file at path (opened with the password; an empty one for a
// file without a key). True when it ran through; false when it failed (reported) or when the
// catalogue scenario could not link its tables. outcome, when given, learns what it did.
bool RunScenario(const wxString& path, const wxString& password, int scenario, Outcome* outcome = nullptr);

// The transport as its callers start it: scenario 1 without a question, or the scenario the user
// chooses (false after Cancel, nothing done).
bool TransportByScenario(const wxString& path, const wxString& password, bool useFirstScenario,
                         Outcome* outcome = nullptr);

// Scenario 11: the open database's services become obsolete (articuls prefixed "_", moved into a
// new group "Устаревшие услуги" under the root group "Услуги"), and the service groups and
// services of the other file are copied in under the root, their group IDs shifted above every
// group ID of the open database.
bool ImportServiceCatalog(const wxString& path, const wxString& password);

// The link name of a table of the other file.
wxString LinkName(const wxString& table);

} // namespace transport
