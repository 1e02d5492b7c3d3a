#pragma once
// How many of each master's client visits of a period were primary (a new client, or one back
// after more than 180 days), secondary (the second visit of a series with gaps of at most 180 days)
// or permanent (the third or later), into [TempVisits].

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// "ClientVisits": the row gives "strFromDate" and "strToDate" (the period's first and last day).
int ClientVisitsPage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                     CReportTableStylesSet& styles);
