// The older client-service form's rules without its window: a fake window stands for the client
// list and the product choice and counts what the form asked of it.

#include <gtest/gtest.h>

#include "OlderCardDatabase.h"
#include "app/DbFunctions.h"
#include "reports/ReportDialogs.h"
#include "service/ServiceDoc.h"
#include "service/ServiceForm.h"

namespace {

// Tests write `current`, `currentText` and `choice` to play the user, and read the other fields to
// see what the form did. A `current` of -1 means that no client is selected.
class FakeWindow : public IServiceFormWindow
{
public:
    void ShowForm() override { ++shown; }
    void FillClientList(const wxString& sql) override
    {
        listSql = sql;
        // Refilling the list drops the selection, so a test must choose a client after whatever
        // makes the form refill it.
        current = -1;
    }
    bool HasCurrentClient() const override { return current != -1; }
    int GetCurrentClientKey() const override { return current; }
    wxString GetClientListText() const override { return currentText; }
    void SelectClient(int key) override { current = key; }
    void ClearClientSelection() override { current = -1; }
    void SetClientCaption(const wxString& text) override { caption = text; }
    // Hands back whatever the test put in `choice` and ignores the recordset; the empty default
    // stands for a cancelled choice.
    std::optional<wxString> ChooseProduct(db::Recordset&) override
    {
        ++choices;
        return choice;
    }
    void EnableChequeButtons(bool repeat, bool print) override {}
    void SetFrameTitle(const wxString& text) override { title = text; }
    void CloseWindow() override { closed = true; }
    wxWindow* GetWindow() override { return nullptr; }

    int shown = 0;
    wxString listSql;
    int current = -1;
    wxString currentText;
    wxString caption;
    int choices = 0;
    std::optional<wxString> choice;
    wxString title;
    bool closed = false;
};

// Joins a real document and form to the fake window over a fresh database. Report commands are
// collected in `m_commands` instead of being run, and messages are read from the database's
// responder.
class ServiceFormTest : public ::testing::Test
{
protected:
    ServiceFormTest()
    {
        // The document is started before the form's initial update, so the form begins on a new
        // card.
        m_document.OnNewDocument();
        m_form.OnInitialUpdate();
        ReportEngineHooks hooks;
        hooks.runReportCommand = [this](const wxString& command) { m_commands.push_back(command); };
        SetReportEngineHooks(hooks);
    }
    // The hook captures `this`, so it has to be removed before the fixture's members are gone.
    ~ServiceFormTest() override { SetReportEngineHooks({}); }

    // The window's state is set before the form is notified, so the form finds the new key and
    // text when it asks for them.
    void ChooseClient(int id, const char* name)
    {
        m_window.current = id;
        m_window.currentText = U(name);
        m_form.OnClientChosen();
    }
    // Brings the form to the point where a line can be added: client 7 with a 15% discount, master
    // 1 and product S1 at 200. The discount is known but not switched on. Each typed articul is
    // reported as edited before it is looked up, as in the other tests.
    void ReadyPurchase()
    {
        ChooseClient(7, "Петрова Анна");
        m_form.m_masterCode = "1";
        m_form.LookUpMaster();
        m_form.m_articul = "S1";
        m_form.OnArticulEdited();
        m_form.LookUpArticul();
    }
    // Gives an empty string when nothing has been asked, so a comparison fails cleanly instead of
    // reading the back of an empty list.
    wxString LastMessage()
    {
        const auto questions = m_db.Responder().GetQuestions();
        return questions.empty() ? wxString() : questions.back().text;
    }

