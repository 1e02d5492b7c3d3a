// The loyalty programme's pages on a real display (Xvfb), reached as the program reaches them:
// the discount rule sheet through the report commands the program installs, the certificate and
// deposit page and the choice of one for payment through the calls the service card makes, the
// client card dialog as the cards page opens it.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ClientsDatabase.h"
#include "app/DaoComboBox.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "clients/CertificateDialog.h"
#include "clients/CertificateSelect.h"
#include "clients/ClientCardPage.h"
#include "clients/LoyaltyCommands.h"
#include "platform/ui/ModalRun.h"
#include "records/AutoChoiceDlg.h"
#include "records/RecListView.h"
#include "reports/ReportCommandExecuter.h"
#include "tests/support/WxTestApp.h"

namespace {

// Drives the loyalty sheets through their entry functions and checks the rows they leave in a
// database. A test first queues answers on the database's responder by the sheet's resource name,
// then calls the entry function. The queued lambda runs while the sheet is open and fills its
// controls, and the queued button id then tries to close it; a refused OK leaves the sheet open
// for the next queued answer. The expected values rest on the rows inserted in SetUp: rule 5,
// clients 7 and 8 and deposit 2.
const auto* const g_app = testsupport::AddWxTestApp("clients_pages_gui_test", testsupport::Resources::all);

// The Cyrillic literals are UTF-8 bytes. By default wxString's own constructor reads a char
// pointer in the encoding of the current locale, so non-ASCII text has to come through here.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Finds a control by its resource name and checks its class by the cast. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value, so the caller gets the null
// pointer after the name has been reported.
template <typename T>
T* Control(wxWindow& window, const char* name)
{
    T* control = dynamic_cast<T*>(window.FindWindow(XRCID(name)));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The condition passed to WaitFor stays false, so the wait lasts its 300 ms while the step handles
// events, which gives the sheet time to paint. Yield(true) lets the call be made while another
// yield is already running.
void Screenshot(wxWindow& window, const wxString& name)
{
    testsupport::SaveScreenshot(window, name, [] {
        testsupport::WaitFor([] { return false; }, std::chrono::milliseconds(300), [] {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        });
    });
}

// A click on a check box as the user makes it: the box changes, then its handler hears of it.
void Click(wxCheckBox* box, bool value)
{
    // SetValue sends no event, so the handler would not hear of the change without the event built
    // here.
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    // The event's IsChecked() reads this number, so it has to agree with the state of the box.
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
}

// The user leaves the control.
void Leave(wxWindow* control)
{
    // The event is sent straight to the control, so its handler has finished when Leave returns
    // and the result does not depend on where the window manager puts the focus.
    wxFocusEvent event(wxEVT_KILL_FOCUS, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
}

// Puts a bar after each row, as in "A|B|", so that one comparison checks the rows, their number
// and their order. An empty list gives an empty text.
wxString Items(wxListBox* list)
{
    wxString text;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        text += list->GetString(i) + "|";
    return text;
}

// Selects the rows of a choice dialog whose column 1 shows one of the texts.
void ChooseRows(wxDialog& dialog, std::vector<wxString> texts)
{
    // A cast to a reference throws std::bad_cast if another dialog is open, so a wrong dialog
    // cannot pass unnoticed.
    CAutoRecListView* list = dynamic_cast<CAutoChoiceDlg&>(dialog).GetListView();
    // Rows the dialog may have opened with selected must not be added to the choice.
    for (long row = 0; row < list->GetItemCount(); ++row)
        list->Select(row, false);
    // The whole cell text must match. A text that no row shows is passed over without a failure,
    // so the caller has to check what was chosen.
    for (long row = 0; row < list->GetItemCount(); ++row)
        for (const wxString& text : texts)
            if (list->GetCellText(row, 1) == text)
                list->Select(row);
}

// GoogleTest makes a new fixture object for each test. The counts in the tests hold because the
// tables start with just the rows inserted in SetUp.
class LoyaltyPagesGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, and without a display no
        // sheet could open.
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        testsupport::MainTestFrame();
        // The services are copied before the loyalty commands are installed. A copy taken
        // afterwards would leave TearDown with nothing older to put back.
        m_services = GetReportCommandServices();
        InstallLoyaltyCommands();
        db::Transaction transaction(database.Get());
        const char* groups[] = {"Массаж", "Косметология", "Товары", "Стрижки"};
        // The ids are i + 1, from 1 to 4, so Товары is 3 and Стрижки is 4, the two groups that
        // rule 5 gets below.
        for (int i = 0; i < 4; ++i)
            database.Execute(wxString::Format("INSERT INTO ProductGroups (ID, Name, ParentID) VALUES (%d, '%s', 0)",
                                              i + 1, U(groups[i])));
        database.Execute("INSERT INTO Discounts (ID, Name) VALUES (1, 'Silver')");
        // The discount is stored as a fraction: 0.1 appears on the sheet as 10. GroupUse 1
        // corresponds to radio button 1238 and 2 to button 1239. The column name DicsountID has to
        // be written as it stands in the table.
        database.Execute("INSERT INTO DiscountsDetails (ID, DicsountID, Discount, GroupUse) VALUES (5, 1, 0.1, 1)");
        database.Execute("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES (5, 3)");
        database.Execute("INSERT INTO DiscountsGroups (RuleID, GroupID) VALUES (5, 4)");
        database.Execute(U("INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (7, 'A-7', 'Иванова', 'Анна')"));
        database.Execute(U("INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (8, '8', 'Петрова', 'Ольга')"));
        database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, SalesNumber, StartDate, EndDate) "
                         "VALUES (2, 'D-2', 70, 7, 40, #1/1/2011#, #1/1/2012#)");
        transaction.Commit();
        // Starts the test without error reports left by earlier tests or by the inserts above.
        ClearRecentErrorReports();
    }
    // The services are shared by the whole test program, so the ones found in SetUp have to return
    // for the tests that follow.
    void TearDown() override { SetReportCommandServices(m_services); }

    // Joins the texts the responder has recorded so far, in order, with a bar after each. They add
    // up over a test, so one that runs several sheets sees the messages of them all.
    wxString Messages()
    {
        wxString text;
        for (const ui::TestResponder::Question& question : database.Responder().GetQuestions())
            text += question.text + "|";
        return text;
    }

    ClientsDatabase database;

