#pragma once
// The import of another database file of the system (as a rule an older installation's) into the
// open database, and the fix-ups that bring its rows to the current data model.

#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

namespace import {

// Private link names of the import: "lnk_" + a table name, which the transport uses, never
// gives them, so a scenario that lists Options cannot replace or remove them.
extern const char* const kOptionsLink;
extern const char* const kCasualClientsLink;

// The folder browser of the photo step: the chosen folder, or nothing after Cancel. The program
// installs the system's dialog; without one the step counts as cancelled.
using FolderChooser = std::function<std::optional<wxString>(const wxString& title)>;
void SetFolderChooser(FolderChooser chooser);

// The folder of the clients' photos: "img" in the program's folder unless set.
void SetPhotoFolder(const wxString& folder);
wxString GetPhotoFolder();

// Another database file of the system, chosen in the open-file dialog ("file-templates/mdb");
// nothing after Cancel.
std::optional<wxString> ChooseDatabaseFile();

// Whether the name is one of a link that an operation makes to another file for its run only and
// removes at its end: the import's, the table transport's ("lnk_" and a name), the message import's.
bool IsOperationLink(const wxString& name);

// At a start, what runs that were killed left in the open database: their links are removed, an
// import that had carried its tables over is finished (the other file linked again, the steps after
// the transport run), and the user is told of each, also of an import killed before its tables
// came (nothing of it stays) or one that cannot be finished (the other file cannot be read: how
// to repeat it, from its safety copy). Nothing is touched while an import runs on another
// workstation, whose links these may be. Failures are reported.
void RecoverInterruptedRuns();

// Whether two paths name the same file: compared as canonical paths (links resolved, relative
// paths made absolute), without regard to case.
bool IsSameFile(const wxString& a, const wxString& b);

// The rows of a table that the import brought: all of them, or those of the IDs.
struct BroughtRows
{
    bool all = true;
    std::vector<long> ids;
};

// The fix-up phase on the open database. oldCards: every [SalesMaster] row is deleted, as the
// source's Options holds no "BaseVersion" value (the oldest model) and the transport replaced the
// cards or their lines; casualClients when the link
// kCasualClientsLink to the old list of casual clients exists. The invoices' fix-ups (the type of
// the invoices that sale lines name, purchases without a payment date counted as paid) touch only
// the invoices the import brought: the open database's own are right as they are; an invoice keeps
// a kind it has, and a purchase without a payment date counts as paid only from a source of the
// oldest model (oldModel: its Options hold no "BaseVersion"), which kept no payments: in a later
// one it is a purchase not yet paid. Failing statements are reported and the phase goes on.
void RunFixUps(bool oldCards, bool casualClients, const BroughtRows& invoices = BroughtRows(), bool oldModel = true);

} // namespace import
