// The clients journal on a real display (Xvfb), opened through the template the program
// registers: an administrator's editor with its six pages, a client added through the new-record
// sheet with its number as code and its first card, a permanent discount saved as a fraction,
// and a scanned client barcode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "ClientsDatabase.h"
#include "app/CommandIds.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MainFrame.h"
#include "app/MessageText.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Xrc.h"
#include "records/MBitmap.h"
#include "clients/BonusTransferPages.h"
#include "clients/ClientCardPage.h"
#include "clients/ClientPages.h"
#include "clients/ClientsProgram.h"
#include "records/NewRecordPropSheet.h"
#include "records/RecListView.h"
#include "records/RecPageView.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "tests/support/EveryOrder.h"
#include "tests/support/MainFrameHarness.h"
#include "tests/support/WxTestApp.h"

namespace {

const auto* const g_app = testsupport::AddWxTestApp("clients_journal_gui_test", testsupport::Resources::all);

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

using testsupport::Control;
using testsupport::Settle;

class ClientsJournalGuiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_db = std::make_unique<ClientsDatabase>();
        m_db->SetConstant("%client_card_auto_create%", "True");
        m_db->SetConstant("%client_prefix%", "CL");
        m_db->Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (2, 'Std', 0, 1000, False)");
        m_db->Execute(U("INSERT INTO Clients (ID, Code, LastName, FirstName) VALUES (5, '5', 'Орлова', 'Анна')"));
        InstallRecordViewHooks();
        m_windows.Start(wxSize(1100, 800), m_db->Responder());
        RegisterClientsTemplates(m_windows.Manager());
    }

    void TearDown() override
    {
        m_windows.Stop();
        m_db.reset();
    }

    CSplitFrame* OpenJournal() { return m_windows.OpenRecordDocument("Clients"); }

    std::unique_ptr<ClientsDatabase> m_db;
    testsupport::MainFrameHarness m_windows;
};

TEST_F(ClientsJournalGuiTest, TheJournalEditsAndAddsClients)
{
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    EXPECT_EQ(document->GetTitle(), U("Орлова Анна - Журнал клиентов"));
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    ASSERT_EQ(sheet->GetPageCount(), 6u);
    const char* const captions[] = {"Сведения о клиенте", "Карта", "Бонусы", "Юридическое лицо", "Примечания",
                                    "Дополнительно"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(sheet->GetPageText(i), U(captions[i]));

    // A scanned card barcode lands in the barcode while the main page is active; another code does not.
    sheet->SetSelection(0);
    document->OnScannerEvent("XL0001");
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1316")->GetValue(), "");
    document->OnScannerEvent("CL0001");
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1316")->GetValue(), "CL0001");

    // The permanent discount as the page shows it, stored as a fraction.
    Control<wxTextCtrl>(*sheet, "1032")->SetValue("7.5");
    document->SaveRecord();
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Clients WHERE ID=5 AND ScanCode='CL0001' AND "
                          "Abs(Discount-0.075)<0.000001"),
              1);

    // A new client: main, legal entity, remarks and flags; its code is its number; a card follows.
    size_t pages = 0;
    m_db->Responder().AnswerDialog("CNewRecordPropSheet", wxID_OK, [&](wxDialog& dialog) {
        for (wxWindow* child : dialog.GetChildren())
            if (auto* book = dynamic_cast<wxNotebook*>(child))
                pages = book->GetPageCount();
        Control<wxTextCtrl>(dialog, "1046")->SetValue(U("Петровна"));
    });
    ASSERT_TRUE(document->NewRecord());
    EXPECT_EQ(pages, 4u);
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=6 AND Code='6' AND Patronymic='Петровна'")), 1);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM ClientCards WHERE ClientID=6 AND TypeID=2 AND IsClosed=False"), 1);
    Settle();
    auto* cards = dynamic_cast<CClientCardPage*>(sheet->GetPage(1));
    ASSERT_NE(cards, nullptr);
    sheet->SetSelection(1);
    Settle();
    EXPECT_FALSE(Control<wxWindow>(*cards, "1178")->IsEnabled()) << "the new client has an open card";
}

