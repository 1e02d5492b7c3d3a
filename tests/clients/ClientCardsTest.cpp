// A client's cards recalculated from any date: the balance rule of each card, the carry along the
// chain, bonus transfers, the archive question and the new card's type, on one client with three
// cards (January, February, March 2011; today is 15 March 2011) and about twenty sale lines.
#include <gtest/gtest.h>

#include <functional>

#include "ClientsDatabase.h"
#include "app/ErrorReport.h"
#include "clients/ClientCardCalc.h"
#include "clients/ClientCards.h"
#include "platform/ole/Clock.h"

namespace {

const int kClient = 7;
const int kOther = 8;

class ClientCardsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 15, 12, 0, 0));
        database.SetConstant("%this_office_id%", "1");
        database.SetConstant("%transfer_preaccum%", "True");
        db::Transaction transaction(database.Get());
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (1, 'Std', 0, 1000, False)");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (2, 'None', 5000, 0, True)");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (3, 'Silver', 10000, 500, False)");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (4, 'Zero', 20000, 0, False)");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (7, 'A-7', 'Anna')");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (8, '8', 'Olga')");
        // Stored balances that no recalculation would write, so that a card left alone shows.
        AddCard(11, 1, "#1/1/2011#", "#1/31/2011#", -1);
        AddCard(12, 3, "#2/1/2011#", "#2/28/2011#", -2);
        AddCard(13, 1, "#3/1/2011#", "Null", -3);

        Sale("#1/10/2011 10:00:00#", 1500);
        Sale("#1/31/2011 23:59:00#", 1499.99); // the close date's last minute: still January's card
        Bonus("#1/20/2011 12:00:00#", 1);
        Sale("#2/1/2011#", 300); // midnight after the close date: February's card
        Sale("#2/14/2011 15:30:00#", 1200.5);
        Sale("#3/5/2011 10:00:00#", 800);
        Sale("#3/16/2011 10:00:00#", 5000); // tomorrow: no card's yet
        for (int day = 1; day <= 10; ++day)
            Sale(wxString::Format("#2/%d/2011 11:00:00#", day), 100, kOther);
        // February: 7.7 from another client of this office.
        Transfer(kOther, kClient, 1, 1, 7.7, "#2/10/2011#");
        // March: -1 inside another office; -2 from this office to another one; +4 from another
        // office to this one; a transfer to herself inside this office nets 0; one of another
        // client between two other offices does not concern her.
        Transfer(kClient, kOther, 2, 2, 1, "#3/2/2011#");
        Transfer(kClient, kClient, 1, 2, 2, "#3/3/2011#");
        Transfer(kOther, kClient, 3, 1, 4, "#3/4/2011#");
        Transfer(kClient, kClient, 1, 1, 5, "#3/5/2011#");
        Transfer(kOther, kClient, 2, 3, 100, "#3/6/2011#");
        transaction.Commit();
        ClearRecentErrorReports();
    }

    void TearDown() override { ole::Clock::Reset(); }

    void AddCard(int id, int type, const char* created, const char* closed, double stored)
    {
        database.Execute(wxString::Format(
            "INSERT INTO ClientCards (ID, CardNumber, ClientID, TypeID, CreateDate, CloseDate, IsClosed, Debit, "
            "Debit2, AccumSum, PreAccumSum) VALUES (%d, 'N%d', 7, %d, %s, %s, %s, 0, %g, %g, 0)",
            id, id, type, created, closed, wxString(closed) == "Null" ? "False" : "True", stored, stored));
    }
    void Sale(const wxString& time, double income, int client = kClient)
    {
        database.Execute(wxString::Format("INSERT INTO Sales (ClientID, Time, ProductArticul, Quantity, Income) "
                                          "VALUES (%d, %s, 'S1', 1, %s)",
                                          client, time, wxString::FromCDouble(income)));
    }
    void Bonus(const wxString& time, double units)
    {
        database.Execute(wxString::Format("INSERT INTO Sales (ClientID, Time, ProductArticul, Quantity, Income) "
                                          "VALUES (7, %s, '%s', %s, 0)",
                                          time, wxString::FromUTF8("БОНУС"), wxString::FromCDouble(units)));
    }
    void Transfer(int from, int to, int officeFrom, int officeTo, double count, const char* day)
    {
        database.Execute(wxString::Format("INSERT INTO BonusTransfers (ClientFromID, ClientToID, OfficeFromID, "
                                          "OfficeToID, [Count], CreateDate) VALUES (%d, %d, %d, %d, %s, %s)",
                                          from, to, officeFrom, officeTo, wxString::FromCDouble(count), day));
    }
    double Debit2(int card) { return database.Number(wxString::Format("SELECT Debit2 FROM ClientCards WHERE ID=%d", card)); }
    double Accum(int card)
    {
        return database.Number(wxString::Format("SELECT AccumSum FROM ClientCards WHERE ID=%d", card));
    }

    ClientsDatabase database;
};

