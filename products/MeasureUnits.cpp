/*
 * Adds codes to the Units table and deletes them, each after a query that can refuse the change
 * with a message. Adding catches database exceptions itself and reports them, so its caller learns
 * the outcome from the result alone.
 */
#include "products/MeasureUnits.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

MeasureUnitAdded AddMeasureUnitCode(const wxString& code)
{
    const wxString literal = SqlTextLiteral(code);
    try
    {
        db::Database* database = GetAppDatabase();
        // Thrown inside the try, so a missing database is reported like a failed insert and ends
        // as Failed.
        if (!database)
            throw db::Exception(0, "No database is open.");
        db::Recordset existing(*database);
        existing.Open(db::Recordset::OpenType::Snapshot, MakeSql("SELECT * FROM Units WHERE Code={0}", literal),
                      db::ReadOnly | db::ForwardOnlyOption);
        if (!existing.IsEOF())
        {
            ui::MessageBox(GetMessageText("common/name-already-exists"), wxString(),
                           ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return MeasureUnitAdded::Existed;
        }
        // The lookup is finished with before the insert runs on the same table.
        existing.Close();
        database->Execute(MakeSql("INSERT INTO Units ([Code]) VALUES ({0})", literal));
        return MeasureUnitAdded::Added;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, GetMessageText("common/insert-error"), error.GetSql(), __FILE__, __LINE__);
    }
    return MeasureUnitAdded::Failed;
}

bool DeleteMeasureUnitCode(const wxString& code)
{
    const wxString literal = SqlTextLiteral(code);
    // Products hold the unit as its code in MeasureUnit, so the lookup compares codes, not IDs.
    if (QueryExists("SELECT * FROM Products WHERE MeasureUnit={0}", literal))
    {
        ui::MessageBox(GetMessageText("products/cannot-delete-measure-units-linked"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    return ExecSql("DELETE FROM Units WHERE Code={0}", literal);
}