private:
    ReportCommandServices m_services;
};

// The first answer enters everything and then spoils the discount with "abc", so its OK is refused
// with a message. The second answer meets the same sheet with its groups still chosen, so it
// corrects the number alone.
TEST_F(LoyaltyPagesGuiTest, ANewRuleIsMadeOnTheSheetOfItsReportCommand)
{
    ui::TestResponder& responder = database.Responder();
    wxString listed;
    // Queued once, although button 1241 is pressed twice on the sheet below.
    responder.AnswerDialog("IDD_AUTO_CHOICE", wxID_OK,
                           [](wxDialog& dialog) { ChooseRows(dialog, {U("Массаж"), U("Товары"), U("Стрижки")}); });
    // A discount the sheet cannot read keeps it open; the second answer corrects it.
    responder.AnswerDialog("IDD_DISCOUNT_RULE", wxID_OK, [&](wxDialog& sheet) {
        EXPECT_EQ(sheet.GetTitle(), U("Новое правило программы скидок"));
        // A new rule opens with neither of these two choices made, so the test has to set one
        // itself.
        EXPECT_FALSE(Control<wxRadioButton>(sheet, "1237")->GetValue());
        EXPECT_FALSE(Control<wxRadioButton>(sheet, "1238")->GetValue());
        Control<wxTextCtrl>(sheet, "1194")->ChangeValue("12,5");
        Control<wxRadioButton>(sheet, "1238")->SetValue(true);
        // Each press opens the choice dialog on top of the sheet, where ChooseRows picks the same
        // three groups.
        ui::PressButton(sheet, XRCID("1241"));
        ui::PressButton(sheet, XRCID("1241"));
        listed = Items(Control<wxListBox>(sheet, "1240"));
        Control<wxTextCtrl>(sheet, "1194")->ChangeValue("abc");
        Screenshot(sheet, "discount-rule");
    });
    responder.AnswerDialog("IDD_DISCOUNT_RULE", wxID_OK,
                           [](wxDialog& sheet) { Control<wxTextCtrl>(sheet, "1194")->ChangeValue("12,5"); });
    RunProgramReportCommand("DiscountsRuleNew(1)", nullptr);

    // The groups chosen twice are listed once, in the list's order.
    EXPECT_EQ(listed, U("Массаж|Стрижки|Товары|"));
    EXPECT_EQ(Messages(), U("Введите число.|"));
    // The entry "12,5" is a percentage with a decimal comma and is stored as 0.125. That is 1/8,
    // which floating point holds exactly, so the query can compare with an equals sign.
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails WHERE DicsountID=1 AND GroupUse=1 AND "
                             "Discount=0.125"),
              1);
    // The new rule is found as the one with the highest id; the table held just rule 5 before.
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsGroups WHERE RuleID=(SELECT Max(ID) FROM DiscountsDetails)"),
              3);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

