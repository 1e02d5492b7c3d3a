// The transfer invoice on a real display (Xvfb), opened through the templates the program
// registers, on the demonstration database: a new invoice with two lines typed by articul saved
// from its form moves the balances; the read-only form shows an invoice and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "../products/CatalogueDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "stock/StockBalance.h"
#include "stock/TransferDetailPage.h"
#include "stock/TransferDoc.h"
#include "stock/TransferProgram.h"
#include "stock/TransferView.h"
#include "tests/support/EveryOrder.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

// The initialiser runs while the program loads, before any test body, so the wx application is
// already arranged when SetUp asks whether it is Ready.
const auto* const g_app = testsupport::AddWxTestApp("transfer_gui_test", testsupport::Resources::all);

using testsupport::Control;
using testsupport::Settle;

// Fixture shared by the tests of the transfer form. GoogleTest builds a new object for each test,
// so a test gets its own demonstration database and its own main frame, and may change products,
// lines and headers without restoring them for the next one.
class TransferGuiTest : public testing::Test
{
protected:
    // The order matters: the database comes first because the window harness takes its responder,
    // which answers the questions the form asks, and the templates need the manager that Start
    // prepares. A failed ASSERT here makes GoogleTest skip the test body, though TearDown still
    // runs.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<CatalogueDatabase>(CatalogueDatabase::Kind::Demonstration);
        // The balances are brought up to date before anything reads them, so a difference seen
        // later comes from the invoice the test saved and not from stale rows.
        ASSERT_TRUE(RecalcAllStockBalances());
        InstallRecordViewHooks();
        m_windows.Start(wxSize(1200, 900), m_db->Responder());
        RegisterTransferTemplates(m_windows.Manager());
        // Done last, so that reports left over from earlier work or from the steps above are not
        // counted against this test when TearDown looks for them.
        ClearRecentErrorReports();
    }

    // Takes things down in the reverse order of SetUp. The error reports are checked first; the
    // windows stop while the database and the responder they were given still exist, and only then
    // is the database released.
    void TearDown() override
    {
        testsupport::FailOnErrorReports();
        m_windows.Stop();
        m_db.reset();
    }

    // Opens a document through the registered template named by type. Tests that compose a new
    // invoice pass no criteria; tests on a stored one pass a condition such as [ID]=2. Callers
    // check the result for null before using the frame.
    CSplitFrame* Open(const char* type, const wxString& criteria) { return m_windows.OpenRecordDocument(type, criteria); }

    // Reads the whole balance table into a map keyed by place and articul, so that two moments can
    // be compared with one EXPECT_EQ. The comparison of the doubles is exact, which suits a test
    // that expects no write at all; should a key occur twice, the later row wins.
    std::map<std::pair<int, wxString>, double> Balances()
    {
        std::map<std::pair<int, wxString>, double> balances;
        db::Recordset rows(m_db->Get());
        rows.Open(db::Recordset::OpenType::Snapshot, "SELECT [PlaceID], [ProductArticul], [InStock] FROM [StockBalance]");
        for (; !rows.IsEOF(); rows.MoveNext())
            balances[{GetFieldInt(rows, "PlaceID"), GetFieldString(rows, "ProductArticul")}] = GetFieldDouble(rows, "InStock");
        return balances;
    }

    double Stock(int place, const wxString& articul)
    {
        // Sum over no rows gives Null, and Nz turns it into 0, so a place that has no row yet for
        // the product counts as an empty stock. That lets the destination be checked whether or
        // not it held the product before.
        return m_db->Double(wxString::Format("SELECT Nz(Sum(InStock), 0) FROM StockBalance WHERE PlaceID=%d AND "
                                             "ProductArticul=%s",
                                             place, SqlTextLiteral(articul)));
    }

    // Held by pointer because it is created in SetUp and must be released at a chosen moment in
    // TearDown, after the windows have stopped.
    std::unique_ptr<CatalogueDatabase> m_db;
    // Declared after m_db, so it is also destroyed before it if a test ends without the usual
    // teardown order.
    testsupport::MainFrameHarness m_windows;
};