// A transfer entered on the "Бонусы" page: a count below zero is refused and the sheet stays open;
// the transfer saved, the "Карта" page shows the card's new balance as soon as it is shown again.
TEST_F(ClientsJournalGuiTest, TheCardPageShowsTheBalanceATransferLeft)
{
    m_db->SetConstant("%this_office_id%", "1");
    m_db->Execute("INSERT INTO Offices (ID, Name) VALUES (1, 'Here')");
    m_db->Execute("INSERT INTO Offices (ID, Name) VALUES (2, 'There')");
    m_db->Execute("INSERT INTO ClientCards (ID, ClientID, TypeID, CreateDate, IsClosed, Debit, Debit2, AccumSum) "
                  "VALUES (50, 5, 2, #1/1/2011#, False, 0, 0, 0)");
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    auto* cards = dynamic_cast<CClientCardPage*>(sheet->GetPage(1));
    auto* transfers = dynamic_cast<CBonusTransfersMainPage*>(sheet->GetPage(2));
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(transfers, nullptr);
    const int bonusColumn = 6;
    sheet->SetSelection(1);
    Settle();
    ASSERT_EQ(cards->GetList()->GetItemCount(), 1);
    EXPECT_EQ(cards->GetList()->GetCellText(0, bonusColumn), "0");

    // Five bonuses received from the other salon; first typed as -10.
    sheet->SetSelection(2);
    Settle();
    const auto receive = [](const char* count) {
        return [count](wxDialog& dialog) {
            Control<wxRadioButton>(dialog, "1252")->SetValue(true);
            Control<CDaoComboBox>(dialog, "1254")->SelectByKey(2);
            Control<wxTextCtrl>(dialog, "1257")->ChangeValue(count);
        };
    };
    m_db->Responder().AnswerDialog("IDD_CLIENT_BONUS_TRANSFER", wxID_OK, receive("-10"));
    m_db->Responder().AnswerDialog("IDD_CLIENT_BONUS_TRANSFER", wxID_OK, receive("5"));
    m_db->Responder().ClearLog();
    wxCommandEvent click(wxEVT_BUTTON, XRCID("1255"));
    Control<wxWindow>(*transfers, "1255")->GetEventHandler()->ProcessEvent(click);
    Settle();
    const auto questions = m_db->Responder().GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, GetMessageText("bonus-transfer/count-not-positive"));
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM BonusTransfers WHERE ClientFromID=5 AND ClientToID=5 AND "
                          "OfficeFromID=2 AND OfficeToID=1 AND [Count]=5"),
              1);
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM BonusTransfers"), 1);
    EXPECT_EQ(transfers->GetList()->GetItemCount(), 1);

    sheet->SetSelection(1);
    Settle();
    EXPECT_EQ(cards->GetList()->GetCellText(0, bonusColumn), "5");
}

// A photo that fits into the frame shows at its own size, a larger one is fitted into it.
TEST_F(ClientsJournalGuiTest, APhotoLargerThanTheFrameIsFittedASmallerOneShownAsItIs)
{
    const wxString folder = ui::GetProgramFolder() + "/img";
    const bool made = !wxDirExists(folder) && wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const struct
    {
        int side;
        int mode;
    } cases[] = {{40, 2}, {2000, 6}};
    for (const auto& c : cases)
    {
        const wxString name = wxString::Format("clients_photo_test_%d.bmp", c.side);
        ASSERT_TRUE(wxImage(c.side, c.side).SaveFile(folder + "/" + name, wxBITMAP_TYPE_BMP));
        m_db->Execute("UPDATE Clients SET Photo='" + name + "' WHERE ID=5");
        CSplitFrame* frame = OpenJournal();
        ASSERT_NE(frame, nullptr);
        auto* main = dynamic_cast<CClientMainPage*>(frame->GetPageView()->GetSheet()->GetPage(0));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->GetPicture()->GetDisplayMode(), c.mode) << c.side;
        m_windows.Manager().CloseDocuments(true);
        Settle();
        wxRemoveFile(folder + "/" + name);
    }
    if (made)
        wxRmdir(folder);
}