// Rule 5 starts with groups 3 and 4, listed by name as Стрижки (4) and Товары (3). Removing row 1
// therefore drops group 3 and leaves group 4.
TEST_F(LoyaltyPagesGuiTest, AnEditedRuleLosesItsRemovedGroups)
{
    ui::TestResponder& responder = database.Responder();
    wxString afterRemoval;
    responder.AnswerDialog("IDD_DISCOUNT_RULE", wxID_OK, [&](wxDialog& sheet) {
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1194")->GetValue(), "10");
        EXPECT_TRUE(Control<wxRadioButton>(sheet, "1238")->GetValue());
        wxListBox* list = Control<wxListBox>(sheet, "1240");
        EXPECT_EQ(Items(list), U("Стрижки|Товары|"));
        // Nothing chosen: a message. The last one removed: the new last one is chosen.
        ui::PressButton(sheet, XRCID("1242"));
        list->SetSelection(1);
        ui::PressButton(sheet, XRCID("1242"));
        // Appends the selected index to the rows, so the expected "Стрижки|0" checks what is left
        // and what is selected together.
        afterRemoval = Items(list) + wxString::Format("%d", list->GetSelection());
        Control<wxRadioButton>(sheet, "1239")->SetValue(true);
    });
    RunProgramReportCommand("DiscountsRuleEdit(5)", nullptr);
    EXPECT_EQ(afterRemoval, U("Стрижки|0"));
    EXPECT_EQ(Messages(), U("Выберите в списке группу, которую нужно удалить.|"));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails WHERE ID=5 AND GroupUse=2"), 1);
    // Count returns the value the query yields, here the group id 4 and not a number of rows. The
    // next check shows that this row is the last one left.
    EXPECT_EQ(database.Count("SELECT GroupID FROM DiscountsGroups WHERE RuleID=5"), 4);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsGroups"), 1);
}

// For this user neither command opens a dialog or changes the rule; each shows one message
// instead, which makes the two questions counted at the end.
TEST_F(LoyaltyPagesGuiTest, TheRuleCommandsNeedTheRightClients)
{
    database.LogInAs("clerk");
    RunProgramReportCommand("DiscountsRuleEdit(5)", nullptr);
    RunProgramReportCommand("DiscountsRuleDelete(5)", nullptr);
    EXPECT_TRUE(database.Responder().GetDialogRuns().empty());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM DiscountsDetails"), 1);
    EXPECT_EQ(database.Responder().GetQuestions().size(), 2u);
}

TEST_F(LoyaltyPagesGuiTest, ADepositIsIssuedToTheClientOfTheCard)
{
    database.Responder().AnswerDialog("IDD_CERTIFICATE", wxID_OK, [](wxDialog& sheet) {
        EXPECT_EQ(sheet.GetTitle(), U("Депозит"));
        EXPECT_EQ(Control<CDaoComboBox>(sheet, "1017")->GetSelectedKey(), 7);
        EXPECT_EQ(Control<wxTextCtrl>(sheet, "1164")->GetValue(), "A-7");
        EXPECT_TRUE(Control<wxCheckBox>(sheet, "1340")->IsEnabled());
        EXPECT_FALSE(Control<wxTextCtrl>(sheet, "1331")->IsEnabled());
        Control<wxTextCtrl>(sheet, "1349")->ChangeValue("D-9");
        // Entered as a percentage and stored as a fraction: 15 becomes 0.15 in
        // SalaryCorrectionPercent.
        Control<wxTextCtrl>(sheet, "1342")->ChangeValue("15");
        // Box 1340 marks the deposit as a gift and unlocks the sum in 1331, which is disabled
        // until then.
        Click(Control<wxCheckBox>(sheet, "1340"), true);
        EXPECT_TRUE(Control<wxTextCtrl>(sheet, "1331")->IsEnabled());
        Control<wxTextCtrl>(sheet, "1331")->ChangeValue("1500,5");
        // Another client by code.
        Control<wxTextCtrl>(sheet, "1164")->ChangeValue("8");
        // ChangeValue sends no text event; the client is looked up from the code when the field is
        // left, and the combo box then moves from client 7 to 8.
        Leave(Control<wxTextCtrl>(sheet, "1164"));
        EXPECT_EQ(Control<CDaoComboBox>(sheet, "1017")->GetSelectedKey(), 8);
        Screenshot(sheet, "deposit");
    });
    // The arguments are the type, the client and the sale: 70 opens the sheet as a deposit, 7
    // preselects the client and 41 is saved as SalesNumber.
    const int id = RunCertificateDialog(70, 7, 41);
    // The fixture's deposit has id 2, so a greater id shows that a new row was made.
    EXPECT_GT(id, 2);
    EXPECT_EQ(database.Count(wxString::Format("SELECT Count(*) FROM Certificates WHERE ID=%d AND [Number]='D-9' AND "
                                              "ClientID=8 AND IsGift=True AND GiftSum=1500.5 AND "
                                              "SalaryCorrectionPercent=0.15 AND SalesNumber=41",
                                              id)),
              1);
    EXPECT_EQ(ClientsDatabase::Errors(), "");
}

