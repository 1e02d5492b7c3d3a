#pragma once
// The booking journal of one day, the receptionist's main screen: one column per master of the
// day's shift and one row per interval of the working day, every visit of the day drawn as a
// card in its master's column at the height of its time, the masters' takings, a line at the
// current time, a month calendar for going to another day, and lists of the visits that do not
// fit the grid. Its links carry the commands "PlanSaleNew", "PlanSaleSale", "PlanSaleDelete" and
// "ReportThisWindow" back to the report window.

#include <vector>

#include <wx/string.h>

#include "platform/ole/DateTime.h"

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// One grid row: the times of day from `from` up to, not including, `to` (in seconds after
// midnight), its height and top in pixels, and how many pixels a second of it takes.
class CAppointmentTime
{
public:
    CAppointmentTime(int fromSecond, int toSecond, int height, int top);

    // Whether the time of day of the moment lies in the row.
    bool Contains(const ole::DateTime& moment) const;
    bool ContainsSecond(int second) const { return second >= from && second < to; }
    // The pixel of the second inside the row, measured from the row's top.
    int OffsetOf(int second) const;

    int from;
    int to;
    int height;
    double pixelsPerSecond;
    int top;
};

// The grid rows from begin to end (seconds after midnight) in steps of `minutes`; the last row is
// shorter when the step does not divide the day. None when end is not after begin.
std::vector<CAppointmentTime> MakeAppointmentRows(int beginSecond, int endSecond, int minutes, int cellHeight);

// The month calendar of the journal for the day (the shown month in six weeks, Monday first).
wxString GetMonthCalendar(const ole::DateTime& day, int tableWidth);

// The built-in page "AppointmentsTable": the row gives "strDay" (the day's Jet date literal) and
// "dateDay". 1 when the page holds only one of the notices of a day that cannot be drawn (no
// shift, wrong interval constants, no interval), else 0.
int AppointmentsTablePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                          CReportTableStylesSet& styles);
