// The service journal without a window: the rows of a day, the column layout of its options, and
// the deletion of a card with its right, its question and the service card's lock, which another
// workstation (a second connection to the file) may hold.
#include <gtest/gtest.h>

#include "JournalDatabase.h"
#include "app/DocumentLocks.h"
#include "app/MessageText.h"
#include "service/SalesJournal.h"

namespace {

wxString Header(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

std::vector<wxString> Cells(std::initializer_list<const char*> cells)
{
    std::vector<wxString> texts;
    for (const char* cell : cells)
        texts.push_back(wxString::FromUTF8(cell));
    return texts;
}

TEST(SalesJournal, ListsTheDaysCardsEachFollowedByItsPurchases)
{
    JournalDatabase db;
    const auto day = [](int hour, int minute, int offset = 0) { return JournalDatabase::DayTime(hour, minute, offset); };
    db.AddCard(12, day(14, 30), 7);
    db.AddLine(12, day(14, 30), "G1", 1.5, 142.5, 2, 2);
    db.AddLine(12, day(14, 30), "S1", 1, 450, 1, 1);
    // Midnight belongs to the next day; a minute before it to this one.
    db.AddCard(13, day(23, 59), 9, 3);
    db.AddLine(13, day(23, 59), "G1", 2, 190, 2, 1);
    db.AddCard(14, day(0, 0, 1), 7);
    db.AddLine(14, day(0, 0, 1), "S1", 1, 500, 1, 1);
    // A booking without lines and without a client, earlier than the others though made later.
    db.AddCard(15, day(9, 0), 0);
    // Lines of the older single-form window: no header, not listed.
    db.AddLine(90, day(11, 0), "S1", 1, 500, 1, 1);
    db.AddCard(11, day(10, 0, -1), 7);

    const std::vector<SalesJournalRow> rows = ReadSalesJournal(db.Get(), day(16, 45));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].isHeader);
    EXPECT_EQ(rows[0].cells, std::vector<wxString>{Header("15\t15/03/11 09:00\t не указан\t0.00")});
    EXPECT_EQ(rows[1].cells, std::vector<wxString>{Header("12\t15/03/11 14:30\tОрлова Анна\t592.50")});
    // The card's lines in the card's order: picture, articul, name, quantity, sum, master.
    EXPECT_FALSE(rows[2].isHeader);
    EXPECT_EQ(rows[2].number, 12);
    EXPECT_EQ(rows[2].cells, Cells({"1", "S1", "Стрижка", "1", "450.00", "Петрова Ольга Ивановна"}));
    EXPECT_EQ(rows[3].cells, Cells({"0", "G1", "Шампунь", "1.5", "142.50", "Седова Вера"}));
    // An inner sale names the employee who bought.
    EXPECT_EQ(rows[4].cells, std::vector<wxString>{Header("13\t15/03/11 23:59\tЛисина Мария\t190.00")});
    EXPECT_EQ(rows[5].number, 13);
    EXPECT_EQ(ParseSalesHeaderNumber(rows[4].cells[0]), 13);

    // The next day starts with the midnight card; a day without cards lists nothing.
    const std::vector<SalesJournalRow> next = ReadSalesJournal(db.Get(), day(0, 0, 1));
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].number, 14);
    EXPECT_TRUE(ReadSalesJournal(db.Get(), day(12, 0, 5)).empty());
}

TEST(SalesJournal, TakesItsColumnsFromTheOptionsAndGivesEveryColumnAWidth)
{
    JournalDatabase db;
    SalesJournalColumns columns = ReadSalesJournalColumns();
    // "SalesColNames" names the header rows, drawn in the list's sub-columns; "SalesSubColNames"
    // the purchase rows, drawn in the list's columns.
    EXPECT_EQ(columns.names, Cells({"Вид", "Артикул", "Наименование", "Кол-во", "Сумма", "Мастер"}));
    EXPECT_EQ(columns.widths, (std::vector<int>{36, 90, 280, 60, 90, 220}));
    EXPECT_EQ(columns.subNames, Cells({"Номер", "Время", "Клиент", "Сумма"}));
    EXPECT_EQ(columns.subWidths, (std::vector<int>{100, 150, 330, 130}));

    db.Execute("UPDATE [Options] SET [Value]='40' WHERE [Name]='SalesColWidths'");
    columns = ReadSalesJournalColumns();
    EXPECT_EQ(columns.subWidths[0], 40);
    EXPECT_GT(columns.subWidths[3], 0);
}

TEST(SalesJournal, FindsTheHeaderAtOrAboveARow)
{
    const bool headers[] = {true, false, false, true, false};
    const auto isHeader = [&headers](long row) { return headers[row]; };
    EXPECT_EQ(FindSalesHeaderRow(0, isHeader), 0);
    EXPECT_EQ(FindSalesHeaderRow(2, isHeader), 0);
    EXPECT_EQ(FindSalesHeaderRow(4, isHeader), 3);
    const bool orphan[] = {false, true};
    EXPECT_EQ(FindSalesHeaderRow(0, [&orphan](long row) { return orphan[row]; }), -1);
}

