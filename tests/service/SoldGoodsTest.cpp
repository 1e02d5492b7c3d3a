// Goods leave the stock when they are sold, and only then: the automatic invoices take the lines of
// stored service cards (and of the older window's cards), never those of a card still being
// composed; the start clears what a form whose program ended left behind; a card's save checks the
// stock again inside its write.
#include <map>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LineDatabase.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/DocumentLocks.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "records/RecordsetDoc.h"
#include "scripting/Scripter.h"
#include "service/ReservDoc.h"
#include "service/ReservLine.h"
#include "service/ReservTotals.h"
#include "service/SaleCardDelete.h"
#include "stock/StockBalance.h"
#include "stock/TransferDoc.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

using Quantities = std::map<std::string, double>;

// A line added to the card as the line page adds one.
void AddCardLine(CReservDoc& card, const char* articul, double quantity, bool material)
{
    db::Recordset& lines = *card.GetRecordset();
    lines.AddNew();
    card.InitNewRecord(lines);
    lines.SetFieldValue("ProductArticul", ole::Variant(wxString(articul)));
    lines.SetFieldValue("Quantity", ole::Variant(quantity));
    lines.SetFieldValue("Income", ole::Variant(quantity * 95));
    lines.SetFieldValue("IsMaterial", ole::Variant(material));
    lines.SetFieldValue("LineNumber", ole::Variant(int32_t(1)));
    lines.Update();
    card.RequeryLines();
}

// A new card (F5) with a line of G1, a material line of two G1 and a service S1: nothing saved.
std::unique_ptr<CReservDoc> ComposeCard()
{
    auto card = std::make_unique<CReservDoc>();
    card->SetTemplateNames("Reserv", U("Карточка обслуживания/предварительной записи"));
    EXPECT_TRUE(card->OnNewDocument());
    AddCardLine(*card, "G1", 1, false);
    AddCardLine(*card, "G1", 2, true);
    AddCardLine(*card, "S1", 1, false);
    return card;
}

// What the form writes when its sale type is "Оплата работы мастера" on a new card: the client and
// the master, the bonuses spent, and the header saved so that the master's salary for the card can be
// computed (the save for a recalculation); then a line added, which takes the stored header.
bool WriteHeaderForComputation(CReservDoc& card, double bonuses)
{
    db::Recordset& header = *card.GetMasterRecordset();
    header.SetFieldValue("ClientID", ole::Variant(int32_t(7)));
    header.SetFieldValue("EmployeeID", ole::Variant(int32_t(5)));
    card.SetClient(7);
    if (bonuses > 0)
        UpsertSpecialLine(card.GetHeaderId(), GetMessageText("common/bonus-articul"), 0, bonuses, 0);
    if (!card.SaveForRecalculation())
        return false;
    // As the line page adds it.
    CReservLine line(card, {});
    line.m_articul = "G1";
    line.m_unit = wxString::FromUTF8("шт");
    line.m_quantity = 1;
    line.m_price = 95;
    line.RecalcLineTotal(true);
    db::Recordset& lines = *card.GetRecordset();
    lines.AddNew();
    card.InitNewRecord(lines);
    line.SaveFields(lines);
    lines.Update();
    card.RequeryLines();
    return true;
}

class SoldGoodsTest : public testing::Test
{
protected:
    // Place 1 the hall (goods sold), 2 the cabinets (materials), 3 the clients; ten of G1 arrived
    // at each of the two. The service S1 uses half a G1.
    void SetUp() override
    {
        ClearRecentErrorReports();
        database.CreateQueries(
            {"TransfersDetailsQuery", "TransfersDetailsNoDraftsQuery", "NewSetEntriesSold", "NewMaterialsSold"});
        database.Execute(U("INSERT INTO Places (ID, Name) VALUES (3, 'Клиенты')"));
        database.Execute("DELETE * FROM StockBalance");
        database.Execute("INSERT INTO SetEntries (ProductArticul, EntryArticul, Quantity) VALUES ('S1', 'G1', 0.5)");
        database.Execute("INSERT INTO Transfers (ID, [Time], ToID, IsDraft, IsStocktaking) VALUES "
                         "(1, #1/1/2011#, 1, False, False)");
        database.Execute("INSERT INTO Transfers (ID, [Time], ToID, IsDraft, IsStocktaking) VALUES "
                         "(2, #1/1/2011#, 2, False, False)");
        for (int id : {1, 2})
            database.Execute(wxString::Format("INSERT INTO TransfersDetails (TransferID, ProductArticul, Quantity, "
                                              "Price, Currency) VALUES (%d, 'G1', 10, 50, 'RUR')",
                                              id));
        ASSERT_TRUE(RecalcAllStockBalances());
    }

