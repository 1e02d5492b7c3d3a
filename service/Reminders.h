#pragma once
// The reminders that the program makes by itself at every start, and the flag of due reminders.
// No window: the progress and the error reports go through the program's facades.
//
// At start-up the program reminds of the birthdays of clients and employees within a few days, of
// clients whose card may move up to a better type, of cards whose accumulation is to be cleared
// before their first anniversary, and of certificates about to end. Each kind is made once: a
// later start adds only what is not there yet. A database error ends its own kind (it is
// reported with that kind's key) and the next kind still runs.

class CKeptErrorReports;
namespace db {
class Database;
}

// Reminder types ([RemindersTypes].ID) that the program makes; every type whose IsAuto is false is
// made by hand.
enum ReminderType : int
{
    kClientBirthdayReminder = 200,
    kCardUpgradeReminder = 205,
    kCardClearReminder = 210,
    kEmployeeBirthdayReminder = 300,
    kCertificateEndReminder = 400,
};

// What the automatic reminders take from the named constants: the days ahead of the birthdays
// (at least 1), the gap of the card upgrades and the days of the clearings and the certificates
// (0 leaves the kind out).
struct AutoReminderSettings
{
    int employeeDays = 1;
    int clientDays = 1;
    int cardGap = 0;
    int clearDays = 0;
    int certificateDays = 0;
};
AutoReminderSettings ReadAutoReminderSettings();

// Fills [Reminders] with the automatic reminders, with the progress indicator; each kind's
// failure is told once that kind is over.
void CreateAutoReminders();
// The same on the database given, from any thread: nothing is shown, and the failures are kept
// for the program's thread to tell.
void CreateAutoReminders(db::Database& database, const AutoReminderSettings& settings, CKeptErrorReports& failures);

// Whether a reminder that is not done has its Time before tomorrow 00:00 (overdue ones count).
bool CheckActiveReminders();