// Goes through the form as a user would: choose the places and the person, try quantities that
// must be refused, add two lines by two different routes, save and close. The database is queried
// between the steps, so a failure shows which step went wrong.
TEST_F(TransferGuiTest, ANewInvoiceTypedByArticulIsSavedAndMovesTheBalances)
{
    // The places are looked up by their flags and not by fixed IDs. Both must keep a balance,
    // since the end of the test compares stock at each of them.
    const int source = m_db->Int("SELECT TOP 1 ID FROM Places WHERE IsFrom=True AND HasBalance=True ORDER BY ID");
    // The source is excluded, because one place may be both a sender and a receiver, and a
    // transfer onto itself would leave nothing to measure.
    const int destination = m_db->Int(wxString::Format(
        "SELECT TOP 1 ID FROM Places WHERE IsTo=True AND HasBalance=True AND ID<>%d ORDER BY ID", source));
    const int employee = m_db->Int("SELECT TOP 1 ID FROM EmployeesQueryWork ORDER BY ID");
    ASSERT_GT(source, 0);
    ASSERT_GT(destination, 0);
    db::Recordset goods(m_db->Get());
    // Ordering by Articul makes the choice repeatable and gives two different products. The
    // conditions leave out services and obsolete goods.
    goods.Open(db::Recordset::OpenType::Snapshot,
               "SELECT TOP 2 Articul FROM Products WHERE IsService=False AND TypeID=10 AND IsObsolete=False ORDER BY Articul");
    const wxString first = GetFieldString(goods, "Articul");
    goods.MoveNext();
    const wxString second = GetFieldString(goods, "Articul");
    goods.Close();
    // Taken before the form opens. One product is followed at the source and the other at the
    // destination, so the two checks at the end cover both a decrease and an increase.
    const double firstAtSource = Stock(source, first);
    const double secondAtDestination = Stock(destination, second);

    CSplitFrame* frame = Open("Transfer", wxString());
    ASSERT_NE(frame, nullptr);
    auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
    ASSERT_NE(header, nullptr);
    auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
    ASSERT_NE(document, nullptr);
    // A new invoice has its number before it is saved. The lines are stored under this number
    // while the invoice is composed, which is why the queries below can count them by TransferID.
    const int id = document->GetHeaderId();
    EXPECT_EQ(Control<wxTextCtrl>(*header, "1015")->GetValue(), IntToText(id));

    // The places and the responsible person, as chosen from the lists.
    auto* sourceList = Control<CDaoComboBox>(*header, "1138");
    ASSERT_TRUE(sourceList->SelectByKey(source));
    // The event that a user's choice would raise is sent by hand, so that the document is seen to
    // take the source place at once, without waiting for a save.
    wxCommandEvent chosen(wxEVT_COMBOBOX, sourceList->GetId());
    chosen.SetEventObject(sourceList);
    sourceList->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(document->GetSourcePlace(), source);
    // No event is sent for the destination and the employee. The save still has to pick the values
    // up from the lists; the final query checks this for the destination through ToID.
    ASSERT_TRUE(Control<CDaoComboBox>(*header, "1133")->SelectByKey(destination));
    ASSERT_TRUE(Control<CDaoComboBox>(*header, "1131")->SelectByKey(employee));

    // Two lines typed by articul: the name, price and total follow the product.
    CTransferDetailPage* page = nullptr;
    // The frame has two pages of this class: the one whose IsDetailPage is true adds lines, the
    // other edits stored ones. The cast passes over pages of other classes.
    for (CRecPage* candidate : frame->GetPageView()->GetPages())
        if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate); found && found->IsDetailPage())
            page = found;
    ASSERT_NE(page, nullptr);
    // ChangeValue sets the text without a wxEVT_TEXT event, and the product is looked up when the
    // field loses focus, so that event is sent by hand. Settle then lets the resulting work finish
    // before the test looks at the page.
    const auto typeArticul = [page](const wxString& articul) {
        page->GetArticulCtrl()->ChangeValue(articul);
        wxFocusEvent left(wxEVT_KILL_FOCUS, page->GetArticulCtrl()->GetId());
        left.SetEventObject(page->GetArticulCtrl());
        page->GetArticulCtrl()->GetEventHandler()->ProcessEvent(left);
        Settle();
    };
    // Nothing, a quantity moved back, or one past the spin's range, typed: refused, nothing added.
    for (const char* quantity : {"0", "-3", "100001"})
    {
        SCOPED_TRACE(quantity);
        typeArticul(first);
        page->GetQuantityCtrl()->ChangeValue(quantity);
        // The log is emptied after the articul is typed, so that exactly one question can be
        // demanded of OnAddDetail alone.
        m_db->Responder().ClearLog();
        page->OnAddDetail();
        Settle();
        EXPECT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM TransfersDetails WHERE TransferID=%d", id)), 0);
        ASSERT_EQ(m_db->Responder().GetQuestions().size(), 1u);
        // The three refusals share one message, which names the upper limit: 100000 is the limit,
        // and 100001 is the first whole number past it.
        EXPECT_EQ(m_db->Responder().GetQuestions()[0].text, FormatMessageText("transfer/quantity-out-of-range", 100000));
    }
    // A fraction of a piece is a quantity.
    const std::pair<wxString, double> lines[] = {{first, 2.5}, {second, 2}};
    for (const auto& [articul, quantity] : lines)
    {
        typeArticul(articul);
        // A filled name shows that the articul was found. The number 1133 is used twice in this
        // form: on this page it is the product's name, on the header it is the destination list,
        // so the window passed to Control decides which one is meant.
        EXPECT_FALSE(Control<wxTextCtrl>(*page, "1133")->GetValue().empty()) << articul;
        page->GetQuantityCtrl()->ChangeValue(DoubleToText(quantity));
        // The second through the form menu's "Добавить запись", which does what the button does.
        if (articul == second)
        {
            // IsCommandEnabled reports through this flag whether it dealt with the command; the
            // test needs only the returned answer, that adding is allowed.
            bool handled = false;
            EXPECT_TRUE(document->IsCommandEnabled(ID_RECORD_ALT_NEW, handled));
            document->OnCommand(ID_RECORD_ALT_NEW);
        }
        else
        {
            page->OnAddDetail();
        }
        Settle();
        EXPECT_TRUE(page->GetArticulCtrl()->GetValue().empty()) << "the page is ready for the next line";
    }
    // Both lines are in the table before the invoice itself has been saved; the three refused
    // attempts above left none behind.
    EXPECT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM TransfersDetails WHERE TransferID=%d", id)), 2);
    EXPECT_EQ(frame->GetListView()->GetItemCount(), 2);
    EXPECT_FALSE(Control<wxTextCtrl>(*header, "1130")->GetValue().empty()) << "the totals";

    document->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    Settle();
    // The header is looked for with both places in the condition, so a row stored with a wrong or
    // empty place counts as 0 and fails.
    EXPECT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d AND FromID=%d AND ToID=%d", id,
                                         source, destination)),
              1);
    // The source gives up what the first line says: a stock of 10 before would be 7.5 now. The
    // destination gains the 2 pieces of the second line in the same way.
    EXPECT_DOUBLE_EQ(Stock(source, first), firstAtSource - 2.5);
    EXPECT_DOUBLE_EQ(Stock(destination, second), secondAtDestination + 2);
}