    void TearDown() override { SetRecordDocHooks({}); }

    // The program's wiring of the marks of new forms, for a workstation of that name.
    void WireMarks(db::Database& connection, const wxString& processId)
    {
        RecordDocHooks hooks = GetRecordDocHooks();
        hooks.markNewDocument = [&connection, processId](const wxString& type, long id, bool mark) {
            CDocumentLocks(connection, processId).MarkNewDocument(type, id, mark);
        };
        SetRecordDocHooks(hooks);
    }

    // The client's card in force, carrying 67 bonuses from the card before.
    void GiveClientBonuses()
    {
        database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed, CloseDate, Debit2) "
                         "VALUES (1, 7, '001', #1/1/2010#, True, #12/31/2010#, 67)");
        database.Execute("INSERT INTO ClientCards (ID, ClientID, CardNumber, CreateDate, IsClosed, Debit2) "
                         "VALUES (2, 7, '002', #1/1/2011#, False, 67)");
    }
    double Bonuses() { return database.Number("SELECT Debit2 FROM ClientCards WHERE ID=2"); }

    // A workstation composing a card, killed: its card (header written for a computation when
    // computed), as it is left behind. When computed, the workstation also had a card open that
    // its user had saved after the computation: saved.
    void KillWhileComposing(bool computed, int& killed, int* saved = nullptr);

    // What a stored card (40) and a card of the older window (500) sold: one G1, a material G1 and
    // a service on each.
    void AddStoredSales()
    {
        for (int number : {40, 500})
        {
            const wxString older = number == 500 ? ", 'фин'" : ", Null";
            database.AddLine("G1", 1, ", IsMaterial, CalculationType", ", False" + older, number);
            database.AddLine("G1", 1, ", IsMaterial, CalculationType", ", True" + older, number);
            database.AddLine("S1", 1, ", IsMaterial, CalculationType", ", False" + older, number);
        }
    }

    // The automatic invoice of all time (0: goods sold, 1: materials), saved: its lines.
    Quantities SaveAutomaticInvoice(int kind)
    {
        CTransferDoc invoice;
        invoice.SetTemplateNames("Transfer", U("Накладная перемещения товаров"));
        invoice.SetCloseHandler([&invoice] { invoice.OnCloseDocument(); });
        EXPECT_TRUE(invoice.OnNewDocument());
        EXPECT_TRUE(kind == 0 ? invoice.FillFromSales(true, ole::DateTime(), ole::DateTime())
                              : invoice.FillFromSetEntries(true, ole::DateTime(), ole::DateTime()));
        db::Recordset& header = *invoice.GetMasterRecordset();
        SetFieldInt(header, "FromID", kind == 0 ? 1 : 2);
        SetFieldInt(header, "ToID", 3);
        SetFieldInt(header, "EmployeeID", 1);
        SetFieldDateOrNull(header, "Time", ole::DateTime(2011, 3, 20, 12, 0, 0), false);
        const int id = invoice.GetHeaderId();
        EXPECT_TRUE(invoice.SaveMaster());
        invoice.OnEditFinished();
        invoice.OnCloseDocument();
        Quantities lines;
        db::Recordset rows(database.Get());
        rows.Open(db::Recordset::OpenType::Snapshot,
                  wxString::Format("SELECT ProductArticul, Quantity FROM TransfersDetails WHERE TransferID=%d", id),
                  db::ReadOnly);
        for (; !rows.IsEOF(); rows.MoveNext())
            lines[GetFieldString(rows, "ProductArticul").utf8_string()] += GetFieldDouble(rows, "Quantity");
        return lines;
    }

    double Stock(int place)
    {
        return database.Number(wxString::Format(
            "SELECT Nz(Sum(InStock), 0) FROM StockBalance WHERE PlaceID=%d AND ProductArticul='G1'", place));
    }

    int Lines(int card) { return database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d", card)); }
    int Headers(int card)
    {
        return database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", card));
    }
    int Marks(int card)
    {
        return database.Count(wxString::Format("SELECT Count(*) FROM Locks WHERE LockObject='new reserv %d'", card));
    }

    LineDatabase database;
};

