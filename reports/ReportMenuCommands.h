#pragma once
// The report commands of the application's menus and keys (F11, F12, the journals shown as
// reports), the recent-reports list of a login, and the run-time command popup's list. The
// program's menu handlers only run what these give; no window here.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Database;
}

// The ids of the menu commands that run a report command.
namespace report_menu {
constexpr int kStaffReport = 32829;          // F12
constexpr int kGuide = 32845;                // F11
constexpr int kCurrencyJournal = 32861;
constexpr int kPlacesJournal = 32862;
constexpr int kTransfersToday = 32864;
constexpr int kTransfersThisMonth = 32865;
constexpr int kQualificationsJournal = 32867;
constexpr int kTransfersLastMonth = 32868;
constexpr int kBookingJournalToday = 32873;
constexpr int kActiveReminders = 32905;
constexpr int kOnlineBookingJournal = 32913;
} // namespace report_menu

// The command the menu command runs on that day; empty for any other id.
wxString MakeMenuReportCommand(int commandId, const ole::DateTime& today);
// Every id MakeMenuReportCommand answers.
const std::vector<int>& GetMenuReportCommandIds();

// The latest runs of the login's reports ([ReportsRun]), newest first, at most 30: the labels
// (titles) and the commands that run them again. A database failure is reported.
void ReadRecentReports(db::Database& database, const wxString& login, std::vector<wxString>& labels,
                       std::vector<wxString>& commands);

// The commands of the popup shown last: an empty command makes a separator, and the identifiers
// 45000, 45001, … count the other items only.
class CReportCommandMenu
{
public:
    static constexpr int kFirstId = 45000;
    static constexpr int kLastId = 45999;

    struct Item
    {
        int id; // 0 for a separator
        // As a menu shows it: the tab of a run log title (between the report's name and its
        // parameters) and runs of blanks (a parameter without a short label leaves two) become
        // single gaps, the tab's a wider one; an ampersand stays an ampersand.
        wxString label;
    };

    // Empties the list and fills it; the items to show, in order.
    std::vector<Item> SetItems(const std::vector<wxString>& labels, const std::vector<wxString>& commands);
    // The command of the item with the id; empty for an id outside the list.
    wxString GetCommand(int id) const;
    size_t GetCount() const { return m_commands.size(); }

private:
    std::vector<wxString> m_commands;
};
