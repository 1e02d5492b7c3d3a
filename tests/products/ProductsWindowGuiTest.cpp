// The products window on a real display (Xvfb) and the demonstration data, opened through the
// template the program registers: it opens with the groups and an empty list; a label click lists
// a group with its subgroups, a Ctrl-click the union, and a click on the only marked label all
// products; moving the tree's current item lists that group; a price edited on the card is saved;
// placement and splitters come back after the window is reopened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "CatalogueDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MainFrame.h"
#include "products/GoodsTreeView.h"
#include "products/ProductChoiceDlg.h"
#include "products/ProductsSet.h"
#include "products/ProductPage.h"
#include "products/ProductsDoc.h"
#include "products/ProductsFrame.h"
#include "products/ProductsProgram.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

// The anonymous namespace gives this name internal linkage, so another test file linked into the
// same program can define its own g_app and U without a clash.
const auto* const g_app = testsupport::AddWxTestApp("products_window_gui_test", testsupport::Resources::all);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

using testsupport::Settle;

// Returns the first page that is a CProductPage or derives from it, so a test's own subclass of
// the card is found too. The result is null when there is no such page, which callers assert
// against before using it.
CProductPage* FindCard(CProductsFrame& frame)
{
    for (CRecPage* page : frame.GetPageView()->GetPages())
        if (auto* card = dynamic_cast<CProductPage*>(page))
            return card;
    return nullptr;
}

class ProductsWindowGuiTest : public ::testing::Test
{
protected:
    // The order matters: the database must exist before the windows start, because they are given
    // its responder, and the templates are registered with the manager of the harness that has
    // just been started. The frame is passed as a lambda, so it is looked up when needed and not
    // fixed at registration.
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<CatalogueDatabase>(CatalogueDatabase::Kind::Demonstration);
        InstallRecordViewHooks();
        m_windows.Start(wxSize(1100, 800), m_db->Responder());
        RegisterProductsTemplates(m_windows.Manager(), [] { return nullptr; },
                                  [this]() -> wxWindow* { return m_windows.Frame(); });
    }

    // Runs even when SetUp failed. The windows are stopped while the database they work on still
    // exists. The hooks are put back to defaults because they are set through a global function
    // and would otherwise carry over into the next test; the articul test installs one that refers
    // to its own local variables.
    void TearDown() override
    {
        testsupport::FailOnErrorReports();
        m_windows.Stop();
        SetProductsWindowHooks(ProductsWindowHooks());
        m_db.reset();
    }

    CProductsFrame* OpenWindow()
    {
        // Gives null both when no window opened and when the frame is of another type, so each
        // test asserts on it first.
        return dynamic_cast<CProductsFrame*>(m_windows.OpenRecordDocument("Products"));
    }

    // The group and every group below it.
    std::set<int> Subtree(int group)
    {
        // Rows come in no stated order, so a child may be read before its parent, and the table is
        // reread until a pass adds nothing. With rows (3, parent 2) and (2, parent 1), starting
        // from 1, the first pass skips 3 and adds 2, the second adds 3, and the third ends the
        // loop. Since insert reports only new members, even parents that formed a ring could not
        // keep it going.
        std::set<int> groups{group};
        for (bool grown = true; grown;)
        {
            grown = false;
            std::unique_ptr<db::Recordset> rows =
                OpenSqlRecordset(db::Recordset::OpenType::Snapshot, "SELECT [ID], [ParentID] FROM [ProductGroups]");
            // If the query gives no recordset the loop does not run, and the result is just the
            // starting group.
            for (; rows && !rows->IsEOF(); rows->MoveNext())
                if (groups.count(GetFieldInt(*rows, "ParentID")) && groups.insert(GetFieldInt(*rows, "ID")).second)
                    grown = true;
        }
        return groups;
    }

    long CountProducts(const std::set<int>& groups)
    {
        long count = 0;
        // A product row has one GroupID and the set holds each group once, so adding up the counts
        // cannot count a product twice.
        for (const int group : groups)
            count += m_db->Int("SELECT Count(*) FROM [Products] WHERE [GroupID]=" + IntToText(group));
        return count;
    }

    // Declared before the harness, so that it is destroyed after it; members go in reverse order
    // of declaration. TearDown keeps the same order explicitly.
    std::unique_ptr<CatalogueDatabase> m_db;
    testsupport::MainFrameHarness m_windows;
};

