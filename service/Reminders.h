#pragma once
// The reminders that the program makes by itself at every start, and the flag of due reminders.
// No window: the progress and the error reports go through the program's facades.
//
// At start-up the program reminds of the birthdays of clients and employees within a few days, of
// clients whose card may move up to a better type, of cards whose accumulation is to be cleared
// before their first anniversary, and of certificates about to end. Each kind is made once: a
// later start adds only what is not there yet. A database error ends its own kind (it is
// reported with that kind's key) and the next kind still runs.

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

// Fills [Reminders] with the automatic reminders, with the progress indicator.
void CreateAutoReminders();

// Whether a reminder that is not done has its Time before tomorrow 00:00 (overdue ones count).
bool CheckActiveReminders();
