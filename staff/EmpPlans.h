#pragma once
// The sales plans of an employee ([EmpPlans], [EmpPlansIntervals]): a scale of up to five
// intervals, each an upper bound with a percentage, valid from a start day; one plan per employee
// and start day. The plans page lists them one row a plan, the plan page edits one; what they show
// and write is decided here, without a window.

#include <array>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "platform/db/Recordset.h"
#include "platform/ole/DateTime.h"

// One plan as its list row shows it: the start day, then the intervals' upper bounds with their
// rates (fractions) in ascending order of their lower bounds.
struct EmpPlanListRow
{
    int planId = 0;
    ole::DateTime startDay;
    std::vector<std::pair<double, double>> intervals; // (To, Value)
};

// The plans of the employees read through one snapshot, opened once and read again for each
// employee.
class CEmpPlansList
{
public:
    // Throws db::Exception when the snapshot cannot be opened.
    void Open(db::Database& database);
    bool IsOpen() const { return m_plans && m_plans->IsOpen(); }
    // The employee's plans, newest start day first; throws db::Exception.
    std::vector<EmpPlanListRow> Read(int employeeId);

private:
    std::unique_ptr<db::Recordset> m_plans;
};

// The texts of a plan's list row: the start day ("%d.%m.%Y"), then bound and percentage of each
// interval ("%0.1f"), at most five pairs; a plan without intervals shows zeros in its first pair.
std::vector<wxString> FormatPlanListRow(const EmpPlanListRow& row);

constexpr int kPlanIntervalRows = 5;

struct EmpPlanInterval
{
    double bound = 0;   // upper bound
    double percent = 0; // in percent, as typed
};

class CEmpPlan
{
public:
    enum class SaveResult
    {
        Saved,
        DuplicateDay, // the employee has another plan of that start day; nothing was written
        Failed,       // a database failure, or the plan or its employee gone meanwhile, reported;
                      // nothing was written
    };

    CEmpPlan();

    void SetNewPlan(int employeeId);
    void SetEditPlan(int employeeId, int planId);
    bool IsNew() const { return m_new; }
    int GetPlanId() const { return m_planId; }

    // An existing plan's start day and up to five intervals in ascending order; false after a
    // database failure was reported.
    bool Load();
    // The plan row, then its intervals written afresh: each row whose bound or percentage is not
    // 0, from the previous written bound (0 for the first) up to its own. All in one transaction.
    SaveResult Save();

    ole::DateTime startDay;
    std::array<EmpPlanInterval, kPlanIntervalRows> rows;

private:
    int m_employeeId = 0;
    int m_planId = -1;
    bool m_new = true;
};

// Deletes the plan with its intervals (one transaction); false after a reported failure.
bool DeleteEmpPlan(int planId);