TEST_F(LoyaltyPagesGuiTest, ABearerCertificateNeedsNoClient)
{
    // Type 60 opens the sheet as a certificate, with 1340 and 1341 disabled. Its OK is refused for
    // want of a client, so the number typed here is still in place when the second answer ticks
    // the bearer box.
    database.Responder().AnswerDialog("IDD_CERTIFICATE", wxID_OK, [](wxDialog& sheet) {
        EXPECT_EQ(sheet.GetTitle(), U("Сертификат"));
        EXPECT_FALSE(Control<wxCheckBox>(sheet, "1340")->IsEnabled());
        EXPECT_FALSE(Control<wxCheckBox>(sheet, "1341")->IsEnabled());
        Control<wxTextCtrl>(sheet, "1349")->ChangeValue("C-9");
    });
    database.Responder().AnswerDialog("IDD_CERTIFICATE", wxID_OK, [](wxDialog& sheet) {
        Click(Control<wxCheckBox>(sheet, "1339"), true);
        EXPECT_FALSE(Control<CDaoComboBox>(sheet, "1017")->IsEnabled());
        EXPECT_FALSE(Control<wxTextCtrl>(sheet, "1164")->IsEnabled());
        Screenshot(sheet, "certificate-bearer");
    });
    // The card has no client: the first OK is refused.
    const int id = RunCertificateDialog(60, 0, 41);
    EXPECT_EQ(Messages(), U("Не указан клиент|"));
    // Count again returns the field's value: a bearer's certificate is stored with ClientID -1,
    // not 0 or Null.
    EXPECT_EQ(database.Count(wxString::Format("SELECT ClientID FROM Certificates WHERE ID=%d", id)), -1);
}

TEST_F(LoyaltyPagesGuiTest, ADepositsNumberLeftForANewDepositOffersATopUp)
{
    database.Responder().Answer(U("Оформить внесение"), ui::IDYES);
    wxString shownClient;
    database.Responder().AnswerDialog("IDD_CERTIFICATE", wxID_OK, [&](wxDialog& sheet) {
        Control<wxTextCtrl>(sheet, "1349")->ChangeValue("D-2");
        Leave(Control<wxTextCtrl>(sheet, "1349"));
        shownClient = Control<wxTextCtrl>(sheet, "1164")->GetValue();
    });
    // The sheet opens for client 8, but number D-2 belongs to client 7. After the yes it shows
    // that client's code and returns the existing id 2, so no row is added and the owner stays the
    // same.
    EXPECT_EQ(RunCertificateDialog(70, 8, 41), 2);
    EXPECT_EQ(shownClient, "A-7");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Certificates"), 1);
    EXPECT_EQ(database.Count("SELECT ClientID FROM Certificates WHERE ID=2"), 7);
}