// The longest names of the demonstration data show whole: a product's name and group on the line
// page, a place in the header's lists.
TEST_F(TransferGuiTest, TheFormShowsTheLongestNamesWhole)
{
    CSplitFrame* frame = Open("Transfer", wxString());
    ASSERT_NE(frame, nullptr);
    Settle();
    auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
    ASSERT_NE(header, nullptr);
    CTransferDetailPage* page = nullptr;
    for (CRecPage* candidate : frame->GetPageView()->GetPages())
        if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate); found && found->IsDetailPage())
            page = found;
    ASSERT_NE(page, nullptr);
    // Measures the text in the control's own font and adds the pixels taken up beside it. With
    // beside at 8, a text 192 pixels wide needs a client width of at least 200.
    const auto fits = [](wxWindow* control, const wxString& text, int beside) {
        return control->GetTextExtent(text).GetWidth() + beside <= control->GetClientSize().x;
    };

    // Longest means most characters, not most pixels. The second sort key settles ties, so the
    // same product is picked on each run.
    const wxString longestName = m_db->Text(
        "SELECT TOP 1 Articul FROM Products WHERE IsService=False AND TypeID=10 ORDER BY Len(Name) DESC, Articul");
    // The inner join drops products without a group, whose group field would be empty and would
    // fail the check below for the wrong reason.
    const wxString longestGroup = m_db->Text(
        "SELECT TOP 1 p.Articul FROM Products AS p INNER JOIN ProductGroups AS g ON p.GroupID=g.ID "
        "WHERE p.IsService=False AND p.TypeID=10 ORDER BY Len(g.Name) DESC, p.Articul");
    for (const wxString& articul : {longestName, longestGroup})
    {
        SCOPED_TRACE(articul);
        page->GetArticulCtrl()->ChangeValue(articul);
        wxFocusEvent left(wxEVT_KILL_FOCUS, page->GetArticulCtrl()->GetId());
        left.SetEventObject(page->GetArticulCtrl());
        page->GetArticulCtrl()->GetEventHandler()->ProcessEvent(left);
        Settle();
        for (const char* field : {"1133", "1134"})
        {
            auto* shown = Control<wxTextCtrl>(*page, field);
            // An empty text would fit any field, so the check would pass without showing anything;
            // it must be known to be filled first.
            ASSERT_FALSE(shown->GetValue().empty()) << field;
            EXPECT_TRUE(fits(shown, shown->GetValue(), 8)) << field << ": " << shown->GetValue();
        }
    }

    auto* source = Control<CDaoComboBox>(*header, "1138");
    // The order is by length and then by ID, among the places that may send goods, since these are
    // what the source list is asked to show.
    const int place = m_db->Int("SELECT TOP 1 ID FROM Places WHERE IsFrom=True ORDER BY Len(Name) DESC, ID");
    ASSERT_TRUE(source->SelectByKey(place));
    // The drop-down button takes its part of the box.
    EXPECT_TRUE(fits(source, source->GetValue(), 40)) << source->GetValue();
}

