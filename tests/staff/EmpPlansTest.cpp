// Sales plans as the plan page writes them and the plans page lists them: intervals from a running
// lower bound with empty rows skipped, one plan per employee and start day, edits that keep the
// plan's number, and the plan row with its intervals written together or not at all.
#include <gtest/gtest.h>

#include "StaffDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "staff/EmpPlans.h"

namespace {

class EmpPlansTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database.Execute("INSERT INTO [Employees] ([ID], [LastName]) VALUES (7, 'Orlova')");
        database.Execute("INSERT INTO [Employees] ([ID], [LastName]) VALUES (8, 'Lebedeva')");
    }

    // A new plan of employee 7 from the day with the rows (bound, percent).
    CEmpPlan::SaveResult SaveNew(const ole::DateTime& day, std::vector<EmpPlanInterval> rows)
    {
        CEmpPlan plan;
        plan.SetNewPlan(7);
        plan.startDay = day;
        for (size_t i = 0; i < rows.size(); ++i)
            plan.rows[i] = rows[i];
        const CEmpPlan::SaveResult result = plan.Save();
        lastPlan = plan.GetPlanId();
        return result;
    }

    // The plan's intervals as "from-to:value" in the order of their lower bounds.
    wxString Intervals(int plan)
    {
        std::unique_ptr<db::Recordset> rows = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot,
            "SELECT [From] & '-' & [To] & ':' & [Value] FROM EmpPlansIntervals WHERE PlanID={0} ORDER BY ID",
            IntToText(plan));
        wxString text;
        for (; rows && !rows->IsEOF(); rows->MoveNext())
            text += (text.empty() ? "" : " ") + VariantToText(rows->GetFieldValue(0));
        return text;
    }

    StaffDatabase database;
    int lastPlan = -1;
};

TEST_F(EmpPlansTest, IntervalsRunFromTheBoundBeforeAndEmptyRowsAreSkipped)
{
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{1000, 3}, {0, 0}, {2000, 5}}), CEmpPlan::SaveResult::Saved);
    EXPECT_EQ(Intervals(lastPlan), "0-1000:0.03 1000-2000:0.05");
    EXPECT_EQ(database.Count(MakeSql("SELECT Count(*) FROM EmpPlans WHERE ID={0} AND EmployeeID=7", IntToText(lastPlan))),
              1);

    // A row with a percentage and no bound is kept: it starts where the one before ended.
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 2, 1), {{1000, 3}, {0, 7}}), CEmpPlan::SaveResult::Saved);
    EXPECT_EQ(Intervals(lastPlan), "0-1000:0.03 1000-0:0.07");
}

TEST_F(EmpPlansTest, EditingAPlanKeepsItsNumberAndReplacesItsIntervals)
{
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{1000, 3}, {2000, 5}, {3000, 7}}), CEmpPlan::SaveResult::Saved);
    const int planId = lastPlan;

    CEmpPlan plan;
    plan.SetEditPlan(7, planId);
    ASSERT_TRUE(plan.Load());
    EXPECT_EQ(plan.startDay, ole::DateTime(2011, 1, 1));
    EXPECT_DOUBLE_EQ(plan.rows[1].bound, 2000);
    EXPECT_DOUBLE_EQ(plan.rows[2].percent, 7);
    plan.rows[2] = {};
    plan.rows[0].percent = 4;
    ASSERT_EQ(plan.Save(), CEmpPlan::SaveResult::Saved);
    EXPECT_EQ(plan.GetPlanId(), planId);
    EXPECT_EQ(Intervals(planId), "0-1000:0.04 1000-2000:0.05");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans"), 1);
}

