// The service journal on a real display (Xvfb), opened through the template the program registers
// and the form opener's templates: the day picked in the date bar lists its cards (23:59 in, the
// next midnight out, lines without a header left out); Enter or a double click on a purchase asks
// for the card above it, Delete on a purchase only hints, Delete on a header deletes the card after
// the question and the list is read again.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/uiaction.h>

#include "JournalDatabase.h"
#include "app/DocTemplates.h"
#include "app/ErrorReport.h"
#include "app/MainFrame.h"
#include "platform/ui/DatePicker.h"
#include "service/SalesFrame.h"
#include "service/SalesJournal.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

using namespace std::chrono_literals;

const auto* const g_app = testsupport::AddWxTestApp("service_sales_journal_gui_test", testsupport::Resources::all);

using testsupport::Settle;

void Pause(std::chrono::milliseconds time)
{
    testsupport::WaitFor([] { return false; }, time, [] {
        Settle();
        wxMilliSleep(10);
    });
}

class SalesJournalGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        const auto day = [](int hour, int minute, int offset = 0) {
            return JournalDatabase::DayTime(hour, minute, offset);
        };
        m_db = std::make_unique<JournalDatabase>();
        m_db->AddCard(12, day(14, 30), 7);
        m_db->AddLine(12, day(14, 30), "S1", 1, 450, 1, 1);
        m_db->AddLine(12, day(14, 30), "G1", 1.5, 142.5, 2, 2);
        m_db->AddCard(13, day(23, 59), 7);
        m_db->AddLine(13, day(23, 59), "G1", 2, 190, 2, 1);
        m_db->AddCard(14, day(0, 0, 1), 7);
        m_db->AddLine(90, day(11, 0), "S1", 1, 500, 1, 1);

        m_windows.Start(wxSize(1100, 800), m_db->Responder());
        SalesJournalServices services;
        services.openSaleCard = [this](int number) { m_opened.push_back(number); };
        services.processId = [] { return wxString("desk-1"); };
        RegisterSalesTemplates(m_windows.Manager(), std::move(services));
    }

    void TearDown() override
    {
        SetSaleCardsChangedListener(nullptr);
        m_windows.Stop(testsupport::MainFrameHarness::Closing::asAsked);
        m_db.reset();
    }

    // The journal as F7 opens it: the form opener's templates find it by its type name.
    CSalesFrame* OpenJournal()
    {
        CDocManagerTemplates templates(m_windows.Manager());
        const int index = templates.FindTemplate("sales");
        if (index < 0)
            return nullptr;
        wxDocument* document = templates.OpenOrActivate(index);
        auto* view = document ? dynamic_cast<CSalesDocView*>(document->GetFirstView()) : nullptr;
        CSalesFrame* frame = view ? view->GetSalesFrame() : nullptr;
        if (frame)
            testsupport::WaitFor([frame] { return frame->GetSalesView()->GetColumnCount() > 0; }, 5s, Settle);
        Settle();
        return frame;
    }

    // A click on the row, as the user makes it, which also gives the list the keyboard focus.
    void ClickRow(CSalesView& list, long row)
    {
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(row, rect));
        const wxPoint point = list.GetRowsWindow()->ClientToScreen(
            rect.GetPosition() - list.GetRowsWindow()->GetPosition() + wxPoint(150, rect.height / 2));
        wxUIActionSimulator user;
        user.MouseMove(point);
        Pause(50ms);
        user.MouseClick();
        testsupport::WaitFor([&list, row] { return list.GetFirstSelected() == row; }, 2s, Settle);
        Pause(50ms);
    }

    std::unique_ptr<JournalDatabase> m_db;
    testsupport::MainFrameHarness m_windows;
    std::vector<int> m_opened;
};

TEST_F(SalesJournalGuiTest, ListsTheChosenDayOpensTheCardAboveAndDeletesAHeaderAfterTheQuestion)
{
    CSalesFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CSalesView& list = *frame->GetSalesView();
    ui::DatePicker* picker = frame->GetDatePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8("Журнал обслуживания"));
    EXPECT_EQ(list.GetColumnCount(), 6);
    EXPECT_EQ(list.GetSubCaptions().size(), 4u);
    // Today has no cards of the fixture.
    EXPECT_EQ(list.GetItemCount(), 0);

    // The user types the day into the date bar, which then shows it in its long form.
    picker->SetValue("15.03.2011");
    Settle();
    picker->SetDate(picker->GetDate());
    EXPECT_EQ(picker->GetValue(), wxString::FromUTF8("15 марта 2011 г."));
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItemText(0, 0), wxString::FromUTF8("12\t15/03/11 14:30\tОрлова Анна\t592.50"));
    EXPECT_EQ(list.GetItemData(0), 1u);
    EXPECT_EQ(list.GetItemData(1), 0u);
    EXPECT_EQ(list.GetItemText(1, 1), "S1");
    EXPECT_EQ(list.GetItemText(2, 3), "1.5");
    EXPECT_EQ(list.GetItemText(3, 0).BeforeFirst('\t'), "13");
    EXPECT_EQ(list.GetItemText(4, 4), "190.00");
    testsupport::SaveScreenshot(*m_windows.Frame(), "sales-journal", [] { Pause(200ms); });

    // Enter on the second purchase of card 12 and a double click on the purchase of card 13.
    ClickRow(list, 2);
    wxUIActionSimulator user;
    user.Char(WXK_RETURN);
    EXPECT_TRUE(testsupport::WaitFor([this] { return !m_opened.empty(); }, 2s, Settle));
    EXPECT_EQ(m_opened, std::vector<int>{12});
    ClickRow(list, 4);
    user.MouseDblClick();
    EXPECT_TRUE(testsupport::WaitFor([this] { return m_opened.size() > 1; }, 2s, Settle));
    EXPECT_EQ(m_opened, (std::vector<int>{12, 13}));

    // Delete on a purchase only says where to press it.
    m_db->Responder().Answer(wxString::FromUTF8("выделите заголовок этой записи"), ui::IDOK);
    user.Char(WXK_DELETE);
    Pause(100ms);
    EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(list.GetItemCount(), 5);

    // Delete on card 13's header: No keeps it, Yes deletes it and the list is read again.
    ClickRow(list, 3);
    m_db->Responder().Answer(wxString::FromUTF8("Удалить запись об обслуживании"), ui::IDNO);
    user.Char(WXK_DELETE);
    Pause(100ms);
    EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [SalesMaster] WHERE [ID]=13"), 1);
    m_db->Responder().Answer(wxString::FromUTF8("Удалить запись об обслуживании"), ui::IDYES);
    user.Char(WXK_DELETE);
    Pause(100ms);
    EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [SalesMaster] WHERE [ID]=13"), 0);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Sales] WHERE [Number]=13"), 0);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM [Locks]"), 0);

    // A card saved elsewhere in the program shows at once.
    const int before = list.GetItemCount();
    m_db->AddCard(16, JournalDatabase::DayTime(18, 0), 7);
    NotifySaleCardsChanged();
    EXPECT_EQ(list.GetItemCount(), before + 1);

    // A journal query the database cannot run is reported as the journal's own failure.
    ClearRecentErrorReports();
    m_db->Get().DeleteQueryDef("ServicesQuery");
    list.FillList();
    EXPECT_TRUE(JournalDatabase::Errors().StartsWith("sales/errors/in-fill-list")) << JournalDatabase::Errors();
}

} // namespace
