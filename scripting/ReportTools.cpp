// The developer's tools for the report definitions.
#include "scripting/ReportTools.h"

#include "app/AppDatabase.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <vector>

namespace reporttools {

bool RenumberReportComponents()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    // The new IDs are 20 apart.
    constexpr long kStep = 20;
    try
    {
        std::vector<long> ids;
        {
            db::Recordset rows(*database);
            rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [ID] FROM [ReportComponents] ORDER BY [ID]");
            for (; !rows.IsEOF(); rows.MoveNext())
                ids.push_back(GetFieldInt(rows, "ID", true));
        }
        db::Transaction transaction(*database);
        // Out of the way: negative IDs, which no component has.
        for (size_t i = 0; i < ids.size(); ++i)
            database->Execute(wxString::Format("UPDATE [ReportComponents] SET [ID]=%ld WHERE [ID]=%ld",
                                               -static_cast<long>(i + 1) * kStep, ids[i]));
        database->Execute("UPDATE [ReportComponents] SET [ID]=-[ID] WHERE [ID]<0");
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, wxString::FromUTF8("Не удалось перенумеровать компоненты отчётов."), wxString(),
                           __FILE__, __LINE__);
        return false;
    }
}

} // namespace reporttools
