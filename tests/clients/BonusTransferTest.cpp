// Bonus transfers without their windows: the parties a transfer page's choice names, and the
// cards of the parties on this salon's side recalculated when a transfer is stored, changed or
// deleted. Salon 1 is this one; client A (7) has a January and an open February card, client B
// (8) one open card; nobody bought anything, so a card's bonus units are its transfers.
#include <gtest/gtest.h>

#include "ClientsDatabase.h"
#include "app/MessageText.h"
#include "clients/BonusTransfer.h"
#include "platform/ole/Clock.h"

namespace {

const int kA = 7;
const int kB = 8;

class BonusTransferTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 15, 12, 0, 0));
        database.SetConstant("%this_office_id%", "1");
        database.Execute("INSERT INTO Offices (ID, Name) VALUES (1, 'Here')");
        database.Execute("INSERT INTO Offices (ID, Name) VALUES (2, 'There')");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (1, 'Std', 0, 1000, False)");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (7, '7', 'Anna')");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (8, '8', 'Olga')");
        // The open cards store balances no recalculation gives, so that a card left alone shows.
        AddCard(11, kA, "#1/1/2011#", "#1/31/2011#", 0);
        AddCard(12, kA, "#2/1/2011#", "Null", -99);
        AddCard(21, kB, "#1/1/2011#", "Null", -99);
    }

    void TearDown() override { ole::Clock::Reset(); }

    void AddCard(int id, int client, const char* created, const char* closed, int units)
    {
        database.Execute(wxString::Format(
            "INSERT INTO ClientCards (ID, ClientID, TypeID, CreateDate, CloseDate, IsClosed, Debit, Debit2, AccumSum, "
            "PreAccumSum) VALUES (%d, %d, 1, %s, %s, %s, 0, %d, 0, 0)",
            id, client, created, closed, wxString(closed) == "Null" ? "False" : "True", units));
    }

    double Units(int card) { return database.Number(wxString::Format("SELECT Debit2 FROM ClientCards WHERE ID=%d", card)); }

    BonusTransferValues Transfer(bool within, bool receiving, int current, int other, int office, double count,
                                 const ole::DateTime& day)
    {
        BonusTransferChoice choice{within, receiving, current, other, office};
        BonusTransferValues transfer;
        transfer.count = count;
        transfer.createDate = day;
        EXPECT_EQ(MakeBonusTransferParties(choice, transfer), "");
        return transfer;
    }

    // The client receives the bonuses from the other salon, so that she has them to hand on.
    void Receive(int client, double count, const ole::DateTime& day)
    {
        BonusTransferValues received = Transfer(false, true, client, -1, 2, count, day);
        ASSERT_TRUE(SaveBonusTransfer(received));
    }

    ClientsDatabase database;
};

TEST_F(BonusTransferTest, TheChoiceNamesThePartiesOrIsRefused)
{
    BonusTransferValues transfer;
    // A new transfer starts as handing over between salons with this salon chosen.
    EXPECT_EQ(MakeBonusTransferParties({false, false, kA, kA, 1}, transfer), "cannot-equal");
    EXPECT_EQ(MakeBonusTransferParties({false, true, kA, kA, -1}, transfer), "choose-saloon/to-continue");
    EXPECT_EQ(MakeBonusTransferParties({false, true, kA, kB, 2}, transfer), "");
    EXPECT_EQ((std::vector<int>{transfer.clientFromId, transfer.clientToId, transfer.officeFromId, transfer.officeToId}),
              (std::vector<int>{kA, kA, 2, 1}));
    EXPECT_EQ(MakeBonusTransferParties({true, true, kA, -1, 1}, transfer), "bonus-transfer/choose-other-client");
    EXPECT_EQ(MakeBonusTransferParties({true, false, kA, kA, 1}, transfer), "bonus-transfer/choose-other-client");
    EXPECT_EQ(MakeBonusTransferParties({true, true, kA, kB, 2}, transfer), "");
    EXPECT_EQ((std::vector<int>{transfer.clientFromId, transfer.clientToId, transfer.officeFromId, transfer.officeToId}),
              (std::vector<int>{kB, kA, 1, 1}));
}

