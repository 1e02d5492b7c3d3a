// The cards page's and card dialog's decisions without their windows, on a client with a closed
// January card and an open card from 1 February (today is 15 March 2011): the create button,
// closing, the date checks against the neighbouring cards, the number as the client's code, the
// purchase reports' periods.
#include <gtest/gtest.h>

#include "ClientsDatabase.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/ClientCardActions.h"
#include "platform/ole/Clock.h"

namespace {

class ClientCardPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 15, 12, 0, 0));
        database.SetConstant("%this_office_id%", "1");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (1, 'Std', 0, 1000, False)");
        database.Execute("INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (7, '7', 'Anna', 'Li')");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (8, 'CL8', 'Olga')");
        AddCard(11, "#1/1/2011#", "#1/31/2011#");
        AddCard(12, "#2/1/2011#", "Null");
        database.Responder().ClearLog();
    }

    void TearDown() override { ole::Clock::Reset(); }

    void AddCard(int id, const char* created, const char* closed)
    {
        database.Execute(wxString::Format(
            "INSERT INTO ClientCards (ID, ClientID, TypeID, CreateDate, CloseDate, IsClosed, Debit, Debit2, AccumSum, "
            "PreAccumSum) VALUES (%d, 7, 1, %s, %s, %s, 0, 0, 0, 0)",
            id, created, closed, wxString(closed) == "Null" ? "False" : "True"));
    }

    wxString LastQuestion()
    {
        const auto questions = database.Responder().GetQuestions();
        return questions.empty() ? wxString() : questions.back().text;
    }

    ClientsDatabase database;
};

TEST_F(ClientCardPageTest, ANewCardWaitsUntilTheOpenOneIsClosedWhichCannotHappenOnItsFirstDay)
{
    EXPECT_FALSE(CanCreateClientCard(7));
    EXPECT_TRUE(CanCreateClientCard(8));

    database.Execute("UPDATE ClientCards SET CreateDate=#3/15/2011# WHERE ID=12");
    EXPECT_FALSE(CloseClientCard(12));
    EXPECT_TRUE(LastQuestion().StartsWith(wxString::FromUTF8("Карта не может быть закрыта.")));
    EXPECT_FALSE(IsClientCardClosed(12));

    database.Execute("UPDATE ClientCards SET CreateDate=#3/14/2011# WHERE ID=12");
    database.Responder().Answer("", ui::IDYES);
    EXPECT_TRUE(CloseClientCard(12));
    EXPECT_TRUE(IsClientCardClosed(12));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND CloseDate=#3/15/2011#"), 1);
    EXPECT_TRUE(CanCreateClientCard(7));
    EXPECT_FALSE(HasOpenClientCard(7));
}

// Closing or deleting a card and recalculating the cards it leaves are one change: when the
// recalculation fails, the card is as it was. A card another workstation closed meanwhile keeps
// its close date.
TEST_F(ClientCardPageTest, ClosingOrDeletingACardCommitsWithTheRecalculationOrNotAtAll)
{
    database.Execute("UPDATE ClientCards SET Debit2=4, AccumSum=250 WHERE ID=12");
    database.Execute("INSERT INTO Sales (ClientID, [Time], Income, Quantity) VALUES (7, #2/3/2011 10:00:00#, 3500, 1)");
    // The recalculation reads the transfers; without their table it fails after the first write.
    database.Execute("DROP TABLE BonusTransfers");
    const struct
    {
        const char* name;
        bool (*change)();
    } changes[] = {
        {"close", [] { return CloseClientCard(12); }},
        {"delete", [] { return DeleteClientCard(7, 12); }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.name);
        ClearRecentErrorReports();
        database.Responder().AnswerAlways("", ui::IDYES);
        EXPECT_FALSE(c.change());
        EXPECT_NE(ClientsDatabase::Errors(), "");
        EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND IsClosed=False AND CloseDate Is "
                                 "Null AND Debit2=4 AND AccumSum=250"),
                  1);
        EXPECT_EQ(database.QuestionsInTransaction(), 0);
    }

    database.Execute("CREATE TABLE BonusTransfers (ID COUNTER PRIMARY KEY, ClientFromID LONG, ClientToID LONG, "
                     "OfficeFromID LONG, OfficeToID LONG, [Count] DOUBLE, CreateDate DATETIME)");
    database.Responder().AnswerAlways("", ui::IDYES);
    EXPECT_FALSE(CloseClientCard(11));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=11 AND CloseDate=#1/31/2011#"), 1);
    EXPECT_TRUE(CloseClientCard(12));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND CloseDate=#3/15/2011# AND Debit2=3 AND "
                             "AccumSum=500"),
              1);
    EXPECT_TRUE(DeleteClientCard(7, 11));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ClientID=7"), 1);
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
}

TEST_F(ClientCardPageTest, DatesKeepTwoDaysFromTheNeighbouringCards)
{
    database.Execute("UPDATE ClientCards SET IsClosed=True, CloseDate=#3/10/2011# WHERE ID=12");
    const struct
    {
        ole::DateTime close;
        bool accepted;
    } closes[] = {{ole::DateTime(2011, 3, 9), false}, {ole::DateTime(2011, 3, 8), true}};
    for (const auto& c : closes)
    {
        ClientCardValues card;
        ASSERT_TRUE(ReadClientCard(card, 11));
        card.closeDate = c.close;
        database.Responder().ClearLog();
        EXPECT_EQ(CheckCardCloseDate(card), c.accepted) << c.close.GetDay();
        EXPECT_EQ(LastQuestion() == GetMessageText("client-card/cannot-change-next"), !c.accepted);
    }

    ClientCardValues card;
    ASSERT_TRUE(ReadClientCard(card, 12));
    const ole::DateTime accepted = card.createDate;
    card.createDate = ole::DateTime(2011, 1, 2);
    EXPECT_FALSE(CheckCardCreateDate(card, accepted));
    EXPECT_EQ(LastQuestion(), GetMessageText("client-card/cannot-change-previous"));
    card.createDate = ole::DateTime(2011, 1, 3);
    EXPECT_TRUE(CheckCardCreateDate(card, accepted));

    card.createDate = ole::DateTime(2011, 3, 10);
    EXPECT_FALSE(CheckCardCloseDate(card));
    EXPECT_EQ(LastQuestion(), GetMessageText("client-card/wrong-period"));
}

