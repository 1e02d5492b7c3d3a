// The catalogue's pieces that need a display (Xvfb): the scanned code handed to the product card
// only while the card is the editor's active page, the dialogs that add and delete measure units
// on a page's unit combo boxes, and the stock balance written into a rich text control.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "CatalogueDatabase.h"
#include "app/DaoComboBox.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "products/MeasureUnitDialogs.h"
#include "products/ProductsDoc.h"
#include "products/StockBalanceText.h"
#include "records/AutoChoiceDlg.h"
#include "records/RecListView.h"
#include "tests/support/WxTestApp.h"

namespace {

// The pointer is not read again here. It exists so that its initialiser makes the call while the
// program's static objects are set up, ahead of the test bodies.
const auto* const g_app = testsupport::AddWxTestApp("products_gui_test", testsupport::Resources::all);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Serves as both a window that a notebook can hold and a target for scanned codes. It keeps the
// codes in order of arrival, so a test can check which calls reached the page as well as how many.
class CardPage : public wxPanel, public CProductCardScanTarget
{
public:
    explicit CardPage(wxWindow* parent) : wxPanel(parent) {}
    void OnScannedCode(const wxString& code) override { codes.push_back(code); }
    std::vector<wxString> codes;
};

class ProductsGuiTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so without a display no test
    // goes on to create windows.
    void SetUp() override { ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run"; }

    CatalogueDatabase base;
};

TEST_F(ProductsGuiTest, AScannedCodeReachesTheProductCardOnlyWhileItIsTheActivePage)
{
    CProductsDoc doc;
    doc.SetTemplateNames("Products", U("Журнал товаров"));
    ASSERT_TRUE(doc.OnNewDocument());
    // Asked before AddPages has given the document a notebook, so there is no active page to look
    // at.
    EXPECT_FALSE(doc.OnScannerEvent("4600000000017")) << "without an editor nothing takes it";

    auto* frame = new wxFrame(testsupport::MainTestFrame(), wxID_ANY, "editor");
    auto* sheet = new wxNotebook(frame, wxID_ANY);
    auto* card = new CardPage(sheet);
    sheet->AddPage(card, U("Товар"));
    // A plain panel does not implement CProductCardScanTarget, so selecting it later gives the
    // document an active page that cannot take a code.
    sheet->AddPage(new wxPanel(sheet), U("Набор"));
    doc.AddPages(sheet);
    sheet->SetSelection(0);
    // The card takes any code; the event still goes on, so that the scanner is armed again.
    EXPECT_FALSE(doc.OnScannerEvent("4600000000017"));
    EXPECT_FALSE(doc.OnScannerEvent("*x*"));
    sheet->SetSelection(1);
    // The result is false whether or not a page took the code, so only the recorded list below can
    // tell the two cases apart.
    EXPECT_FALSE(doc.OnScannerEvent("123"));
    EXPECT_EQ(card->codes, (std::vector<wxString>{"4600000000017", "*x*"}));
    // The card is a child of the frame and is deleted with it, so its codes have to be compared
    // before this call.
    frame->Destroy();
}

TEST_F(ProductsGuiTest, UnitsAreAddedAndDeletedThroughTheirDialogsOnThePagesCombos)
{
    base.Execute("INSERT INTO [Units] ([Code]) VALUES ('шт')");
    base.Execute("INSERT INTO [Units] ([Code]) VALUES ('кор')");
    base.Execute("INSERT INTO [Products] ([Articul], [Name], [TypeID], [MeasureUnit]) VALUES ('К-1', 'Крем', 10, 'шт')");
    // The query puts Code first, which is column 0 counting from zero. Ordering by ID puts 'шт',
    // inserted first, at the top of the choice; the check for row 0 below relies on that.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"MeasureUnitsChoiceQuery", "SELECT [Code], [ID] FROM [Units]"},
             {"MeasureUnitsChoiceKeyCol", "0"},
             {"MeasureUnitsChoiceColFieldNames", "Code"},
             {"MeasureUnitsChoiceOrderField", "ID"}})
        base.Execute(MakeSql("INSERT INTO [Options] ([Name], [Value]) VALUES ({0}, {1})", SqlTextLiteral(name),
                             SqlTextLiteral(value)));
    wxFrame* parent = testsupport::MainTestFrame();
    auto* page = new wxPanel(parent);
    auto* source = new CDaoComboBox(page, wxID_ANY);
    auto* dest = new CDaoComboBox(page, wxID_ANY);
    const std::vector<CDaoComboBox*> combos{source, dest};
    for (CDaoComboBox* combo : combos)
    {
        combo->Init(&base.Get(), false);
        combo->Fill("SELECT [Code] FROM [Units] ORDER BY [ID]");
    }

    ui::TestResponder& responder = base.Responder();
    // The answer is queued first because RunAddMeasureUnit returns only after its dialog has
    // closed. The lambda works on the shown dialog, so the text is in the control when OK is
    // applied.
    responder.AnswerDialog("IDD_ENTER_DIALOG", wxID_OK, [](wxDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), MessageText("dlg/measure-units-new"));
        XRCCTRL(dialog, "IDC_VALUE", wxTextCtrl)->SetValue(U("пач"));
    });
    RunAddMeasureUnit(parent, {source, dest});
    for (CDaoComboBox* combo : combos)
    {
        // Two units inserted at the start plus 'пач' make three. Both combos must have been
        // refilled, and both now select the new unit.
        EXPECT_EQ(combo->GetCount(), 3u);
        EXPECT_EQ(combo->GetSelectedTextKey(), U("пач"));
    }
    // A code that exists is only selected; Cancel adds nothing.
    dest->SelectByTextKey(U("шт"));
    responder.AnswerDialog("IDD_ENTER_DIALOG", wxID_OK, [](wxDialog& dialog) {
        XRCCTRL(dialog, "IDC_VALUE", wxTextCtrl)->SetValue(U("кор"));
    });
    RunAddMeasureUnit(parent, {source, dest});
    // The log has not been cleared since the start, so a single entry also shows that the first,
    // successful addition reported nothing.
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("common/name-already-exists")});
    EXPECT_EQ(dest->GetSelectedTextKey(), U("кор"));
    responder.AnswerDialog("IDD_ENTER_DIALOG", wxID_CANCEL);
    RunAddMeasureUnit(parent, {source, dest});
    // Still the two inserted units and 'пач': neither the repeated 'кор' nor the cancelled dialog
    // added a row.
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Units"), 3);

    // The choice opens on the destination's unit; a product's own unit is refused, another goes.
    dest->SelectByTextKey(U("шт"));
    // Removes the message about the existing name, so that the comparison after the deletion sees
    // only what the deletion reports.
    responder.ClearLog();
    responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK, [](wxDialog& dialog) {
        auto& choice = dynamic_cast<CAutoChoiceDlg&>(dialog);
        EXPECT_EQ(choice.GetTitle(), MessageText("dlg/choose-measure-units-delete"));
        // The lambda only looks and does not change the selection, so OK applies to the
        // preselected 'шт', the unit that product 'К-1' uses.
        EXPECT_EQ(choice.GetListView()->GetFirstSelected(), 0);
    });
    RunDeleteMeasureUnit(parent, dest, {source, dest});
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("products/cannot-delete-measure-units-linked")});
    dest->SelectByTextKey(U("пач"));
    // No lambda is needed: the choice opens on 'пач', just selected in the destination combo and
    // used by no product.
    responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK);
    RunDeleteMeasureUnit(parent, dest, {source, dest});
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Units WHERE Code='пач'"), 0);
    EXPECT_EQ(source->GetCount(), 2u);
    EXPECT_EQ(dest->GetCount(), 2u);
    page->Destroy();
}