// A photo chosen while the client is being added is stored with the new client.
TEST_F(ClientsJournalGuiTest, APhotoChosenOnTheNewClientSheetIsStoredWithTheClient)
{
    const wxString folder = ui::GetProgramFolder() + "/img";
    const bool made = !wxDirExists(folder);
    const wxString source = wxFileName::CreateTempFileName("photo") + ".bmp";
    ASSERT_TRUE(wxImage(20, 20).SaveFile(source, wxBITMAP_TYPE_BMP));
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    m_db->Responder().AnswerFile("", source);
    m_db->Responder().AnswerDialog("CNewRecordPropSheet", wxID_OK, [](wxDialog& dialog) {
        Control<wxTextCtrl>(dialog, "1014")->SetValue(U("Смирнова"));
        ui::PressButton(dialog, Control<wxWindow>(dialog, "1213")->GetId());
    });
    ASSERT_TRUE(frame->GetDocument()->NewRecord());
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Clients WHERE ID=6 AND Photo='clients_photo_6.bmp'"), 1);
    EXPECT_TRUE(wxFileExists(folder + "/clients_photo_6.bmp"));
    wxRemoveFile(folder + "/clients_photo_6.bmp");
    wxRemoveFile(source);
    if (made)
        wxRmdir(folder);
}

} // namespace

namespace {

// The journal's client pages and the rows: the main page shows the current client, the list
// selects it.
void ExpectPagesOnCurrentClient(CSplitFrame& frame, const char* when)
{
    db::Recordset& clients = *frame.GetDocument()->GetRecordset();
    ASSERT_FALSE(clients.IsBOF() || clients.IsEOF()) << when;
    for (CRecPage* page : frame.GetPageView()->GetPages())
        EXPECT_EQ(page->GetShownRowKey(), GetRowKey(clients)) << when;
    EXPECT_EQ(Control<wxTextCtrl>(*frame.GetPageView()->GetSheet(), "1015")->GetValue(),
              IntToText(GetFieldInt(clients, "ID")))
        << when;
    EXPECT_EQ(frame.GetListView()->GetSelectedRows(), std::vector<long>{clients.GetAbsolutePosition()}) << when;
}

void SelectClient(CSplitFrame& frame, const wxString& name)
{
    CAutoRecListView& list = *frame.GetListView();
    for (long row = 0; row < list.GetItemCount(); ++row)
        if (list.GetCellText(row, 1).StartsWith(name))
        {
            list.SelectOnly(row);
            Settle();
            return;
        }
    ADD_FAILURE() << name << " is not listed";
}

} // namespace

// Whatever order one client is edited in, another deleted with "Удалить запись" and the journal
// read again with "Обновить журнал", the pages show the current client, and what is saved is
// what the pages showed, in the client they showed it for.
TEST_F(ClientsJournalGuiTest, TheEditorStaysOnItsClientWhateverTheOrder)
{
    enum Action
    {
        Edit,
        Delete,
        Reread,
    };
    const auto name = [](Action action) { return action == Edit ? "edit" : action == Delete ? "delete" : "reread"; };
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Edit, Delete, Reread}))
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        m_db->Execute("DELETE FROM Clients WHERE ID>5");
        for (const char* row : {"(6, '6', 'Белова', '100')", "(7, '7', 'Карпова', '200')", "(8, '8', 'Лосева', '300')"})
            m_db->Execute(U("INSERT INTO Clients (ID, Code, LastName, Phones) VALUES ") + U(row));
        CSplitFrame* frame = OpenJournal();
        ASSERT_NE(frame, nullptr);
        CRecordsetDoc* document = frame->GetDocument();
        wxNotebook* sheet = frame->GetPageView()->GetSheet();
        sheet->SetSelection(0);
        m_db->Responder().ClearLog();
        for (Action action : order)
        {
            switch (action)
            {
            case Edit:
                SelectClient(*frame, U("Белова"));
                Control<wxTextCtrl>(*sheet, "1018")->SetValue("555-06");
                EXPECT_TRUE(document->IsModified());
                break;
            case Delete:
            {
                SelectClient(*frame, U("Карпова"));
                m_db->Responder().Answer(U("Карпова"), ui::IDYES);
                wxCommandEvent command(wxEVT_MENU, ToWxCommandId(ID_RECORD_DELETE));
                frame->ProcessWindowEvent(command);
                Settle();
                break;
            }
            case Reread:
                document->OnCommand(ID_JOURNAL_REFRESH);
                Settle();
                break;
            }
            ExpectPagesOnCurrentClient(*frame, name(action));
        }
        if (document->IsModified())
            document->SaveRecord();
        EXPECT_FALSE(document->IsModified());
        const bool edited = std::count(order.begin(), order.end(), Edit) > 0;
        const bool deleted = std::count(order.begin(), order.end(), Delete) > 0;
        EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=7 AND LastName='Карпова' AND Phones='200'")),
                  deleted ? 0 : 1);
        EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE (ID=5 AND LastName='Орлова' AND Phones IS NULL) OR "
                                "(ID=6 AND LastName='Белова' AND Phones=") +
                              (edited ? "'555-06'" : "'100'") +
                              U(") OR (ID=8 AND LastName='Лосева' AND Phones='300')")),
                  3);
        for (const ui::TestResponder::Question& question : m_db->Responder().GetQuestions())
            EXPECT_TRUE(question.text.Contains(U("Карпова")) ||
                        question.text == GetMessageText("rec-doc/confirm-end-edit-record"))
                << question.text;
        m_windows.Manager().CloseDocuments(true);
        Settle();
    }
}