TEST_F(BonusTransferTest, WithinTheSalonBothClientsCardsAreRecalculated)
{
    Receive(kA, 12, ole::DateTime(2011, 2, 1));
    BonusTransferValues transfer = Transfer(true, false, kA, kB, -1, 10, ole::DateTime(2011, 2, 10, 15, 0, 0));
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers WHERE ClientFromID=7 AND ClientToID=8 AND "
                             "OfficeFromID=1 AND OfficeToID=1 AND [Count]=10 AND CreateDate=#2/10/2011#"),
              1);
    EXPECT_DOUBLE_EQ(Units(12), 2);
    EXPECT_DOUBLE_EQ(Units(21), 10);
}

TEST_F(BonusTransferTest, ReceivedFromAnotherSalonOnlyTheClientIsRecalculated)
{
    BonusTransferValues transfer = Transfer(false, true, kA, -1, 2, 5, ole::DateTime(2011, 2, 10));
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_DOUBLE_EQ(Units(12), 5);
    EXPECT_DOUBLE_EQ(Units(21), -99);

    // Moved into January: the cards at the old date and at the new one.
    transfer.createDate = ole::DateTime(2011, 1, 10);
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers"), 1);
    EXPECT_DOUBLE_EQ(Units(11), 5);
    EXPECT_DOUBLE_EQ(Units(12), 5); // carried on from January
}

TEST_F(BonusTransferTest, DeletingAHandingOverRecalculatesTheClientsCard)
{
    Receive(kA, 3, ole::DateTime(2011, 2, 1));
    BonusTransferValues transfer = Transfer(false, false, kA, -1, 2, 3, ole::DateTime(2011, 2, 10));
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_DOUBLE_EQ(Units(12), 0);
    ASSERT_TRUE(DeleteBonusTransfer(transfer.id));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers"), 1);
    EXPECT_DOUBLE_EQ(Units(12), 3);
}

// The archive question of a later card comes before the transfer is written, never while the
// change holds the file; Yes lets that card be recalculated, No leaves it and the cards after it.
TEST_F(BonusTransferTest, TheArchiveQuestionComesBeforeTheTransfersTransaction)
{
    database.Execute("INSERT INTO ArcSales (ClientID, [Time], Income) VALUES (7, #2/3/2011 10:00:00#, 999)");
    // A received the bonuses she hands on in January (stored as recalculated).
    database.Execute("INSERT INTO BonusTransfers (ClientFromID, ClientToID, OfficeFromID, OfficeToID, [Count], "
                     "CreateDate) VALUES (7, 7, 2, 1, 10, #1/1/2011#)");
    for (const int answer : {ui::IDYES, ui::IDNO})
    {
        SCOPED_TRACE(answer);
        database.Execute("DELETE FROM BonusTransfers WHERE OfficeFromID=1");
        database.Execute("UPDATE ClientCards SET Debit2=10 WHERE ID=11");
        database.Execute("UPDATE ClientCards SET Debit2=-99 WHERE ID=12");
        database.Responder().ClearLog();
        database.Responder().Answer(GetMessageText("client-card/ask-card-in-archive"), answer);
        BonusTransferValues transfer = Transfer(true, false, kA, kB, -1, 10, ole::DateTime(2011, 1, 10));
        ASSERT_TRUE(SaveBonusTransfer(transfer));
        EXPECT_EQ(database.Responder().GetQuestions().size(), 1u);
        EXPECT_EQ(database.QuestionsInTransaction(), 0);
        EXPECT_DOUBLE_EQ(Units(11), 0);
        EXPECT_DOUBLE_EQ(Units(12), answer == ui::IDYES ? 0 : -99);
        EXPECT_DOUBLE_EQ(Units(21), 10);
    }
    // Deleting it asks before its transaction as well.
    database.Responder().Answer(GetMessageText("client-card/ask-card-in-archive"), ui::IDYES);
    ASSERT_TRUE(DeleteBonusTransfer(database.Count("SELECT Max(ID) FROM BonusTransfers")));
    EXPECT_DOUBLE_EQ(Units(12), 10);
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

// A transfer another workstation deleted while its sheet was open is not written back under a new
// number: the save is refused with the program's text and no card moves.
TEST_F(BonusTransferTest, ATransferDeletedMeanwhileIsNotStoredAgain)
{
    BonusTransferValues transfer = Transfer(false, true, kA, -1, 2, 5, ole::DateTime(2011, 2, 10));
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    database.Execute("DELETE FROM BonusTransfers");
    database.Execute("UPDATE ClientCards SET Debit2=-99 WHERE ID=12");
    database.Responder().ClearLog();
    transfer.count = 8;
    EXPECT_FALSE(SaveBonusTransfer(transfer));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers"), 0);
    EXPECT_DOUBLE_EQ(Units(12), -99);
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, GetMessageText("bonus-transfer/not-found"));
}

