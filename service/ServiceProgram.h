#pragma once
// What the program wires of the reminders at start-up: the reminders journal's document template
// (the form opener finds it by the type name "remind") and the reminder editor that the report
// command "ReminderEdit" opens.

class wxDocManager;

void RegisterRemindTemplates(wxDocManager& manager);

// Sets the reminders' member of the report command services.
void InstallReminderCommands();