TEST_F(ClientCardPageTest, ANumberThatIsAnotherClientsCodeKeepsTheDialogOpen)
{
    ClientCardValues card;
    ASSERT_TRUE(ReadClientCard(card, 12));
    card.cardNumber = "CL8";
    database.Responder().Answer("", ui::IDYES);
    EXPECT_FALSE(SaveClientCard(card));
    EXPECT_EQ(LastQuestion(), GetMessageText("client-card/errors/code-already-exist"));
    EXPECT_EQ(database.Text("SELECT Code FROM Clients WHERE ID=7"), "7");

    card.cardNumber = "CL7";
    database.Responder().Answer("", ui::IDYES);
    EXPECT_TRUE(SaveClientCard(card));
    EXPECT_EQ(database.Text("SELECT Code FROM Clients WHERE ID=7"), "CL7");
    EXPECT_EQ(database.Text("SELECT CardNumber FROM ClientCards WHERE ID=12"), "CL7");
}

// A card another workstation deleted while its dialog was open is not saved: the card before it
// and the client's code stay as they were, and the user is told once the transaction is over.
TEST_F(ClientCardPageTest, ACardDeletedMeanwhileIsNotSaved)
{
    database.Execute("UPDATE ClientCards SET Debit2=9 WHERE ID=11");
    ClientCardValues card;
    ASSERT_TRUE(ReadClientCard(card, 12));
    EXPECT_TRUE(ClientCardExists(12));
    database.Execute("DELETE FROM ClientCards WHERE ID=12");
    EXPECT_FALSE(ClientCardExists(12));
    card.cardNumber = "CL7";
    database.Responder().Answer("", ui::IDYES); // the number as the client's code
    EXPECT_FALSE(SaveClientCard(card));
    EXPECT_EQ(LastQuestion(), GetMessageText("client-card/not-found"));
    EXPECT_EQ(database.Text("SELECT Code FROM Clients WHERE ID=7"), "7");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=11 AND Debit2=9"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ClientID=7"), 1);
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
}

TEST_F(ClientCardPageTest, SavingAClosedCardMovesTheNextCardToTheDayAfter)
{
    ClientCardValues card;
    ASSERT_TRUE(ReadClientCard(card, 11));
    card.closeDate = ole::DateTime(2011, 1, 20);
    ASSERT_TRUE(SaveClientCard(card));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND CreateDate=#1/21/2011#"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=11 AND CloseDate=#1/20/2011#"), 1);
}

// Saving asks about archived sales before anything is written. No for the closed card before
// keeps the dialog open with nothing saved; No for the next card, which the save moves, keeps the
// saved card and leaves the next card's balances as they were.
TEST_F(ClientCardPageTest, TheArchiveQuestionsOfASaveComeBeforeItsTransaction)
{
    database.Execute("UPDATE ClientCards SET Debit2=-5 WHERE ID=12");
    database.Execute("INSERT INTO ArcSales (ClientID, [Time], Income) VALUES (7, #2/3/2011 10:00:00#, 999)");
    const wxString archive = GetMessageText("client-card/ask-card-in-archive");

    ClientCardValues card;
    ASSERT_TRUE(ReadClientCard(card, 11));
    card.closeDate = ole::DateTime(2011, 1, 20);
    database.Responder().Answer(archive, ui::IDNO);
    EXPECT_TRUE(SaveClientCard(card));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=11 AND CloseDate=#1/20/2011#"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND CreateDate=#1/21/2011# AND Debit2=-5"),
              1);
    EXPECT_EQ(LastQuestion(), archive);

    // The open card saved: the January card before it reaches into the archive now.
    database.Execute("INSERT INTO ArcSales (ClientID, [Time], Income) VALUES (7, #1/5/2011 10:00:00#, 999)");
    ASSERT_TRUE(ReadClientCard(card, 12));
    card.debit = 77;
    database.Responder().Answer(archive, ui::IDNO);
    EXPECT_FALSE(SaveClientCard(card));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND Debit=0"), 1);
    database.Responder().Answer(archive, ui::IDYES);
    EXPECT_TRUE(SaveClientCard(card));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND Debit=77"), 1);

    EXPECT_EQ(database.Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
}

TEST_F(ClientCardPageTest, ThePurchaseReportsCoverTheCardsPeriodOrTheCalendarMonth)
{
    EXPECT_EQ(MakeCardSalesMonthCommand(11, ole::DateTime(2011, 12, 17)),
              "Report(client_card_sales,11,#12/01/2011#,#12/31/2011#)");
    EXPECT_EQ(MakeCardSalesMonthCommand(11, ole::DateTime(2012, 2, 3)),
              "Report(client_card_sales,11,#02/01/2012#,#02/29/2012#)");
    EXPECT_EQ(MakeCardSalesAllCommand(11), "Report(client_card_sales,11,#1/1/2011#,#1/31/2011#)");
    EXPECT_TRUE(MakeCardSalesAllCommand(12).StartsWith("Report(client_card_sales,12,#2/1/2011#,#3/15/2011#"));
}

} // namespace
