// The service card's document without a window, driven as its header form drives it: a new and an
// existing card saved with the header copied into the lines, the checks before the header is
// written, the cheque, the numbering of the lines, and the certificate rules of deleting lines
// and cards, each checked on the [Sales], [SalesMaster] and [Certificates] rows it leaves.
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LineDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/AppDatabase.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "reports/ReportDialogs.h"
#include "service/ReservDoc.h"
#include "service/ReservTotals.h"
#include "service/SaleCardDelete.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class ReservDocTest : public testing::Test
{
protected:
    // Client 7 has a closed card with a large deposit and a card in force with 100 bonuses and a
    // deposit of 300; client 8 only a closed card with a large deposit.
    void SetUp() override
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 15, 12, 0, 0));
        ClearRecentErrorReports();
        database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed, CloseDate, Debit) "
                         "VALUES (1, 7, '001', #1/1/2010#, True, #12/31/2010#, 50000)");
        database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed, Debit, Debit2) "
                         "VALUES (2, 7, '002', #1/1/2011#, False, 300, 100)");
        database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed, CloseDate, Debit) "
                         "VALUES (3, 8, '003', #1/1/2010#, True, #12/31/2010#, 50000)");
        database.Execute("UPDATE SalesMaster SET [Time]=#3/15/2011 10:00:00#, PayMethodID=1");
        ReportEngineHooks hooks;
        hooks.runReportCommand = [this](const wxString& command) {
            reportCommands.push_back(command);
            printedWithoutWaitCursor += busy == 0 ? 1 : 0;
        };
        SetReportEngineHooks(std::move(hooks));
        ReservDocServices services;
        services.printReceipt = [this](db::Recordset&, int payMethod) {
            receipts.push_back(payMethod);
            printedWithoutWaitCursor += busy == 0 ? 1 : 0;
            return registerWorks;
        };
        services.showBusy = [this] {
            ++busy;
            return std::shared_ptr<void>(nullptr, [this](void*) { --busy; });
        };
        services.refreshPlanSales = [this] { ++planSalesRefreshes; };
        CReservDoc::SetServices(std::move(services));
    }

    void TearDown() override
    {
        CReservDoc::SetServices({});
        SetReportEngineHooks({});
        ole::Clock::Reset();
    }

    // A card as the form opener makes it: new for an empty criterion.
    std::unique_ptr<CReservDoc> Open(const wxString& criteria = wxString())
    {
        auto card = std::make_unique<CReservDoc>();
        card->SetTemplateNames("Reserv", U("Карточка обслуживания/предварительной записи"));
        const bool opened = criteria.empty() ? card->OnNewDocument() : card->OnOpenDocument(criteria);
        EXPECT_TRUE(opened) << criteria;
        return card;
    }

    // A line added through the card's lines, as the line page adds one.
    int AddLine(CReservDoc& card, const wxString& articul, double quantity, double income)
    {
        db::Recordset& lines = *card.GetRecordset();
        lines.AddNew();
        card.InitNewRecord(lines);
        lines.SetFieldValue("ProductArticul", ole::Variant(articul));
        lines.SetFieldValue("Quantity", ole::Variant(quantity));
        lines.SetFieldValue("Income", ole::Variant(income));
        lines.Update();
        card.RequeryLines();
        return database.Count("SELECT Max(ID) FROM Sales");
    }

    // The card discount's own product, a correction, which no discount counts.
    void AddDiscountProduct()
    {
        database.Execute(U("INSERT INTO Products (Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, "
                           "IsObsolete, IsAbonement) VALUES ('СКИДКА', 'Скидка', 1, 50, False, 0, 'шт', False, False)"));
    }

    // The user "desk", a receptionist who may not close a card before its cheque is printed.
    void AddReceptionistWhoMustPrint()
    {
        database.Execute("INSERT INTO Users ([Login], [Password]) VALUES ('desk', Null)");
        database.Execute("INSERT INTO UsersRoles ([Login], [RoleSysName]) VALUES ('desk', 'receptionist')");
        for (const char* object : {"Reserv", "ReservEdit", "AbortReservSaveWithoutCheque"})
            database.Execute(wxString::Format("INSERT INTO RolesRightsForObjects (RoleSysName, ObjectSysName) VALUES "
                                              "('receptionist', '%s')",
                                              object));
    }

    // The header fields the form writes.
    static void WriteHeader(CReservDoc& card, int clientId, int employeeId, int payMethod = 1)
    {
        db::Recordset& master = *card.GetMasterRecordset();
        master.SetFieldValue("ClientID", ole::Variant(int32_t(clientId)));
        master.SetFieldValue("EmployeeID", ole::Variant(int32_t(employeeId)));
        master.SetFieldValue("PayMethodID", ole::Variant(int32_t(payMethod)));
        card.SetClient(clientId);
        card.SetPayMethodID(payMethod);
    }

    LineDatabase database;
    std::vector<wxString> reportCommands;
    std::vector<int> receipts;
    bool registerWorks = true;
    int planSalesRefreshes = 0;
    int busy = 0;  // wait cursors shown now
    int printedWithoutWaitCursor = 0;
};

TEST_F(ReservDocTest, NewAndExistingCardsSaveWithTheHeaderCopiedIntoEveryLine)
{
    // A new card: its number from the start, its lines under it before the header exists.
    auto card = Open();
    const int id = card->GetCardNumber();
    ASSERT_GT(id, 41);
    EXPECT_TRUE(card->IsNewMaster());
    EXPECT_TRUE(card->GetTitle().StartsWith(wxString::Format(U("№ %d "), id))) << card->GetTitle();
    const int line = AddLine(*card, "S1", 1, 500);
    EXPECT_EQ(id, database.Count(wxString::Format("SELECT Number FROM Sales WHERE ID=%d", line)));
    EXPECT_EQ(0, database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", id)));
    WriteHeader(*card, 7, 3);
    ASSERT_TRUE(card->SaveMaster());
    EXPECT_TRUE(card->IsNewMaster()) << "a new card stays new while it is open";
    EXPECT_EQ(1, database.Count(wxString::Format(
                     "SELECT Count(*) FROM SalesMaster WHERE ID=%d AND PayMethodID=1 AND ClientID=7 AND "
                     "[Time]=#3/15/2011 12:00:00#",
                     id)));
    EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE ID=%d AND ClientID=7 AND "
                                                 "EmployeeID=3 AND [Time]=#3/15/2011 12:00:00#",
                                                 line)));

    // An existing card: every line gets the header, and the salary sum is cleared.
    database.Execute("UPDATE SalesMaster SET SalarySum=12.5, ClientEmployeeID=4, ClientCardID=2, "
                     "AccountingDate=#3/16/2011# WHERE ID=40");
    const int first = database.AddLine("S1", 1, ", ClientID, EmployeeID", ", 8, 9");
    const int second = database.AddLine("G1", 2);
    const int other = database.AddLine("G1", 1, wxString(), wxString(), 41);
    auto existing = Open("ID=40");
    EXPECT_FALSE(existing->IsNewMaster());
    EXPECT_EQ(7, existing->GetClientID());
    EXPECT_EQ(40, existing->GetCardNumber());
    existing->GetMasterRecordset()->SetFieldValue("EmployeeID", ole::Variant(int32_t(5)));
    ASSERT_TRUE(existing->SaveMaster());
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND SalarySum Is Null"));
    EXPECT_EQ(2, database.Count(wxString::Format(
                     "SELECT Count(*) FROM Sales WHERE ID IN (%d, %d) AND ClientID=7 AND EmployeeID=5 AND "
                     "ClientEmployeeID=4 AND ClientCardID=2 AND AccountingDate=#3/16/2011# AND "
                     "[Time]=#3/15/2011 10:00:00#",
                     first, second)));
    EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE ID=%d AND EmployeeID Is Null",
                                                 other)))
        << "another card's line is left alone";
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// Closing asks whether or not anything was changed: a new card whether to save it (No leaves
// nothing of it), an existing one whether to save its changes (Cancel keeps it open, No ends the
// edit as it stands).
TEST_F(ReservDocTest, AsksBeforeClosingWhetherOrNotAnythingWasChanged)
{
    const int cards = database.Count("SELECT Count(*) FROM SalesMaster");
    for (const bool touched : {false, true})
    {
        SCOPED_TRACE(touched ? "a client chosen" : "nothing entered");
        database.Responder().ClearLog();
        auto card = Open();
        if (touched)
            card->SetClient(7);
        database.Responder().Answer("", ui::IDNO);
        EXPECT_TRUE(card->CanCloseFrame());
        ASSERT_EQ(1u, database.Responder().GetQuestions().size());
        EXPECT_EQ(database.Responder().GetQuestions()[0].text,
                  FormatMessageText("master-rec-doc/confirm-new-doc-close", card->GetTitle()));
        EXPECT_EQ(database.Responder().GetQuestions()[0].style, long(ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION));
        EXPECT_EQ(cards, database.Count("SELECT Count(*) FROM SalesMaster"));
    }

    database.Responder().ClearLog();
    auto existing = Open("ID=40");
    for (const int answer : {ui::IDCANCEL, ui::IDNO})
        database.Responder().Answer("", answer);
    EXPECT_FALSE(existing->CanCloseFrame());
    EXPECT_TRUE(existing->CanCloseFrame());
    ASSERT_EQ(2u, database.Responder().GetQuestions().size());
    EXPECT_EQ(database.Responder().GetQuestions()[1].text,
              FormatMessageText("master-rec-doc/confirm-edit-doc-close", existing->GetTitle()));
    EXPECT_EQ(database.Responder().CountUnusedAnswers(), 0);
}

