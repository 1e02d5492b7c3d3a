#pragma once
// What the program wires of the staff at start-up: the staff journal's document template (the
// form opener finds it by the type name "employees") with the employee card's pages, and the
// editors of salary rules and payments that the report commands open.

#include <functional>

class wxDocManager;
class wxWindow;

void RegisterStaffTemplates(wxDocManager& manager);

// Sets the staff's members of the report command services; the sheets open over the window that
// parent gives (the main window).
void InstallStaffReportCommands(std::function<wxWindow*()> parent);
