/*
 * Reads, formats, edits and deletes an employee's sales plans, each one a row of EmpPlans whose
 * intervals hang on it by PlanID. For the list, CEmpPlansList::Open creates one joined snapshot,
 * Read narrows it to an employee and folds the joined rows into plans, and FormatPlanListRow turns
 * a plan into column texts. For editing, SetNewPlan or SetEditPlan decides whether CEmpPlan::Save
 * inserts or updates, Load fills the public fields, and Save writes them back. Rates are fractions
 * in the tables and percentages in CEmpPlan, so Load and Save convert in opposite directions. Save
 * and DeleteEmpPlan change both tables inside one transaction.
 */
#include "staff/EmpPlans.h"

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"

void CEmpPlansList::Open(db::Database& database)
{
    // The pointer is set before the snapshot is opened, so after a throw it is not null although
    // nothing is open; IsOpen tests both for that reason.
    m_plans = std::make_unique<db::Recordset>(database);
    // The LEFT JOIN keeps a plan that has no intervals: it comes back as one row with Null bounds
    // and rate.
    m_plans->Open(db::Recordset::OpenType::Snapshot,
                  "SELECT ep.ID,ep.EmployeeID,ep.StartDay,epi.[From],epi.[To],epi.[Value] "
                  "FROM EmpPlans ep LEFT JOIN EmpPlansIntervals epi ON ep.ID=epi.PlanID",
                  db::ReadOnly);
}

std::vector<EmpPlanListRow> CEmpPlansList::Read(int employeeId)
{
    std::vector<EmpPlanListRow> rows;
    if (!m_plans)
        return rows;
    // Filter and sort have to be in place before Requery fetches the rows again. Sorting by ID
    // within a day keeps the rows of one plan next to each other, which the grouping below relies
    // on.
    m_plans->SetFilter(wxString::Format("EmployeeID=%d", employeeId));
    m_plans->SetSort("ep.[StartDay] DESC,ep.[ID],epi.[From]");
    m_plans->Requery();
    for (; !m_plans->IsEOF(); m_plans->MoveNext())
    {
        const int id = GetFieldInt(*m_plans, "ID");
        // Joined rows are grouped by a change of ID: rows with the IDs 7, 7, 5 become two plans,
        // the first with two intervals, the second with one.
        if (rows.empty() || rows.back().planId != id)
        {
            EmpPlanListRow row;
            row.planId = id;
            row.startDay = GetFieldDate(*m_plans, "StartDay");
            rows.push_back(row);
        }
        // This also runs for the single joined row of a plan without intervals, so such a plan
        // gets one pair and not an empty list.
        rows.back().intervals.emplace_back(GetFieldDouble(*m_plans, "To"), GetFieldDouble(*m_plans, "Value"));
    }
    return rows;
}

std::vector<wxString> FormatPlanListRow(const EmpPlanListRow& row)
{
    std::vector<wxString> texts = {FormatDateText(row.startDay)};
    for (const auto& [to, value] : row.intervals)
    {
        // The limit is 1 + 2 * 5 = 11 texts, exactly the columns the plans page creates; a sixth
        // interval is left out of the row.
        if (texts.size() >= 1 + 2 * kPlanIntervalRows)
            break;
        texts.push_back(FormatNumberText("%0.1f", to));
        // The stored rate is a fraction: 0.05 is shown as 5 percent, with one decimal.
        texts.push_back(FormatNumberText("%0.1f", value * 100));
    }
    return texts;
}

// Now() brings the time of day along; the insert in Save cuts it off with DatePart.
CEmpPlan::CEmpPlan() : startDay(ole::DateTime::Now()) {}

void CEmpPlan::SetNewPlan(int employeeId)
{
    m_new = true;
    m_employeeId = employeeId;
    // There is no number yet. In Save's duplicate check this becomes ID<>-1, which exempts no plan
    // numbered from 1 up.
    m_planId = -1;
}

// Only remembers the numbers; the start day and rows keep their values until Load reads the plan.
void CEmpPlan::SetEditPlan(int employeeId, int planId)
{
    m_new = false;
    m_employeeId = employeeId;
    m_planId = planId;
}

bool CEmpPlan::Load()
{
    // A new plan has nothing to read and keeps the constructor's start day and its zero rows.
    if (m_new)
        return true;
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        db::Recordset plan(*database);
        plan.Open(db::Recordset::OpenType::Snapshot,
                  MakeSql("SELECT StartDay FROM EmpPlans WHERE ID={0}", IntToText(m_planId)), db::ReadOnly);
        // When the plan is gone or its day is Null, startDay keeps its earlier value and Load
        // still succeeds; Save looks for the plan again before writing.
        if (!plan.IsEOF() && GetFieldDate(plan, "StartDay").IsValid())
            startDay = GetFieldDate(plan, "StartDay");
        db::Recordset intervals(*database);
        intervals.Open(db::Recordset::OpenType::Snapshot,
                       MakeSql("SELECT To,Value FROM EmpPlansIntervals WHERE PlanID={0} ORDER BY [From]",
                               IntToText(m_planId)),
                       db::ReadOnly);
        // Cleared first, so that a plan with fewer than five intervals leaves zeros in the
        // remaining rows, which Save skips.
        rows = {};
        for (size_t i = 0; i < rows.size() && !intervals.IsEOF(); ++i, intervals.MoveNext())
        {
            rows[i].bound = GetFieldDouble(intervals, "To");
            rows[i].percent = GetFieldDouble(intervals, "Value") * 100;
        }
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cempplansaddpage/onedititembutton", wxString(), __FILE__, __LINE__);
        return false;
    }
}