TEST_F(ProductsWindowGuiTest, GroupsAreMarkedAndSelectedToListTheirProducts)
{
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CGoodsTreeView* tree = frame->GetTree();
    CAutoRecListView* list = frame->GetListView();
    EXPECT_EQ(list->GetRowCount(), 0) << "nothing until a group is chosen";
    // The identifiers are looked up by name, so the test does not depend on the numbers the
    // demonstration data happens to use.
    const int services = m_db->Int(U("SELECT [ID] FROM [ProductGroups] WHERE [Name]='Услуги'"));
    const int goods = m_db->Int(U("SELECT [ID] FROM [ProductGroups] WHERE [Name]='Товары'"));
    const wxTreeItemId servicesItem = tree->FindItemByID(services);
    const wxTreeItemId goodsItem = tree->FindItemByID(goods);
    ASSERT_TRUE(servicesItem.IsOk());
    ASSERT_TRUE(goodsItem.IsOk());

    ASSERT_TRUE(tree->ClickLabel(servicesItem, false));
    Settle();
    const long servicesCount = CountProducts(Subtree(services));
    // The list was empty before the click. If the group had no products, the comparison of counts
    // below would pass even though nothing had been listed.
    EXPECT_GT(servicesCount, 0);
    EXPECT_EQ(list->GetRowCount(), servicesCount) << "the group with its subgroups";
    const std::set<int> goodsGroups = Subtree(goods);
    ASSERT_TRUE(tree->ClickLabel(goodsItem, false));
    Settle();
    EXPECT_EQ(list->GetRowCount(), CountProducts(goodsGroups)) << "without Ctrl the mark moves";
    // This is the second plain click on the same label. As it is the only one marked, the click
    // takes the mark away, and with no marks left the list is no longer restricted by group.
    ASSERT_TRUE(tree->ClickLabel(goodsItem, false));
    Settle();
    EXPECT_TRUE(tree->GetShownMarked().empty());
    EXPECT_EQ(list->GetRowCount(), m_db->Int("SELECT Count(*) FROM [Products]")) << "the only mark removed lists all";
    // The marks were just emptied, so they are built up again: a plain click for the first group,
    // then a click with the Ctrl argument true for the second.
    ASSERT_TRUE(tree->ClickLabel(servicesItem, false));
    ASSERT_TRUE(tree->ClickLabel(goodsItem, true));
    Settle();
    // Joined as sets, so a group that belonged to both subtrees would still be counted once.
    std::set<int> both = Subtree(services);
    both.insert(goodsGroups.begin(), goodsGroups.end());
    EXPECT_EQ(list->GetRowCount(), CountProducts(both)) << "Ctrl adds a group";
    EXPECT_EQ(tree->GetShownMarked().size(), 2u);

    // This moves the current item instead of clicking a label. Two groups are marked at this
    // point, yet the list must narrow to the current item's group alone.
    tree->SelectItem(servicesItem);
    Settle();
    EXPECT_EQ(list->GetRowCount(), servicesCount) << "the current item lists its group";
    auto* doc = dynamic_cast<CProductsDoc*>(frame->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetCurrentGroup(), services);

    // With unsaved changes the end-of-edit question comes first; Cancel keeps the group.
    doc->SetModifiedFlag(true);
    // The reply has to be queued before SelectItem, because the question is asked in the course of
    // the selection change.
    m_db->Responder().Answer("", ui::IDCANCEL);
    tree->SelectItem(goodsItem);
    Settle();
    // After Cancel the tree, the document and the list must all still agree on the old group; a
    // tree left on the new item would show one group beside the products of another.
    EXPECT_EQ(tree->GetSelection(), servicesItem);
    EXPECT_EQ(doc->GetCurrentGroup(), services);
    EXPECT_EQ(list->GetRowCount(), servicesCount);
    m_db->Responder().Answer("", ui::IDCANCEL);
    // A label click meets the same question, and its false result tells the caller that the click
    // was not carried out.
    EXPECT_FALSE(tree->ClickLabel(goodsItem, false));
    EXPECT_EQ(list->GetRowCount(), servicesCount);
    // Proves that both questions were really asked. Without this check, an unchanged list could
    // also mean that the clicks had simply done nothing.
    EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
    // The flag was set by hand with nothing edited. It is cleared so that closing the window in
    // TearDown does not meet an end-of-edit question for which no answer is queued.
    doc->SetModifiedFlag(false);
}