// Two workstations on one client: the later save never overwrites what the first one saved in
// the fields it writes; it is refused with the program's text, and the page shows the client as
// stored. A field it does not write keeps the other's value, and the save goes through.
TEST_F(ClientsJournalGuiTest, ASaveOverAnotherWorkstationsChangeIsRefusedAndShowsTheClientAsStored)
{
    m_db->Execute(U("UPDATE Clients SET Phones='100', Mobile='200', Comments='старое' WHERE ID=5"));
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();

    other->Execute("UPDATE Clients SET Phones='111' WHERE ID=5");
    Control<wxTextCtrl>(*sheet, "1018")->SetValue("222");
    m_db->Responder().ClearLog();
    document->SaveRecord();
    ASSERT_EQ(m_db->Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(m_db->Responder().GetQuestions()[0].text, GetMessageText("db/errors/record-changed"));
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='111'"), 1);
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1018")->GetValue(), "111");
    EXPECT_EQ(frame->GetListView()->GetCellText(0, 2), "111") << "the list's row as stored";
    EXPECT_FALSE(document->IsModified());

    // Typed again over what is stored now: saved.
    Control<wxTextCtrl>(*sheet, "1018")->SetValue("222");
    document->SaveRecord();
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='222'"), 1);

    // The other changes what the main page does not show; the main page's change goes through.
    other->Execute(U("UPDATE Clients SET Comments='новое' WHERE ID=5"));
    Control<wxTextCtrl>(*sheet, "1317")->SetValue("333");
    m_db->Responder().ClearLog();
    document->SaveRecord();
    EXPECT_TRUE(m_db->Responder().GetQuestions().empty()) << m_db->Responder().GetQuestions()[0].text;
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='222' AND Mobile='333' AND "
                            "Comments='новое'")),
              1);
    EXPECT_FALSE(document->IsModified());
}

// A save of several pages is one change: when the legal page meets the other workstation's change
// of an address this one changed too, the phone typed on the main page is not stored either. The
// user is told once, after the save; the legal page shows the client as stored, the main page
// keeps the phone, and the next save stores it beside the other's address.
TEST_F(ClientsJournalGuiTest, APageRefusedByAnotherWorkstationsChangeStoresNothingOfTheSave)
{
    m_db->Execute(U("UPDATE Clients SET Phones='100', JurName='Старое', JurAddress='Тверь' WHERE ID=5"));
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    sheet->SetSelection(0);
    Control<wxTextCtrl>(*sheet, "1018")->SetValue("555");
    sheet->SetSelection(3);
    Settle();
    Control<wxTextCtrl>(*sheet, "1017")->SetValue(U("Своё"));
    Control<wxTextCtrl>(*sheet, "1186")->SetValue(U("Казань"));
    other->Execute(U("UPDATE Clients SET JurAddress='Омск' WHERE ID=5"));
    m_db->Responder().ClearLog();
    ClearRecentErrorReports();
    document->SaveRecord();
    const auto told = m_db->Responder().GetQuestions();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, GetMessageText("db/errors/record-changed-others-kept"));
    EXPECT_EQ(m_db->QuestionsInTransaction(), 0);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='100' AND JurName='Старое' AND "
                            "JurAddress='Омск'")),
              1);
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1018")->GetValue(), "555");
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1017")->GetValue(), U("Старое"));
    EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1186")->GetValue(), U("Омск"));
    EXPECT_TRUE(document->IsModified());

    m_db->Responder().ClearLog();
    document->SaveRecord();
    EXPECT_TRUE(m_db->Responder().GetQuestions().empty());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='555' AND JurName='Старое' AND "
                            "JurAddress='Омск'")),
              1);
}

