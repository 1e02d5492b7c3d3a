// Salary rules as the rule page reads, checks and writes them: the percentage kept as a fraction
// with three decimals, Null for what the algorithm does not take, the product groups written
// afresh after the rule (under the rule's own number, in one transaction) and only while the rule
// works by chosen groups.
#include <gtest/gtest.h>

#include "StaffDatabase.h"
#include "app/Conversions.h"
#include "records/ListLogic.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "records/ProductGroupList.h"
#include "staff/SalaryRule.h"

namespace {

class SalaryRuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 20 percent by groups, 11 an amount, 30 a scale by groups, 22 a percent with a place.
        database.Execute("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsPercent], [IsGroup], [Formula]) "
                         "VALUES (20, 'p', True, True, True, 'S = p * x')");
        database.Execute("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsAmount]) VALUES (11, 'a', True, True)");
        database.Execute("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsGroup], [IsIntervals]) "
                         "VALUES (30, 's', True, True, True)");
        database.Execute("INSERT INTO [SalaryAlgorithms] ([ID], [Name], [IsRule], [IsPercent], [IsPlace]) "
                         "VALUES (22, 'm', True, True, True)");
        database.Execute("INSERT INTO [ProductGroups] ([ID], [Name]) VALUES (2, 'Hair')");
        database.Execute("INSERT INTO [ProductGroups] ([ID], [Name]) VALUES (3, 'Nails')");
        database.Execute("INSERT INTO [Qualifications] ([ID], [Name]) VALUES (4, 'q')");
    }

    // The rule's row as "Algorithm Percent Amount PlaceID GroupUse IntervalID", Null as "-".
    wxString Rule(int id)
    {
        std::unique_ptr<db::Recordset> row = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot,
            "SELECT Algorithm & ' ' & Nz(CStr([Percent]),'-') & ' ' & Nz(CStr([Amount]),'-') & ' ' & "
            "Nz(CStr([PlaceID]),'-') & ' ' & Nz(CStr([GroupUse]),'-') & ' ' & Nz(CStr([IntervalID]),'-') "
            "FROM SalaryRules WHERE ID={0}",
            IntToText(id));
        return row && !row->IsEOF() ? VariantToText(row->GetFieldValue(0)) : wxString("none");
    }

    wxString Groups(int rule)
    {
        std::unique_ptr<db::Recordset> rows = OpenSqlRecordset(
            db::Recordset::OpenType::Snapshot, "SELECT GroupID FROM SalaryRulesGroups WHERE RuleID={0} ORDER BY ID",
            IntToText(rule));
        wxString text;
        for (; rows && !rows->IsEOF(); rows->MoveNext())
            text += (text.empty() ? "" : ",") + VariantToText(rows->GetFieldValue(0));
        return text;
    }

    // A new rule of qualification 4 saved with what its algorithm takes.
    int SaveNew(CSalaryRule& rule)
    {
        rule.SetNewRule(4);
        EXPECT_TRUE(rule.Save(ReadSalaryAlgorithm(rule.algorithm)));
        return rule.GetRuleId();
    }

    StaffDatabase database;
};

TEST_F(SalaryRuleTest, AnAlgorithmSaysWhatItTakes)
{
    const SalaryAlgorithm percent = ReadSalaryAlgorithm(20);
    EXPECT_TRUE(percent.isPercent && percent.isGroup);
    EXPECT_FALSE(percent.isAmount || percent.isPlace || percent.isIntervals);
    EXPECT_EQ(percent.formula, "S = p * x");
    const SalaryAlgorithm none = ReadSalaryAlgorithm(-1);
    EXPECT_FALSE(none.isPercent || none.isAmount || none.isPlace || none.isGroup || none.isIntervals);
    EXPECT_EQ(none.formula, "");
}

TEST_F(SalaryRuleTest, APercentageIsStoredAsAFractionOfThreeDecimals)
{
    struct Case
    {
        double typed;
        double stored;
        const char* shown;
    };
    for (const Case& c : {Case{12.5, 0.125, "12.5"}, Case{12.3456, 0.123, "12.3"}, Case{40, 0.4, "40"},
                          Case{0, 0, "0"}})
    {
        CSalaryRule rule;
        rule.algorithm = 20;
        rule.percent = c.typed;
        const int id = SaveNew(rule);
        EXPECT_DOUBLE_EQ(database.Number(MakeSql("SELECT [Percent] FROM SalaryRules WHERE ID={0}", IntToText(id))),
                         c.stored);
        CSalaryRule again;
        again.SetEditRule(id);
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(FormatRuleNumber(again.percent), c.shown) << c.typed;
        EXPECT_EQ(again.GetQualificationId(), 4);
        EXPECT_EQ(again.algorithm, 20);
    }
    EXPECT_EQ(FormatRuleNumber(35000), "35000");
    EXPECT_EQ(FormatRuleNumber(1234567.5), "1234567.5");
}

TEST_F(SalaryRuleTest, WhatTheAlgorithmDoesNotTakeIsNull)
{
    CSalaryRule amount;
    amount.algorithm = 11;
    amount.percent = 12;
    amount.amount = 35000.12345;
    amount.placeId = 5;
    amount.groupUse = kOnlyChosenGroups;
    amount.intervalSet = 1;
    amount.groups = {2};
    const int id = SaveNew(amount);
    EXPECT_EQ(Rule(id), "11 - 35000.123 - - -");
    EXPECT_EQ(Groups(id), "");

    // A Null percentage opens as 0.
    CSalaryRule again;
    again.SetEditRule(id);
    ASSERT_TRUE(again.Load());
    EXPECT_DOUBLE_EQ(again.percent, 0);
    EXPECT_EQ(again.placeId, -1);

    // A place taken but not chosen is Null too.
    CSalaryRule place;
    place.algorithm = 22;
    place.percent = 10;
    EXPECT_EQ(Rule(SaveNew(place)), "22 0.1 - - - -");
}

