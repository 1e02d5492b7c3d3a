// The service card's line page on a real display (Xvfb), on a fixture card: the new-line page adds
// a line of goods typed by articul in another unit, the edit page saves a changed quantity, and a
// line an invoice has taken is neither shown nor written.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "LineDatabase.h"
#include "app/AppConst.h"
#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/Localizer.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/db/Database.h"
#include "platform/ui/TestResponder.h"
#include "tests/support/SchemaDatabase.h"
#include "tests/support/TempFolder.h"
#include <wx/filefn.h>
#include "records/RecSpinButton.h"
#include "service/ReservDetailPage.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("service_pages_gui_test", testsupport::Resources::all);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

template <typename T>
T* Control(wxWindow& window, const char* name)
{
    T* control = dynamic_cast<T*>(window.FindWindow(XRCID(name)));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

void Leave(wxWindow* control)
{
    wxFocusEvent event(wxEVT_KILL_FOCUS, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
    wxTheApp->ProcessPendingEvents();
}

void Press(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    wxTheApp->ProcessPendingEvents();
}

void Type(wxTextCtrl* edit, const wxString& text)
{
    edit->SetValue(text);
    Leave(edit);
}

class ReservDetailPageGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        frame = new wxFrame(testsupport::MainTestFrame(), wxID_ANY, "card");
        ClearRecentErrorReports();
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(wxString(), LineDatabase::Errors());
    }

    CReservDetailPage* Page(bool detail)
    {
        auto* page = new CReservDetailPage(frame, card, detail);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->SetSize(520, 420);
        frame->Show();
        return page;
    }

    LineDatabase database;
    FixtureCard card;
    wxFrame* frame = nullptr;
};