// A client another workstation deleted while this one edited it: the save says so in the program's
// words, through no error dialog.
TEST_F(ClientsJournalGuiTest, ASaveOfAClientAnotherWorkstationDeletedSaysSoInWords)
{
    m_db->Execute(U("INSERT INTO Clients (ID, Code, LastName) VALUES (6, '6', 'Белова')"));
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    ASSERT_TRUE(document->FindRecord("[ID]=6"));
    Settle();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    sheet->SetSelection(0);
    Control<wxTextCtrl>(*sheet, "1018")->SetValue("555");
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    other->Execute("DELETE FROM Clients WHERE ID=6");
    m_db->Responder().ClearLog();
    ClearRecentErrorReports();
    document->SaveRecord();
    const auto told = m_db->Responder().GetQuestions();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, GetMessageText("db/errors/record-deleted"));
    EXPECT_TRUE(GetRecentErrorReports().empty()) << GetRecentErrorReports()[0].description;
    EXPECT_EQ(m_db->Count("SELECT Count(*) FROM Clients WHERE ID=6"), 0);
}

// Two workstations on one client, each changing other fields: this one types a phone on the main
// page, a permanent discount on "Карта" and an address on the legal page, the other stores a legal
// name and a mobile number, and "Карта" confirms the client's card in between (the journal's lists
// are read again), or the client is saved and the journal read again ("Обновить журнал", whose
// question about the unsaved client is answered Yes), in every order. The card leaves the typed
// fields as they are and the client unsaved; each save stores what was typed so far and keeps the
// other's two, nothing else is asked, and the pages then show the client as stored.
TEST_F(ClientsJournalGuiTest, TwoWorkstationsChangingOtherFieldsOfOneClientKeepBothInEveryOrder)
{
    m_db->Execute("INSERT INTO ClientCards (ID, ClientID, TypeID, CreateDate, IsClosed, Debit, Debit2, AccumSum) "
                  "VALUES (50, 5, 2, #1/1/2011#, False, 0, 0, 0)");
    std::unique_ptr<db::Database> other = m_db->Get().OpenSecondConnection();
    enum Action
    {
        Main,  // a phone on "Сведения о клиенте", the permanent discount on "Карта"
        Legal, // an address on "Юридическое лицо"
        Other, // the other workstation stores a legal name and a mobile number
        Card,  // the client's card confirmed on "Карта"
        Save,  // "Сохранить изменения"
        Reload, // "Обновить журнал", the unsaved client saved when asked
    };
    const auto name = [](Action action) {
        const char* const names[] = {"main", "legal", "other", "card", "save", "reload"};
        return names[action];
    };
    // Every order of the four with the card, and of the five with the save and the reading.
    std::vector<std::vector<Action>> orders = testsupport::EveryOrder<Action>({Main, Legal, Other, Card});
    for (const std::vector<Action>& order : testsupport::EveryOrder<Action>({Main, Legal, Other, Save, Reload}))
        if (order.size() == 5)
            orders.push_back(order);
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    wxNotebook* sheet = frame->GetPageView()->GetSheet();
    auto* cards = dynamic_cast<CClientCardPage*>(sheet->GetPage(1));
    ASSERT_NE(cards, nullptr);
    for (const std::vector<Action>& order : orders)
    {
        SCOPED_TRACE(testsupport::OrderName(order, name));
        // The client as it starts, the journal read again.
        other->Execute(U("UPDATE Clients SET Phones='100', Mobile='200', JurName='Старое', JurAddress='Тверь', "
                         "Discount=0 WHERE ID=5"));
        document->OnCommand(ID_JOURNAL_REFRESH);
        ASSERT_FALSE(document->IsModified());
        sheet->SetSelection(3);
        Settle();
        m_db->Responder().ClearLog();
        ClearRecentErrorReports();
        bool typed = false;
        for (Action action : order)
        {
            switch (action)
            {
            case Main:
                sheet->SetSelection(0);
                Control<wxTextCtrl>(*sheet, "1018")->SetValue("555");
                sheet->SetSelection(1);
                Control<wxTextCtrl>(*sheet, "1032")->SetValue("5");
                typed = true;
                break;
            case Legal:
                sheet->SetSelection(3);
                Control<wxTextCtrl>(*sheet, "1186")->SetValue(U("Казань"));
                typed = true;
                break;
            case Other:
                other->Execute(U("UPDATE Clients SET JurName='Новое', Mobile='999' WHERE ID=5"));
                break;
            case Card:
            {
                sheet->SetSelection(1);
                Settle();
                ASSERT_EQ(cards->GetList()->GetItemCount(), 1);
                cards->GetList()->SelectOnly(0);
                Settle();
                m_db->Responder().AnswerDialog("IDD_CLIENT_CARD_PROPERTY", wxID_OK);
                wxCommandEvent click(wxEVT_BUTTON, XRCID("1209"));
                Control<wxWindow>(*cards, "1209")->GetEventHandler()->ProcessEvent(click);
                Settle();
                EXPECT_EQ(m_db->Responder().GetDialogRuns(), std::vector<wxString>{"IDD_CLIENT_CARD_PROPERTY"});
                break;
            }
            case Save:
                document->OnCommand(ID_RECORD_SAVE);
                typed = false;
                break;
            case Reload:
                if (document->IsModified())
                    m_db->Responder().Answer(GetMessageText("rec-doc/confirm-end-edit-record"), ui::IDYES);
                document->OnCommand(ID_JOURNAL_REFRESH);
                Settle();
                typed = false;
                break;
            }
            EXPECT_EQ(document->IsModified(), typed) << name(action);
        }
        const bool mainTyped = std::count(order.begin(), order.end(), Main) > 0;
        const bool legalTyped = std::count(order.begin(), order.end(), Legal) > 0;
        const bool otherStored = std::count(order.begin(), order.end(), Other) > 0;
        EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1018")->GetValue(), mainTyped ? "555" : "100");
        EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1032")->GetValue(), mainTyped ? "5" : "0");
        EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1186")->GetValue(), legalTyped ? U("Казань") : U("Тверь"));
        if (document->IsModified())
            document->SaveRecord();
        EXPECT_FALSE(document->IsModified());
        for (const ui::TestResponder::Question& question : m_db->Responder().GetQuestions())
            EXPECT_EQ(question.text, GetMessageText("rec-doc/confirm-end-edit-record"));
        EXPECT_EQ(m_db->Responder().CountUnusedAnswers(), 0);
        EXPECT_TRUE(GetRecentErrorReports().empty()) << GetRecentErrorReports()[0].description;
        const wxString phone = mainTyped ? "555" : "100", address = legalTyped ? U("Казань") : U("Тверь");
        const wxString legalName = otherStored ? U("Новое") : U("Старое"), mobile = otherStored ? "999" : "200";
        EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE ID=5 AND Phones='") + phone + "' AND Mobile='" +
                              mobile + "' AND JurName='" + legalName + "' AND JurAddress='" + address +
                              (mainTyped ? "' AND Abs(Discount-0.05)<0.000001" : "' AND Discount=0")),
                  1);
        if (typed)
        {
            // The pages show the client as stored.
            EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1317")->GetValue(), mobile);
            EXPECT_EQ(Control<wxTextCtrl>(*sheet, "1017")->GetValue(), legalName);
        }
    }
}

