#pragma once
// The move of demonstration dates to this month (command 32896, "Актуализировать демонстрационные
// данные"): the documents, working days, expenses and staff payments of a database of
// demonstration data move forward by one whole number of days, so that the earliest service card
// falls on the first day of this month; the monthly currency rates move by the matching number of
// months, and the title names the period the data now covers. All of it in one transaction.

#include <wx/string.h>

#include "platform/ole/DateTime.h"

// The command: the right "ScriptsDemoActualize", and only on a database of demonstration data
// ("%is_demo_data%" is "TRUE"), which it would otherwise move real documents of; then
// ActualizeDemoData.
void RunDemoDateShift();
// The move itself, after a safety copy and the user's Yes.
void ActualizeDemoData();

struct DemoShift
{
    int days = 0;   // whole days, at least 1
    int months = 0; // calendar months, at least 1
};
// The shift for the earliest service card on today: its date (without its time) to the first day
// of today's month.
DemoShift ComputeDemoShift(const ole::DateTime& earliestCard, const ole::DateTime& today);

// The title's period of [Sales] from the numbers of its first and last month and year (texts, as
// the queries give them): "%s %s", or "%s %s - %s %s" when they differ, with the months' names.
wxString MakeDemoPeriod(const wxString& firstMonth, const wxString& lastMonth, const wxString& firstYear,
                        const wxString& lastYear);
