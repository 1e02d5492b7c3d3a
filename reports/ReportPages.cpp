#include "reports/ReportPages.h"

#include "reports/BookingJournal.h"
#include "reports/OnlineBookingPage.h"
#include "reports/PricePages.h"
#include "reports/ReportHandlers.h"
#include "reports/SalaryPages.h"
#include "reports/StaffCalendar.h"
#include "reports/VisitsPage.h"

void RegisterReportPages()
{
    SetReportHandler("OVAppointmentsTable", &OVAppointmentsTablePage);
    SetReportHandler("AppointmentsTable", &AppointmentsTablePage);
    SetReportHandler("PricesTable", &PricesTablePage);
    SetReportHandler("PricesList", &PricesListPage);
    SetReportHandler("CalculateTotals", &CalculateTotalsPage);
    SetReportHandler("CheckBeforeSalary", &CheckBeforeSalaryPage);
    SetReportHandler("SalaryRuleIntervals", &SalaryRuleIntervalsPage);
    SetReportHandler("CalcSalarySum", &CalcSalarySumPage);
    SetReportHandler("ClientVisits", &ClientVisitsPage);
    SetReportHandler("WorkTeam", &WorkTeamPage);
}
