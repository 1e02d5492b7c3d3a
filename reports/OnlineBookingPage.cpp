/*
 * Turns a report page into the booking service's page for one day: OVAppointmentsTablePage gets a
 * session from the sync client, builds the address from it, a constant and the row's day, and
 * hands the result to the engine.
 */
#include "reports/OnlineBookingPage.h"

#include "app/AppConst.h"
#include "app/Conversions.h"
#include "app/TextUtils.h"
#include "booking_sync/BookingSync.h"
#include "platform/db/Recordset.h"
#include "reports/ReportEngine.h"

wxString MakeOnlineBookingAddress(const wxString& baseAddress, const wxString& salonAddress,
                                  const wxString& session, const wxString& day)
{
    // The base address goes in as it stands. The other three are encoded, so that an "&" or "="
    // inside a value cannot split the query.
    return baseAddress + "/velmoraapp?url=" + UrlEncodeForm(salonAddress) + "&session_id=" + UrlEncodeForm(session) +
           "&date=" + UrlEncodeForm(day);
}

int OVAppointmentsTablePage(CReportEngine& engine, db::Recordset& row, CReportComponentsSet&, CReportTableStylesSet&)
{
    // Every run signs in again.
    CBookingSync* client = GetAppBookingSync();
    if (!client || !client->GetSessionId())
        return 0;
    const CAppConst* constants = GetAppConstants();
    engine.SetPageAddress(MakeOnlineBookingAddress(client->GetBaseAddress(),
                                                   constants ? constants->GetConstant("%ov_url%") : wxString(),
                                                   client->GetCurrentSessionId(),
                                                   VariantToText(row.GetFieldValue("strDay"))));
    return 1;
}
