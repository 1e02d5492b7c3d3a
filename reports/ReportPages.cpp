#include "reports/ReportPages.h"

#include "reports/BookingJournal.h"
#include "reports/ReportHandlers.h"

void RegisterReportPages()
{
    SetReportHandler("AppointmentsTable", &AppointmentsTablePage);
}
