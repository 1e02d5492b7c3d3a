#include "booking_sync/BookingSync.h"

// The client holds no connection until the booking-sync subsystem brings its requests.

namespace {

CBookingSync* g_client = nullptr;

} // namespace

bool CBookingSync::GetSessionId()
{
    m_sessionId.clear();
    m_lastError = "no session";
    return false;
}

CBookingSync* GetAppBookingSync()
{
    return g_client;
}

void SetAppBookingSync(CBookingSync* client)
{
    g_client = client;
}