TEST_F(ProductsWindowGuiTest, AWindowOpenedOnAProductShowsItInItsGroup)
{
    // A link opens the window and then seeks the product, as the form opener does.
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CProductsDoc*>(frame->GetDocument());
    ASSERT_NE(doc, nullptr);
    const wxString articul = m_db->Text(U("SELECT TOP 1 [Articul] FROM [Products] ORDER BY [Articul] DESC"));
    const int group = m_db->Int("SELECT [GroupID] FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul));
    // No group has been chosen yet, so the list is empty. The search therefore has to move the
    // document to the product's group as well as find the row.
    ASSERT_TRUE(doc->FindRecord("[Articul]=" + SqlTextLiteral(articul)));
    Settle();
    EXPECT_EQ(doc->GetCurrentGroup(), group);
    EXPECT_EQ(frame->GetTree()->GetSelection(), frame->GetTree()->FindItemByID(group));
    // The whole group with its subgroups is listed, not just the product sought; the recordset's
    // position, checked next, is what singles the product out.
    EXPECT_EQ(frame->GetListView()->GetRowCount(), CountProducts(Subtree(group)));
    EXPECT_EQ(GetFieldString(*doc->GetRecordset(), "Articul"), articul);
}

TEST_F(ProductsWindowGuiTest, APriceEditedOnTheCardIsSaved)
{
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CGoodsTreeView* tree = frame->GetTree();
    const int services = m_db->Int(U("SELECT [ID] FROM [ProductGroups] WHERE [Name]='Услуги'"));
    ASSERT_TRUE(tree->ClickLabel(tree->FindItemByID(services), false));
    Settle();
    CProductPage* card = FindCard(*frame);
    ASSERT_NE(card, nullptr);
    CRecordsetDoc* doc = frame->GetDocument();
    // Takes whichever product is current once the group is listed, and uses its articul as the key
    // for the statements that follow.
    const wxString articul = GetFieldString(*doc->GetRecordset(), "Articul");
    ASSERT_FALSE(articul.empty());
    // A duration and a unit that the lists do not offer stay as stored.
    m_db->Execute("UPDATE [Products] SET [Duration]=#00:50:00#, [MeasureUnit]='old unit' WHERE [Articul]=" +
                  SqlTextLiteral(articul));
    // The UPDATE went straight to the database, past the open document. Cancelling the edit comes
    // before the price is typed so that the card starts from the row as now stored, with the
    // unlisted unit and duration.
    doc->OnCommand(ID_RECORD_CANCEL_EDIT);
    Settle();
    // The quoted number matters: FindWindow with a string searches by window name, whereas a plain
    // integer would select the overload that searches by window ID.
    dynamic_cast<wxTextCtrl*>(card->FindWindow("1057"))->SetValue("777.5");
    Settle();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnCommand(ID_RECORD_SAVE));
    Settle();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_DOUBLE_EQ(m_db->Double("SELECT [Price] FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul)), 777.5);
    // In Format the minutes are written nn, so a duration of fifty minutes reads "00:50". Only the
    // price was edited, so this shows that saving the card did not overwrite the duration.
    EXPECT_EQ(m_db->Text("SELECT Format([Duration], 'hh:nn') FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul)),
              "00:50");
    EXPECT_EQ(m_db->Text("SELECT [MeasureUnit] FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul)), "old unit");

    // A scanned code replaces the barcode and marks the record modified.
    card->OnScannedCode("4600000000017");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(card->FindWindow("1316"))->GetValue(), "4600000000017");
    EXPECT_TRUE(doc->IsModified());
    // Drops the scanned barcode, so the record is not left modified when the window closes.
    doc->OnCommand(ID_RECORD_CANCEL_EDIT);
    Settle();
}

// The check that nothing names a changed articul is made again inside the save's transaction: a
// sale written on another workstation after the card's own check keeps the articul it names, the
// card keeps what was entered, and the user is told why once the transaction is over. With no such
// sale the articul changes.
TEST_F(ProductsWindowGuiTest, AnArticulSoldMeanwhileIsNotChanged)
{
    // The program's card, with another workstation's sale coming in between its check and its write.
    class MeanwhileCard : public CProductPage
    {
    public:
        MeanwhileCard(wxWindow* parent, CRecordsetDoc* document, std::function<void()> meanwhile)
            : CProductPage(parent, document), m_meanwhile(std::move(meanwhile))
        {
        }
        // The base check runs first and its result is kept, then the sale is inserted, then the
        // earlier result is returned. With the callback ahead of the check, the card itself would
        // see the sale, and the second check inside the transaction would not be exercised.
        bool Validate(db::Recordset& recordset) override
        {
            const bool accepted = CProductPage::Validate(recordset);
            m_meanwhile();
            return accepted;
        }

    private:
        std::function<void()> m_meanwhile;
    };
    // The message boxes and the transactions open while each was shown.
    class WatchingResponder : public ui::TestResponder
    {
    public:
        explicit WatchingResponder(db::Database& database) : m_database(database) {}
        int MessageBox(const wxString& text, const wxString& caption, long style) override
        {
            // The depth is read at the moment the message appears, since afterwards it could no
            // longer be told whether a transaction was open. The call then goes on to the base
            // class, which records the question and supplies the answer.
            depths.push_back(m_database.GetTransactionDepth());
            return TestResponder::MessageBox(text, caption, style);
        }
        std::vector<int> depths;

    private:
        db::Database& m_database;
    };
    wxString soldArticul;
    // Starts from the hooks already installed and replaces only addPages, leaving the others as
    // they were.
    ProductsWindowHooks hooks = GetProductsWindowHooks();
    // soldArticul is captured by reference, so the loop below can decide before each save whether
    // a sale arrives. While it is empty the callback inserts nothing.
    hooks.addPages = [&soldArticul, this](CProductsDoc& doc, wxBookCtrlBase* sheet, bool) {
        sheet->AddPage(new MeanwhileCard(sheet, &doc,
                                         [&soldArticul, this] {
                                             if (!soldArticul.empty())
                                                 m_db->Execute("INSERT INTO [Sales] ([ProductArticul]) VALUES (" +
                                                               SqlTextLiteral(soldArticul) + ")");
                                         }),
                       U("Товар/услуга"));
    };
    // Installed before OpenWindow, because the pages are created as the window opens.
    SetProductsWindowHooks(hooks);
    const int goods = m_db->Int(U("SELECT [ID] FROM [ProductGroups] WHERE [Name]='Товары'"));
    m_db->Execute(wxString::Format("INSERT INTO [Products] ([Articul], [Name], [TypeID], [GroupID]) "
                                   "VALUES ('T-1', 'x', 10, %d)", goods));
    // The row is addressed by its ID because the articul is the very value that may change. The
    // text is built once, while 'T-1' still exists, and is run again after each save.
    const wxString stored = "SELECT [Articul] FROM [Products] WHERE [ID]=" +
                            IntToText(m_db->Int("SELECT [ID] FROM [Products] WHERE [Articul]='T-1'"));
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* doc = frame->GetDocument();
    ASSERT_TRUE(frame->GetTree()->ClickLabel(frame->GetTree()->FindItemByID(goods), false));
    Settle();
    // The order of the cases matters. The refused save leaves 'T-1' in place for the second case;
    // the accepted one renames it to 'T-2', after which the search for 'T-1' at the top of the
    // loop would fail.
    const struct
    {
        const char* name;
        bool soldMeanwhile;
        const char* stored; // the articul stored after the save
    } cases[] = {
        {"sold meanwhile", true, "T-1"},
        {"named nowhere", false, "T-2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the sale inserted by the first case. If it stayed, the articul would still be in
        // use and the second case would be refused too.
        m_db->Execute("DELETE FROM [Sales] WHERE [ProductArticul]='T-1'");
        ASSERT_TRUE(doc->FindRecord("[Articul]='T-1'"));
        Settle();
        CProductPage* card = FindCard(*frame);
        ASSERT_NE(card, nullptr);
        dynamic_cast<wxTextCtrl*>(card->FindWindow("1054"))->SetValue("T-2");
        Settle();
        soldArticul = c.soldMeanwhile ? "T-1" : "";
        WatchingResponder watching(m_db->Get());
        {
            // The inner block limits the replacement of the host to the save. The scoped object is
            // gone before the responder it refers to, and the later steps run with the usual
            // responder again.
            ui::ScopedHost host(watching);
            // True means that the command was handled, not that the record was stored: it is
            // expected in the refused case as well, so the stored articul is checked separately.
            ASSERT_TRUE(doc->OnCommand(ID_RECORD_SAVE));
            Settle();
        }
        // Later validations by the same card must not insert another sale.
        soldArticul.clear();
        EXPECT_EQ(m_db->Text(stored), c.stored);
        if (c.soldMeanwhile)
        {
            const auto questions = watching.GetQuestions();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].text, MessageText("products/articul-in-use"));
            // One entry means one message, and zero means that no transaction was open when it was
            // shown. A message box inside the transaction would hold it open until the user
            // replied.
            EXPECT_EQ(watching.depths, std::vector<int>{0}) << "told once the transaction is over";
            EXPECT_TRUE(doc->IsModified()) << "the card keeps what was entered";
            EXPECT_EQ(dynamic_cast<wxTextCtrl*>(card->FindWindow("1054"))->GetValue(), "T-2");
            // Discards the 'T-2' still standing on the card, so that the next round's search does
            // not start with unsaved changes.
            doc->OnCommand(ID_RECORD_CANCEL_EDIT);
            Settle();
        }
        else
        {
            EXPECT_TRUE(watching.GetQuestions().empty());
            EXPECT_FALSE(doc->IsModified());
        }
    }
}

TEST_F(ProductsWindowGuiTest, AUserWithoutTheNormRightKeepsTheStoredNormAndGetsTheDefaultCurrency)
{
    // The new role is given a right to the Products object and no other. Everything is in place
    // before the login, and the login comes before the window opens.
    m_db->Execute("INSERT INTO [Users] ([Login], [Password], [Name]) VALUES ('desk', Null, 'Desk')");
    m_db->Execute("INSERT INTO [UsersRoles] ([Login], [RoleSysName]) VALUES ('desk', 'desk')");
    m_db->Execute("INSERT INTO [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]) VALUES ('desk', 'Products')");
    m_db->LogInAs("desk");
    const wxString articul = m_db->Text(U("SELECT TOP 1 [Articul] FROM [Products] WHERE [Norma]>0 ORDER BY [Articul]"));
    ASSERT_FALSE(articul.empty());
    // Sets known values: 12.5 must survive the save unchanged, while the Null currency must be
    // filled in by it.
    m_db->Execute("UPDATE [Products] SET [Norma]=12.5, [NormaCurrency]=Null WHERE [Articul]=" + SqlTextLiteral(articul));
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* doc = frame->GetDocument();
    const int group = m_db->Int("SELECT [GroupID] FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul));
    ASSERT_TRUE(frame->GetTree()->ClickLabel(frame->GetTree()->FindItemByID(group), false));
    Settle();
    ASSERT_TRUE(doc->FindRecord("[Articul]=" + SqlTextLiteral(articul)));
    Settle();
    CProductPage* card = FindCard(*frame);
    ASSERT_NE(card, nullptr);
    // The control still exists and can be found by name; it is merely not shown. The save
    // therefore has to keep the norm although the user cannot see it.
    EXPECT_FALSE(card->FindWindow("1062")->IsShown()) << "the norm is hidden";
    // An edit to an unrelated field gives the save something to write without touching the norm.
    dynamic_cast<wxTextCtrl*>(card->FindWindow("1055"))->SetValue(U("Новое имя"));
    Settle();
    ASSERT_TRUE(doc->OnCommand(ID_RECORD_SAVE));
    Settle();
    // Begins with a space because it is appended directly to each column list. It can still find
    // the row by articul, as only the name was changed.
    const wxString where = " FROM [Products] WHERE [Articul]=" + SqlTextLiteral(articul);
    EXPECT_EQ(m_db->Text("SELECT [Name]" + where), U("Новое имя"));
    EXPECT_DOUBLE_EQ(m_db->Double("SELECT [Norma]" + where), 12.5);
    EXPECT_EQ(m_db->Text("SELECT [NormaCurrency]" + where), "RUR");
}

TEST_F(ProductsWindowGuiTest, TheChoiceGivesTheTopmostSelectedArticul)
{
    CProductsSet products(m_db->Get());
    // The asterisk is the wildcard of this SQL dialect, so the pattern takes the articuls that
    // begin with 'У-00'. The sort order fixes which articul each list row holds: 'У-001' at row 0,
    // 'У-002' at row 1.
    products.Open(db::Recordset::OpenType::Dynaset, U("SELECT * FROM [ProductsQuery] WHERE [Articul] LIKE 'У-00*' ORDER BY [Articul]"));
    // Leaves the recordset on its last row, so that finding 'У-001' at the top proves that the
    // dialog goes back to the first row by itself.
    products.MoveLast();
    {
        CProductChoiceDlg dialog(products, m_windows.Frame());
        ASSERT_GE(dialog.GetList()->GetItemCount(), 3);
        EXPECT_EQ(dialog.GetList()->GetItemText(0, 0), U("У-001")) << "listed from the first row";
        EXPECT_EQ(dialog.GetList()->GetItemText(0, 2), "1500.00");
        m_db->Responder().AnswerDialog("IDD_PRODUCT_CHOICE", wxID_OK, [](wxDialog& shown) {
            auto* list = dynamic_cast<wxListCtrl*>(shown.FindWindow("1078"));
            // Row 2 is selected before row 1 so that the two possible rules give different
            // answers: the expected 'У-002' is row 1, the topmost one, not the one selected first.
            for (long item : {2L, 1L})
                list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        });
        EXPECT_EQ(dialog.DoModal(), wxID_OK);
        EXPECT_EQ(dialog.GetArticul(), U("У-002"));
    }
    // Uses the same recordset, which the first dialog has read to its end. Standing on the last
    // row still led to a full list; standing past it gives an empty one.
    CProductChoiceDlg none(products, m_windows.Frame());
    EXPECT_EQ(none.GetList()->GetItemCount(), 0) << "a recordset at its end lists nothing";
    // OK is accepted with nothing to select, so a caller has to be ready for an empty articul.
    m_db->Responder().AnswerDialog("IDD_PRODUCT_CHOICE", wxID_OK);
    EXPECT_EQ(none.DoModal(), wxID_OK);
    EXPECT_TRUE(none.GetArticul().empty());
}

TEST_F(ProductsWindowGuiTest, PlacementAndSplittersComeBackAfterReopening)
{
    CProductsFrame* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    frame->GetSplitter()->SetSashPosition(210);
    frame->GetInnerSplitter()->SetSashPosition(333);
    Settle();
    frame->SavePosition();
    // The positions are read back instead of being compared with 210 and 333, because a splitter
    // may adjust a requested position to fit its window and minimum pane sizes.
    const int rows = frame->GetSplitter()->GetSashPosition();
    const int columns = frame->GetInnerSplitter()->GetSashPosition();
    // Closing the documents takes their windows along, so the old frame pointer must not be used
    // afterwards; it is assigned again from the reopened window.
    m_windows.Manager().CloseDocuments(true);
    Settle();
    frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    Settle();
    EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), rows);
    EXPECT_EQ(frame->GetInnerSplitter()->GetSashPosition(), columns);
}

} // namespace