// While the new-client sheet is open, a report link that finds a client in the journal or the
// journal read again leaves the client being entered alone: OK stores it once, as typed.
TEST_F(ClientsJournalGuiTest, TheJournalWaitsWhileANewClientIsBeingEntered)
{
    CSplitFrame* frame = OpenJournal();
    ASSERT_NE(frame, nullptr);
    CRecordsetDoc* document = frame->GetDocument();
    const std::pair<const char*, std::function<void()>> meanwhile[] = {
        {"Смирнова", [document] { document->FindRecord("[ID]=5"); }},
        {"Волкова", [document] { document->OnCommand(ID_JOURNAL_REFRESH); }},
        {"Зайцева", [document] { document->OnCommand(ID_RECORD_FIRST); }},
    };
    for (const auto& entry : meanwhile)
    {
        // Plain names: a lambda cannot capture a structured binding.
        const char* const name = entry.first;
        const std::function<void()>& action = entry.second;
        SCOPED_TRACE(name);
        ClearRecentErrorReports();
        m_db->Responder().AnswerDialog("CNewRecordPropSheet", wxID_OK, [&, action = action](wxDialog& dialog) {
            Control<wxTextCtrl>(dialog, "1014")->SetValue(U(name));
            action();
        });
        EXPECT_TRUE(document->NewRecord());
        Settle();
        EXPECT_TRUE(GetRecentErrorReports().empty());
        EXPECT_EQ(m_db->Count(U("SELECT Count(*) FROM Clients WHERE LastName='") + U(name) + "'"), 1);
        EXPECT_EQ(GetFieldString(*document->GetRecordset(), "LastName"), U(name));
        ExpectPagesOnCurrentClient(*frame, "added");
    }
}
