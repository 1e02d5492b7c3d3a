// A discount rule saved from its page: the discount as a fraction with three decimals, the group
// use and the listed groups, written together under the rule's own ID.
#include <gtest/gtest.h>

#include "ClientsDatabase.h"
#include "app/ErrorReport.h"
#include "clients/DiscountRule.h"

namespace {

class DiscountRuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        db::Transaction transaction(database.Get());
        database.Execute("INSERT INTO Discounts (ID, Name) VALUES (1, 'Silver')");
        database.Execute("INSERT INTO Discounts (ID, Name) VALUES (2, 'Gold')");
        for (int group = 1; group <= 4; ++group)
            database.Execute(wxString::Format("INSERT INTO ProductGroups (ID, Name, ParentID) VALUES (%d, 'G%d', 0)",
                                              group, group));
        // Another programme's rule with its groups, which no save of these tests may touch.
        database.Execute("INSERT INTO DiscountsDetails (ID, DicsountID, Discount, GroupUse) VALUES (5, 2, 0.1, 1)");
        database.Execute("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES (5, 3)");
        database.Execute("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES (5, 4)");
        transaction.Commit();
        ClearRecentErrorReports();
    }

    int Groups(int rule)
    {
        return database.Count(wxString::Format("SELECT Count(*) FROM DiscountsGroups WHERE RuleID=%d", rule));
    }

    ClientsDatabase database;
};

struct SaveCase
{
    float percent;
    int groupUse;
    double stored;
    int groupRows;
};

class DiscountRuleSaveTest : public DiscountRuleTest, public testing::WithParamInterface<SaveCase>
{
};

TEST_P(DiscountRuleSaveTest, WritesTheRuleAndItsGroupsUnderItsOwnId)
{
    const SaveCase& c = GetParam();
    CDiscountRule rule;
    rule.SetNewRecord(1);
    rule.m_percent = c.percent;
    rule.m_groupUse = c.groupUse;
    ASSERT_TRUE(rule.Save({1, 2}));
    EXPECT_FALSE(rule.IsNew());
    EXPECT_GT(rule.GetRuleId(), 5);
    EXPECT_DOUBLE_EQ(database.Number(wxString::Format("SELECT Discount FROM DiscountsDetails WHERE ID=%d AND "
                                                      "DicsountID=1 AND GroupUse=%d",
                                                      rule.GetRuleId(), c.groupUse)),
                     c.stored);
    EXPECT_EQ(Groups(rule.GetRuleId()), c.groupRows);
    EXPECT_EQ(Groups(5), 2);
}

INSTANTIATE_TEST_SUITE_P(Rules, DiscountRuleSaveTest,
                         testing::Values(SaveCase{12.5f, kGroupUseListed, 0.125, 2},
                                         SaveCase{33.33f, kGroupUseAllButListed, 0.333, 2},
                                         SaveCase{15, kGroupUseAll, 0.15, 0},
                                         // Saved with none of the three chosen.
                                         SaveCase{0, kGroupUseNone, 0, 0}));

// A rule deleted by another workstation while its sheet was open, or a new rule of a programme
// deleted meanwhile, is not written: the user hears that the record is gone.
TEST_F(DiscountRuleTest, ARuleOrProgrammeDeletedMeanwhileIsNotWritten)
{
    CDiscountRule edited;
    edited.SetEditRecord(5);
    edited.Load();
    database.Execute("DELETE FROM DiscountsDetails WHERE ID=5");
    database.Execute("DELETE FROM DiscountsGroups WHERE RuleID=5");
    EXPECT_FALSE(edited.Save({1, 2}));
    EXPECT_EQ(Groups(5), 0);

    CDiscountRule added;
    added.SetNewRecord(3);
    added.m_groupUse = kGroupUseListed;
    EXPECT_FALSE(added.Save({1}));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsGroups"), 0);

    ASSERT_EQ(database.Responder().GetQuestions().size(), 2u);
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.StartsWith(wxString::FromUTF8("Этой записи больше нет")));
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

TEST_F(DiscountRuleTest, AnEditedRuleRewritesItsGroups)
{
    CDiscountRule rule;
    rule.SetEditRecord(5);
    rule.Load();
    EXPECT_EQ(rule.GetProgramId(), 2);
    EXPECT_EQ(rule.m_groupUse, kGroupUseListed);
    EXPECT_FLOAT_EQ(rule.m_percent, 10);
    const auto groups = rule.ReadGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, 3);
    EXPECT_EQ(groups[1].second, "G4");

    // A group deleted since keeps its number in the list, so that a save does not turn it into 0.
    database.Execute("DELETE FROM ProductGroups WHERE ID=4");
    const auto kept = rule.ReadGroups();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1], std::make_pair(4, wxString()));

    ASSERT_TRUE(rule.Save({1}));
    EXPECT_EQ(database.Count("SELECT GroupID FROM DiscountsGroups WHERE RuleID=5"), 1);
    // "For all groups" removes every group row, whatever the list still shows.
    rule.m_groupUse = kGroupUseAll;
    ASSERT_TRUE(rule.Save({1, 2, 3}));
    EXPECT_EQ(Groups(5), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails"), 1);
}

TEST_F(DiscountRuleTest, AFailedInsertWritesNoGroupsAndKeepsTheRuleNew)
{
    // A second rule of programme 2 breaks a unique index: the insert fails.
    database.Execute("CREATE UNIQUE INDEX OneRuleIndex ON DiscountsDetails (DicsountID)");
    CDiscountRule rule;
    rule.SetNewRecord(2);
    rule.m_percent = 5;
    rule.m_groupUse = kGroupUseListed;
    EXPECT_FALSE(rule.Save({1}));
    EXPECT_TRUE(rule.IsNew());
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(Groups(5), 2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsGroups"), 2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails"), 1);
}

} // namespace
