#pragma once
// What the main frame decides without a window: the reminder period, which run-time menu items
// the settings ask for, the undone-reminders check and its hint, where the manuals lie and how
// the window menu names the open windows.

#include <functional>

#include <wx/string.h>

namespace ole {
class DateTime;
}

// "%reminder_period%" read as a number and truncated to whole minutes; 0 (no reminder timer) for
// an empty or unreadable text.
int ParseReminderPeriod(const wxString& text);
// The timer's interval in milliseconds for a period in minutes: a period longer than the timer
// can count (about 24 days) runs at the longest interval it takes, never at an overflowed one.
int ReminderIntervalMs(int minutes);

// The items that the named constants add to the Scenarios menu.
struct RunTimeMenuItems
{
    bool cashRegister = false;  // "%use_kkm%" with an ATOL or MERCURY driver
    bool scanner = false;       // "%use_scaner%"
    bool mailing = false;       // "%use_messager%"
};
using ConstantReader = std::function<wxString(const wxString& key)>;
RunTimeMenuItems GetRunTimeMenuItems(const ConstantReader& constant);

// Whether [Reminders] of the application's database holds an undone reminder dated today (a
// database failure is reported and counts as none).
bool HasUndoneRemindersToday(const ole::DateTime& now);
// The hint the assistant shows about them, with links to the report and the journal.
wxString MakeReminderHintText(const ole::DateTime& today);

// A manual's file beside the database file; the bare name when the path has no folder.
wxString MakeManualPath(const wxString& databasePath, const wxString& fileName);
// The manual that exists: beside the database file, else in the program's folder, where the
// program installs its manuals; empty when neither has it.
wxString FindManual(const wxString& databasePath, const wxString& programFolder,
                    const wxString& fileName);

// The window menu's item for the open window at the position (from 1): "&1 title" up to the
// ninth, whose digit is the item's key, then "10 title"; an "&" of the title shows as itself.
wxString MakeWindowMenuLabel(int position, const wxString& title);