// One workstation: a card composed but not saved while the invoices of all time are made in another
// window. Its goods, its material and its service's material stay in stock; closed without saving,
// the card takes its lines away, and a rebuild gives the same figures.
TEST_F(SoldGoodsTest, TheLinesOfACardNotYetSavedAreOnNoInvoice)
{
    AddStoredSales();
    auto card = ComposeCard();
    const int number = card->GetHeaderId();
    ASSERT_EQ(Lines(number), 3);

    EXPECT_EQ(SaveAutomaticInvoice(0), (Quantities{{"G1", 2}}));
    EXPECT_EQ(SaveAutomaticInvoice(1), (Quantities{{"G1", 3}}));  // two material lines and two halves
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d AND TransferID Is Null",
                                              number)),
              3);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales WHERE Number IN (40, 500) AND TransferID Is Null"), 0);

    card->CancelAddMaster();
    card->OnCloseDocument();
    card.reset();
    EXPECT_EQ(Lines(number), 0);
    EXPECT_DOUBLE_EQ(Stock(1), 8);
    EXPECT_DOUBLE_EQ(Stock(2), 7);
    ASSERT_TRUE(RecalcAllStockBalances());
    EXPECT_DOUBLE_EQ(Stock(1), 8);
    EXPECT_DOUBLE_EQ(Stock(2), 7);
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// The program of a workstation composing a card, killed: a connection and a mark of presence of
// its own, the marks of its new forms wired as the program wires them.
[[noreturn]] void ComposeUntilKilled(const wxString& path, const wxString& processId, bool computed, int ready)
{
    std::unique_ptr<db::Database> own = db::Database::Open(path, LineDatabase::Password());
    SetAppDatabase(own.get());
    GetLocalizer().Open();
    const CWorkstationPresence presence(path, processId);
    RecordDocHooks hooks = GetRecordDocHooks();
    hooks.markNewDocument = [&own, holder = presence.GetHolderName()](const wxString& type, long id, bool mark) {
        CDocumentLocks(*own, holder).MarkNewDocument(type, id, mark);
    };
    SetRecordDocHooks(hooks);
    std::unique_ptr<CReservDoc> card = ComposeCard();
    if (computed && !WriteHeaderForComputation(*card, 5))
        _exit(3);
    std::unique_ptr<CReservDoc> saved = computed ? ComposeCard() : nullptr;
    if (saved && (!WriteHeaderForComputation(*saved, 0) || !saved->SaveMaster()))
        _exit(3);
    const int numbers[2] = {card->GetHeaderId(), saved ? saved->GetHeaderId() : 0};
    if (write(ready, numbers, sizeof numbers) != sizeof numbers)
        _exit(3);
    for (;;)
        pause();
}

void SoldGoodsTest::KillWhileComposing(bool computed, int& killed, int* saved)
{
    const wxString path = database.Get().GetPath();
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        ComposeUntilKilled(path, "OFFICE_2011_03_15_09_00_00_1", computed, ready[1]);
    }
    close(ready[1]);
    int numbers[2] = {0, 0};
    ASSERT_EQ(ssize_t(sizeof numbers), read(ready[0], numbers, sizeof numbers)) << "the composing process did not start";
    close(ready[0]);
    killed = numbers[0];
    if (saved)
        *saved = numbers[1];
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Marks(killed), 1);
}

// After a crash: the killed workstation's card keeps its lines and its mark, which no invoice takes
// for a sale; the next start removes both. A card another
// workstation still composes keeps its lines and its mark.
TEST_F(SoldGoodsTest, TheNextStartRemovesWhatAKilledFormComposed)
{
    AddStoredSales();
    const wxString path = database.Get().GetPath();
    int killed = 0;
    KillWhileComposing(false, killed);
    ASSERT_EQ(Lines(killed), 3);

    // This workstation runs and composes a card of its own.
    const CWorkstationPresence presence(path, "FRONTDESK_2011_03_15_09_00_00_2");
    WireMarks(database.Get(), presence.GetHolderName());
    auto card = ComposeCard();
    const int composed = card->GetHeaderId();

    EXPECT_EQ(SaveAutomaticInvoice(0), (Quantities{{"G1", 2}}));
    EXPECT_EQ(Lines(killed), 3);

    // The start of the program on some workstation.
    CScripter().DeleteOrphanSales();
    EXPECT_EQ(SaveAutomaticInvoice(1), (Quantities{{"G1", 3}}));
    EXPECT_EQ(Lines(killed), 0);
    EXPECT_EQ(Marks(killed), 0);
    EXPECT_EQ(Lines(composed), 3);
    EXPECT_EQ(Marks(composed), 1);
    EXPECT_EQ(Lines(40) + Lines(500), 6);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    card->CancelAddMaster();
    card->OnCloseDocument();
}