struct ChainCase
{
    const char* name;
    std::function<void(ClientsDatabase&)> change;
    std::function<int()> run;
    int result;
    double bonus[3];
    double accumulation[3];
    int questions;
};

class ClientCardChainTest : public ClientCardsTest, public testing::WithParamInterface<ChainCase>
{
};

TEST_P(ClientCardChainTest, WritesEachCardsBalance)
{
    const ChainCase& c = GetParam();
    if (c.change)
        c.change(database);
    EXPECT_EQ(c.run(), c.result);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(Debit2(11 + i), c.bonus[i]) << "card " << 11 + i;
        EXPECT_NEAR(Accum(11 + i), c.accumulation[i], 1e-9) << "card " << 11 + i;
    }
    EXPECT_EQ(static_cast<int>(database.Responder().GetQuestions().size()), c.questions);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

int All()
{
    return RecalcAllClientCards(kClient, false);
}

void Archive(ClientsDatabase& database, const char* time)
{
    database.Execute(wxString::Format("INSERT INTO ArcSales (ClientID, Time, Income) VALUES (7, %s, 999)", time));
}

INSTANTIATE_TEST_SUITE_P(
    Cards, ClientCardChainTest,
    testing::Values(
        // January: 2 999.99 at 1 000 earns 2 (one spent), 999.99 carried. February: 2 500.49 at 500
        // earns 5, plus 1 carried and 7.7 transferred: 13.7, written 13. March: 800.49 earns
        // nothing, 13.7 + 1 transferred.
        ChainCase{"Plain", nullptr, All, 1, {1, 13, 14}, {999.99, 0.49, 800.49}, 0},
        // A no-bonus card breaks the chain: March starts from nothing.
        ChainCase{"NoBonusInTheMiddle",
                  [](ClientsDatabase& d) { d.Execute("UPDATE ClientCards SET TypeID=2 WHERE ID=12"); }, All, 1,
                  {1, 0, 1}, {999.99, 0, 800}, 0},
        // A type of rate 0 earns nothing and keeps its whole total: 8.7 written as 8; March then
        // earns 3 of 3 300.49 and carries 12.7, written as 12.
        ChainCase{"RateZero", [](ClientsDatabase& d) { d.Execute("UPDATE ClientCards SET TypeID=4 WHERE ID=12"); },
                  All, 1, {1, 8, 12}, {999.99, 2500.49, 300.49}, 0},
        // Archived February sales: No keeps February and March as they were.
        ChainCase{"ArchiveNo", [](ClientsDatabase& d) {
                      Archive(d, "#2/3/2011 10:00:00#");
                      d.Responder().Answer("", ui::IDNO);
                  },
                  All, 0, {1, -2, -3}, {999.99, -2, -3}, 1},
        ChainCase{"ArchiveYes", [](ClientsDatabase& d) {
                      Archive(d, "#2/3/2011 10:00:00#");
                      d.Responder().Answer("", ui::IDYES);
                  },
                  All, 1, {1, 13, 14}, {999.99, 0.49, 800.49}, 1},
        // Silent: the first card of the chain stops without a question.
        ChainCase{"ArchiveSilent", [](ClientsDatabase& d) { Archive(d, "#2/28/2011 23:00:00#"); },
                  [] { return FindCardAtDate(kClient, ole::DateTime(2011, 2, 10), true); }, 0, {-1, -2, -3},
                  {-1, -2, -3}, 0},
        // From a date before the first card: every card.
        ChainCase{"BeforeTheFirstCard", nullptr,
                  [] { return FindCardAtDate(kClient, ole::DateTime(2010, 12, 1), true); }, 1, {1, 13, 14},
                  {999.99, 0.49, 800.49}, 0},
        // From February: January is left alone and carries what it holds (-1, -1): 1 499.5 earns 2 and
        // leaves 499.5, 8.7 units; March earns 1 of 1 299.5 and gets to 10.7.
        ChainCase{"FromFebruary", nullptr,
                  [] { return FindCardAtDate(kClient, ole::DateTime(2011, 2, 28, 18, 0, 0), true); }, 1,
                  {-1, 8, 10}, {-1, 499.5, 299.5}, 0},
        // From March's card with February's stored -2 and -2: 798 left, -2 + 1 units.
        ChainCase{"FromTheCard", nullptr, [] { return RecalcClientCardFrom(13, true); }, 1, {-1, -2, -1},
                  {-1, -2, 798}, 0}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(ClientCardsTest, BonusTransfersCountOnTheSideOfThisOffice)
{
    EXPECT_DOUBLE_EQ(GetBonusTransfersSum(kClient, ole::DateTime(2011, 3, 1), ole::DateTime(2011, 3, 31)), 1);
    // The other client: +1 inside office 2; her transfer from office 3 to this one costs nothing here.
    EXPECT_DOUBLE_EQ(GetBonusTransfersSum(kOther, ole::DateTime(2011, 3, 1), ole::DateTime(2011, 3, 31)), 1);
    // Both days inclusive.
    EXPECT_DOUBLE_EQ(GetBonusTransfersSum(kClient, ole::DateTime(2011, 2, 10), ole::DateTime(2011, 2, 10)), 7.7);
    database.SetConstant("%this_office_id%", "2");
    EXPECT_DOUBLE_EQ(GetBonusTransfersSum(kClient, ole::DateTime(2011, 3, 1), ole::DateTime(2011, 3, 31)), 1);
}

TEST_F(ClientCardsTest, AClientWithoutCardsHasNothingToRecalculate)
{
    EXPECT_EQ(FindCardAtDate(kOther, ole::DateTime(2011, 3, 1), true), 0);
    EXPECT_EQ(RecalcAllClientCards(kOther, false), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE Debit2>=0"), 0);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

TEST_F(ClientCardsTest, AFailingStatementUndoesTheChainAndIsReportedOnce)
{
    // February's 13 would repeat March's stored value under a unique index.
    database.Execute("UPDATE ClientCards SET Debit2=13 WHERE ID=13");
    database.Execute("CREATE UNIQUE INDEX CardsBonusIndex ON ClientCards (Debit2)");
    EXPECT_EQ(RecalcAllClientCards(kClient, true), 0);
    EXPECT_DOUBLE_EQ(Debit2(11), -1);
    EXPECT_DOUBLE_EQ(Accum(11), -1);
    EXPECT_EQ(GetRecentErrorReports().size(), 1u) << ClientsDatabase::Errors();
}

TEST_F(ClientCardsTest, TheCarryIsTheStoredBalanceOfTheCardBefore)
{
    double accumulation = 5;
    double bonus = 5;
    GetPrevCardCarry(kClient, 13, accumulation, bonus);
    EXPECT_DOUBLE_EQ(accumulation, -2);
    EXPECT_DOUBLE_EQ(bonus, -2);
    GetPrevCardCarry(kClient, 11, accumulation, bonus);
    EXPECT_DOUBLE_EQ(accumulation, 0);
    database.Execute("UPDATE ClientCards SET TypeID=2 WHERE ID=12");
    GetPrevCardCarry(kClient, 13, accumulation, bonus);
    EXPECT_DOUBLE_EQ(bonus, 0);
    EXPECT_TRUE(HasArchivedSales(kClient, ole::DateTime(2011, 1, 1), ole::DateTime(2011, 3, 31)) == false);
}

struct NewCardCase
{
    const char* preAccumulation;
    double lastPreAccumulation;
    int type;
    double preAccumSum;
};

class NewClientCardTest : public ClientCardsTest, public testing::WithParamInterface<NewCardCase>
{
};

TEST_P(NewClientCardTest, TakesTheTypeItsPurchasesReached)
{
    const NewCardCase& c = GetParam();
    database.SetConstant("%transfer_preaccum%", c.preAccumulation);
    database.Execute(wxString::Format("UPDATE ClientCards SET PreAccumSum=%s, Debit=50 WHERE ID=12",
                                      wxString::FromCDouble(c.lastPreAccumulation)));
    // After midnight on the close date: February's balance, but not the next card's type.
    Sale("#2/28/2011 10:00:00#", 2000);
    ClientCardValues card;
    card.clientId = kClient;
    ASSERT_TRUE(InitNewClientCard(card));
    EXPECT_EQ(card.typeId, c.type);
    EXPECT_FLOAT_EQ(card.preAccumSum, c.preAccumSum);
    EXPECT_EQ(card.createDate, ole::DateTime(2011, 3, 1));
    EXPECT_FLOAT_EQ(card.debit, 50);
    EXPECT_EQ(card.cardNumber, "A-7");
    EXPECT_TRUE(card.isNew);
    EXPECT_FALSE(card.isClosed);
}

// February's 1 500.5 on top of what the last card had gathered before.
INSTANTIATE_TEST_SUITE_P(Cards, NewClientCardTest,
                         testing::Values(NewCardCase{"True", 9000, 3, 500.5f}, NewCardCase{"TRUE", 9000, 3, 500.5f},
                                         NewCardCase{"true", 9000, 3, 500.5f}, NewCardCase{"Yes", 9000, 3, 0},
                                         NewCardCase{"", 9000, 3, 0}, NewCardCase{"True", 4000, 2, 500.5f},
                                         // Reaching no type's threshold gives no type.
                                         NewCardCase{"True", -5000, 0, -3499.5f}));

TEST_F(ClientCardsTest, AClientsFirstCardGetsTheLowestTypeAndBeginsNow)
{
    ClientCardValues card;
    card.clientId = kOther;
    ASSERT_TRUE(InitNewClientCard(card));
    EXPECT_EQ(card.typeId, 1);
    EXPECT_EQ(card.createDate, ole::DateTime(2011, 3, 15, 12, 0, 0));
    EXPECT_EQ(card.cardNumber, "8");
    EXPECT_FLOAT_EQ(card.preAccumSum, 0);
    // Saved, the card keeps its own row's ID.
    ASSERT_EQ(CalculateClientCard(card, true, false), 1);
    EXPECT_GT(card.cardId, 13);
    EXPECT_EQ(database.Count(wxString::Format("SELECT TypeID FROM ClientCards WHERE ClientID=8 AND ID=%d AND "
                                              "CreateDate=#3/15/2011#",
                                              card.cardId)),
              1);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

ClientCardValues March()
{
    ClientCardValues card;
    card.clientId = kClient;
    card.cardId = 13;
    card.cardNumber = "N13";
    card.createDate = ole::DateTime(2011, 3, 1);
    card.typeId = 1;
    return card;
}

TEST_F(ClientCardsTest, TheDialogsBalancesCarryTheClosedCardBefore)
{
    // The closed February card starts from January's stored -1 and -1: 1 499.5 at 500 earns 2 and
    // leaves 499.5 and 8.7 units; March earns 1 of 1 299.5 and adds 1 transferred.
    ClientCardValues card = March();
    ASSERT_EQ(CalculateClientCard(card, false, true), 1);
    EXPECT_FLOAT_EQ(card.accumSum, 299.5f);
    EXPECT_FLOAT_EQ(card.debit2, 10.7f);
    EXPECT_EQ(card.closeDate, ole::DateTime(2011, 3, 15, 12, 0, 0));
    EXPECT_DOUBLE_EQ(Debit2(12), -2);
    EXPECT_DOUBLE_EQ(Debit2(13), -3);
    // A new card carries February's total beyond its type's threshold.
    card.isNew = true;
    card.merit = 1000;
    ASSERT_EQ(CalculateClientCard(card, false, true), 1);
    EXPECT_FLOAT_EQ(card.preAccumSum, 499.5f);
    // A no-bonus type keeps nothing.
    card.typeId = 2;
    ASSERT_EQ(CalculateClientCard(card, false, true), 1);
    EXPECT_FLOAT_EQ(card.accumSum, 0);
    EXPECT_FLOAT_EQ(card.debit2, 0);
    EXPECT_FLOAT_EQ(card.preAccumSum, 0);
}

TEST_F(ClientCardsTest, SavingACardEndsTheClosedCardBeforeOnTheDayBefore)
{
    ClientCardValues card = March();
    card.createDate = ole::DateTime(2011, 3, 5);
    card.accumSum = 12.5f;
    card.debit2 = 3;
    // February now runs to 4 March and takes the transfers of March's first days: 7.7 - 1 - 2 + 4.
    ASSERT_EQ(CalculateClientCard(card, true, false), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND CloseDate=#3/4/2011# AND Debit2=9 "
                             "AND AccumSum=499.5"),
              1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=13 AND CreateDate=#3/5/2011# AND Debit2=3 "
                             "AND AccumSum=12.5 AND IsClosed=False"),
              1);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

TEST_F(ClientCardsTest, NoToTheArchiveQuestionStopsTheDialogsComputation)
{
    Archive(database, "#2/3/2011 10:00:00#");
    database.Responder().Answer("", ui::IDNO);
    ClientCardValues card = March();
    EXPECT_EQ(CalculateClientCard(card, true, true), 0);
    EXPECT_DOUBLE_EQ(Debit2(12), -2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=13 AND Debit2=-3"), 1);
}

} // namespace
