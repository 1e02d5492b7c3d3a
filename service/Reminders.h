#pragma once
// The reminders that start-up makes and checks. The client-service subsystem replaces this file
// with its reminder operations.

// Fills [Reminders] with the automatic reminders (birthdays, client cards, certificates).
void CreateAutoReminders();

// Whether a reminder that is not done falls before tomorrow.
bool CheckActiveReminders();