// Bonuses handed on from this salon leave the sender's card in force at the transfer's date: no
// more than it holds, checked before the questions and again inside the write, where another
// workstation's spending is seen. A transfer being changed gives its own count back first.
TEST_F(BonusTransferTest, NoMoreThanTheSenderHoldsIsHandedOn)
{
    Receive(kA, 9, ole::DateTime(2011, 2, 1));
    const auto refused = [this](BonusTransferValues transfer, const char* held, const char* count) {
        database.Responder().ClearLog();
        const int rows = database.Count("SELECT Count(*) FROM BonusTransfers");
        EXPECT_FALSE(SaveBonusTransfer(transfer));
        EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers"), rows);
        ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
        EXPECT_EQ(database.Responder().GetQuestions()[0].text,
                  FormatMessageText("bonus-transfer/not-enough-bonuses", held, count));
        EXPECT_EQ(database.QuestionsInTransaction(), 0);
    };
    // Within the salon and to another salon.
    refused(Transfer(true, false, kA, kB, -1, 500, ole::DateTime(2011, 3, 15)), "9", "500");
    refused(Transfer(false, false, kA, -1, 2, 9.5, ole::DateTime(2011, 3, 15)), "9", "9.5");
    EXPECT_DOUBLE_EQ(Units(12), 9);
    EXPECT_DOUBLE_EQ(Units(21), -99);

    // Another workstation spent them after this one read the card: refused inside the write.
    database.Execute("UPDATE ClientCards SET Debit2=600 WHERE ID=12");
    refused(Transfer(true, false, kA, kB, -1, 500, ole::DateTime(2011, 3, 15)), "9", "500");
    EXPECT_DOUBLE_EQ(Units(12), 600);
    EXPECT_DOUBLE_EQ(Units(21), -99);

    // All she holds may go; a change gives its own count back before it is weighed.
    BonusTransferValues transfer = Transfer(true, false, kA, kB, -1, 5, ole::DateTime(2011, 3, 15));
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_DOUBLE_EQ(Units(12), 4);
    transfer.count = 9;
    ASSERT_TRUE(SaveBonusTransfer(transfer));
    EXPECT_DOUBLE_EQ(Units(12), 0);
    EXPECT_DOUBLE_EQ(Units(21), 9);
    transfer.count = 10;
    refused(transfer, "9", "10");
    EXPECT_DOUBLE_EQ(Units(12), 0);
    // Receiving from another salon takes nothing from a card here.
    Receive(kB, 1000, ole::DateTime(2011, 3, 15));
}

// A count of bonuses moves them forward: nothing at all, or a negative count that would move them
// back, is refused and nothing is written.
TEST_F(BonusTransferTest, OnlyAPositiveCountIsTransferred)
{
    for (const double count : {-10.0, 0.0})
    {
        SCOPED_TRACE(count);
        database.Responder().ClearLog();
        BonusTransferValues transfer = Transfer(true, false, kA, kB, -1, count, ole::DateTime(2011, 2, 10));
        EXPECT_FALSE(SaveBonusTransfer(transfer));
        EXPECT_EQ(database.Count("SELECT Count(*) FROM BonusTransfers"), 0);
        EXPECT_DOUBLE_EQ(Units(21), -99);
        ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
        EXPECT_EQ(database.Responder().GetQuestions()[0].text, GetMessageText("bonus-transfer/count-not-positive"));
    }
}

} // namespace