TEST_F(EmpPlansTest, AnEmployeeHasOnePlanPerStartDay)
{
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{1000, 3}}), CEmpPlan::SaveResult::Saved);
    const int january = lastPlan;
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 2, 1), {{2000, 3}}), CEmpPlan::SaveResult::Saved);
    const int february = lastPlan;

    // Another employee may have a plan of that day; this one may not have a second.
    EXPECT_EQ(SaveNew(ole::DateTime(2011, 1, 1, 16, 0, 0), {{5000, 9}}), CEmpPlan::SaveResult::DuplicateDay);
    CEmpPlan moved;
    moved.SetEditPlan(7, february);
    ASSERT_TRUE(moved.Load());
    moved.startDay = ole::DateTime(2011, 1, 1);
    EXPECT_EQ(moved.Save(), CEmpPlan::SaveResult::DuplicateDay);
    EXPECT_EQ(Intervals(february), "0-2000:0.03");

    CEmpPlan kept;
    kept.SetEditPlan(7, january);
    ASSERT_TRUE(kept.Load());
    EXPECT_EQ(kept.Save(), CEmpPlan::SaveResult::Saved);

    CEmpPlan other;
    other.SetNewPlan(8);
    other.startDay = ole::DateTime(2011, 1, 1);
    EXPECT_EQ(other.Save(), CEmpPlan::SaveResult::Saved);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans"), 3);
}

TEST_F(EmpPlansTest, APlanWhoseIntervalsCannotBeWrittenIsNotWrittenEither)
{
    database.Execute("DROP TABLE [EmpPlansIntervals]");
    EXPECT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{1000, 3}}), CEmpPlan::SaveResult::Failed);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans"), 0);
}

// Another workstation deleted the plan, or its employee, while the sheet was open: the save says
// so and leaves no intervals of a plan nobody has.
TEST_F(EmpPlansTest, APlanDeletedMeanwhileIsNotSavedIntoNothing)
{
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{1000, 3}}), CEmpPlan::SaveResult::Saved);
    CEmpPlan edited;
    edited.SetEditPlan(7, lastPlan);
    ASSERT_TRUE(edited.Load());
    CEmpPlan added;
    added.SetNewPlan(7);
    added.rows[0] = {500, 2};

    ASSERT_TRUE(DeleteEmpPlan(lastPlan));
    database.Execute("DELETE FROM [Employees]");
    edited.rows[1] = {2000, 5};
    EXPECT_EQ(edited.Save(), CEmpPlan::SaveResult::Failed);
    EXPECT_EQ(added.Save(), CEmpPlan::SaveResult::Failed);
    EXPECT_EQ(database.Questions(), "emp/plan-not-found\nemp/plan-not-found\n");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlansIntervals"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM EmpPlans"), 0);
}

TEST_F(EmpPlansTest, TheListShowsAPlanARowNewestFirst)
{
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 1, 1), {{2000, 5}, {1000, 3}}), CEmpPlan::SaveResult::Saved);
    ASSERT_EQ(SaveNew(ole::DateTime(2011, 6, 1), {}), CEmpPlan::SaveResult::Saved);
    const int empty = lastPlan;
    CEmpPlan six;
    six.SetNewPlan(7);
    six.startDay = ole::DateTime(2010, 6, 1);
    for (int i = 0; i < kPlanIntervalRows; ++i)
        six.rows[size_t(i)] = {1000.0 * (i + 1), double(i + 1)};
    ASSERT_EQ(six.Save(), CEmpPlan::SaveResult::Saved);
    database.Execute(MakeSql("INSERT INTO EmpPlansIntervals ([PlanID], [From], [To], [Value]) VALUES ({0}, 5000, 6000, 0.1)",
                             IntToText(six.GetPlanId())));

    CEmpPlansList list;
    list.Open(database.Get());
    const std::vector<EmpPlanListRow> rows = list.Read(7);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].planId, empty);
    std::vector<wxString> texts;
    for (const EmpPlanListRow& row : rows)
    {
        wxString line;
        for (const wxString& text : FormatPlanListRow(row))
            line += (line.empty() ? "" : "|") + text;
        texts.push_back(line);
    }
    // A plan without intervals shows zeros; the intervals go by their lower bounds; five at most.
    EXPECT_EQ(texts[0], "01.06.2011|0.0|0.0");
    EXPECT_EQ(texts[1], "01.01.2011|2000.0|5.0|1000.0|3.0");
    EXPECT_EQ(texts[2], "01.06.2010|1000.0|1.0|2000.0|2.0|3000.0|3.0|4000.0|4.0|5000.0|5.0");
    EXPECT_TRUE(list.Read(8).empty());

    ASSERT_TRUE(DeleteEmpPlan(empty));
    EXPECT_EQ(list.Read(7).size(), 2u);
}

} // namespace