TEST_F(ReservDocTest, GivesTheLinePageTheCardItEdits)
{
    database.Execute("UPDATE Clients SET UseInnerPrice=True WHERE ID=7");
    database.Execute("UPDATE SalesMaster SET SaleType=2 WHERE ID=40");
    database.SetConstant("%discounting_programs%", "3");
    database.SetConstant("%use_certificates%", "True");
    database.AddLine("CERT", 1, ", CertificateOperation", ", 60");
    auto card = Open("ID=40");
    EXPECT_EQ("ReservCert", card->GetObjectName());
    EXPECT_EQ(3, card->GetDiscountingPrograms());
    EXPECT_TRUE(card->UseCertificates());
    EXPECT_TRUE(card->GetUseInnerPrice());
    EXPECT_TRUE(card->IsEmployeeSale());
    EXPECT_EQ(1, card->GetCertificateLinesCount());
    EXPECT_EQ(2, card->GetClientCardID()) << "the card in force on the card's day, not the closed one";
    card->SetCardTime(ole::DateTime(2010, 6, 1, 0, 0, 0));
    EXPECT_EQ(1, card->GetClientCardID());
    card->SetClient(8);
    EXPECT_FALSE(card->GetUseInnerPrice());
    EXPECT_EQ(3, card->GetClientCardID());
    card->SetCardTime(ole::DateTime(2011, 3, 15, 0, 0, 0));
    EXPECT_EQ(0, card->GetClientCardID());
    EXPECT_EQ(card.get(), &card->GetLinesDocument());
}

// The checks before the header is written, answered as the user answers them.
TEST_F(ReservDocTest, AsksAboutMissingBonusesAndRefusesADepositWithoutACardInForce)
{
    database.Execute("UPDATE SalesMaster SET ClientID=8 WHERE ID=41");
    database.AddLine(U("БОНУС"), 120);
    database.AddLine(U("БОНУС"), 120, wxString(), wxString(), 41);
    database.AddLine("S1", 1, ", Income", ", 500", 41);
    database.Execute("UPDATE Sales SET ClientID=8 WHERE Number=41");
    // The 100 bonuses of client 7's card in force, as its balance counts them: carried from the card
    // before.
    database.Execute("UPDATE ClientCards SET Debit2=100 WHERE ID=1");
    struct Case
    {
        const char* name;
        int card;
        int payMethod;
        int answer;
        const char* expectedText; // the question or refusal, a part of it
        bool expectedSaved;
        bool innerSale = false; // an employee buys; the document still holds client 7
    } cases[] = {
        {"bonus shortfall of 20 on the card in force, No", 40, 1, ui::IDNO, "20", false},
        {"inner sale: no client's card pays its bonuses", 40, 1, ui::IDNO, "120", false, true},
        {"bonus shortfall, Yes", 40, 1, ui::IDYES, "20", true},
        {"no card in force: the balance is 0", 41, 1, ui::IDNO, "120", false},
        {"deposit payment with only a closed card", 41, 3, ui::IDYES, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        database.Responder().ClearLog();
        database.Responder().Answer(U("бонусов"), c.answer);
        auto card = Open(wxString::Format("ID=%d", c.card));
        WriteHeader(*card, c.card == 40 ? 7 : 8, 6, c.payMethod);
        if (c.innerSale)
            card->GetMasterRecordset()->SetFieldValue("ClientEmployeeID", ole::Variant(int32_t(6)));
        EXPECT_EQ(c.expectedSaved, card->SaveMaster());
        const auto questions = database.Responder().GetQuestions();
        ASSERT_FALSE(questions.empty());
        EXPECT_TRUE(questions[0].text.Contains(c.expectedText)) << questions[0].text;
        EXPECT_EQ(0, database.Responder().CountUnusedAnswers());
        EXPECT_EQ(c.expectedSaved ? 1 : 0,
                  database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d AND EmployeeID=6",
                                                  c.card)))
            << "a refused header stays unwritten";
    }
    EXPECT_TRUE(database.Responder().GetQuestions().back().text.Contains(U("У клиента нет карты")))
        << database.Responder().GetQuestions().back().text;

    // The deposit of the card in force is short of the card's total: asked with the difference.
    database.Responder().ClearLog();
    database.Responder().Answer("", ui::IDNO);
    database.Execute("DELETE FROM Sales WHERE ProductArticul=" + SqlTextLiteral(U("БОНУС")));
    database.AddLine("S1", 1, ", Income", ", 500");
    auto card = Open("ID=40");
    WriteHeader(*card, 7, 6, 3);
    EXPECT_FALSE(card->SaveMaster());
    ASSERT_EQ(1u, database.Responder().GetQuestions().size());
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.Contains("-200.00"))
        << database.Responder().GetQuestions()[0].text;
}