// Follows one line from the scanner to the table and back to the edit page. It also checks which
// pages show their own buttons, as this depends on whether the document's recordset is in the
// middle of adding a row.
TEST_F(TransferGuiTest, ScannedCodesAddToTheLineAndAStoredLineKeepsItsPrice)
{
    const wxString articul = m_db->Text("SELECT TOP 1 Articul FROM Products WHERE IsService=False AND TypeID=10 AND "
                                        "IsObsolete=False ORDER BY Articul");
    // The code is given to a product before the form opens, so the test knows which articul a scan
    // must bring up.
    m_db->Execute("UPDATE Products SET ScanCode='4600000000017' WHERE Articul=" + SqlTextLiteral(articul));
    CSplitFrame* frame = Open("Transfer", wxString());
    ASSERT_NE(frame, nullptr);
    auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
    ASSERT_NE(document, nullptr);
    CTransferDetailPage* adding = nullptr;
    CTransferDetailPage* editing = nullptr;
    // Sorts the two pages into their variables by IsDetailPage; the conditional expression yields
    // the variable itself, which is then assigned.
    for (CRecPage* candidate : frame->GetPageView()->GetPages())
        if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate))
            (found->IsDetailPage() ? adding : editing) = found;
    ASSERT_NE(adding, nullptr);
    ASSERT_NE(editing, nullptr);
    // The form's pages keep their own buttons; a page made while a line is being added leaves
    // the writing to its sheet.
    EXPECT_TRUE(adding->FindWindow(CRecPage::kAddButtonName)->IsShown());
    EXPECT_TRUE(editing->FindWindow(CRecPage::kSaveButtonName)->IsShown());
    // Puts the recordset into the state of adding a row. The two pages built below, one of each
    // kind, must see this and hide their own buttons, unlike the pages of the form checked above.
    document->GetRecordset()->AddNew();
    for (bool add : {true, false})
    {
        auto* inSheet = new CTransferDetailPage(m_windows.Frame(), document, add);
        EXPECT_FALSE(inSheet->FindWindow(CRecPage::kAddButtonName)->IsShown());
        EXPECT_FALSE(inSheet->FindWindow(CRecPage::kSaveButtonName)->IsShown());
        inSheet->Destroy();
    }
    // Drops the row that was begun, so the pages tried above leave nothing in the table and the
    // scans start from an ordinary recordset.
    document->GetRecordset()->CancelUpdate();
    Settle();

    // Three scans of one code: the product, then one more each time; an unknown code is said so.
    for (int i = 0; i < 3; ++i)
        document->OnScannerEvent("4600000000017");
    Settle();
    EXPECT_EQ(adding->GetArticulCtrl()->GetValue(), articul);
    // The first scan brings the product with a quantity of 1; the second and third make it 2 and
    // 3, on the same unsaved line.
    EXPECT_EQ(adding->GetQuantityCtrl()->GetValue(), "3");
    m_db->Responder().ClearLog();
    document->OnScannerEvent("0000");
    ASSERT_EQ(m_db->Responder().GetQuestions().size(), 1u);
    EXPECT_TRUE(m_db->Responder().GetQuestions()[0].text.Contains("0000"));

    // A price of its own, kept when the line is shown again, not the catalogue's.
    adding->GetPriceCtrl()->ChangeValue("77.50");
    // The line's price differs from the catalogue's, which can raise a question about taking it
    // over. The answer No keeps the new price on the line alone.
    m_db->Responder().AnswerAlways("", ui::IDNO);
    adding->OnAddDetail();
    Settle();
    const int id = document->GetHeaderId();
    EXPECT_DOUBLE_EQ(m_db->Double(wxString::Format("SELECT Quantity FROM TransfersDetails WHERE TransferID=%d", id)), 3);
    EXPECT_DOUBLE_EQ(m_db->Double(wxString::Format("SELECT Price FROM TransfersDetails WHERE TransferID=%d", id)), 77.5);
    // Loads the edit page from the document's current row, to see that the page shows the stored
    // 77.50 and does not fetch the product's price again.
    editing->LoadRecord(*document->GetRecordset());
    EXPECT_EQ(editing->GetArticulCtrl()->GetValue(), articul);
    EXPECT_EQ(editing->GetPriceCtrl()->GetValue(), "77.50");
    EXPECT_EQ(editing->GetQuantityCtrl()->GetValue(), "3");
}

// The lines of an invoice as stored: articul, quantity and price, in the order of their IDs.
wxString StoredLines(CatalogueDatabase& db, int id)
{
    // Each line becomes text such as "Т-001 24 450.350". The price always has three decimals, so a
    // change too small to be seen on the page still makes two results differ.
    wxString lines;
    db::Recordset rows(db.Get());
    rows.Open(db::Recordset::OpenType::Snapshot,
              wxString::Format("SELECT [ProductArticul], [Quantity], [Price] FROM [TransfersDetails] WHERE "
                               "[TransferID]=%d ORDER BY [ID]",
                               id),
              db::ReadOnly);
    for (; !rows.IsEOF(); rows.MoveNext())
        lines << GetFieldString(rows, "ProductArticul") << ' ' << GetFieldDouble(rows, "Quantity") << ' '
              << wxString::Format("%.3f", GetFieldDouble(rows, "Price")) << '\n';
    return lines;
}

