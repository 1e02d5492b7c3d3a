#pragma once
// The staff work calendar of a period: a row per employee who has not been dismissed, a column
// per day under a band of month names, each day marked when the employee works it. The day cells
// hand the employee and the day to the report's own scripts, which change the work days.

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// "WorkTeam": the row gives "FromDate" and "ToDate"; a period of one day shows three weeks.
int WorkTeamPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                 CReportTableStylesSet& styles);