    // Declaration order matters: the database is constructed first and destroyed last, around the
    // document and form that work on it, and the form is bound to a document and window that
    // already exist.
    OlderCardDatabase m_db;
    CServiceDoc m_document;
    FakeWindow m_window;
    CServiceForm m_form{m_document, m_window};
    std::vector<wxString> m_commands;
};

TEST_F(ServiceFormTest, DiscountAndQuantityArithmetic)
{
    ReadyPurchase();
    EXPECT_EQ(m_form.m_productName, U("Стрижка"));
    EXPECT_DOUBLE_EQ(m_form.GetDiscountPercent(), 15);
    m_form.m_useDiscount = true;
    m_form.m_quantity = 2;
    m_form.OnPriceInputChanged();
    // 200 less 15% is 170, and two of them make 340.
    EXPECT_DOUBLE_EQ(m_form.m_priceWithDiscount, 170);
    EXPECT_DOUBLE_EQ(m_form.m_lineTotal, 340);

    struct Step
    {
        int step;
        int quantity;
        double total;
    };
    // Each step starts from the quantity the one before left: 2+1=3 gives 3*170=510, then down to
    // 2 and 1. The last step down stays at 1, so stepping cannot reach zero.
    const Step steps[] = {{1, 3, 510}, {-1, 2, 340}, {-1, 1, 170}, {-1, 1, 170}};
    for (const Step& s : steps)
    {
        m_form.StepQuantity(s.step);
        EXPECT_EQ(m_form.m_quantity, s.quantity);
        EXPECT_DOUBLE_EQ(m_form.m_lineTotal, s.total);
    }
    // The setter takes a percentage while the field holds a fraction: 10 becomes 0.1.
    m_form.SetDiscountPercent(10);
    EXPECT_DOUBLE_EQ(m_form.m_discount, 0.1);
}

// Each case spoils one part of an otherwise complete purchase, so the message and the focused
// control can come only from that part. Zero quantity is the exception: it is accepted, and the
// quantity reads 1 afterwards.
TEST_F(ServiceFormTest, AddingChecksQuantityClientMasterAndProduct)
{
    struct Case
    {
        const char* name;
        std::function<void(CServiceForm&)> spoil;
        const char* message; // empty: the line is added
        int control;
    };
    const Case cases[] = {
        {"zero quantity", [](CServiceForm& f) { f.m_quantity = 0; }, "", IDC_SERVICE_MASTER_CODE},
        {"negative quantity", [](CServiceForm& f) { f.m_quantity = -1; }, "Количество меньше нуля.",
         IDC_SERVICE_QUANTITY},
        {"no client", [](CServiceForm& f) { f.m_clientID = 0; }, "Не задан клиент", IDC_SERVICE_CLIENT},
        {"no master", [](CServiceForm& f) { f.m_masterID = 0; }, "Не задан работник", IDC_SERVICE_MASTER_CODE},
        {"no product", [](CServiceForm& f) { f.m_articul.clear(); }, "Не задан товар/услуга", IDC_SERVICE_ARTICUL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The accepted case leaves a line in the document, which would upset the sale count of the
        // next case.
        m_document.RemoveAllSales();
        ReadyPurchase();
        m_form.m_quantity = 1;
        c.spoil(m_form);
        // The responder's questions pile up over the cases, so silence is proved by an unchanged
        // count, not by an empty list.
        const size_t questions = m_db.Responder().GetQuestions().size();
        m_form.OnAddPurchase();
        const auto& log = m_db.Responder().GetLog();
        ASSERT_FALSE(log.empty());
        // The focus must be the last thing logged, after any message: on the faulty field when
        // refused, on the master code, ready for the next line, when added.
        EXPECT_EQ(log.back().kind, ui::TestResponder::Kind::Focus);
        EXPECT_EQ(log.back().value, c.control);
        if (*c.message)
        {
            EXPECT_EQ(LastMessage(), U(c.message));
            EXPECT_EQ(m_document.GetSaleCount(), 0u);
        }
        else
        {
            EXPECT_EQ(m_db.Responder().GetQuestions().size(), questions);
            EXPECT_EQ(m_document.GetSaleCount(), 1u);
            EXPECT_EQ(m_form.m_quantity, 1);
        }
    }
}

// The sale records the client's 0.15 even though the discount is off, while its sum stays at the
// full price: 2*200=400.
TEST_F(ServiceFormTest, LineWithoutDiscountKeepsTheClientsDiscount)
{
    ReadyPurchase();
    m_form.m_useDiscount = false;
    m_form.m_quantity = 2;
    m_form.OnPriceInputChanged();
    m_form.OnAddPurchase();
    ASSERT_EQ(m_document.GetSaleCount(), 1u);
    const CSale& sale = m_document.GetSales().front();
    EXPECT_DOUBLE_EQ(sale.m_Discount, 0.15);
    EXPECT_DOUBLE_EQ(sale.m_Income, 400);
    EXPECT_DOUBLE_EQ(m_form.m_cardTotal, 400);

    // A typed quantity beyond a 16-bit number is the line's quantity all the same, not wrapped
    // round to another (negative) one beside its sum; added before its field was left, the sum
    // follows it all the same.
    m_form.m_quantity = 40000;
    // OnPriceInputChanged is deliberately not called here, so adding must work out the sum itself:
    // 40000*200=8000000. In a signed 16-bit number 40000 would become -25536.
    m_form.OnAddPurchase();
    ASSERT_EQ(m_document.GetSaleCount(), 2u);
    EXPECT_DOUBLE_EQ(m_document.GetSales().back().m_Quantity, 40000);
    EXPECT_DOUBLE_EQ(m_document.GetSales().back().m_Income, 8000000);
}

TEST_F(ServiceFormTest, ArticulLookup)
{
    // "S1" is in S1, S10 and XS1: the exact one is taken without the choice.
    m_form.m_articul = "S1";
    m_form.OnArticulEdited();
    m_form.LookUpArticul();
    EXPECT_EQ(m_window.choices, 0);
    EXPECT_DOUBLE_EQ(m_form.m_price, 200);
    // "S" alone: the choice; cancelled, the articul is cleared without a message.
    const size_t questions = m_db.Responder().GetQuestions().size();
    m_form.m_articul = "S";
    m_form.OnArticulEdited();
    m_form.LookUpArticul();
    EXPECT_EQ(m_window.choices, 1);
    EXPECT_TRUE(m_form.m_articul.empty());
    // After a cancelled choice the name shows the undefined text, so no earlier product's name
    // stays beside the empty articul.
    EXPECT_EQ(m_form.m_productName, U("Не определено"));
    EXPECT_EQ(m_db.Responder().GetQuestions().size(), questions);
    // Chosen: the chosen product.
    m_window.choice = "S10";
    m_form.m_articul = "S";
    m_form.OnArticulEdited();
    m_form.LookUpArticul();
    EXPECT_EQ(m_form.m_articul, "S10");
    EXPECT_DOUBLE_EQ(m_form.m_price, 150);
    // A wildcard typed by the user matches only itself.
    m_form.m_articul = "*";
    m_form.OnArticulEdited();
    m_form.LookUpArticul();
    EXPECT_EQ(LastMessage(), U("Товара с таким артикулом не существует."));
    EXPECT_TRUE(m_form.m_articul.empty());
    // Stepping goes through the catalogue in articul order.
    m_form.m_articul = "G7";
    m_form.OnArticulEdited();
    m_form.LookUpArticul();
    // One step forward from G7 reaches S1. Of the two steps back, the first returns to G7 and the
    // second finds nothing before it and stays there.
    m_form.StepArticul(1);
    EXPECT_EQ(m_form.m_articul, "S1");
    m_form.StepArticul(-1);
    m_form.StepArticul(-1);
    EXPECT_EQ(m_form.m_articul, "G7");
}

// Employee 3 is refused although the code is in use. The refusal also resets the master found just
// before, so ID 2 cannot stay behind an empty code field.
TEST_F(ServiceFormTest, MasterLookupTakesWorkingEmployeesOnly)
{
    m_form.m_masterCode = "2";
    m_form.LookUpMaster();
    EXPECT_EQ(m_form.m_masterID, 2);
    EXPECT_EQ(m_form.m_masterName, U("Кузнецова Мария"));
    m_form.m_masterCode = "3";
    m_form.LookUpMaster();
    EXPECT_EQ(m_form.m_masterID, 0);
    EXPECT_TRUE(m_form.m_masterCode.empty());
    EXPECT_EQ(LastMessage(), U("Работника с таким кодом не существует."));
}

TEST_F(ServiceFormTest, InternalSale)
{
    // With no client marked internal the box is cleared again.
    m_db.Execute("UPDATE Clients SET IsInner=False");
    {
        // A separate document and form try the refusal, leaving the fixture's form unused for the
        // successful sale below.
        CServiceDoc document;
        FakeWindow window;
        CServiceForm form(document, window);
        form.m_internalSale = true;
        form.OnInternalSaleChanged(false);
        EXPECT_FALSE(form.m_internalSale);
        EXPECT_TRUE(m_db.Responder().GetQuestions().back().text.Contains(U("'внутреннем' клиенте")));
    }
    m_db.Execute("UPDATE Clients SET IsInner=True WHERE ID=1");
    m_form.m_internalSale = true;
    m_form.OnInternalSaleChanged(false);
    EXPECT_TRUE(m_form.m_internalSale);
    EXPECT_TRUE(m_window.listSql.Contains("EmployeesQueryWork"));
    EXPECT_EQ(m_window.caption, U("Работник, которого обслуживают"));
    // The list now holds employees, so this key 2 is an employee's ID and not a client's.
    ChooseClient(2, "Кузнецова Мария");
    m_form.m_masterCode = "1";
    m_form.LookUpMaster();
    for (const char* articul : {"S10", "G7"})
    {
        m_form.m_articul = articul;
        m_form.OnArticulEdited();
        m_form.LookUpArticul();
        m_form.OnAddPurchase();
    }
    ASSERT_EQ(m_document.GetSaleCount(), 2u);
    // Taken before OnDone, which moves the form on to a card with another number.
    const int number = m_form.m_number;
    m_form.OnDone();
    // Both lines are booked on client 1, the one marked internal, and the employee served goes
    // into ClientEmployeeID.
    EXPECT_EQ(m_db.Count(wxString::Format("SELECT Count(*) FROM Sales WHERE Number=%d AND ClientID=1 AND "
                                           "ClientEmployeeID=2",
                                           number)),
              2);
    // The next card is an ordinary one again.
    EXPECT_FALSE(m_form.m_internalSale);
    EXPECT_EQ(m_window.caption, U("Клиент"));
}

TEST_F(ServiceFormTest, DoneStoresPrintsAndStartsTheNextCard)
{
    m_form.m_printCheque = true;
    ReadyPurchase();
    m_form.OnAddPurchase();
    const int number = m_form.m_number;
    m_form.OnDone();
    // The discount was never switched on, so the stored figure is 200 and not 170.
    EXPECT_EQ(m_db.Lines(number), "S1:1:200");
    // The cheque must name the card just stored, not the new one the form already shows.
    EXPECT_EQ(m_commands, std::vector<wxString>{wxString::Format("Report(print_cheque,%d)", number)});
    EXPECT_TRUE(LastMessage().Contains(U("зафиксировано в базе данных.")));
    EXPECT_EQ(m_document.GetSaleCount(), 0u);
    EXPECT_NE(m_form.m_number, number);
    EXPECT_EQ(m_form.m_clientID, 0);
    EXPECT_FALSE(m_window.closed);
    // An empty new card: No keeps the window, Yes closes it without a cheque.
    m_db.Responder().Answer(U("Не добавлено ни одной покупки"), ui::IDNO);
    m_form.OnDone();
    EXPECT_FALSE(m_window.closed);
    m_db.Responder().Answer(U("Не добавлено ни одной покупки"), ui::IDYES);
    m_form.OnDone();
    EXPECT_TRUE(m_window.closed);
    // Still the one command from the first card: closing on an empty card printed nothing.
    EXPECT_EQ(m_commands.size(), 1u);
}

// The argument of OnPriceChanged is the price before the edit, and its result tells whether the
// user was asked. The boss's Yes writes 250 to the catalogue.
TEST_F(ServiceFormTest, PriceWriteBackNeedsTheCataloguesRight)
{
    ReadyPurchase();
    m_form.m_price = 250;
    m_db.Responder().Answer(U("Вы изменили цену"), ui::IDYES);
    // Asked: the window gives the keyboard back to the field the user went to.
    EXPECT_TRUE(m_form.OnPriceChanged(200));
    EXPECT_EQ(m_db.Count("SELECT Price FROM Products WHERE Articul='S1'"), 250);

    // The role gets the service right alone, so the clerk can work with the form but not change
    // catalogue prices. The new price then holds for this line only: its total is 300 while the
    // product stays at 250, and no question is asked.
    m_db.Execute("INSERT INTO RolesRightsForObjects (RoleSysName, ObjectSysName) VALUES ('staff', 'Service')");
    m_db.LogInAs("clerk");
    const size_t questions = m_db.Responder().GetQuestions().size();
    m_form.m_price = 300;
    EXPECT_FALSE(m_form.OnPriceChanged(250));
    EXPECT_EQ(m_db.Responder().GetQuestions().size(), questions);
    EXPECT_EQ(m_db.Count("SELECT Price FROM Products WHERE Articul='S1'"), 250);
    EXPECT_DOUBLE_EQ(m_form.m_lineTotal, 300);
}

} // namespace