// A new invoice whose line another workstation deleted while it was composed (its mark cleared,
// the line taken for one of a deleted header) is not stored, in whatever order the form read its
// lines again and had another line added: the save says why, once, and stores no header. A line
// the form deleted itself is no line gone.
TEST_F(TransferGuiTest, ANewInvoiceWhoseLineWentIsNotStoredWhateverTheOrder)
{
    const int source = m_db->Int("SELECT TOP 1 ID FROM Places WHERE IsFrom=True AND HasBalance=True ORDER BY ID");
    const int destination = m_db->Int(wxString::Format(
        "SELECT TOP 1 ID FROM Places WHERE IsTo=True AND HasBalance=True AND ID<>%d ORDER BY ID", source));
    const int employee = m_db->Int("SELECT TOP 1 ID FROM EmployeesQueryWork ORDER BY ID");
    const wxString first = m_db->Text("SELECT TOP 1 Articul FROM Products WHERE IsService=False AND TypeID=10 AND "
                                      "IsObsolete=False ORDER BY Articul");
    const wxString second = m_db->Text("SELECT TOP 1 Articul FROM Products WHERE IsService=False AND TypeID=10 AND "
                                       "IsObsolete=False AND Articul>" + SqlTextLiteral(first) + " ORDER BY Articul");
    // A second connection to the same database plays the other workstation: what it deletes, the
    // open form is not told about.
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    enum Action
    {
        Vanish,
        Reread,
        Add,
        DeleteOwn,
    };
    const auto name = [](Action action) {
        return action == Vanish ? "vanish" : action == Reread ? "reread" : action == Add ? "add" : "delete own";
    };
    std::vector<std::vector<Action>> orders = testsupport::EveryOrder<Action>({Vanish, Reread, Add});
    // The only order in which the form itself deletes the first line. The line added before that
    // is still there at the save, so the invoice must be stored.
    orders.push_back({Add, DeleteOwn, Reread});
    for (const std::vector<Action>& order : orders)
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        CSplitFrame* frame = Open("Transfer", wxString());
        ASSERT_NE(frame, nullptr);
        auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
        auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
        CTransferDetailPage* page = nullptr;
        for (CRecPage* candidate : frame->GetPageView()->GetPages())
            if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate); found && found->IsDetailPage())
                page = found;
        ASSERT_TRUE(document && header && page);
        ASSERT_TRUE(Control<CDaoComboBox>(*header, "1138")->SelectByKey(source));
        ASSERT_TRUE(Control<CDaoComboBox>(*header, "1133")->SelectByKey(destination));
        ASSERT_TRUE(Control<CDaoComboBox>(*header, "1131")->SelectByKey(employee));
        const int id = document->GetHeaderId();
        const auto addLine = [&](const wxString& articul) {
            page->GetArticulCtrl()->ChangeValue(articul);
            wxFocusEvent left(wxEVT_KILL_FOCUS, page->GetArticulCtrl()->GetId());
            left.SetEventObject(page->GetArticulCtrl());
            page->GetArticulCtrl()->GetEventHandler()->ProcessEvent(left);
            Settle();
            page->GetQuantityCtrl()->ChangeValue("1");
            page->OnAddDetail();
            Settle();
        };
        addLine(first);
        // At this moment the invoice has a single line, so the highest ID is its own. It is kept
        // because Vanish and DeleteOwn may run after a second line has been added.
        const int firstLine = m_db->Int(wxString::Format("SELECT Max(ID) FROM TransfersDetails WHERE TransferID=%d", id));
        bool vanished = false;
        for (Action action : order)
        {
            switch (action)
            {
            case Vanish:
                other->Execute(wxString::Format("DELETE * FROM TransfersDetails WHERE ID=%d", firstLine));
                // Recorded as it happens, because an order need not contain this action; the
                // expected outcome of the save depends on it.
                vanished = true;
                break;
            case Reread:
                document->OnCommand(ID_JOURNAL_REFRESH);
                Settle();
                break;
            case Add:
                addLine(second);
                break;
            case DeleteOwn:
            {
                CAutoRecListView* list = frame->GetListView();
                for (long row = 0; row < list->GetItemCount(); ++row)
                    if (list->GetCellText(row, 0) == first)
                        list->SelectOnly(row);
                Settle();
                // The answer must be in place before the command is sent, since the question is
                // asked while the command is being handled.
                m_db->Responder().Answer(GetMessageText("rec-doc/confirm-delete-record"), ui::IDYES);
                wxCommandEvent command(wxEVT_MENU, ToWxCommandId(ID_RECORD_DELETE));
                frame->ProcessWindowEvent(command);
                Settle();
                // Makes sure that the line really went by the form's own doing; otherwise the
                // successful save expected below would prove nothing.
                ASSERT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM TransfersDetails WHERE ID=%d", firstLine)), 0);
                break;
            }
            }
        }
        ClearRecentErrorReports();
        document->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        // The reports are copied and then cleared: the refusal is expected here, and a report left
        // behind would make TearDown fail the test.
        const std::vector<ErrorReportInfo> reports = GetRecentErrorReports();
        ClearRecentErrorReports();
        // A vanished line means no header row at all, not one with fewer lines; in the other
        // orders exactly one is stored.
        EXPECT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d", id)), vanished ? 0 : 1);
        if (vanished)
        {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].errorCode, "master-rec-doc/lines-gone");
            EXPECT_EQ(m_windows.Manager().GetDocumentsVector().size(), 1u) << "the form stays open";
            // The refused invoice is still open and unsaved, so closing it asks. No gives it up,
            // and the next order starts without open documents.
            m_db->Responder().Answer(FormatMessageText("master-rec-doc/confirm-new-doc-close", document->GetTitle()),
                                     ui::IDNO);
            m_windows.Manager().CloseDocuments(true);
            Settle();
        }
        else
        {
            EXPECT_TRUE(reports.empty());
        }
        EXPECT_TRUE(m_windows.Manager().GetDocumentsVector().empty());
        // A save that was refused midway must not leave a transaction open, or the following
        // orders would run inside it on the same connection.
        EXPECT_EQ(m_db->Get().GetTransactionDepth(), 0);
    }
}