class SalesJournalDeletion : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int card : {12, 16})
        {
            m_db.AddCard(card, JournalDatabase::DayTime(14, 30), 7);
            m_db.AddLine(card, JournalDatabase::DayTime(14, 30), "S1", 1, 450, 1, 1);
        }
        m_db.Responder().ClearLog();
    }

    int Locks() { return m_db.Count("SELECT Count(*) FROM [Locks]"); }
    // The card's header and lines that are left.
    int Rows(int card)
    {
        return m_db.Count(wxString::Format("SELECT Count(*) FROM [SalesMaster] WHERE [ID]=%d", card)) +
               m_db.Count(wxString::Format("SELECT Count(*) FROM [Sales] WHERE [Number]=%d", card));
    }

    JournalDatabase m_db;
    const wxString m_question = wxString::FromUTF8("Удалить запись об обслуживании клиента");
};

TEST_F(SalesJournalDeletion, AsksWithNoAsTheDefaultAndTakesTheLockOnlyWhileItDeletes)
{
    // No: nothing is locked or deleted.
    m_db.Responder().Answer(m_question, ui::IDNO);
    EXPECT_FALSE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    ASSERT_EQ(m_db.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(m_db.Responder().GetQuestions()[0].style & ui::MB_DEFMASK, ui::MB_DEFBUTTON2);
    EXPECT_EQ(m_db.Responder().GetQuestions()[0].style & ui::MB_TYPEMASK, ui::MB_YESNO);
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(Rows(12), 2);

    // Yes: the card goes with its lines, and the lock the deletion took is given back.
    m_db.Responder().Answer(m_question, ui::IDYES);
    EXPECT_TRUE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(Rows(12), 0);
    EXPECT_EQ(Rows(16), 2);
    EXPECT_EQ(Locks(), 0);

    // A card open on this workstation keeps its lock.
    CDocumentLocks(m_db.Get(), "desk-1").Lock("reserv");
    m_db.Responder().Answer(m_question, ui::IDYES);
    EXPECT_TRUE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 16));
    EXPECT_EQ(Rows(16), 0);
    EXPECT_EQ(CDocumentLocks(m_db.Get(), "desk-1").GetHolder("reserv"), "desk-1");
    EXPECT_EQ(m_db.Responder().CountUnusedAnswers(), 0);
}

TEST_F(SalesJournalDeletion, IsRefusedWhileAnotherWorkstationHoldsTheCardsLock)
{
    // The other workstation: its own connection to the file, a card open there.
    std::unique_ptr<db::Database> other = m_db.Get().OpenSecondConnection();
    ASSERT_EQ(CDocumentLocks(*other, "desk-2").Lock("reserv"), CDocumentLocks::LockResult::Taken);

    m_db.Responder().Answer(m_question, ui::IDYES);
    const wxString refusal = CDocumentLocks::MakeRefusalText(CDocumentLocks::GetLockCaption("reserv"));
    m_db.Responder().Answer(refusal, ui::IDOK);
    EXPECT_FALSE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(m_db.Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(Rows(12), 2);
    EXPECT_EQ(CDocumentLocks(*other, "desk-2").GetHolder("reserv"), "desk-2");

    // Once the card there is closed, the deletion goes ahead.
    CDocumentLocks(*other, "desk-2").UnlockDocumentType("reserv");
    m_db.Responder().Answer(m_question, ui::IDYES);
    EXPECT_TRUE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(Rows(12), 0);
}

TEST_F(SalesJournalDeletion, LeavesACardOpenInAWindowOfThisProgramAlone)
{
    m_db.Responder().Answer(wxString::FromUTF8("№ 12 открыта"), ui::IDOK);
    EXPECT_FALSE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12, [](int number) { return number == 12; }));
    EXPECT_EQ(m_db.Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(m_db.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(Rows(12), 2);
    m_db.Responder().Answer(m_question, ui::IDYES);
    EXPECT_TRUE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 16, [](int number) { return number == 12; }));
}

TEST_F(SalesJournalDeletion, KeepsACardWhoseLinesAnInvoiceWroteOff)
{
    m_db.Execute("UPDATE [Sales] SET [TransferID]=12 WHERE [Number]=12");
    m_db.Responder().Answer(m_question, ui::IDYES);
    m_db.Responder().Answer(GetMessageText("re/msg/nakladnaya") + wxString::FromUTF8(" №12"), ui::IDOK);
    EXPECT_FALSE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(m_db.Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(Rows(12), 2);
    EXPECT_EQ(Locks(), 0);
}

TEST_F(SalesJournalDeletion, NeedsTheRightToEditCardsBeforeItAsks)
{
    m_db.Execute("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('staff', 'Sales')");
    m_db.LogInAs("clerk");
    m_db.Responder().Answer(GetMessageText("access/not-enough-priv"), ui::IDOK);
    EXPECT_FALSE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(m_db.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(m_db.Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(Rows(12), 2);

    m_db.Execute("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('staff', 'ReservEdit')");
    m_db.LogInAs("clerk");
    m_db.Responder().Answer(m_question, ui::IDYES);
    EXPECT_TRUE(DeleteSalesJournalCard(m_db.Get(), "desk-1", 12));
    EXPECT_EQ(Rows(12), 0);
}

} // namespace