// A card whose header the form wrote for a computation (the master's salary) and whose lines took
// that header is still a card being composed while its form is open: no invoice takes its goods,
// and closed without saving it leaves nothing, neither lines nor goods written off. Once the user
// has saved it and its form is closed, it is a sale like any other.
TEST_F(SoldGoodsTest, ACardWrittenForAComputationIsNoSaleUntilTheUserSavesIt)
{
    AddStoredSales();
    const CWorkstationPresence presence(database.Get().GetPath(), "FRONTDESK_2011_03_15_09_00_00_2");
    WireMarks(database.Get(), presence.GetHolderName());
    auto card = ComposeCard();
    const int number = card->GetHeaderId();
    ASSERT_TRUE(WriteHeaderForComputation(*card, 0));
    ASSERT_EQ(Headers(number), 1);
    ASSERT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d AND ClientID=7", number)), 4)
        << "the lines carry the header written";

    EXPECT_EQ(SaveAutomaticInvoice(0), (Quantities{{"G1", 2}}));
    EXPECT_EQ(SaveAutomaticInvoice(1), (Quantities{{"G1", 3}}));
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d AND TransferID Is Null",
                                              number)),
              4);

    database.Responder().ClearLog();
    database.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(card->CanCloseFrame());
    card->OnCloseDocument();
    card.reset();
    EXPECT_EQ(Lines(number) + Headers(number) + Marks(number), 0);
    EXPECT_DOUBLE_EQ(Stock(1), 8);
    EXPECT_DOUBLE_EQ(Stock(2), 7);
    ASSERT_TRUE(RecalcAllStockBalances());
    EXPECT_DOUBLE_EQ(Stock(1), 8);
    EXPECT_DOUBLE_EQ(Stock(2), 7);

    // Written for a computation, then saved by the user and closed: sold.
    card = ComposeCard();
    const int saved = card->GetHeaderId();
    ASSERT_TRUE(WriteHeaderForComputation(*card, 0));
    ASSERT_TRUE(card->SaveMaster());
    card->OnEditFinished();
    card->OnCloseDocument();
    card.reset();
    EXPECT_EQ(Headers(saved), 1);
    EXPECT_EQ(SaveAutomaticInvoice(0), (Quantities{{"G1", 2}}));
    EXPECT_EQ(SaveAutomaticInvoice(1), (Quantities{{"G1", 2.5}}));
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// A workstation killed while its card's header stood written for a computation: until the next start
// the card is no sale (no invoice takes its goods); the start removes the card with its header and
// lines, and the client's bonuses it spent come back. A card the killed workstation's user had
// saved stays, and so does a card whose header another workstation wrote for a computation and
// which it still composes.
TEST_F(SoldGoodsTest, TheNextStartRemovesACardAKilledFormWroteForAComputation)
{
    AddStoredSales();
    GiveClientBonuses();
    int killed = 0;
    int saved = 0;
    KillWhileComposing(true, killed, &saved);
    ASSERT_EQ(Headers(killed), 1);
    ASSERT_EQ(Lines(killed), 5);
    ASSERT_DOUBLE_EQ(Bonuses(), 62) << "the save for the computation took the card's bonuses off";

    const CWorkstationPresence presence(database.Get().GetPath(), "FRONTDESK_2011_03_15_09_00_00_2");
    WireMarks(database.Get(), presence.GetHolderName());
    auto card = ComposeCard();
    const int composed = card->GetHeaderId();
    ASSERT_TRUE(WriteHeaderForComputation(*card, 0));

    EXPECT_EQ(SaveAutomaticInvoice(0), (Quantities{{"G1", 2}}));
    EXPECT_EQ(Lines(killed), 5);

    CScripter().DeleteOrphanSales();
    EXPECT_EQ(Lines(killed) + Headers(killed) + Marks(killed), 0);
    EXPECT_DOUBLE_EQ(Bonuses(), 67);
    EXPECT_EQ(Headers(saved), 1);
    EXPECT_EQ(Lines(saved), 4);
    EXPECT_EQ(SaveAutomaticInvoice(1), (Quantities{{"G1", 5.5}})) << "the saved card's materials with the others";
    EXPECT_EQ(Headers(composed), 1);
    EXPECT_EQ(Lines(composed), 4);
    EXPECT_EQ(Marks(composed), 1);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    database.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(card->CanCloseFrame());
    card->OnCloseDocument();
}