// A header changed and saved writes no line: the line the edit page happens to show keeps its
// price to the third decimal, and nobody is offered to write its price into the catalogue.
TEST_F(TransferGuiTest, SavingAChangedHeaderWritesNoLine)
{
    const int id = 2;
    // Puts the prices between two hundredths: 450.35 would become 450.354, which a page with two
    // decimals shows as 450.35. If the save wrote the page's text back, the third decimal would be
    // lost and the comparison below would show it.
    m_db->Execute("UPDATE TransfersDetails SET Price=Price+0.004 WHERE TransferID=2");
    const wxString before = StoredLines(*m_db, id);
    CSplitFrame* frame = Open("Transfer", wxString::Format("[ID]=%d", id));
    ASSERT_NE(frame, nullptr);
    auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
    ASSERT_NE(document, nullptr);
    auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
    ASSERT_NE(header, nullptr);
    // SetValue, unlike ChangeValue, sends wxEVT_TEXT, so the form takes this for typing and has a
    // changed header to save.
    Control<wxTextCtrl>(*header, "1072")->SetValue(wxString::FromUTF8("сверено"));
    m_db->Responder().ClearLog();
    document->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
    Settle();
    EXPECT_TRUE(m_windows.Manager().GetDocumentsVector().empty());
    EXPECT_TRUE(m_db->Responder().GetQuestions().empty()) << m_db->Responder().GetQuestions()[0].text;
    EXPECT_EQ(StoredLines(*m_db, id), before);
    EXPECT_EQ(m_db->Int(wxString::FromUTF8("SELECT Count(*) FROM Transfers WHERE ID=2 AND Comments='сверено'")), 1);
}

// Whatever order a line is edited in, another deleted with the form's "Удалить запись" and the
// lines read again with "Обновить журнал", the edit page shows the current line, the totals follow
// at once, and the save writes what the pages showed, each line into its own row.
TEST_F(TransferGuiTest, TheLinePageStaysOnItsLineWhateverTheOrder)
{
    const int id = 2;
    const wxString edited = wxString::FromUTF8("Т-001"), deleted = wxString::FromUTF8("Т-002");
    enum Action
    {
        Edit,
        Delete,
        Reread,
    };
    const auto name = [](Action action) { return action == Edit ? "edit" : action == Delete ? "delete" : "reread"; };
    const wxString stored = StoredLines(*m_db, id);
    // SELECT INTO makes a table holding a copy of the lines with their IDs, from which each order
    // below restores the invoice.
    m_db->Execute("SELECT * INTO KeptLines FROM TransfersDetails WHERE TransferID=2");
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Edit, Delete, Reread}))
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        // The invoice's lines as the demonstration data holds them, under their own IDs.
        m_db->Execute("DELETE FROM TransfersDetails WHERE TransferID=2");
        m_db->Execute("INSERT INTO TransfersDetails SELECT * FROM KeptLines");
        // The restored lines must match the original ones, or the order would start from what the
        // previous one left.
        ASSERT_EQ(StoredLines(*m_db, id), stored);
        CSplitFrame* frame = Open("Transfer", wxString::Format("[ID]=%d", id));
        ASSERT_NE(frame, nullptr);
        auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
        auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
        CTransferDetailPage* page = nullptr;
        // Here the page wanted is the one that edits stored lines, hence the negated condition.
        for (CRecPage* candidate : frame->GetPageView()->GetPages())
            if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate); found && !found->IsDetailPage())
                page = found;
        ASSERT_TRUE(document && header && page);
        CAutoRecListView* list = frame->GetListView();
        std::map<wxString, wxString> expected;
        {
            // The escape character is set to none, so a backslash in the data would not join two
            // lines. The text ends in a line break, which gives an empty last piece; the loop
            // skips it.
            wxArrayString rows = wxSplit(stored, '\n', '\0');
            for (const wxString& row : rows)
                if (!row.empty())
                    expected[row.BeforeFirst(' ')] = row;
        }
        const auto select = [&](const wxString& articul) {
            for (long row = 0; row < list->GetItemCount(); ++row)
                if (list->GetCellText(row, 0) == articul)
                {
                    list->SelectOnly(row);
                    Settle();
                    return;
                }
            ADD_FAILURE() << articul << " is not listed";
        };
        m_db->Responder().ClearLog();
        for (Action action : order)
        {
            switch (action)
            {
            case Edit:
                select(edited);
                page->GetQuantityCtrl()->SetValue("30");
                // Only the quantity changes: the articul and the price, the part after the last
                // space, are kept. A row "Т-001 24 450.350" becomes "Т-001 30 450.350".
                expected[edited] = edited + " 30 " + expected[edited].AfterLast(' ');
                break;
            case Delete:
            {
                select(deleted);
                m_db->Responder().Answer(GetMessageText("rec-doc/confirm-delete-record"), ui::IDYES);
                wxCommandEvent command(wxEVT_MENU, ToWxCommandId(ID_RECORD_DELETE));
                frame->ProcessWindowEvent(command);
                Settle();
                expected.erase(deleted);
                EXPECT_EQ(Control<wxTextCtrl>(*header, "1130")->GetValue(), document->GetTotalsText());
                break;
            }
            case Reread:
                document->OnCommand(ID_JOURNAL_REFRESH);
                Settle();
                break;
            }
            // Checked after each action and not just at the end: the document, the page and the
            // list must agree on the current line at every step. The selected row has to equal the
            // recordset's position, so a list left on the old row is noticed.
            db::Recordset& lines = *document->GetRecordset();
            ASSERT_FALSE(lines.IsBOF() || lines.IsEOF());
            EXPECT_EQ(page->GetShownRowKey(), GetRowKey(lines));
            EXPECT_EQ(page->GetArticulCtrl()->GetValue(), GetFieldString(lines, "ProductArticul"));
            EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{lines.GetAbsolutePosition()});
        }
        document->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_TRUE(m_windows.Manager().GetDocumentsVector().empty());
        wxString lines;
        for (const auto& [articul, line] : expected)
            lines << line << '\n';
        // The expected lines come out of the map sorted by articul, while StoredLines follows the
        // IDs, so the stored rows are sorted before the two texts are compared.
        wxArrayString storedRows = wxSplit(StoredLines(*m_db, id), '\n', '\0');
        storedRows.Sort();
        wxString sorted;
        for (const wxString& row : storedRows)
            if (!row.empty())
                sorted << row << '\n';
        EXPECT_EQ(sorted, lines);
        // The number of questions varies with the order, but only two kinds may occur: confirming
        // the deletion and ending the edit of a line.
        for (const ui::TestResponder::Question& question : m_db->Responder().GetQuestions())
            EXPECT_TRUE(question.text == GetMessageText("rec-doc/confirm-delete-record") ||
                        question.text == GetMessageText("rec-doc/confirm-end-edit-record"))
                << question.text;
    }
}