// The bonus check counts the card's own spending once, whatever an earlier save stored of it: a new
// card written by a save (the form's save for a computation too) and a stored card are in their
// client card's balance as stored, their bonuses spent and what their amount earned; the check
// weighs the bonuses against the balance without the card as the rows give it at the save, so that
// what another card of the client spent meanwhile counts, and a client chosen again counts as
// before. Clients 7 and 8 hold 67 bonuses each; the questions name the shortfalls, in order.
TEST_F(ReservDocTest, TheBonusCheckCountsTheCardsOwnSpendingOnce)
{
    const wxString bonus = GetMessageText("common/bonus-articul");
    struct Case
    {
        const char* name;
        double stored; // what a stored card (40) spent as stored; -1 for a new card
        double spent;
        std::vector<double> shortfalls;
        double rate = 0;        // of the card in force: the card's 500 earn 500 / rate bonuses
        double meanwhile = 0;   // what another card of client 7 spends after the computation's save
        bool otherClient = false; // client 8 chosen and computed, then client 7 again
        bool archived = false;  // sales of the card in force's days lie in the archive
    } cases[] = {
        {"a new card within the balance", -1, 61, {}},
        {"a new card beyond the balance: asked at the computation's save and at the user's", -1, 80, {13, 13}},
        {"a new card beyond the balance, with what the card earns", -1, 70, {3, 3}, 100},
        {"a new card, another card of the client spending meanwhile", -1, 61, {4}, 0, 10},
        {"a new card whose client went to another and came back", -1, 61, {}, 0, 0, true},
        {"a stored card saved again as it was", 61, 61, {}},
        {"a stored card spending more, within the balance", 10, 61, {}},
        {"a stored card spending more, beyond the balance", 10, 70, {3}},
        {"a stored card whose client card reaches into the archive: its balance as stored", 61, 61, {55}, 0, 0,
         false, true},
    };
    database.Execute(U("INSERT INTO CardsType (ID, Name, Rate) VALUES (5, 'Бонусная', 100)"));
    database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed) VALUES "
                     "(4, 8, '004', #1/1/2011#, False)");
    const auto recalc = [] {
        ClientCardRecalcs chains;
        chains.Add(7, ole::DateTime(2011, 1, 1, 0, 0, 0));
        chains.Add(8, ole::DateTime(2011, 1, 1, 0, 0, 0));
        ASSERT_TRUE(chains.Run());
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        database.Execute("DELETE FROM Sales");
        // The cards before carry the balances into the cards in force.
        database.Execute("UPDATE ClientCards SET Debit2=67 WHERE ID IN (1, 3)");
        database.Execute(c.rate > 0 ? "UPDATE ClientCards SET TypeID=5 WHERE ID=2" : "UPDATE ClientCards SET TypeID=Null");
        if (c.stored >= 0)
            database.AddLine(bonus, c.stored);
        recalc();
        database.Execute("DELETE FROM ArcSales");
        if (c.archived)
        {
            // Archived since the balance counted the card: no recalculation runs the card again.
            database.Execute("INSERT INTO ArcSales (Number, ClientID, [Time], ProductArticul, Quantity, Income) "
                             "VALUES (30, 7, #2/1/2011#, 'S1', 1, 500)");
            database.Execute(wxString::Format("UPDATE ClientCards SET Debit2=%g WHERE ID=2", 67 - c.stored));
        }
        database.Responder().ClearLog();
        database.Responder().AnswerAlways(U("бонусов"), ui::IDYES);
        std::unique_ptr<CReservDoc> card;
        if (c.stored >= 0)
        {
            card = Open("ID=40");
            // As the form writes the bonuses spent when they are changed, before the save.
            UpsertSpecialLine(40, bonus, 0, c.spent, 0);
            WriteHeader(*card, 7, 6);
        }
        else
        {
            card = Open();
            AddLine(*card, "S1", 1, 500);
            UpsertSpecialLine(card->GetCardNumber(), bonus, 0, c.spent, 0);
            WriteHeader(*card, 7, 6);
            ASSERT_TRUE(card->SaveForRecalculation());
            const double earned = c.rate > 0 ? 500 / c.rate : 0;
            EXPECT_EQ(67 - c.spent + earned, database.Number("SELECT Debit2 FROM ClientCards WHERE ID=2"))
                << "the save for the computation counted the card";
            if (c.meanwhile > 0)
            {
                // Another card of the client, stored with its balances.
                database.AddLine(bonus, c.meanwhile, wxString(), wxString(), 41);
                recalc();
            }
            if (c.otherClient)
            {
                WriteHeader(*card, 8, 6);
                ASSERT_TRUE(card->SaveForRecalculation());
                WriteHeader(*card, 7, 6);
            }
        }
        EXPECT_TRUE(card->SaveMaster());
        std::vector<wxString> expected;
        for (double shortfall : c.shortfalls)
            expected.push_back(FormatMessageText("reserv/not-enough-bonus", double(float(shortfall))));
        std::vector<wxString> asked;
        for (const auto& question : database.Responder().GetQuestions())
            asked.push_back(question.text);
        EXPECT_EQ(asked, expected);
        const double earned = c.rate > 0 ? 500 / c.rate : 0;
        EXPECT_EQ(67 - c.spent + earned - c.meanwhile, database.Number("SELECT Debit2 FROM ClientCards WHERE ID=2"));
        EXPECT_EQ(67, database.Number("SELECT Debit2 FROM ClientCards WHERE ID=4"))
            << "the client the card no longer belongs to has its bonuses back";
        if (c.stored < 0)
            card->CancelAddMaster();
        card->OnCloseDocument();
    }
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// The cheque when the card is saved with "Печатать чек", and what a user who must print it sees.
TEST_F(ReservDocTest, PrintsTheChequeOnSaveByItsPath)
{
    AddReceptionistWhoMustPrint();
    struct Case
    {
        const char* name;
        bool lines;
        bool kkm;
        bool question;
        int answer;
        bool registerWorks;
        bool mustPrint; // the user holds "AbortReservSaveWithoutCheque"
        bool alreadyPrinted;
        bool expectedClosed;
        bool expectedPrinted;
        size_t expectedReceipts;
        size_t expectedReports;
    } cases[] = {
        {"no lines: nothing printed", false, false, false, 0, true, true, false, true, false, 0, 0},
        {"page cheque", true, false, false, 0, true, true, false, true, true, 0, 1},
        {"register prints", true, true, false, 0, true, true, false, true, true, 1, 0},
        {"register fails, administrator", true, true, false, 0, false, false, false, true, false, 1, 0},
        {"register fails, must print", true, true, false, 0, false, true, false, false, false, 1, 0},
        {"question answered No, must print", true, true, true, ui::IDNO, true, true, false, false, false, 0, 0},
        {"question answered Yes", true, true, true, ui::IDYES, true, true, false, true, true, 1, 0},
        {"already printed", true, true, false, 0, true, true, true, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        database.Execute("DELETE FROM Sales");
        database.Execute(wxString::Format("UPDATE SalesMaster SET ChequePrinted=%s", SqlBoolLiteral(c.alreadyPrinted)));
        if (c.lines)
            database.AddLine("S1", 1, ", Income", ", 500");
        database.SetConstant("%use_kkm%", c.kkm ? "true" : "False");
        database.SetConstant("%question_before_printcheque%", c.question ? "True" : "False");
        database.LogInAs(c.mustPrint ? "desk" : "boss");
        registerWorks = c.registerWorks;
        receipts.clear();
        reportCommands.clear();
        database.Responder().ClearLog();
        if (c.answer)
            database.Responder().Answer(U("Пробить чек"), c.answer);

        auto card = Open("ID=40");
        card->SetPrintOnSave(true);
        card->SetChequePrinted(c.alreadyPrinted);
        card->SetPayMethodID(2);
        bool closed = false;
        bool printedWhenClosed = false;
        card->SetCloseHandler([&] {
            closed = true;
            printedWhenClosed = database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND ChequePrinted") == 1;
        });
        card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        EXPECT_EQ(c.expectedClosed, closed);
        EXPECT_EQ(c.expectedPrinted, card->IsChequePrinted());
        EXPECT_EQ(c.expectedPrinted,
                  database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND ChequePrinted") == 1);
        if (closed)
        {
            EXPECT_EQ(c.expectedPrinted, printedWhenClosed) << "the flag is in the table before the card closes";
        }
        EXPECT_EQ(c.expectedReceipts, receipts.size());
        if (!receipts.empty())
        {
            EXPECT_EQ(2, receipts[0]) << "the card's pay method";
        }
        ASSERT_EQ(c.expectedReports, reportCommands.size());
        if (!reportCommands.empty())
        {
            EXPECT_EQ("Report(print_cheque,40)", reportCommands[0]);
        }
        if (!closed)
        {
            // The card stays open with its header in editing: printed now, it closes.
            registerWorks = true;
            if (c.question)
                database.Responder().Answer(U("Пробить чек"), ui::IDYES);
            card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
            EXPECT_TRUE(closed);
            EXPECT_TRUE(printedWhenClosed);
        }
        card.reset();
        EXPECT_EQ(0, database.Responder().CountUnusedAnswers());
        EXPECT_EQ(wxString(), LineDatabase::Errors());
        EXPECT_EQ(0, printedWithoutWaitCursor) << "the save shows the wait cursor while it prints";
        EXPECT_EQ(0, busy) << "and ends it on every way out";
    }
}

// A card that comes to less than nothing (a 100 % discount and 10 bonuses at 32: -320.00) is
// stored by no role: the administrator's save is refused as the receptionist's, before any cheque,
// and told once the save is undone; the card stays open to be corrected and saves once it is. A
// cost-only card whose bonuses pay more than it costs is refused naming both sums.
TEST_F(ReservDocTest, ACardBelowZeroIsStoredByNoRole)
{
    AddReceptionistWhoMustPrint();
    AddDiscountProduct();
    database.Execute(U("INSERT INTO Products (Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, "
                       "IsObsolete, IsAbonement) VALUES ('БОНУС', 'Бонус', 1, 50, False, 32, 'шт', False, False)"));
    database.AddLine("S1", 1, ", Income", ", 600");
    database.SetConstant("%use_kkm%", "True");
    // Every purchase rate known: the master's salary alone is what the cost-only card costs.
    database.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (3, 2011, 'RUR', 1)");
    database.Execute("UPDATE Products SET NormaCurrency='RUR'");
    struct Case
    {
        const char* user;
        int saleType;
        double discount;
        wxString refusal;
    };
    const Case cases[] = {
        {"boss", 0, 100, FormatMessageText("reserv/total-below-zero", "-320.00")},
        {"desk", 0, 100, FormatMessageText("reserv/total-below-zero", "-320.00")},
        {"boss", 4, 0, FormatMessageText("reserv/payment-above-cost", "320.00", "300.00")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%s, sale type %d", c.user, c.saleType).utf8_string());
        database.LogInAs(c.user);
        receipts.clear();
        auto card = Open("ID=40");
        card->SetPrintOnSave(true);
        int bonuses = 10;
        card->WatchHeaderForm({{}, [&card, &bonuses, &c] {
                               ReservTotalsInput input;
                               input.card = 40;
                               input.discountPercent = c.discount;
                               input.bonusCount = bonuses;
                               input.saleTypeIndex = c.saleType;
                               input.master = 5;
                               input.masterCode = "5";
                               input.date = ole::DateTime(2011, 3, 15);
                               ReservTotalsServices services;
                               services.computeSalary = [](const wxString&, int, double& salary) {
                                   salary = 300;
                                   return true;
                               };
                               WriteReservSpecialLines(*card->GetRecordset(), input, services);
                           }});
        WriteHeader(*card, 7, 5);
        bool closed = false;
        card->SetCloseHandler([&closed] { closed = true; });
        database.Responder().ClearLog();
        card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(receipts.empty()) << "no cheque of a card below zero";
        ASSERT_EQ(1u, database.Responder().GetQuestions().size());
        EXPECT_EQ(c.refusal, database.Responder().GetQuestions()[0].text);
        EXPECT_EQ(0, database.QuestionsInTransaction());
        EXPECT_EQ(0, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5"));
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40")) << "no special line stored";
        EXPECT_EQ(db::Recordset::EditMode::Edit, card->GetMasterRecordset()->GetEditMode());

        // Corrected, it is stored and its cheque printed.
        bonuses = 0;
        card->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        EXPECT_TRUE(closed);
        EXPECT_EQ(1u, receipts.size());
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5"));
        card.reset();
        database.Execute(U("DELETE FROM Sales WHERE Number=40 AND ProductArticul<>'S1'"));
        database.Execute("UPDATE SalesMaster SET EmployeeID=Null, ChequePrinted=False");
        EXPECT_EQ(wxString(), LineDatabase::Errors());
    }

    // The recalculation's own save, for the salary report, writes the card as it stands: the
    // correction it then computes is what the user's save weighs.
    auto card = Open("ID=40");
    card->WatchHeaderForm({{}, [&card] {
                           ReservTotalsInput input;
                           input.card = 40;
                           input.discountPercent = 100;
                           input.bonusCount = 10;
                           WriteReservSpecialLines(*card->GetRecordset(), input, {});
                       }});
    WriteHeader(*card, 7, 5);
    database.Responder().ClearLog();
    EXPECT_TRUE(card->SaveForRecalculation());
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5"));
}

// The line numbers: each top-level line followed by its lines depth first, a line without its
// parent on its own, a line just added after the others, the special lines last, the salary
// correction and a second bonus line kept.
TEST_F(ReservDocTest, RenumbersTheLinesAsATree)
{
    for (const char* articul : {"БОНУС", "СКИДКА", "КОРР-ЗАРПЛАТА"})
        database.Execute(U("INSERT INTO Products (Articul, Name, GroupID, TypeID, IsService, Price, MeasureUnit, "
                           "IsObsolete, IsAbonement) VALUES ('") +
                         U(articul) + "', 'x', 1, 50, False, 0, 'x', False, False)");
    const auto add = [this](const char* articul, int lineNumber, int parent = 0) {
        return database.AddLine(U(articul), 1, ", LineNumber, ParentID",
                                wxString::Format(", %d, %d", lineNumber, parent));
    };
    const int a = add("S1", 1);
    const int b = add("G1", 2, a);
    const int c = add("G1", 3, b);
    const int d = add("S2", 4);
    const int e = add("G1", 5, 99999);
    const int bonus = add("БОНУС", 6);
    const int salary = add("КОРР-ЗАРПЛАТА", 77);
    const int discountSum = add("СКИДКА-СУММА", 8);
    const int discount = add("СКИДКА", 9);
    const int secondBonus = add("БОНУС", 60);
    const int j = add("G1", 0, d);
    const int added = add("S3", 0);

    auto card = Open("ID=40");
    card->RenumberLines();
    const std::pair<int, int> expected[] = {{a, 1},      {b, 2},        {c, 3},           {d, 4},
                                            {j, 5},      {e, 6},        {added, 7},       {bonus, 8},
                                            {discount, 9}, {discountSum, 10}, {salary, 77}, {secondBonus, 60}};
    for (const auto& [id, number] : expected)
        EXPECT_EQ(number, database.Count(wxString::Format("SELECT LineNumber FROM Sales WHERE ID=%d", id))) << id;
    EXPECT_EQ(0, database.Count(wxString::Format("SELECT ParentID FROM Sales WHERE ID=%d", e)));
    EXPECT_EQ(d, database.Count(wxString::Format("SELECT ParentID FROM Sales WHERE ID=%d", j)));
    // The recordset shows the new order.
    db::Recordset& lines = *card->GetRecordset();
    lines.MoveFirst();
    EXPECT_EQ(a, GetFieldInt(lines, "ID"));
}

// What deleting a line or a card leaves of the certificates and lines, and what refuses it.
TEST_F(ReservDocTest, DeletesLinesAndCardsUnderTheCertificateRules)
{
    const auto certificate = [this](int id, int type, int salesNumber) {
        database.Execute(wxString::Format("INSERT INTO Certificates (ID, [Number], TypeID, SalesNumber, ClientID) "
                                          "VALUES (%d, 'N%d', %d, %d, 7)",
                                          id, id, type, salesNumber));
    };
    const auto line = [this](int card, const char* articul, int certificateId, int operation, int parent = 0) {
        return database.AddLine(U(articul), 1, ", CertificateID, CertificateOperation, ParentID",
                                wxString::Format(", %d, %d, %d", certificateId, operation, parent), card);
    };
    const auto deleteCard = [this](int) { Open("ID=40")->OnCommand(ID_MASTER_DELETE_DOCUMENT); };
    const auto deleteLine = [this](int cardId, int lineId) {
        auto card = Open(wxString::Format("ID=%d", cardId));
        ASSERT_TRUE(card->GetRecordset()->FindFirst(wxString::Format("ID=%d", lineId)));
        card->OnCommand(ID_RECORD_DELETE);
    };
    int lineId = 0;
    struct Case
    {
        const char* name;
        std::function<void()> setup;
        std::function<void()> action;
        const char* refusal; // a part of the message that refuses; null when none is expected
        std::vector<std::pair<const char*, int>> checks;
    };
    const Case cases[] = {
        {"a deposit topped up on another card stays when its card goes",
         [&] {
             certificate(500, 70, 40);
             line(40, "DEP", 500, 70);
             line(41, "DEP", 500, 70);
         },
         [&] { deleteCard(40); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=500", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 0},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 0}}},
        {"... and when the top-up line goes",
         [&] {
             certificate(500, 70, 40);
             line(40, "DEP", 500, 70);
             lineId = line(41, "DEP", 500, 70);
         },
         [&] { deleteLine(41, lineId); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=500", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=41", 0},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 1}}},
        {"a gift certificate used on another card keeps its card",
         [&] {
             certificate(600, 60, 40);
             line(40, "CERT", 600, 60);
             line(41, "S1", 600, -10);
         },
         [&] { deleteCard(40); },
         "зафиксированы продажи",
         {{"SELECT Count(*) FROM Certificates WHERE ID=600", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 1},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 1}}},
        {"... and its selling line",
         [&] {
             certificate(600, 60, 40);
             lineId = line(40, "CERT", 600, 60);
             line(41, "S1", 600, -10);
         },
         [&] { deleteLine(40, lineId); },
         "Были оформлены продажи",
         {{"SELECT Count(*) FROM Certificates WHERE ID=600", 1}, {"SELECT Count(*) FROM Sales WHERE Number=40", 1}}},
        {"... and DeleteSaleCard refuses it too",
         [&] {
             certificate(600, 60, 40);
             line(40, "CERT", 600, 60);
             line(41, "S1", 600, -70);
         },
         [&] { EXPECT_FALSE(DeleteSaleCard(40)); },
         "зафиксированы продажи",
         {{"SELECT Count(*) FROM Certificates WHERE ID=600", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 1},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 1}}},
        {"a line on invoice 12 keeps its card",
         [&] {
             line(40, "S1", 0, 0);
             database.AddLine("G1", 1, ", TransferID", ", 12");
         },
         [&] { deleteCard(40); },
         "G1 (накладная №12)",
         {{"SELECT Count(*) FROM Sales WHERE Number=40", 2}, {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 1}}},
        {"No to the question deletes nothing",
         [&] {
             certificate(600, 60, 40);
             line(40, "CERT", 600, 60);
             database.Responder().Answer(U("Удалить документ"), ui::IDNO);
         },
         [&] { deleteCard(40); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=600", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 1},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 1}}},
        {"Yes: the card goes with the gift certificate it sold",
         [&] {
             certificate(600, 60, 40);
             line(40, "CERT", 600, 60);
         },
         [&] { deleteCard(40); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=600", 0},
          {"SELECT Count(*) FROM Sales WHERE Number=40", 0},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=40", 0},
          {"SELECT Count(*) FROM SalesMaster WHERE ID=41", 1}}},
        {"a save removes the certificates whose issuing line is gone, not a deposit another card tops up",
         [&] {
             certificate(900, 60, 40);
             certificate(901, 70, 40);
             certificate(902, 70, 40);
             certificate(903, 60, 40);
             line(41, "DEP", 901, 70);
             line(40, "CERT", 903, 60);
         },
         [&] { EXPECT_TRUE(Open("ID=40")->SaveMaster()); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=900", 0},
          {"SELECT Count(*) FROM Certificates WHERE ID=901", 1},
          {"SELECT Count(*) FROM Certificates WHERE ID=902", 0},
          {"SELECT Count(*) FROM Certificates WHERE ID=903", 1}}},
        {"lines deleted together from the list: the rest are numbered again",
         [&] {
             certificate(800, 60, 40);
             line(40, "CERT", 800, 60);
             line(40, "S1", 0, 0);
             line(40, "S2", 0, 0);
             line(40, "G1", 0, 0);
         },
         [&] {
             auto card = Open("ID=40");
             card->RenumberLines();
             EXPECT_EQ(2, card->DeleteRows({0, 2}));
             EXPECT_EQ(0, card->GetCertificateLinesCount());
         },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=800", 0},
          {"SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul='S1' AND LineNumber=1", 1},
          {"SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul='G1' AND LineNumber=2", 1}}},
        {"a correction line stays without a word",
         [&] { lineId = line(40, "КОРР-МАТЕРИАЛ", 0, 0); },
         [&] {
             deleteLine(40, lineId);
             EXPECT_TRUE(database.Responder().GetQuestions().empty());
         },
         nullptr,
         {{"SELECT Count(*) FROM Sales WHERE Number=40", 1}}},
        {"a deleted certificate line frees the lines it included",
         [&] {
             certificate(800, 60, 40);
             lineId = line(40, "CERT", 800, 60);
             line(40, "S1", 800, 10, lineId);
         },
         [&] { deleteLine(40, lineId); },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=800", 0},
          {"SELECT Count(*) FROM Sales WHERE Number=40 AND CertificateID=0 AND CertificateOperation=0 AND ParentID=0",
           1}}},
        {"a new card closed without saving drops its gift certificates, not a deposit another card tops up",
         [&] {},
         [&] {
             auto card = Open();
             const int id = card->GetCardNumber();
             certificate(700, 60, id);
             certificate(701, 70, id);
             certificate(702, 70, id);
             line(id, "CERT", 700, 60);
             line(id, "DEP", 701, 70);
             line(id, "DEP", 702, 70);
             line(41, "DEP", 701, 70);
             card->RequeryLines();
             database.Responder().Answer("", ui::IDNO);
             EXPECT_TRUE(card->CanCloseFrame());
             EXPECT_EQ(0, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d", id)));
             EXPECT_EQ(0, database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", id)));
         },
         nullptr,
         {{"SELECT Count(*) FROM Certificates WHERE ID=700", 0},
          {"SELECT Count(*) FROM Certificates WHERE ID=701", 1},
          {"SELECT Count(*) FROM Certificates WHERE ID=702", 0}}},
    };
    database.Responder().SetDefaultAnswer(ui::IDYES);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        database.Execute("DELETE FROM Sales");
        database.Execute("DELETE FROM Certificates");
        database.Execute("DELETE FROM SalesMaster");
        database.Execute("INSERT INTO SalesMaster (ID, ClientID, [Time]) VALUES (40, 7, #3/15/2011 10:00:00#)");
        database.Execute("INSERT INTO SalesMaster (ID, ClientID, [Time]) VALUES (41, 7, #3/15/2011 11:00:00#)");
        database.Responder().ClearLog();
        c.setup();
        c.action();
        bool refused = false;
        for (const auto& question : database.Responder().GetQuestions())
            refused = refused || (c.refusal && question.text.Contains(U(c.refusal)));
        EXPECT_EQ(c.refusal != nullptr, refused) << (database.Responder().GetQuestions().empty()
                                                         ? wxString()
                                                         : database.Responder().GetQuestions().back().text);
        for (const auto& [sql, expected] : c.checks)
            EXPECT_EQ(expected, database.Count(sql)) << sql;
        EXPECT_EQ(0, database.Responder().CountUnusedAnswers());
        EXPECT_EQ(wxString(), LineDatabase::Errors());
    }
}

// DeleteSaleCard takes the card with its lines and certificates and recalculates the client's
// card; a statement that fails on the way leaves everything as it was.
TEST_F(ReservDocTest, DeleteSaleCardChangesNothingWhenAStatementFails)
{
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, SalesNumber, ClientID) VALUES (600, 'N600', 60, "
                     "40, 7)");
    database.AddLine("CERT", 1, ", CertificateID, CertificateOperation, Income", ", 600, 60, 1000");
    database.AddLine("S1", 1, ", Income", ", 500");
    database.AddLine("S1", 1, ", Income", ", 500", 41);
    database.Execute("UPDATE ClientCards SET AccumSum=999 WHERE ID=2");

    // The header table gives way to a query over a copy of it: reading works, deleting fails last.
    database.Execute("SELECT * INTO SalesMasterKept FROM SalesMaster");
    database.Get().DeleteTable("SalesMaster");
    database.Get().CreateQueryDef("SalesMaster", "SELECT * FROM SalesMasterKept");
    EXPECT_FALSE(DeleteSaleCard(40));
    EXPECT_NE(wxString(), LineDatabase::Errors()) << "the failure is reported";
    ClearRecentErrorReports();
    EXPECT_EQ(2, database.Count("SELECT Count(*) FROM Sales WHERE Number=40"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Certificates WHERE ID=600"));
    EXPECT_EQ(999, database.Count("SELECT AccumSum FROM ClientCards WHERE ID=2"));

    database.Get().DeleteQueryDef("SalesMaster");
    database.Execute("SELECT * INTO SalesMaster FROM SalesMasterKept");
    EXPECT_TRUE(DeleteSaleCard(40));
    EXPECT_EQ(0, database.Count("SELECT Count(*) FROM Sales WHERE Number=40"));
    EXPECT_EQ(0, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40"));
    EXPECT_EQ(0, database.Count("SELECT Count(*) FROM Certificates"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=41"));
    EXPECT_NE(999, database.Count("SELECT AccumSum FROM ClientCards WHERE ID=2")) << "the client card is recalculated";
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// Another workstation on the same file, with a connection of its own; it acts when this one asks
// the user something, as a user at the other desk may at that very moment.
class OtherWorkstation : public ui::TestResponder
{
public:
    explicit OtherWorkstation(db::Database& database) : m_connection(database.OpenSecondConnection()) {}

    db::Database& Get() { return *m_connection; }
    // The statement runs there while the next question that contains the part waits.
    void WhileAsked(const wxString& part, const wxString& jetSql)
    {
        m_part = part;
        m_sql = jetSql;
    }
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        if (!m_sql.empty() && text.Contains(m_part))
        {
            m_connection->Execute(m_sql);
            m_sql.clear();
        }
        return TestResponder::MessageBox(text, caption, style);
    }

private:
    std::unique_ptr<db::Database> m_connection;
    wxString m_part;
    wxString m_sql;
};

// Deleting a card looks again inside its own transaction: a line another workstation put on an
// invoice, or a certificate of the card it spent, while the question waited (the card's own, or
// the journal's before it calls the deletion) keeps the card whole.
TEST_F(ReservDocTest, ACardDeletionLooksAgainAtWhatAnotherWorkstationDidMeanwhile)
{
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, SalesNumber, ClientID) VALUES (600, 'N600', 60, "
                     "40, 7)");
    database.AddLine("CERT", 1, ", CertificateID, CertificateOperation", ", 600, 60");
    const int service = database.AddLine("S1", 1);
    OtherWorkstation other(database.Get());
    ui::ScopedHost host(other);
    other.SetDefaultAnswer(ui::IDYES);
    const wxString invoiced = wxString::Format("UPDATE Sales SET TransferID=12 WHERE ID=%d", service);
    const wxString spent = "INSERT INTO Sales ([Number], ProductArticul, Quantity, CertificateID, CertificateOperation) "
                           "VALUES (41, 'S1', 1, 600, -10)";
    struct Case
    {
        const char* name;
        wxString meanwhile;
        bool journal; // the journal asked before: the deletion itself finds the change
        const char* refusal;
    } cases[] = {
        {"a line put on invoice 12, the card's own deletion", invoiced, false, "S1 (накладная №12)"},
        {"the certificate spent on card 41, the card's own deletion", spent, false, "зафиксированы продажи"},
        {"a line put on invoice 12, the journal's deletion", invoiced, true, "S1 (накладная №12)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        other.ClearLog();
        bool closed = false;
        std::unique_ptr<CReservDoc> card;
        if (c.journal)
        {
            other.Get().Execute(c.meanwhile);
            EXPECT_FALSE(DeleteSaleCard(40));
        }
        else
        {
            card = Open("ID=40");
            card->SetCloseHandler([&closed] { closed = true; });
            other.WhileAsked(U("Удалить"), c.meanwhile);
            card->OnCommand(ID_MASTER_DELETE_DOCUMENT);
            EXPECT_FALSE(closed) << "the card stays open";
            EXPECT_EQ(db::Recordset::EditMode::Edit, card->GetMasterRecordset()->GetEditMode());
        }
        const auto questions = other.GetQuestions();
        ASSERT_FALSE(questions.empty());
        EXPECT_TRUE(questions.back().text.Contains(U(c.refusal))) << questions.back().text;
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40"));
        EXPECT_EQ(2, database.Count("SELECT Count(*) FROM Sales WHERE Number=40"));
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Certificates WHERE ID=600"));
        EXPECT_EQ(wxString(), LineDatabase::Errors());
        card.reset();
        database.Execute("UPDATE Sales SET TransferID=Null");
        database.Execute("DELETE FROM Sales WHERE Number=41");
    }
}

// The lines of a saved card carry the client card in force on the card's day (the one whose
// deposit pays it), which the client card's purchases are found by; a client with no card then,
// and a card without a client, leave it empty.
TEST_F(ReservDocTest, TheLinesCarryTheClientCardInForceOnTheCardsDay)
{
    const int line = database.AddLine("S1", 1, ", Income", ", 500");
    struct Case
    {
        const char* name;
        int client;
        ole::DateTime time;
        int expected; // 0: Null
    } cases[] = {
        {"the card in force", 7, ole::DateTime(2011, 3, 15, 10, 0, 0), 2},
        {"a day when the older card was in force", 7, ole::DateTime(2010, 6, 1, 10, 0, 0), 1},
        {"the client's only card closed before the day", 8, ole::DateTime(2011, 3, 15, 10, 0, 0), 0},
        {"no client", 0, ole::DateTime(2011, 3, 15, 10, 0, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        database.Execute("UPDATE SalesMaster SET ClientCardID=99 WHERE ID=40");
        database.Execute("UPDATE Sales SET ClientCardID=99");
        auto card = Open("ID=40");
        WriteHeader(*card, c.client, 3);
        card->GetMasterRecordset()->SetFieldValue("Time", ole::Variant(c.time));
        card->SetCardTime(c.time);
        ASSERT_TRUE(card->SaveMaster());
        const wxString stored = c.expected ? wxString::Format("=%d", c.expected) : wxString(" Is Null");
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND ClientCardID" + stored));
        EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE ID=%d AND ClientCardID", line) +
                                    stored));
    }

    // A new card: its header and lines alike.
    auto card = Open();
    const int added = AddLine(*card, "S1", 1, 500);
    WriteHeader(*card, 7, 3);
    ASSERT_TRUE(card->SaveMaster());
    EXPECT_EQ(2, database.Count(wxString::Format("SELECT ClientCardID FROM SalesMaster WHERE ID=%d",
                                                 card->GetCardNumber())));
    EXPECT_EQ(2, database.Count(wxString::Format("SELECT ClientCardID FROM Sales WHERE ID=%d", added)));
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// A save is the header, the copy of it into every line and the special lines, together: another
// workstation that takes the file the moment the header is written does not leave a header whose
// lines miss it; a failure anywhere in the save changes nothing, and the card keeps what was
// entered, to be saved once the failure is gone.
TEST_F(ReservDocTest, ACardIsSavedWholeOrNotAtAll)
{
    const int first = database.AddLine("S1", 1, ", Income", ", 600");
    const int second = database.AddLine("G1", 1, ", Income", ", 400");
    AddDiscountProduct();
    database.Get().SetBusyTimeout(200);
    const wxString header = "SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5";
    const wxString lines = "SELECT Count(*) FROM Sales WHERE Number=40 AND EmployeeID=5";

    // The other workstation takes the file while the wait cursor is up (the save's writing done).
    {
        std::unique_ptr<db::Database> other = database.Get().OpenSecondConnection();
        bool taken = false;
        const ReservDocServices kept = CReservDoc::GetServices();
        ReservDocServices services = kept;
        services.showBusy = [&other, &taken] {
            other->BeginTrans();
            taken = true;
            return std::shared_ptr<void>();
        };
        CReservDoc::SetServices(services);
        auto card = Open("ID=40");
        WriteHeader(*card, 7, 5);
        card->SaveMaster();
        ASSERT_TRUE(taken);
        other->Rollback();
        CReservDoc::SetServices(kept);
        EXPECT_EQ(1, database.Count(header));
        EXPECT_EQ(2, database.Count(lines)) << "the lines carry the header";
    }

    // A failure after the header was written (here the special lines): nothing stays written, the
    // card is still being edited with what was entered, and it saves once the failure is gone.
    database.Execute("UPDATE Sales SET EmployeeID=Null");
    database.Execute("UPDATE SalesMaster SET EmployeeID=Null");
    ClearRecentErrorReports();
    bool failing = true;
    const auto watch = [&failing](CReservDoc& card) {
        ReservHeaderWatch watch;
        watch.writeSpecialLines = [&failing, &card] {
            ReservTotalsInput input;
            input.card = card.GetCardNumber();
            input.discountPercent = 10;
            WriteReservSpecialLines(*card.GetRecordset(), input, {});
            if (failing)
                throw db::Exception(db::kErrorLocked, "database is locked");
        };
        card.WatchHeaderForm(watch);
    };
    const wxString discount =
        "SELECT Count(*) FROM Sales WHERE Number={0} AND ProductArticul=" + SqlTextLiteral(U("СКИДКА"));
    for (const bool isNew : {false, true})
    {
        SCOPED_TRACE(isNew ? "a new card" : "an existing card");
        failing = true;
        auto card = Open(isNew ? wxString() : wxString("ID=40"));
        const wxString number = IntToText(card->GetCardNumber());
        const int line = isNew ? AddLine(*card, "S1", 1, 500) : first;
        watch(*card);
        WriteHeader(*card, 7, 5);
        EXPECT_FALSE(card->SaveMaster());
        EXPECT_NE(wxString(), LineDatabase::Errors()) << "the failure is told";
        ClearRecentErrorReports();
        EXPECT_EQ(0, database.Count(MakeSql("SELECT Count(*) FROM SalesMaster WHERE ID={0} AND EmployeeID=5", number)));
        EXPECT_EQ(0, database.Count(MakeSql("SELECT Count(*) FROM Sales WHERE Number={0} AND EmployeeID=5", number)));
        EXPECT_EQ(0, database.Count(MakeSql(discount, number)));
        db::Recordset& master = *card->GetMasterRecordset();
        EXPECT_EQ(isNew ? db::Recordset::EditMode::Add : db::Recordset::EditMode::Edit, master.GetEditMode());
        EXPECT_EQ(5, GetFieldInt(master, "EmployeeID")) << "what was entered";
        EXPECT_EQ(card->GetCardNumber(), GetFieldInt(master, "ID"));

        failing = false;
        ASSERT_TRUE(card->SaveMaster());
        EXPECT_EQ(1, database.Count(MakeSql("SELECT Count(*) FROM SalesMaster WHERE ID={0} AND EmployeeID=5", number)));
        EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE ID=%d AND EmployeeID=5", line)));
        EXPECT_EQ(1, database.Count(MakeSql(discount, number) + " AND EmployeeID=5 AND ClientID=7"))
            << "the special line written with the header takes it too";
        EXPECT_EQ(wxString(), LineDatabase::Errors());
    }
    EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE ID=%d AND EmployeeID=5", second)));
}

// The master's salary for the card's special line of the sale types that cost the salary comes from
// the salary report, run in the save's transaction. A report that cannot run undoes the save: its
// failure is told once the transaction has ended, nothing is stored, and the card keeps what was
// entered.
TEST_F(ReservDocTest, ASalaryReportThatCannotRunUndoesTheSaveAndIsToldAfterIt)
{
    database.AddLine("S1", 1, ", Income", ", 600");
    // Every purchase rate known: only the salary can stop the correction.
    database.Execute("INSERT INTO CurrencyRates (Month, [Year], Currency, Rate) VALUES (3, 2011, 'RUR', 1)");
    database.Execute("UPDATE Products SET NormaCurrency='RUR'");
    database.RunSchemaFile("reports.sql");
    database.CreateQueries({"ReportParametersQuery"});
    const struct
    {
        const char* what;
        const char* component;  // the report's statement; none: the report is missing
    } cases[] = {
        {"no salary report", nullptr},
        {"a statement of the report fails", "SELECT * FROM [NoSuchTable]"},
    };
    const int kMasterWork = 4;
    const int kAllExpenses = 3;
    for (const auto& c : cases)
        for (const int saleType : {kMasterWork, kAllExpenses})
        {
            SCOPED_TRACE(wxString::Format("%s, sale type %d", c.what, saleType).utf8_string());
            database.Execute("DELETE FROM ReportComponents");
            database.Execute("DELETE FROM Reports");
            if (c.component)
            {
                database.Execute("INSERT INTO Reports (ID, Name, SysName) VALUES (1, 'Salary', 'one_emp_salary_2')");
                database.Execute("INSERT INTO ReportComponents (ReportID, ParentID, [SQL]) VALUES (1, -1, " +
                                 SqlTextLiteral(c.component) + ")");
            }
            auto card = Open("ID=40");
            ReservHeaderWatch watch;
            // As the header form writes the special lines in the save.
            watch.writeSpecialLines = [&card, saleType] {
                ReservTotalsInput input;
                input.card = card->GetCardNumber();
                input.saleTypeIndex = saleType;
                input.master = 5;
                input.masterCode = "5";
                input.date = ole::DateTime(2011, 3, 15, 0, 0, 0);
                WriteReservSpecialLines(*card->GetRecordset(), input, {});
            };
            card->WatchHeaderForm(watch);
            WriteHeader(*card, 7, 5);
            std::vector<int> depths;
            SetErrorReportSink([&](const ErrorReportInfo&) { depths.push_back(database.Get().GetTransactionDepth()); });
            const bool saved = card->SaveMaster();
            SetErrorReportSink({});
            EXPECT_FALSE(saved);
            ASSERT_FALSE(depths.empty()) << "the failure is told";
            EXPECT_EQ(depths, std::vector<int>(depths.size(), 0)) << "only once the transaction has ended";
            EXPECT_EQ(0, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5"));
            EXPECT_EQ(0, database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND EmployeeID=5"));
            EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40")) << "no correction line";
            db::Recordset& master = *card->GetMasterRecordset();
            EXPECT_EQ(db::Recordset::EditMode::Edit, master.GetEditMode());
            EXPECT_EQ(5, GetFieldInt(master, "EmployeeID")) << "what was entered";
            EXPECT_EQ(0, database.QuestionsInTransaction());
        }
}

// Runs body in a process of its own, which says on the pipe it is given when it is ready and never
// returns, and kills it the delay after that. Whether the kill ended it.
testing::AssertionResult KillWhenReady(const std::function<void(int ready)>& body, std::chrono::microseconds delay)
{
    int ready[2];
    if (pipe(ready) != 0)
        return testing::AssertionFailure() << "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return testing::AssertionFailure() << "no process";
    if (child == 0)
    {
        close(ready[0]);
        body(ready[1]);
        _exit(4);
    }
    close(ready[1]);
    char started = 0;
    const bool readyRead = read(ready[0], &started, 1) == 1;
    close(ready[0]);
    if (readyRead)
        std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!readyRead)
        return testing::AssertionFailure() << "the process did not start";
    if (!WIFSIGNALED(status))
        return testing::AssertionFailure() << "the process ended by itself: " << WEXITSTATUS(status);
    return testing::AssertionSuccess();
}

// The save of a card in a process killed at a random moment, again and again (30 times): the file
// always holds the card whole, as it was saved before or as it is saved now, its special line
// matching its header.
// Says it is ready on the pipe just before save number `readyAt` (0 for the first).
[[noreturn]] void SaveAgainAndAgain(const wxString& path, int ready, int readyAt)
{
    // A process of its own, with a connection of its own: the parent's is not used across the fork.
    std::unique_ptr<db::Database> own = db::Database::Open(path, "test-key");
    SetAppDatabase(own.get());
    GetLocalizer().Open();
    for (int i = 0;; ++i)
    {
        CReservDoc card;
        card.SetTemplateNames("Reserv", U("Карточка обслуживания"));
        if (!card.OnOpenDocument("ID=40"))
            _exit(2);
        const bool odd = i % 2 != 0;
        db::Recordset& master = *card.GetMasterRecordset();
        master.SetFieldValue("ClientID", ole::Variant(int32_t(odd ? 8 : 7)));
        master.SetFieldValue("EmployeeID", ole::Variant(int32_t(odd ? 5 : 3)));
        master.SetFieldValue("Time", ole::Variant(ole::DateTime(2011, 3, odd ? 16 : 15, 10, 0, 0)));
        card.SetClient(odd ? 8 : 7);
        ReservHeaderWatch watch;
        watch.writeSpecialLines = [&card, odd] {
            ReservTotalsInput input;
            input.card = 40;
            input.discountPercent = odd ? 20 : 10;
            WriteReservSpecialLines(*card.GetRecordset(), input, {});
        };
        card.WatchHeaderForm(watch);
        if (i == readyAt && write(ready, "!", 1) != 1)
            _exit(3);
        card.SaveMaster();
    }
}

TEST_F(ReservDocTest, ASaveKilledAtAnyMomentLeavesTheWholeCard)
{
    database.AddLine("S1", 1, ", Income", ", 600");
    database.AddLine("G1", 1, ", Income", ", 400");
    AddDiscountProduct();
    // The card as first saved: employee 3 with 10 %.
    {
        auto card = Open("ID=40");
        WriteHeader(*card, 7, 3);
        card->WatchHeaderForm({{}, [&card] {
                               ReservTotalsInput input;
                               input.card = 40;
                               input.discountPercent = 10;
                               WriteReservSpecialLines(*card->GetRecordset(), input, {});
                           }});
        ASSERT_TRUE(card->SaveMaster());
    }
    const wxString path = database.Get().GetPath();
    std::mt19937 random(36);
    std::uniform_int_distribution<int> moment(0, 60000); // microseconds into the saving
    int saves = 0;
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE(round);
        // Every other round the kill falls after the second form was stored once, so that both
        // forms are met however long a save takes on a loaded machine.
        ASSERT_TRUE(KillWhenReady([&](int ready) { SaveAgainAndAgain(path, ready, round % 2 == 0 ? 0 : 2); },
                                  std::chrono::microseconds(moment(random))));

        // Whatever the moment, the card is one of its two saved forms, whole.
        const int employee = database.Count("SELECT EmployeeID FROM SalesMaster WHERE ID=40");
        ASSERT_TRUE(employee == 3 || employee == 5) << employee;
        const bool odd = employee == 5;
        saves += odd ? 1 : 0;
        EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND ClientID=%d AND "
                                                     "[Time]=#3/%d/2011 10:00:00#",
                                                     odd ? 8 : 7, odd ? 16 : 15)));
        EXPECT_EQ(3, database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=40 AND ClientID=%d AND "
                                                     "EmployeeID=%d AND [Time]=#3/%d/2011 10:00:00#",
                                                     odd ? 8 : 7, employee, odd ? 16 : 15)))
            << "every line carries the header";
        EXPECT_EQ(odd ? -200 : -100,
                  database.Count("SELECT Income FROM Sales WHERE Number=40 AND ProductArticul=" +
                                 SqlTextLiteral(U("СКИДКА"))))
            << "the discount goes with the header it was written with";
    }
    // The kills fell on both forms of the card.
    EXPECT_GT(saves, 0);
    EXPECT_LT(saves, 30);
}

// A special line the form adds to a stored card outside a save, in a process killed at a random
// moment, again and again (20 times): the line is never left without the stored header, whatever
// moment the kill falls on.
// Says it is ready on the pipe once the first line was added.
[[noreturn]] void AddSpecialLineAgainAndAgain(const wxString& path, int ready)
{
    std::unique_ptr<db::Database> own = db::Database::Open(path, "test-key");
    SetAppDatabase(own.get());
    for (int i = 0;; ++i)
    {
        own->Execute("DELETE FROM Sales WHERE Number=40 AND ProductArticul=" + SqlTextLiteral(U("СКИДКА")));
        UpsertSpecialLine(40, U("СКИДКА"), -10, 1, -10);
        if (i == 0 && write(ready, "!", 1) != 1)
            _exit(3);
    }
}

TEST_F(ReservDocTest, ASpecialLineAddedToAStoredCardIsNeverLeftWithoutItsHeader)
{
    database.Execute("UPDATE SalesMaster SET EmployeeID=3, ClientCardID=2, AccountingDate=#3/15/2011# WHERE ID=40");
    const wxString path = database.Get().GetPath();
    const wxString line = " FROM Sales WHERE Number=40 AND ProductArticul=" + SqlTextLiteral(U("СКИДКА"));
    std::mt19937 random(44);
    std::uniform_int_distribution<int> moment(0, 20000); // microseconds into the adding
    int withLine = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(KillWhenReady([&path](int ready) { AddSpecialLineAgainAndAgain(path, ready); },
                                  std::chrono::microseconds(moment(random))));
        const int lines = database.Count("SELECT Count(*)" + line);
        ASSERT_LE(lines, 1);
        withLine += lines;
        EXPECT_EQ(lines, database.Count("SELECT Count(*)" + line +
                                        " AND ClientID=7 AND EmployeeID=3 AND ClientCardID=2 AND "
                                        "AccountingDate=#3/15/2011# AND [Time]=#3/15/2011 10:00:00#"))
            << "the line carries the stored header";
    }
    // The kills fell while the line was there.
    EXPECT_GT(withLine, 0);
}

// The hints the card sends its form.
class HintLog : public CRecordsetDocListener
{
public:
    std::vector<long> hints;
    void OnUpdate(long hintValue, void*) override { hints.push_back(hintValue); }
    bool Got(long hintValue) const { return std::find(hints.begin(), hints.end(), hintValue) != hints.end(); }
};

// A card booked from the masters' schedule, and the end of an edit: the form is told, the report
// of the plan reruns and the client cards of the old and the new client are recalculated.
TEST_F(ReservDocTest, BooksAMasterAndTimeAndRecalculatesBothClientsWhenTheEditEnds)
{
    auto card = Open();
    HintLog log;
    card->AddListener(&log);
    card->SetEmployeeAndTime(3, "201103151430");
    EXPECT_TRUE(log.Got(0x600));
    EXPECT_EQ(ole::DateTime(2011, 3, 15, 14, 30, 0), card->GetCardDate());
    ASSERT_TRUE(card->SaveMaster());
    EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d AND EmployeeID=3 AND "
                                                 "[Time]=#3/15/2011 14:30:00#",
                                                 card->GetCardNumber())));
    card->RemoveListener(&log);

    database.Execute("UPDATE ClientCards SET AccumSum=999 WHERE ID IN (2, 3)");
    database.AddLine("S1", 1, ", Income", ", 500");
    auto existing = Open("ID=40");
    existing->AddListener(&log);
    existing->SetClient(8);
    existing->GetMasterRecordset()->SetFieldValue("ClientID", ole::Variant(int32_t(8)));
    bool closed = false;
    existing->SetCloseHandler([&] { closed = true; });
    existing->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log.Got(0x4000));
    EXPECT_EQ(1, planSalesRefreshes);
    EXPECT_NE(999, database.Count("SELECT AccumSum FROM ClientCards WHERE ID=2")) << "the client the card had";
    EXPECT_NE(999, database.Count("SELECT AccumSum FROM ClientCards WHERE ID=3")) << "the client it has now";
    existing->RemoveListener(&log);
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// A save and a deletion recalculate the client cards inside their own transaction: a failure of
// the recalculation leaves the card as it was, and the end of an edit recalculates again only when
// lines were written after the save.
TEST_F(ReservDocTest, TheClientCardsAreRecalculatedInTheSaveOrDeletionItself)
{
    database.AddLine("S1", 1, ", Income", ", 500");
    const wxString balance = "SELECT AccumSum FROM ClientCards WHERE ID=2";
    database.Execute("UPDATE ClientCards SET AccumSum=999 WHERE ID=2");
    // The recalculation reads the bonus transfers; without their table it fails after the card's
    // own rows were written.
    database.Execute("SELECT * INTO BonusTransfersKept FROM BonusTransfers");
    database.Get().DeleteTable("BonusTransfers");
    const wxString saved = "SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=5";
    {
        auto card = Open("ID=40");
        WriteHeader(*card, 7, 5);
        EXPECT_FALSE(card->SaveMaster());
        EXPECT_NE(wxString(), LineDatabase::Errors());
        ClearRecentErrorReports();
        EXPECT_EQ(0, database.Count(saved));
        EXPECT_EQ(999, database.Count(balance));
    }
    // Yes to the deletion: the questions of closing are answered one by one.
    database.Responder().AnswerAlways(U("Удалить документ"), ui::IDYES);
    EXPECT_FALSE(DeleteSaleCard(40));
    EXPECT_NE(wxString(), LineDatabase::Errors());
    ClearRecentErrorReports();
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40"));
    {
        auto card = Open("ID=40");
        card->DeleteDocument();
        EXPECT_NE(wxString(), LineDatabase::Errors());
        ClearRecentErrorReports();
        EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40"));
        EXPECT_EQ(999, database.Count(balance));
    }
    database.Execute("SELECT * INTO BonusTransfers FROM BonusTransfersKept");
    database.Responder().ClearLog();

    auto card = Open("ID=40");
    WriteHeader(*card, 7, 5);
    ASSERT_TRUE(card->SaveMaster());
    EXPECT_EQ(1, database.Count(saved));
    EXPECT_NE(999, database.Count(balance)) << "recalculated by the save";
    database.Execute("UPDATE ClientCards SET AccumSum=999 WHERE ID=2");
    database.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(card->CanCloseFrame());
    EXPECT_EQ(999, database.Count(balance)) << "nothing written since the save: nothing recalculated";

    auto edited = Open("ID=40");
    AddLine(*edited, "S1", 1, 700);
    database.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(edited->CanCloseFrame());
    EXPECT_NE(999, database.Count(balance)) << "a line written after the save";
    EXPECT_EQ(0, database.QuestionsInTransaction());
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// The print version: only for a legal entity, saved first without the cheque, and no page when
// the card could not be saved.
TEST_F(ReservDocTest, ThePrintVersionIsForALegalEntityAndShowsOnlyASavedCard)
{
    auto card = Open("ID=40");
    card->SetPrintOnSave(true);
    card->SetClient(0);
    card->OnCommand(ID_RESERV_PRINT_VERSION);
    card->SetClient(7);
    card->OnCommand(ID_RESERV_PRINT_VERSION);
    auto questions = database.Responder().GetQuestions();
    ASSERT_EQ(2u, questions.size());
    EXPECT_EQ(U("Укажите клиента."), questions[0].text);
    EXPECT_EQ(U("Клиент не является юридическим лицом!"), questions[1].text);
    EXPECT_TRUE(reportCommands.empty());

    database.Execute("UPDATE Clients SET IsJur=True WHERE ID=7");
    database.AddLine(U("БОНУС"), 120);
    database.Responder().Answer(U("бонусов"), ui::IDNO);
    card->OnCommand(ID_RESERV_PRINT_VERSION);
    EXPECT_TRUE(reportCommands.empty()) << "a card that was not saved shows no page";

    database.Responder().Answer(U("бонусов"), ui::IDYES);
    card->GetMasterRecordset()->SetFieldValue("EmployeeID", ole::Variant(int32_t(6)));
    card->OnCommand(ID_RESERV_PRINT_VERSION);
    EXPECT_EQ(std::vector<wxString>{"Report(print_reserv_choice,40)"}, reportCommands) << "no cheque on the way";
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM SalesMaster WHERE ID=40 AND EmployeeID=6"));
    EXPECT_EQ(db::Recordset::EditMode::Edit, card->GetMasterRecordset()->GetEditMode()) << "the card is edited on";
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

// The save a recalculation of the header form needs (so that the salary report sees the card)
// never prints the cheque of a ticked new card: only the user's own save does.
TEST_F(ReservDocTest, TheSaveForARecalculationPrintsNoCheque)
{
    database.SetConstant("%use_kkm%", "True");
    auto card = Open();
    AddLine(*card, "S1", 1, 500);
    WriteHeader(*card, 7, 3);
    card->SetPrintOnSave(true);
    ASSERT_TRUE(card->SaveForRecalculation());
    EXPECT_TRUE(receipts.empty());
    EXPECT_FALSE(card->IsChequePrinted());
    EXPECT_EQ(1, database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", card->GetCardNumber())));
    EXPECT_EQ(db::Recordset::EditMode::Edit, card->GetMasterRecordset()->GetEditMode());
    ASSERT_TRUE(card->SaveMaster());
    EXPECT_EQ(receipts, std::vector<int>{1});
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

} // namespace