// The administrator's "Снять все блокировки" after a workstation was killed while its card's header
// stood written for a computation: the card goes at once, with its header and lines, in the
// transaction that removes its marks, and the client's bonuses it spent come back; nothing is left
// for a permanent sale that no user saved. The card its user saved stays, and so does a card another
// workstation still composes. The administrator is told how many cards went.
TEST_F(SoldGoodsTest, ClearingAllLocksRemovesACardAKilledFormWroteForAComputation)
{
    GiveClientBonuses();
    int killed = 0;
    int saved = 0;
    KillWhileComposing(true, killed, &saved);
    ASSERT_EQ(Headers(killed), 1);
    ASSERT_DOUBLE_EQ(Bonuses(), 62);

    const CWorkstationPresence presence(database.Get().GetPath(), "FRONTDESK_2011_03_15_09_00_00_2");
    WireMarks(database.Get(), presence.GetHolderName());
    auto card = ComposeCard();
    const int composed = card->GetHeaderId();
    ASSERT_TRUE(WriteHeaderForComputation(*card, 0));

    CDocumentLocks locks(database.Get(), presence.GetHolderName());
    CDocumentLocks::ClearedLocks cleared;
    database.Responder().ClearLog();
    // What the program's command gives the clearing.
    ASSERT_TRUE(locks.ClearAllLocks(true, &cleared, DropCardsOfRemovedMarks));
    EXPECT_EQ(Lines(killed) + Headers(killed) + Marks(killed), 0);
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM Locks WHERE LockObject LIKE 'new reserv %d*'",
                                              killed)),
              0);
    EXPECT_DOUBLE_EQ(Bonuses(), 67);
    EXPECT_EQ(cleared.documents, 1);
    EXPECT_TRUE(locks.MakeClearedText(cleared).Contains(FormatMessageText("locks/cleared-documents", 1)))
        << locks.MakeClearedText(cleared);
    EXPECT_EQ(Headers(saved), 1);
    EXPECT_EQ(Lines(saved), 4);
    EXPECT_EQ(Headers(composed), 1);
    EXPECT_EQ(Lines(composed), 4);
    EXPECT_EQ(Marks(composed), 1);
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
    EXPECT_TRUE(GetRecentErrorReports().empty());
    database.Responder().Answer("", ui::IDNO);
    EXPECT_TRUE(card->CanCloseFrame());
    card->OnCloseDocument();
}