// Two workstations on one invoice line, each changing another field: this one changes the
// quantity on the edit page, the other the price (with kopecks, as the page shows it); a line is
// added on the other page and the edit saved in between, in every order. The edit stays unsaved on
// its page until it is saved, nothing is refused, and the invoice stores the quantity, the other's
// price and the added line.
TEST_F(TransferGuiTest, TwoWorkstationsChangingOtherFieldsOfALineKeepBothInEveryOrder)
{
    const int id = 2;
    const wxString edited = wxString::FromUTF8("Т-001"), added = wxString::FromUTF8("Т-003");
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    const int line = m_db->Int("SELECT ID FROM TransfersDetails WHERE TransferID=2 AND ProductArticul=" +
                               SqlTextLiteral(edited));
    // The line's price is the catalogue's: a page that shows the other's price asks whether the
    // catalogue takes it (no).
    m_db->Execute("UPDATE Products SET Norma=450.35, NormaCurrency='RUR' WHERE Articul=" + SqlTextLiteral(edited));
    // The message is a pattern, and the part before its first placeholder is the same whatever
    // values are filled in. It serves both to answer the question and to recognise it in the log.
    const wxString catalogueQuestion = GetMessageText("transfer/norma-changed").BeforeFirst('%');
    enum Action
    {
        Edit,  // the quantity becomes 30 on the edit page
        Other, // the other workstation changes the price
        Add,    // a line added on the page that adds lines
        Save,   // "Сохранить"
        Header, // a comment typed on the header form
    };
    // The names are indexed by the enum's value, so their order must follow the enumerators.
    const auto name = [](Action action) {
        const char* const names[] = {"edit", "other", "add", "save", "header"};
        return names[action];
    };
    // Every order of the line's edit, the other's change, an added line and a save, and of the
    // edit, the other's change and a save beside a change of the header.
    std::vector<std::vector<Action>> orders = testsupport::EveryOrder<Action>({Edit, Other, Add, Save});
    // From the second set only the orders with all four actions are kept; shorter ones are left
    // out.
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Edit, Other, Save, Header}))
        if (order.size() == 4)
            orders.push_back(order);
    for (const std::vector<Action>& order : orders)
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        // Removes what an earlier order added but keeps the edited row itself, since its ID was
        // read once and is used by all the orders.
        m_db->Execute(wxString::Format("DELETE FROM TransfersDetails WHERE TransferID=2 AND ID<>%d", line));
        m_db->Execute(wxString::Format("UPDATE TransfersDetails SET Quantity=24, UnitQuantity=24, Price=450.35 "
                                       "WHERE ID=%d",
                                       line));
        m_db->Execute(wxString::Format("UPDATE Transfers SET Comments=Null WHERE ID=%d", id));
        CSplitFrame* frame = Open("Transfer", wxString::Format("[ID]=%d", id));
        ASSERT_NE(frame, nullptr);
        auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
        CTransferDetailPage* editPage = nullptr;
        CTransferDetailPage* addPage = nullptr;
        for (CRecPage* candidate : frame->GetPageView()->GetPages())
            if (auto* found = dynamic_cast<CTransferDetailPage*>(candidate))
                (found->IsDetailPage() ? addPage : editPage) = found;
        ASSERT_TRUE(document && editPage && addPage);
        CAutoRecListView* list = frame->GetListView();
        m_db->Responder().ClearLog();
        // A standing answer, because the question may come up several times in one order. No also
        // keeps the catalogue price at 450.35 for the orders that follow.
        m_db->Responder().AnswerAlways(catalogueQuestion, ui::IDNO);
        // What IsModified is expected to return: set by an edit, cleared by an explicit save and
        // by adding a line, which stores the edit first.
        bool unsaved = false;
        for (Action action : order)
        {
            switch (action)
            {
            case Edit:
                for (long row = 0; row < list->GetItemCount(); ++row)
                    if (list->GetCellText(row, 0) == edited)
                        list->SelectOnly(row);
                Settle();
                ASSERT_EQ(editPage->GetShownRowKey(), line);
                editPage->GetQuantityCtrl()->SetValue("30");
                unsaved = true;
                break;
            case Other:
                // Goes straight to the table through the other connection. The open form still
                // holds the old price, so a save that wrote the whole row would put 450.35 back.
                other->Execute(wxString::Format("UPDATE TransfersDetails SET Price=455.5 WHERE ID=%d", line));
                break;
            case Add:
            {
                addPage->GetArticulCtrl()->ChangeValue(added);
                wxFocusEvent left(wxEVT_KILL_FOCUS, addPage->GetArticulCtrl()->GetId());
                left.SetEventObject(addPage->GetArticulCtrl());
                addPage->GetArticulCtrl()->GetEventHandler()->ProcessEvent(left);
                Settle();
                addPage->GetQuantityCtrl()->ChangeValue("5");
                addPage->OnAddDetail();
                Settle();
                // The unsaved edit was asked about first, and saved.
                unsaved = false;
                break;
            }
            case Save:
                document->OnCommand(ID_RECORD_SAVE);
                Settle();
                unsaved = false;
                break;
            case Header:
                // The flag is left as it is: typing in the header is not expected to change what
                // IsModified says about the line.
                dynamic_cast<wxTextCtrl*>(frame->FindWindow(XRCID("1072")))->SetValue("header");
                Settle();
                break;
            }
            EXPECT_EQ(document->IsModified(), unsaved) << name(action);
        }
        document->OnCommand(ID_MASTER_SAVE_AND_CLOSE);
        Settle();
        EXPECT_TRUE(m_windows.Manager().GetDocumentsVector().empty()) << "closed";
        for (const ui::TestResponder::Question& question : m_db->Responder().GetQuestions())
            EXPECT_TRUE(question.text == GetMessageText("rec-doc/confirm-end-edit-record") ||
                        question.text.StartsWith(catalogueQuestion))
                << question.text;
        const bool quantity = std::count(order.begin(), order.end(), Edit) > 0;
        const bool price = std::count(order.begin(), order.end(), Other) > 0;
        // With Edit and Other in the order the line reads "Т-001 30 455.500"; without both it
        // stays "Т-001 24 450.350". The added line follows it because StoredLines sorts by ID and
        // the new row has the later one.
        EXPECT_EQ(StoredLines(*m_db, id),
                  edited + (quantity ? " 30 " : " 24 ") + (price ? "455.500" : "450.350") + "\n" +
                      (std::count(order.begin(), order.end(), Add) ? added + " 5 600.000\n" : ""));
        EXPECT_EQ(m_db->Int(wxString::Format("SELECT Count(*) FROM Transfers WHERE ID=%d AND Comments='header'", id)),
                  std::count(order.begin(), order.end(), Header) ? 1 : 0);
    }
}

