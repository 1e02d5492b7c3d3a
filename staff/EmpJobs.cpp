#include "staff/EmpJobs.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/MessageBox.h"

JobAddResult FindOrAddJob(const wxString& name)
{
    JobAddResult result;
    db::Database* database = GetAppDatabase();
    if (!database)
        return result;
    try
    {
        db::Recordset existing(*database);
        existing.Open(db::Recordset::OpenType::Snapshot,
                      MakeSql("SELECT [ID] FROM [Jobs] WHERE [Name]={0}", SqlTextLiteral(name)), db::ReadOnly);
        if (!existing.IsEOF())
        {
            result.id = GetFieldInt(existing, "ID");
            result.existed = true;
            return result;
        }
        db::Recordset jobs(*database);
        jobs.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM Jobs");
        jobs.AddNew();
        jobs.SetFieldValue("Name", ole::Variant(name));
        jobs.Update();
        jobs.SetBookmark(jobs.GetLastModifiedBookmark());
        result.id = GetFieldInt(jobs, "ID");
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        result.id = -1;
    }
    return result;
}

bool IsJobInUse(int jobId)
{
    return QueryExists("SELECT [ID] FROM [Employees] WHERE [JobID]={0}", IntToText(jobId));
}

bool DeleteJob(int jobId)
{
    if (IsJobInUse(jobId))
    {
        ui::MessageBox(GetMessageText("emp/cannot-delete-position-linked"), wxString(),
                       ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return false;
    }
    return ExecSql("DELETE FROM Jobs WHERE ID={0}", IntToText(jobId));
}