// Another workstation's card whose goods are the last in stock, while negative stock is refused:
// the save of a card here counts them once that card's user has saved it, also while its form is
// still open (after a refused cheque, say), as it counts a stored card; a card whose header that
// form wrote only for a computation, never saved, sells nothing yet.
TEST_F(SoldGoodsTest, TheStockCheckCountsTheGoodsOfEveryCardItsUserSaved)
{
    database.SetConstant("%permit_negative_balance%", "False");
    std::unique_ptr<db::Database> other = database.Get().OpenSecondConnection();
    const CWorkstationPresence presence(database.Get().GetPath(), "OFFICE_2011_03_15_09_00_00_1");
    const struct
    {
        const char* name;
        bool formOpen;
        bool onlyComputed;
        bool expectedRefused;
    } cases[] = {
        {"a card stored and closed", false, false, true},
        {"a new card saved by its user, its form open", true, false, true},
        {"a new card written only for a computation", true, true, false},
    };
    int number = 90;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ++number;
        // The other workstation's card of six of them.
        other->Execute(wxString::Format("INSERT INTO SalesMaster (ID, ClientID, [Time]) VALUES (%d, 8, "
                                        "#3/15/2011 11:00:00#)",
                                        number));
        other->Execute(wxString::Format("INSERT INTO Sales (Number, ClientID, [Time], ProductArticul, Quantity, "
                                        "IsMaterial) VALUES (%d, 8, #3/15/2011 11:00:00#, 'G1', 6, False)",
                                        number));
        if (c.formOpen)
            CDocumentLocks(*other, presence.GetHolderName()).MarkNewDocument("reserv", number, true);
        if (c.onlyComputed)
            MarkComputedHeader(*other, number, true);

        auto card = std::make_unique<CReservDoc>();
        card->SetTemplateNames("Reserv", U("Карточка обслуживания/предварительной записи"));
        ASSERT_TRUE(card->OnNewDocument());
        const int mine = card->GetHeaderId();
        AddCardLine(*card, "G1", 6, false);
        db::Recordset& header = *card->GetMasterRecordset();
        header.SetFieldValue("ClientID", ole::Variant(int32_t(7)));
        header.SetFieldValue("EmployeeID", ole::Variant(int32_t(5)));
        card->SetClient(7);
        database.Responder().ClearLog();
        EXPECT_EQ(card->SaveMaster(), !c.expectedRefused);
        EXPECT_EQ(Headers(mine), c.expectedRefused ? 0 : 1);
        ASSERT_EQ(database.Responder().GetQuestions().size(), c.expectedRefused ? 1u : 0u);
        if (c.expectedRefused)
            EXPECT_EQ(database.Responder().GetQuestions()[0].text,
                      FormatMessageText("reserv/stock-sold-meanwhile", "G1", U("Торговый зал"), 4.0, U("шт"), 6.0));
        if (c.expectedRefused)
            card->CancelAddMaster();
        card->OnCloseDocument();
        // Both cards go again: each case sells from the same stock.
        database.Execute(wxString::Format("DELETE FROM Sales WHERE Number=%d", mine));
        database.Execute(wxString::Format("DELETE FROM SalesMaster WHERE ID=%d", mine));
        other->Execute(wxString::Format("DELETE FROM Sales WHERE Number=%d", number));
        other->Execute(wxString::Format("DELETE FROM SalesMaster WHERE ID=%d", number));
        other->Execute(wxString::Format("DELETE FROM Locks WHERE LockObject LIKE 'new reserv %d*'", number));
    }
    EXPECT_TRUE(GetRecentErrorReports().empty());
}

// Two workstations sell the last items of a product at once while negative stock is refused: each
// line passed the check when it was added, and the card saved second sees the other's sale inside
// its own write. It is not stored, and says why once its transaction is over; with what is left
// it is.
TEST_F(SoldGoodsTest, TheLastItemsSoldOnTwoWorkstationsAtOnceAreSoldOnce)
{
    database.SetConstant("%permit_negative_balance%", "False");
    auto card = std::make_unique<CReservDoc>();
    card->SetTemplateNames("Reserv", U("Карточка обслуживания/предварительной записи"));
    ASSERT_TRUE(card->OnNewDocument());
    const int number = card->GetHeaderId();
    // The line page's check of a line of G1, new or the one stored.
    const auto checked = [&card](double quantity, int lineId) {
        CReservLine line(*card, {});
        line.m_lineId = lineId;
        line.m_articul = "G1";
        line.m_unit = U("шт");
        line.m_quantity = float(quantity);
        line.RecalcLineTotal(true);
        return line.CheckStock();
    };
    ASSERT_TRUE(checked(6, 0));
    AddCardLine(*card, "G1", 6, false);
    const int line = database.Count(wxString::Format("SELECT Max(ID) FROM Sales WHERE Number=%d", number));

    // The other workstation stores a card of six of them meanwhile.
    std::unique_ptr<db::Database> other = database.Get().OpenSecondConnection();
    other->Execute("INSERT INTO SalesMaster (ID, ClientID, [Time]) VALUES (90, 8, #3/15/2011 11:00:00#)");
    other->Execute("INSERT INTO Sales (Number, ClientID, [Time], ProductArticul, Quantity, IsMaterial) VALUES "
                   "(90, 8, #3/15/2011 11:00:00#, 'G1', 6, False)");

    db::Recordset& header = *card->GetMasterRecordset();
    header.SetFieldValue("ClientID", ole::Variant(int32_t(7)));
    header.SetFieldValue("EmployeeID", ole::Variant(int32_t(5)));
    card->SetClient(7);
    database.Responder().ClearLog();
    EXPECT_FALSE(card->SaveMaster());
    const std::vector<ui::TestResponder::Question> questions = database.Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, FormatMessageText("reserv/stock-sold-meanwhile", "G1", U("Торговый зал"), 4.0,
                                                   U("шт"), 6.0));
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", number)), 0);
    EXPECT_FALSE(card->IsHeaderStored());
    EXPECT_EQ(Lines(number), 1) << "the card keeps what was entered";
    // The line's own check, saving the line, says the same now.
    database.Responder().ClearLog();
    EXPECT_FALSE(checked(6, line));
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(database.Responder().GetQuestions()[0].text.EndsWith(U("Текущий остаток на складе: 4.0 шт")));

    // With what is left, the card is stored.
    database.Execute(wxString::Format("UPDATE Sales SET Quantity=4 WHERE Number=%d", number));
    card->RequeryLines();
    database.Responder().ClearLog();
    EXPECT_TRUE(card->SaveMaster());
    EXPECT_TRUE(database.Responder().GetQuestions().empty());
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", number)), 1);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    card->OnCloseDocument();
}