TEST_F(TransferGuiTest, TheReadOnlyFormShowsAnInvoiceAndChangesNothing)
{
    // Picks a finished invoice that has lines, leaving out drafts and stocktaking documents, so
    // that the list checked below cannot be rightly empty.
    const int id = m_db->Int("SELECT TOP 1 t.ID FROM Transfers t WHERE t.IsDraft=False AND t.IsStocktaking=False AND "
                             "EXISTS (SELECT * FROM TransfersDetails d WHERE d.TransferID=t.ID) ORDER BY t.ID");
    ASSERT_GT(id, 0);
    // The whole table is kept and not just the invoice's own products, so a change to any balance
    // would be noticed.
    const auto before = Balances();
    CSplitFrame* frame = Open("Transfer_ro", wxString::Format("[ID]=%d", id));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetRowCount(), 2);
    auto* header = dynamic_cast<CTransferView*>(frame->GetPane(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Control<wxTextCtrl>(*header, "1015")->GetValue(), IntToText(id));
    EXPECT_FALSE(Control<CDaoComboBox>(*header, "1133")->IsEnabled());
    EXPECT_GT(frame->GetListView()->GetItemCount(), 0);
    // No line can be added here: the form menu's "Добавить запись" is off.
    auto* document = dynamic_cast<CTransferDoc*>(frame->GetDocument());
    ASSERT_NE(document, nullptr);
    bool handled = false;
    EXPECT_FALSE(document->IsCommandEnabled(ID_RECORD_ALT_NEW, handled));
    // Compared once with the form open and again after it has closed, so a write made on opening
    // can be told from one made on closing.
    EXPECT_EQ(Balances(), before);
    m_db->Responder().AnswerAlways("", ui::IDNO);
    // Closed without force, so the document goes through its usual checks for unsaved changes; a
    // question, if one came, is answered No.
    m_windows.Manager().CloseDocuments(false);
    Settle();
    EXPECT_EQ(Balances(), before);
}

} // namespace
