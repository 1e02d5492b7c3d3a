#pragma once
// The built-in computed pages of the report engine, bound to their names in the handler table.

// Binds every page this library writes; the program calls it once at its start.
void RegisterReportPages();