// A new card whose lines went while it was composed (another workstation's clean-up took them for
// those of a card whose program ended) is not stored without them, whether or not the card read its
// lines again meanwhile, nor after a line added since: its save is refused with the message and
// stores no header. A line the card deleted itself is no line gone.
TEST_F(SoldGoodsTest, ANewCardWhoseLinesVanishedIsNotStored)
{
    std::unique_ptr<db::Database> other = database.Get().OpenSecondConnection();
    // A line as the line page adds one: stored, made current, and told to the card.
    const auto addLine = [](CReservDoc& card, const char* articul) {
        db::Recordset& lines = *card.GetRecordset();
        lines.AddNew();
        card.InitNewRecord(lines);
        lines.SetFieldValue("ProductArticul", ole::Variant(wxString(articul)));
        lines.SetFieldValue("Quantity", ole::Variant(1.0));
        lines.SetFieldValue("IsMaterial", ole::Variant(false));
        lines.Update();
        lines.SetBookmark(lines.GetLastModifiedBookmark());
        card.OnRowAdded();
    };
    const struct
    {
        const char* name;
        bool reread;
        bool addedSince;
        bool deletedHere;
    } cases[] = {
        {"not read again", false, false, false},
        {"read again", true, false, false},
        {"read again, a line added since", true, true, false},
        {"a line deleted on the card itself", true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto card = std::make_unique<CReservDoc>();
        card->SetTemplateNames("Reserv", U("Карточка обслуживания/предварительной записи"));
        ASSERT_TRUE(card->OnNewDocument());
        const int number = card->GetHeaderId();
        addLine(*card, "G1");
        addLine(*card, "S1");
        if (c.deletedHere)
        {
            ASSERT_TRUE(card->GetRecordset()->FindFirst("[ProductArticul]='S1'"));
            database.Responder().Answer("", ui::IDYES);
            card->DeleteRecord();
        }
        else
            other->Execute(wxString::Format("DELETE FROM Sales WHERE Number=%d AND ProductArticul='S1'", number));
        if (c.reread)
            card->RequeryLines();
        if (c.addedSince)
            addLine(*card, "G1");
        db::Recordset& header = *card->GetMasterRecordset();
        header.SetFieldValue("ClientID", ole::Variant(int32_t(7)));
        header.SetFieldValue("EmployeeID", ole::Variant(int32_t(5)));
        card->SetClient(7);
        ClearRecentErrorReports();
        database.Responder().ClearLog();
        const bool saved = card->SaveMaster();
        EXPECT_EQ(saved, c.deletedHere);
        EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM SalesMaster WHERE ID=%d", number)),
                  c.deletedHere ? 1 : 0);
        const std::vector<ErrorReportInfo> reports = GetRecentErrorReports();
        if (c.deletedHere)
            EXPECT_TRUE(reports.empty());
        else
        {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].errorCode, "master-rec-doc/lines-gone");
        }
        EXPECT_EQ(database.Get().GetTransactionDepth(), 0);
        if (!saved)
            card->CancelAddMaster();
        card->OnCloseDocument();
    }
}

} // namespace