TEST_F(LoyaltyPagesGuiTest, TheChoiceListsTheClientsRowsAndActivatesABearersOne)
{
    // Number D-9 is a bearer's, with ClientID -1, and can be activated for client 7. D-10 already
    // belongs to client 8 and has to be refused.
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, SalesNumber) VALUES (9, 'D-9', 70, -1, 40)");
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, SalesNumber) VALUES (10, 'D-10', 70, 8, 40)");
    long before = 0;
    long after = 0;
    database.Responder().AnswerDialog("IDD_CERTIFICATE_SELECT", wxID_OK, [&](wxDialog& sheet) {
        auto* list = Control<CAutoRecListView>(sheet, "1339");
        before = list->GetItemCount();
        // A taken number is refused; the bearer's deposit joins the list.
        Control<wxTextCtrl>(sheet, "1330")->ChangeValue("D-10");
        ui::PressButton(sheet, 3);
        Control<wxTextCtrl>(sheet, "1330")->ChangeValue("D-9");
        ui::PressButton(sheet, 3);
        after = list->GetItemCount();
        // Row 0 is the client's own D-2 and row 1 the D-9 just activated, so OK returns id 9.
        list->Select(1);
        list->Focus(1);
        Screenshot(sheet, "certificate-select");
    });
    EXPECT_EQ(RunCertificateSelect(7, wxString()), std::optional<int>(9));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 2);
    // Just the refused D-10 gives a message; activating D-9 shows none.
    EXPECT_EQ(Messages(), U("Сертификат уже активирован!|"));

    // OK with no row to choose gives none; Cancel gives nothing at all.
    database.Responder().AnswerDialog("IDD_CERTIFICATE_SELECT", wxID_OK);
    EXPECT_EQ(RunCertificateSelect(99, wxString()), std::optional<int>(-1));
    // A row is selected before Cancel, so the empty result shows that Cancel outweighs the
    // selection.
    database.Responder().AnswerDialog("IDD_CERTIFICATE_SELECT", wxID_CANCEL,
                                      [](wxDialog& sheet) { Control<CAutoRecListView>(sheet, "1339")->Select(0); });
    EXPECT_EQ(RunCertificateSelect(7, wxString()), std::nullopt);

    // An activation made in a sheet that is then cancelled is taken back; the client keeps the
    // one activated before.
    database.Execute("INSERT INTO Certificates (ID, [Number], TypeID, ClientID, SalesNumber) VALUES (11, 'D-11', 70, -1, 40)");
    database.Responder().AnswerDialog("IDD_CERTIFICATE_SELECT", wxID_CANCEL, [&](wxDialog& sheet) {
        Control<wxTextCtrl>(sheet, "1330")->ChangeValue("D-11");
        ui::PressButton(sheet, 3);
        // The activation is already written while the sheet is open, so the -1 found after Cancel
        // means it was undone, not that it was never made.
        EXPECT_EQ(database.Count("SELECT ClientID FROM Certificates WHERE ID=11"), 7);
    });
    EXPECT_EQ(RunCertificateSelect(7, wxString()), std::nullopt);
    EXPECT_EQ(database.Count("SELECT ClientID FROM Certificates WHERE ID=11"), -1);
    EXPECT_EQ(database.Count("SELECT ClientID FROM Certificates WHERE ID=9"), 7);
}

TEST_F(LoyaltyPagesGuiTest, ADoubleClickOnARowChoosesIt)
{
    // The queued button is neither OK nor Cancel, so the id 2 returned has to come from the double
    // click.
    database.Responder().AnswerDialog("IDD_CERTIFICATE_SELECT", wxID_HELP, [](wxDialog& sheet) {
        auto* list = Control<CAutoRecListView>(sheet, "1339");
        list->Select(0);
        list->Focus(0);
        // This is the event a list sends for a double click. It is built without a row index, so
        // the row is selected and focused beforehand.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
        activated.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_EQ(RunCertificateSelect(7, wxString()), std::optional<int>(2));
}

// A type chosen while the card dialog holds a number it cannot read is refused as a date is: the
// type shown goes back to the one the balances were computed for, and the card is saved with it.
TEST_F(LoyaltyPagesGuiTest, ACardTypeChosenOverAnUnreadableNumberGoesBack)
{
    database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (1, 'Std', 0, 1000, False)");
    database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (2, 'Gold', 5000, 100, False)");
    // Card 12 starts with type 1, the type it must still have at the end.
    database.Execute("INSERT INTO ClientCards (ID, ClientID, TypeID, CreateDate, IsClosed, Debit, Debit2, AccumSum, "
                     "PreAccumSum) VALUES (12, 7, 1, #2/1/2011#, False, 0, 0, 0, 0)");
    database.Responder().Answer("", wxID_OK); // the number it cannot read
    database.Responder().AnswerDialog("IDD_CLIENT_CARD_PROPERTY", wxID_OK, [](wxDialog& sheet) {
        CDaoComboBox* type = Control<CDaoComboBox>(sheet, "1208");
        EXPECT_EQ(type->GetSelectedKey(), 1);
        Control<wxTextCtrl>(sheet, "1138")->ChangeValue("x");
        type->SelectByKey(2);
        // Built by hand, like the click in Click, so that the sheet's handler runs while 1138
        // holds the unreadable "x".
        wxCommandEvent event(wxEVT_COMBOBOX, type->GetId());
        event.SetEventObject(type);
        type->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(type->GetSelectedKey(), 1);
        // The field has to be readable again before OK, or the card could not be saved.
        Control<wxTextCtrl>(sheet, "1138")->ChangeValue("0");
    });
    EXPECT_TRUE(RunClientCardSheet(testsupport::MainTestFrame(), false, 7, 12));
    // Just the first message is compared, the one about the number.
    EXPECT_EQ(Messages().BeforeFirst('|'), GetMessageText("common/enter-number"));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ID=12 AND TypeID=1"), 1);
}

} // namespace