TEST_F(SalaryRuleTest, ChosenGroupsAreKeptOnlyWhileTheRuleWorksByThem)
{
    EXPECT_EQ(AddGroups({2}, {3, 2, 3}), (std::vector<int>{2, 3}));

    CSalaryRule rule;
    rule.algorithm = 20;
    rule.percent = 40;
    rule.groupUse = kAllButChosenGroups;
    rule.groups = {3, 2};
    const int id = SaveNew(rule);
    EXPECT_EQ(Groups(id), "3,2");
    const auto read = ReadSalaryRuleGroups(id);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], std::make_pair(3, wxString("Nails")));

    // Saving replaces the rows; with all groups none are kept.
    rule.groups = {2};
    ASSERT_TRUE(rule.Save(ReadSalaryAlgorithm(20)));
    EXPECT_EQ(Groups(id), "2");
    rule.groupUse = kAllGroups;
    ASSERT_TRUE(rule.Save(ReadSalaryAlgorithm(20)));
    EXPECT_EQ(Groups(id), "");
    EXPECT_EQ(Rule(id), "20 0.4 - - 0 -");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRules"), 1);
}

TEST_F(SalaryRuleTest, ARuleNeedsItsAlgorithmAndTheIntervalSetItTakes)
{
    CSalaryRule rule;
    EXPECT_EQ(rule.Validate(ReadSalaryAlgorithm(rule.algorithm)), CSalaryRule::Check::MissingAlgorithm);
    rule.algorithm = 30;
    EXPECT_EQ(rule.Validate(ReadSalaryAlgorithm(30)), CSalaryRule::Check::MissingIntervalSet);
    rule.intervalSet = 1;
    EXPECT_EQ(rule.Validate(ReadSalaryAlgorithm(30)), CSalaryRule::Check::Ok);
    EXPECT_EQ(Rule(SaveNew(rule)), "30 - - - 0 1");

    // A set chosen for an algorithm without intervals is not stored.
    rule.algorithm = 20;
    EXPECT_EQ(rule.Validate(ReadSalaryAlgorithm(20)), CSalaryRule::Check::Ok);
    ASSERT_TRUE(rule.Save(ReadSalaryAlgorithm(20)));
    EXPECT_EQ(Rule(rule.GetRuleId()), "20 0 - - 0 -");
    CSalaryRule again;
    again.SetEditRule(rule.GetRuleId());
    EXPECT_EQ(again.GetStoredIntervalSet(), 0);
}

TEST_F(SalaryRuleTest, NothingIsWrittenWhenTheRuleOrItsGroupsCannotBe)
{
    // The groups cannot be written: the new rule goes with them.
    database.Execute("DROP TABLE [SalaryRulesGroups]");
    CSalaryRule rule;
    rule.SetNewRule(4);
    rule.algorithm = 20;
    rule.groupUse = kOnlyChosenGroups;
    rule.groups = {2};
    EXPECT_FALSE(rule.Save(ReadSalaryAlgorithm(20)));
    EXPECT_TRUE(rule.IsNewRule());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRules"), 0);

    // The rule cannot be written: no groups are.
    database.Execute("CREATE TABLE [SalaryRulesGroups] ([ID] COUNTER PRIMARY KEY, [RuleID] LONG, [GroupID] LONG)");
    database.Execute("DROP TABLE [SalaryRules]");
    ClearRecentErrorReports();
    EXPECT_FALSE(rule.Save(ReadSalaryAlgorithm(20)));
    EXPECT_FALSE(GetRecentErrorReports().empty());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRulesGroups"), 0);
}

TEST_F(SalaryRuleTest, ARuleOrQualificationDeletedMeanwhileIsNotEdited)
{
    CSalaryRule rule;
    rule.algorithm = 11;
    const int id = SaveNew(rule);
    CSalaryRule edit;
    edit.SetEditRule(id);
    EXPECT_TRUE(edit.CheckStillThere());
    CSalaryRule create;
    create.SetNewRule(4);
    EXPECT_TRUE(create.CheckStillThere());
    EXPECT_EQ(database.Questions(), "");

    ASSERT_TRUE(edit.Load());
    database.Execute("DELETE FROM [SalaryRules]");
    database.Execute("DELETE FROM [Qualifications]");
    EXPECT_FALSE(edit.CheckStillThere());
    EXPECT_FALSE(create.CheckStillThere());
    EXPECT_EQ(database.Questions(), "qualifications/record-gone\nqualifications/record-gone\n");

    // Gone while the sheet was open: saving says so and writes neither a rule nor groups.
    database.Responder().ClearLog();
    edit.algorithm = 20;
    edit.groupUse = kOnlyChosenGroups;
    edit.groups = {2, 3};
    EXPECT_FALSE(edit.Save(ReadSalaryAlgorithm(20)));
    create.algorithm = 11;
    EXPECT_FALSE(create.Save(ReadSalaryAlgorithm(11)));
    EXPECT_EQ(database.Questions(), "qualifications/record-gone\nqualifications/record-gone\n");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRulesGroups"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM SalaryRules"), 0);
}

TEST_F(SalaryRuleTest, RemovingAGroupSelectsTheOneInItsPlace)
{
    EXPECT_EQ(SelectionAfterRemoval(1, 3), 1);
    EXPECT_EQ(SelectionAfterRemoval(3, 3), 2); // the last one went: the new last one
    EXPECT_EQ(SelectionAfterRemoval(0, 0), -1); // the only one went: nothing
}

} // namespace