CEmpPlan::SaveResult CEmpPlan::Save()
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return SaveResult::Failed;
    const wxString dayLiteral = SqlDateLiteral(startDay);
    try
    {
        // Another workstation may have deleted the plan, or the employee, while the sheet was open:
        // intervals written then would belong to nobody.
        const bool ownerThere =
            m_new ? SelectExists(*database, MakeSql("SELECT ID FROM Employees WHERE ID={0}", IntToText(m_employeeId)))
                  : SelectExists(*database, MakeSql("SELECT ID FROM EmpPlans WHERE ID={0}", IntToText(m_planId)));
        // A new plan needs its employee, an existing one needs its own row. The check comes before
        // the first write, so there is nothing to undo here.
        if (!ownerThere)
        {
            ui::MessageBox(GetMessageText("emp/plan-not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return SaveResult::Failed;
        }
        // Excluding the plan's own ID lets an existing plan be saved again with its day unchanged;
        // only another plan of the same employee on that day counts as a duplicate.
        if (SelectExists(*database, MakeSql("SELECT * FROM EmpPlans WHERE StartDay = {0} AND EmployeeID = {1} "
                                            "AND ID<>{2}",
                                            dayLiteral, IntToText(m_employeeId), IntToText(m_planId))))
            return SaveResult::DuplicateDay;
        // Every return or exception between here and Commit leaves the plan row and its intervals
        // uncommitted together.
        db::Transaction transaction(*database);
        int planId = m_planId;
        if (m_new)
        {
            // The intervals go under the number the new row itself got.
            db::Recordset plans(*database);
            // The condition is there to fetch no existing plans: the dynaset serves only to add a
            // row.
            plans.Open(db::Recordset::OpenType::Dynaset, "SELECT * FROM EmpPlans WHERE ID=0");
            plans.AddNew();
            plans.SetFieldValue("EmployeeID", ole::Variant(static_cast<int32_t>(m_employeeId)));
            plans.SetFieldValue("StartDay", ole::Variant(DatePart(startDay)));
            // Jet assigns the number at AddNew, so it can be read already. It has to be read
            // before Update, after which the added row is no longer the current one.
            planId = GetFieldInt(plans, "ID");
            plans.Update();
        }
        else
        {
            // The old intervals are all removed, because the loop below inserts the scale anew and
            // does not match rows one by one.
            if (!ExecSql("UPDATE EmpPlans SET StartDay = {0} WHERE ID={1}", dayLiteral, IntToText(planId)) ||
                !ExecSql("DELETE * FROM EmpPlansIntervals WHERE PlanID={0}", IntToText(planId)))
                return SaveResult::Failed;
        }
        // Each written row starts where the previous written one ended. Rows (1000, 5), (0, 0),
        // (2000, 7) give 0 to 1000 at 0.05 and 1000 to 2000 at 0.07; the empty row does not reset
        // the lower bound.
        double lower = 0;
        for (const EmpPlanInterval& row : rows)
        {
            // Only a row with both values 0 counts as empty; a bound with 0 percent is a real
            // interval and is written.
            if (row.bound == 0 && row.percent == 0)
                continue;
            if (!ExecSql("INSERT INTO EmpPlansIntervals([From],[To],[Value],[PlanID]) VALUES ({0},{1},{2},{3})",
                         DoubleToText(lower), DoubleToText(row.bound), DoubleToText(row.percent / 100),
                         IntToText(planId)))
                return SaveResult::Failed;
            lower = row.bound;
        }
        transaction.Commit();
        // The object takes the new number only after the commit. A failed save thus leaves it new,
        // and the next try inserts again; after a successful one, further saves update this plan.
        m_planId = planId;
        m_new = false;
        return SaveResult::Saved;
    }
    catch (const db::Exception& error)
    {
        ReportDaoError(error, "error/cempplansaddpage/onsave", wxString(), __FILE__, __LINE__);
        return SaveResult::Failed;
    }
}

bool DeleteEmpPlan(int planId)
{
    db::Database* database = GetAppDatabase();
    if (!database)
        return false;
    try
    {
        // Both deletes stand or fall together: if the second fails, the return skips Commit, so
        // the plan is not removed without its intervals.
        db::Transaction transaction(*database);
        if (!ExecSql("DELETE FROM EmpPlans WHERE ID={0}", IntToText(planId)) ||
            !ExecSql("DELETE FROM EmpPlansIntervals WHERE PlanID={0}", IntToText(planId)))
            return false;
        transaction.Commit();
        return true;
    }
    catch (const db::Exception& error)
    {
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
        return false;
    }
}
