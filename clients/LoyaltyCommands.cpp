/*
 * Hooks the two discount rule callbacks into the shared report command services; both open one
 * sheet, told apart by its flag.
 */
#include "clients/LoyaltyCommands.h"

#include "clients/DiscountRulePage.h"
#include "reports/ReportCommandExecuter.h"

void InstallLoyaltyCommands()
{
    ReportCommandServices& services = GetReportCommandServices();
    services.newDiscountRule = [](int programId) { return RunDiscountRuleSheet(true, programId); };
    services.editDiscountRule = [](int ruleId) { return RunDiscountRuleSheet(false, ruleId); };
}