TEST_F(ProductsGuiTest, TheBalanceAtThePlaceIsBoldAndColouredByItsSign)
{
    base.Execute("INSERT INTO [Products] ([Articul], [Name], [TypeID], [MeasureUnit]) VALUES ('К-1', 'Крем', 10, 'шт')");
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('К-1', 1, 3)");
    base.Execute("INSERT INTO [StockBalance] ([ProductArticul], [PlaceID], [InStock]) VALUES ('К-1', 2, 9)");
    // The control starts with "old" so that the checks also prove that earlier text is replaced,
    // even when the new text is empty.
    auto* control = new wxTextCtrl(testsupport::MainTestFrame(), wxID_ANY, "old", wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_RICH2 | wxTE_READONLY);
    struct Case
    {
        int place;
        const char* text;
        wxColour colour;
    };
    // Place 1 holds 3 out of 3 + 9 = 12. Place 3 has no stock row, so it shows 0 against the same
    // total. Place 0 gives an empty text, and its default wxColour is not valid, which marks the
    // case as having no style to check.
    const Case cases[] = {
        {1, "3 шт.(12 шт.)", wxColour(5, 5, 150)},
        {3, "0 шт.(12 шт.)", wxColour(230, 50, 50)},
        {0, "", wxColour()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.place);
        EXPECT_TRUE(FormatStockBalance(U("К-1"), c.place, control, 0));
        EXPECT_EQ(control->GetValue(), U(c.text));
        // With empty text there is no character whose style could be read.
        if (!c.colour.IsOk())
            continue;
        wxTextAttr first, rest;
        ASSERT_TRUE(control->GetStyle(0, first));
        EXPECT_EQ(first.GetTextColour(), c.colour);
        EXPECT_EQ(first.GetFontWeight(), wxFONTWEIGHT_BOLD);
        // Positions count characters from 0: in "3 шт.(12 шт.)" the bracket is at 5 and the 1 of
        // the total at 6. The other text has the same layout, so one index serves both.
        ASSERT_TRUE(control->GetStyle(6, rest));
        EXPECT_NE(rest.GetFontWeight(), wxFONTWEIGHT_BOLD) << "the total keeps the default";
    }
    control->Destroy();
}

} // namespace