TEST_F(ReservDetailPageGuiTest, TheNewLinePageAddsGoodsTypedInAnotherUnit)
{
    CReservDetailPage* page = Page(true);
    EXPECT_TRUE(Control<wxButton>(*page, "1011")->IsShown());
    EXPECT_FALSE(Control<wxButton>(*page, "1024")->IsShown());
    // A fresh page offers one piece: an articul typed and added at once is not a line of nothing.
    EXPECT_EQ("1", Control<wxTextCtrl>(*page, "1025")->GetValue());
    Type(Control<wxTextCtrl>(*page, "1054"), "G1");
    EXPECT_EQ(U("Шампунь"), Control<wxTextCtrl>(*page, "1133")->GetValue());
    // The goods icon shows the line's kind.
    EXPECT_EQ(32, Control<wxStaticBitmap>(*page, "1173")->GetBitmap().GetWidth());
    Control<CDaoComboBox>(*page, "1203")->SetValue(U("уп"));
    Leave(Control<CDaoComboBox>(*page, "1203"));
    Type(Control<wxTextCtrl>(*page, "1025"), "2");
    EXPECT_EQ("1900.00", Control<wxTextCtrl>(*page, "1130")->GetValue());
    testsupport::SaveScreenshot(*frame, "reserv-detail-new", [] {
        testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(300), [] {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        });
    });
    // A quantity that is no number is refused once, and the line stays as it was.
    Type(Control<wxTextCtrl>(*page, "1025"), "abc");
    EXPECT_EQ(U("Введите число."), database.Responder().GetQuestions().back().text);
    EXPECT_EQ(1u, database.Responder().GetQuestions().size());
    EXPECT_EQ("1900.00", Control<wxTextCtrl>(*page, "1130")->GetValue());
    Type(Control<wxTextCtrl>(*page, "1025"), "2");
    database.Responder().ClearLog();
    // Typing on the new-line page never marks the card modified.
    EXPECT_FALSE(card.modified);

    // 20 pieces against 5 on the sales floor: asked, and Yes goes on.
    database.Responder().Answer(U("Продолжить?"), ui::IDYES);
    Press(Control<wxButton>(*page, "1011"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul='G1' AND Quantity=20 "
                                "AND UnitQuantity=2 AND PosUnit='уп' AND ProductUnit='шт' AND Income=1900"));
    // The card is stored: the line takes its client at once, so that a card closed without saving
    // keeps no line of nobody.
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND ClientID=7"));
    EXPECT_EQ(1, card.specialLineUpdates);
    // The page is blank again for the next line.
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1054")->GetValue());

    // A material on a card without a service is refused.
    Type(Control<wxTextCtrl>(*page, "1054"), "G1");
    Control<wxCheckBox>(*page, "1270")->SetValue(true);
    Press(Control<wxButton>(*page, "1011"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40"));
    EXPECT_EQ(U("Нельзя добавлять материал без указания услуги."), database.Responder().GetQuestions().back().text);

    // The discount of a line added stays on the page for the next one.
    Control<wxCheckBox>(*page, "1270")->SetValue(false);
    Control<wxCheckBox>(*page, "1179")->SetValue(true);
    Type(Control<wxTextCtrl>(*page, "1032"), "5");
    Press(Control<wxButton>(*page, "1011"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND Quantity=1 AND Discount>0.049"));
    EXPECT_TRUE(Control<wxCheckBox>(*page, "1179")->GetValue());
    EXPECT_EQ("5", Control<wxTextCtrl>(*page, "1032")->GetValue());
}

// The new-line page shows what it holds: a line paid from a deposit leaves no payment behind it
// once added, and an articul erased takes the product's kind and sum with it.
TEST_F(ReservDetailPageGuiTest, TheNewLinePageShowsWhatItHolds)
{
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, IsClosed, IsUnlimitedLifeTime) "
                     "VALUES (900, 'CT000900', 70, 7, False, True)");
    database.AddLine("DEP", 1, ", CertificateID, CertificateOperation, CertificateTransferSum", ", 900, 70, 5000", 41);
    CReservDetailPage* page = Page(true);
    auto* articul = Control<wxTextCtrl>(*page, "1054");
    auto* pay = Control<wxCheckBox>(*page, "1182");
    Type(articul, "S1");
    pay->SetValue(true);
    wxCommandEvent clicked(wxEVT_CHECKBOX, pay->GetId());
    clicked.SetEventObject(pay);
    clicked.SetInt(1);
    pay->GetEventHandler()->ProcessEvent(clicked);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ("CT000900", Control<wxTextCtrl>(*page, "1028")->GetValue());
    Press(Control<wxButton>(*page, "1011"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND ProductArticul='S1' AND "
                                "CertificateID=900 AND CertificateOperation=-70 AND CertificateTransferSum=500"));
    EXPECT_FALSE(pay->GetValue());
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1028")->GetValue());
    EXPECT_EQ(0, page->GetLine().m_certificateId);

    // A service chosen, then its articul erased: no kind, no sum, no icon.
    Type(articul, "S1");
    EXPECT_EQ("500.00", Control<wxTextCtrl>(*page, "1130")->GetValue());
    EXPECT_TRUE(Control<wxStaticBitmap>(*page, "1173")->GetBitmap().IsOk());
    Type(articul, "");
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1130")->GetValue());
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1133")->GetValue());
    EXPECT_FALSE(Control<wxStaticBitmap>(*page, "1173")->GetBitmap().IsOk());
    EXPECT_EQ(0, page->GetLine().m_productType);
}

TEST_F(ReservDetailPageGuiTest, ATypedArticulIsFoundExactlyThenByPartOrRefused)
{
    CReservDetailPage* page = Page(true);
    wxTextCtrl* articul = Control<wxTextCtrl>(*page, "1054");
    // An articul typed whole (in any case) is found at once.
    Type(articul, "s1");
    EXPECT_EQ(U("Стрижка"), Control<wxTextCtrl>(*page, "1133")->GetValue());
    EXPECT_TRUE(database.Responder().GetDialogRuns().empty());
    // Several articuls hold "S": the choice dialog laid out as "ProductChoice" is offered.
    database.Responder().AnswerDialog("IDD_AUTO_CHOICE", wxID_CANCEL);
    Type(articul, "S");
    EXPECT_EQ(std::vector<wxString>{"IDD_AUTO_CHOICE"}, database.Responder().GetDialogRuns());
    Type(articul, "NOPE");
    EXPECT_EQ(U("Товар или услуга с таким артикулом не найдены."), database.Responder().GetQuestions().back().text);
    EXPECT_FALSE(card.modified);
}

TEST_F(ReservDetailPageGuiTest, TheEditPageSavesAChangedQuantity)
{
    database.Execute("UPDATE Products SET Price=500 WHERE Articul='S1'");
    database.AddLine("S1", 1, ", PosUnit, ProductUnit, SinglePrice, Income", ", 'шт', 'шт', 500, 500");
    CRecordsetDoc& lines = card.GetLinesDocument();
    lines.GetRecordset()->MoveFirst();
    CReservDetailPage* page = Page(false);
    page->LoadRecord(*lines.GetRecordset());
    EXPECT_FALSE(card.modified);
    EXPECT_EQ("S1", Control<wxTextCtrl>(*page, "1054")->GetValue());
    EXPECT_EQ("1", Control<wxTextCtrl>(*page, "1025")->GetValue());
    Type(Control<wxTextCtrl>(*page, "1025"), "3");
    EXPECT_TRUE(card.modified);
    Press(Control<wxButton>(*page, "1024"));
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE ProductArticul='S1' AND Quantity=3 AND Income=1500"));
}

// The card's discount-sum line loads as an empty page with every control disabled; a correction
// line shows itself with only its articul left to change; neither marks the card changed.
TEST_F(ReservDetailPageGuiTest, TheSpecialLinesLoadLocked)
{
    database.AddLine(U("СКИДКА-СУММА"), 1, ", SinglePrice, Income", ", -100, -100");
    database.AddLine(U("КОРР-МАТЕРИАЛ"), 1, ", SinglePrice, Income", ", 10, 10");
    db::Recordset& recordset = *card.GetLinesDocument().GetRecordset();
    CReservDetailPage* page = Page(false);
    struct Case
    {
        const char* articul;
        const char* shown;
        bool articulEnabled;
    };
    for (const Case& c : {Case{"СКИДКА-СУММА", "", false}, Case{"КОРР-МАТЕРИАЛ", "КОРР-МАТЕРИАЛ", true}})
    {
        SCOPED_TRACE(c.articul);
        ASSERT_TRUE(recordset.FindFirst("[ProductArticul]=" + SqlTextLiteral(U(c.articul))));
        page->LoadRecord(recordset);
        EXPECT_EQ(U(c.shown), Control<wxTextCtrl>(*page, "1054")->GetValue());
        EXPECT_EQ(c.articulEnabled, Control<wxTextCtrl>(*page, "1054")->IsEnabled());
        for (const char* name : {"1025", "1057", "1032", "1024"})
            EXPECT_FALSE(Control<wxWindow>(*page, name)->IsEnabled()) << name;
        EXPECT_FALSE(card.modified);
    }
}

TEST_F(ReservDetailPageGuiTest, ALineOfAProductNoLongerSoldShowsItsOwnName)
{
    database.AddLine("S1", 1, ", SinglePrice, Income", ", 500, 500");
    database.AddLine("G1", 2, ", SinglePrice, Income", ", 95, 190");
    database.Execute("UPDATE Products SET IsObsolete=True WHERE Articul='G1'");
    db::Recordset& recordset = *card.GetLinesDocument().GetRecordset();
    recordset.MoveFirst();
    CReservDetailPage* page = Page(false);
    page->LoadRecord(recordset);
    recordset.MoveNext();
    page->LoadRecord(recordset);
    EXPECT_EQ("G1", Control<wxTextCtrl>(*page, "1054")->GetValue());
    EXPECT_EQ(U("Шампунь"), Control<wxTextCtrl>(*page, "1133")->GetValue());
    EXPECT_EQ("95", Control<wxTextCtrl>(*page, "1057")->GetValue());
}

TEST_F(ReservDetailPageGuiTest, ALineTakenByAnInvoiceIsNeitherShownNorWritten)
{
    database.AddLine("S1", 1, ", SinglePrice, Income", ", 500, 500");
    database.AddLine("G1", 2, ", SinglePrice, Income, TransferID", ", 95, 190, 12");
    CRecordsetDoc& lines = card.GetLinesDocument();
    db::Recordset& recordset = *lines.GetRecordset();
    recordset.MoveFirst();
    CReservDetailPage* page = Page(false);
    page->LoadRecord(recordset);
    EXPECT_EQ("S1", Control<wxTextCtrl>(*page, "1054")->GetValue());
    recordset.MoveNext();
    page->LoadRecord(recordset);
    EXPECT_NE(wxNOT_FOUND, database.Responder().GetQuestions().back().text.Find(U("накладная №12")));
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1054")->GetValue());
    EXPECT_FALSE(Control<wxTextCtrl>(*page, "1054")->IsEnabled());

    // The discount-sum line is not offered either, and the line before it does not show through.
    database.AddLine(U("СКИДКА-СУММА"), 1, ", SinglePrice, Income", ", -50, -50");
    card.RequeryLines();
    ASSERT_TRUE(recordset.FindFirst(U("ProductArticul='СКИДКА-СУММА'")));
    page->LoadRecord(recordset);
    EXPECT_EQ(wxString(), Control<wxTextCtrl>(*page, "1054")->GetValue());
    EXPECT_FALSE(Control<wxTextCtrl>(*page, "1054")->IsEnabled());
    recordset.Edit();
    page->SaveRecord(recordset);
    recordset.Update();
    EXPECT_DOUBLE_EQ(-50, database.Number(U("SELECT Income FROM Sales WHERE ProductArticul='СКИДКА-СУММА'")));

    ASSERT_TRUE(recordset.FindFirst("TransferID=12"));
    page->LoadRecord(recordset);
    database.Responder().ClearLog();
    Press(Control<wxButton>(*page, "1024"));
    ASSERT_EQ(1u, database.Responder().GetQuestions().size());
    // The card's own save passes the page by.
    recordset.Edit();
    page->SaveRecord(recordset);
    recordset.Update();
    EXPECT_EQ(1, database.Count("SELECT Count(*) FROM Sales WHERE ProductArticul='G1' AND Quantity=2 AND Income=190 "
                                "AND TransferID=12"));
}

namespace {

// Answers as the test responder does; the first question that holds the part lets another
// workstation act first, and every question asked while a transaction is open is counted.
class MeanwhileResponder : public ui::TestResponder
{
public:
    MeanwhileResponder(const wxString& part, std::function<void()> meanwhile)
        : m_part(part), m_meanwhile(std::move(meanwhile))
    {
    }
    int MessageBox(const wxString& text, const wxString& caption, long style) override
    {
        if (GetAppDatabase() && GetAppDatabase()->GetTransactionDepth() > 0)
            ++inTransaction;
        if (m_meanwhile && text.Contains(m_part))
        {
            const std::function<void()> meanwhile = std::move(m_meanwhile);
            m_meanwhile = nullptr;
            meanwhile();
        }
        return ui::TestResponder::MessageBox(text, caption, style);
    }
    int inTransaction = 0;

private:
    wxString m_part;
    std::function<void()> m_meanwhile;
};

} // namespace

// Two workstations sell the last items of a product at once where negative stock is refused, on
// stored cards: this one adds a line of the five items on the hall's stock, or raises a line of one
// to five on the edit page, and while it is asked about the price it typed, the other stores a sale
// of three. The line passed its check before the other's sale; the check repeated inside its write
// refuses it, says so once the transaction is over, and nothing of the line is stored.
TEST_F(ReservDetailPageGuiTest, TheLastItemsAddedOrRaisedOnTwoWorkstationsAtOnceAreSoldOnce)
{
    database.SetConstant("%permit_negative_balance%", "False");
    std::unique_ptr<db::Database> other = database.Get().OpenSecondConnection();
    for (const bool raise : {false, true})
    {
        SCOPED_TRACE(raise ? "raised on the edit page" : "added");
        database.Execute("DELETE FROM Sales");
        MeanwhileResponder responder(U("на карточке"), [&other] {
            other->Execute("INSERT INTO Sales (Number, ClientID, [Time], ProductArticul, Quantity, UnitQuantity, "
                           "IsMaterial) VALUES (41, 7, #3/15/2011 11:00:00#, 'G1', 3, 3, False)");
        });
        // The catalogue keeps its price.
        responder.Answer(U("на карточке"), ui::IDNO);
        ui::ScopedHost host(responder);
        CReservDetailPage* page = nullptr;
        if (raise)
        {
            database.AddLine("G1", 1, ", PosUnit, ProductUnit, SinglePrice, Income, IsMaterial",
                             U(", 'шт', 'шт', 95, 95, False"));
            card.RequeryLines();
            card.GetLinesDocument().GetRecordset()->MoveFirst();
            page = Page(false);
            page->Load(*card.GetLinesDocument().GetRecordset());
        }
        else
        {
            page = Page(true);
            Type(Control<wxTextCtrl>(*page, "1054"), "G1");
        }
        Type(Control<wxTextCtrl>(*page, "1025"), "5");
        Type(Control<wxTextCtrl>(*page, "1057"), "100");
        Press(Control<wxButton>(*page, raise ? "1024" : "1011"));
        EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales WHERE Number=41"), 1) << "the other's sale";
        EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales WHERE Number=40"), raise ? 1 : 0);
        EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales WHERE Number=40 AND Quantity>1"), 0);
        const std::vector<ui::TestResponder::Question> told = responder.GetQuestions();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().text, FormatMessageText("reserv/line-stock-sold-meanwhile", "G1", U("Торговый зал"),
                                                      2.0, U("шт"), 5.0));
        EXPECT_EQ(responder.inTransaction, 0);
        frame->SetSizer(nullptr);
        page->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
}

// The demonstration database the program ships, copied, with its constants.
class DemoDatabase
{
public:
    DemoDatabase() : m_folder("servicedemo")
    {
        const wxString copy = m_folder.File("salon_2_8_0.mdb");
        if (!wxCopyFile(testsupport::ShippedDatabase(), copy))
            throw std::runtime_error("no demonstration database " + testsupport::ShippedDatabase().utf8_string());
        m_database = db::Database::Open(copy, GetDatabasePassword());
        SetAppDatabase(m_database.get());
        GetLocalizer().Open();
        m_constants = std::make_unique<CAppConst>(m_database.get(), "SELECT [Name], [Value] FROM [Constants]");
        m_constants->LoadConstants();
        SetAppConstants(m_constants.get());
        m_host = std::make_unique<ui::ScopedHost>(m_responder);
    }
    ~DemoDatabase()
    {
        m_host.reset();
        SetAppConstants(nullptr);
        GetLocalizer().Close();
        SetAppDatabase(nullptr);
    }
    ui::TestResponder& Responder() { return m_responder; }

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<CAppConst> m_constants;
    ui::TestResponder m_responder;
    std::unique_ptr<ui::ScopedHost> m_host;
};

TEST(ReservDetailPageDemoGuiTest, AddsAndSavesLinesOfACardOfTheDemonstrationDatabase)
{
    ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
    DemoDatabase demo;
    demo.Responder().SetDefaultAnswer(ui::IDYES);
    ClearRecentErrorReports();
    FixtureCard card(2);
    card.clientId = QueryInt("SELECT ClientID FROM SalesMaster WHERE ID=2");
    card.programs = TextToInt(GetAppConstants()->GetConstant("%discounting_programs%"));
    const int before = QueryInt("SELECT Count(*) FROM Sales WHERE Number=2");
    auto* frame = new wxFrame(testsupport::MainTestFrame(), wxID_ANY, "card");
    {
        auto* page = new CReservDetailPage(frame, card, true);
        frame->SetSize(520, 420);
        frame->Show();
        Type(Control<wxTextCtrl>(*page, "1054"), U("М-001"));
        Control<CDaoComboBox>(*page, "1203")->SetValue(U("туба"));
        Leave(Control<CDaoComboBox>(*page, "1203"));
        Type(Control<wxTextCtrl>(*page, "1025"), "2");
        Press(Control<wxButton>(*page, "1011"));
        EXPECT_EQ(before + 1, QueryInt("SELECT Count(*) FROM Sales WHERE Number=2"));
        EXPECT_EQ(1, QueryInt(U("SELECT Count(*) FROM Sales WHERE Number=2 AND ProductArticul='М-001' AND "
                                "Quantity=120 AND UnitQuantity=2 AND PosUnit='туба' AND ProductUnit='мл'")));
        page->Destroy();
    }
    {
        db::Recordset& lines = *card.GetLinesDocument().GetRecordset();
        ASSERT_TRUE(lines.FindFirst(U("ProductArticul='М-001'")));
        auto* page = new CReservDetailPage(frame, card, false);
        page->LoadRecord(lines);
        Type(Control<wxTextCtrl>(*page, "1025"), "3");
        EXPECT_TRUE(card.modified);
        Press(Control<wxButton>(*page, "1024"));
        EXPECT_EQ(1, QueryInt(U("SELECT Count(*) FROM Sales WHERE Number=2 AND ProductArticul='М-001' AND "
                                "Quantity=180 AND UnitQuantity=3")));
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(wxString(), LineDatabase::Errors());
}

} // namespace
