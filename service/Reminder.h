#pragma once
// One reminder as the reminder page edits it ([Reminders]): a new one or an existing one by its
// number. What the page offers, refuses and writes is decided here, without a window.
//
// A reminder the program made (a type whose IsAuto is set) keeps its type, Time, client and
// employee: only its comments and its done flag change. For a reminder typed by hand the type says
// whether it concerns a client and whether an employee; the one it concerns must be chosen, the
// other is stored as Null.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

// What a reminder type asks for.
struct ReminderTypeRules
{
    bool client = false;
    bool employee = false;
    bool automatic = false;
};

// The rules of the type ([RemindersTypes]); a type that is not there asks for nothing.
ReminderTypeRules ReadReminderTypeRules(int typeId);

class CReminder
{
public:
    static constexpr int kMaxComments = 255;

    enum class Refusal
    {
        None,
        NoType,     // "remind-add/errors/no-type": nothing chosen (every offered type may be gone)
        NoEmployee, // "remind-add/errors/no-employee-code"
        NoClient,   // "remind-add/errors/no-client-code"
    };

    // Now, the lowest type (none when that type is automatic), nothing else.
    CReminder();

    void SetNewReminder();
    void SetReminderId(int reminderId);
    bool IsNewReminder() const { return m_new; }
    int GetReminderId() const { return m_id; }

    // A new reminder starts with the lowest type, or with none when that one is automatic (the
    // page never offers those). An existing one reads its row; false when it is not there
    // (another workstation deleted it).
    bool Load();

    // Whether the reminder was made by the program (read by Load).
    bool IsAutomatic() const { return m_automatic; }
    // The query of the types the page offers: the manual ones, and an automatic reminder's own.
    wxString GetTypesQuery() const;
    // The rows the page enables for the chosen type; none for an automatic reminder.
    ReminderTypeRules GetRowRules() const;

    // A reminder typed by hand needs its type; then the employee is checked first, as the page's
    // rows stand.
    Refusal Check() const;
    // Writes the reminder (a new row, or the existing one); false after the failure was reported.
    // Comments longer than kMaxComments are cut.
    bool Save();

    // The Time is the picker's date with this time of day (the moment the page opened, for a new
    // reminder; the reminder's own, for an existing one).
    void SetDate(const ole::DateTime& date);

    ole::DateTime time;
    int typeId = 0;
    wxString comments;
    int clientId = 0;   // 0: none chosen
    int employeeId = 0; // 0: none chosen
    bool done = false;

private:
    int m_id = 0;
    bool m_new = true;
    bool m_automatic = false;
};

// The reminder of that number set up for editing; false, after telling the user, when it is gone.
bool PrepareEditReminder(CReminder& reminder, int reminderId);
