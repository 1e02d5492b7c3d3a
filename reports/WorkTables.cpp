#include "reports/WorkTables.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/db/Database.h"

namespace {

// The connections that have their copies already (a connection keeps them until it closes).
std::vector<std::weak_ptr<db::detail::Connection>>& Prepared()
{
    static std::vector<std::weak_ptr<db::detail::Connection>> connections;
    return connections;
}

} // namespace

void UsePrivateWorkTables(db::Database& database)
{
    auto& prepared = Prepared();
    prepared.erase(std::remove_if(prepared.begin(), prepared.end(), [](const auto& c) { return c.expired(); }),
                   prepared.end());
    const std::shared_ptr<db::detail::Connection>& connection = database.GetConnection();
    for (const auto& known : prepared)
        if (known.lock() == connection)
            return;
    std::vector<wxString> tables;
    for (const char* name : {"TempStockBalanceResults", "TempTurnoverBalance", "TempTotals", "TempSalaryResults",
                             "TempSalaryResultsEmpDetails", "TempVisits"})
        if (database.TableExists(name))
            tables.push_back(name);
    database.UsePrivateTables(tables);
    prepared.push_back(connection);
}
