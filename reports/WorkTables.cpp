#include "reports/WorkTables.h"

#include <vector>

#include "platform/db/Database.h"

void UsePrivateWorkTables(db::Database& database)
{
    std::vector<wxString> tables;
    for (const char* name : {"TempStockBalanceResults", "TempTurnoverBalance", "TempTotals", "TempSalaryResults",
                             "TempSalaryResultsEmpDetails", "TempVisits"})
        if (database.TableExists(name))
            tables.push_back(name);
    database.UsePrivateTables(tables);
}
