#pragma once
// The online booking service's own journal page of a day, shown in the report window instead of
// a page of the engine: the page signs in to the service and gives the window the address of the
// service's page for the day.

#include <wx/string.h>

namespace db {
class Recordset;
}
class CReportComponentsSet;
class CReportEngine;
class CReportTableStylesSet;

// The address of the service's page: the base address, then the salon's own address at the
// service, the session and the day as form-encoded values.
wxString MakeOnlineBookingAddress(const wxString& baseAddress, const wxString& salonAddress,
                                  const wxString& session, const wxString& day);

// "OVAppointmentsTable": the row gives "strDay" as the service reads it ("%Y-%m-%d"). 1 when the
// address was set, 0 when the service gave no session (the report's notice of that follows).
int OVAppointmentsTablePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet& components,
                            CReportTableStylesSet& styles);
