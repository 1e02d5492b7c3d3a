// The clients journal's document without a window: the editor's pages, the new client's code and
// first card, the refusals to delete a client, the windowless new-client path of the service
// card, the photo files and the scanned client barcodes.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>

#include "ClientsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "app/Options.h"
#include "clients/ClientPhoto.h"
#include "clients/ClientsDoc.h"
#include "platform/db/Connection.h"
#include "records/RecordsetDoc.h"

namespace {

// Runs the clients document, the check for references to a client and the photo functions against
// a test database, then compares the rows, files and messages they leave. The journal tests share
// one document, whose page callback only records which pages were asked for, and it has to be
// opened with OnNewDocument before a record is found, added or deleted. New records pass through
// hooks set outside the document, which stand in for the sheet and are cleared after each test.
// Messages land in the log of the database's responder, which also gives the prepared answers. The
// photo tests use two temporary folders, one as the program's and one for the chosen files.
wxString U(const char* text)
{
    // The literals hold UTF-8 Cyrillic, so they are converted explicitly; wxString's plain
    // conversion from char would follow the current locale.
    return wxString::FromUTF8(text);
}

class ClientsJournalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetTemplateNames("Clients", U("Журнал клиентов"));
        // The first card of a new client is expected to be of type 2, the one with Merit 0,
        // although type 3 is inserted first. Client 5 is the highest ID here, which makes 6 the
        // next one.
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (3, 'Silver', 10000, 500, False)");
        database.Execute("INSERT INTO CardsType (ID, Name, Merit, Rate, IsNoBonus) VALUES (2, 'Std', 0, 1000, False)");
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (5, '5', 'Anna')");
    }

    // The hooks outlive the fixture and their lambda holds its address, so they are emptied before
    // the next test can call into a destroyed object.
    void TearDown() override { SetRecordDocHooks({}); }

    // Adds a client as the new-record sheet would, its OK writing a last name.
    bool AddThroughSheet()
    {
        RecordDocHooks hooks;
        hooks.makeNewRecordSheet = [this](CRecordsetDoc& document, const wxString&) {
            // Stands in for the sheet with no window: the page book is null and RunModal returns
            // at once, true meaning OK.
            struct Sheet : CNewRecordSheetBase
            {
                CRecordsetDoc* doc = nullptr;
                wxBookCtrlBase* GetPageBook() override { return nullptr; }
                bool RunModal() override
                {
                    // The name goes into the document's own recordset, so the rest of NewRecord
                    // works on the same row that a real sheet would have filled.
                    doc->GetRecordset()->SetFieldValue("LastName", ole::Variant(wxString("Olga")));
                    return true;
                }
            };
            auto sheet = std::make_unique<Sheet>();
            sheet->doc = &document;
            return std::unique_ptr<CNewRecordSheetBase>(std::move(sheet));
        };
        SetRecordDocHooks(hooks);
        return doc.NewRecord();
    }

    // Members are destroyed in reverse order, so the document goes first, while the database and
    // the page list that its callback writes to still exist.
    ClientsDatabase database;
    std::vector<ClientPage> made;
    CClientsDoc doc{[this](ClientPage page, wxBookCtrlBase*, CClientsDoc&) { made.push_back(page); }};
};

// The journal lists the clients by the name lists show, in the layout's order: a name without a
// last name or with empty parts by what it shows, a last name of two words by its whole name. The
// shipped index on that name gives the order, so the list is read in order rather than sorted; a
// renamed client moves when the rows are read again.
TEST_F(ClientsJournalTest, TheListIsInTheOrderOfTheShownNamesReadFromTheirIndex)
{
    struct LayoutOrder : CRecordsetDocListener
    {
        void OnUpdate(long, void*) override {}
        wxString GetOpenSort() override { return ReadOption("ClientsOrderField"); }
    } order;
    // The expected order and the query plan below are both written for NameForList, so another
    // value of the option has to stop the test here.
    ASSERT_EQ(order.GetOpenSort(), "NameForList");
    // Each row tries one way of building the shown name. Clients 7 and 8 tell the whole name from
    // the last name: by last name alone "Van" would precede "Van Der", but "Van Der Berg" comes
    // before "Van Zed".
    const struct
    {
        int id;
        const char* values;
    } clients[] = {
        {6, "Null, 'Борис', Null"}, {7, "'Van Der', 'Berg', ''"},   {8, "'Van', 'Zed', Null"},
        {9, "'', '', 'Ивановна'"},  {10, "Null, Null, Null"},        {11, "'Иванова', 'Анна', 'Петровна'"},
        {12, "'Иванов', 'Пётр', Null"},
    };
    for (const auto& client : clients)
        database.Execute(wxString::Format("INSERT INTO Clients (ID, Code, LastName, FirstName, Patronymic) "
                                          "VALUES (%d, '%d', %s)",
                                          client.id, client.id, U(client.values)));
    // Added before the document opens, so that its sort order is there when the rows are first
    // read.
    doc.AddListener(&order);
    ASSERT_TRUE(doc.OnNewDocument());
    const auto listed = [this] {
        std::vector<int> ids;
        db::Recordset& rows = *doc.GetRecordset();
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext())
            ids.push_back(GetFieldInt(rows, "ID"));
        return ids;
    };
    // Client 10, with no name at all, comes first, then the Latin names, then the Cyrillic ones.
    // "Иванов Пётр" precedes "Иванова Анна" because the space after the shorter last name sorts
    // before a letter.
    EXPECT_EQ(listed(), (std::vector<int>{10, 5, 7, 8, 6, 12, 11, 9}));

    db::detail::Connection& connection = *database.Get().GetConnection();
    db::detail::Statement plan = connection.Prepare(
        "EXPLAIN QUERY PLAN SELECT [ID] FROM (SELECT * FROM [ClientsQuery]) ORDER BY [NameForList] COLLATE JETTEXT");
    ASSERT_TRUE(plan.Step());
    // Column 3 of a SQLite query plan row is its readable text. A covering index means that the
    // names and IDs come from the index without reading the table.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan.Get(), 3))),
              "SCAN c USING COVERING INDEX Clients$ClientsNameForListIndex");
    // The scan has to be the only step: an ORDER BY that the index did not serve would add a
    // second row for a temporary sorting tree.
    EXPECT_FALSE(plan.Step());
    plan.Release();

    db::Recordset& rows = *doc.GetRecordset();
    // The first row is client 10, the one without a name. As "Яшина" it moves from the front of
    // the list to its end.
    rows.MoveFirst();
    rows.Edit();
    rows.SetFieldValue("LastName", ole::Variant(U("Яшина")));
    rows.Update();
    doc.GetRecordset()->Requery();
    EXPECT_EQ(listed(), (std::vector<int>{5, 7, 8, 6, 12, 11, 9, 10}));
    // The listener is local to this test while the document belongs to the fixture, so it is taken
    // off before it goes out of scope.
    doc.RemoveListener(&order);
}

TEST_F(ClientsJournalTest, TheEditorOfAStoredClientHasAllPagesANewOneNeitherCardsNorBonuses)
{
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddPages(nullptr);
    EXPECT_EQ(made, (std::vector<ClientPage>{ClientPage::Main, ClientPage::Cards, ClientPage::Bonuses,
                                             ClientPage::Jur, ClientPage::Comments, ClientPage::Admin}));
    made.clear();
    // The second call differs from the first in two ways, the login and the row being added. The
    // list expected from it lacks the Admin page as well as the cards and bonuses.
    database.LogInAs("clerk");
    db::Recordset& clients = *doc.GetRecordset();
    clients.AddNew();
    doc.AddPages(nullptr);
    EXPECT_EQ(made, (std::vector<ClientPage>{ClientPage::Main, ClientPage::Jur, ClientPage::Comments}));
    // The row was begun only to put the recordset into its adding state, so it is dropped unsaved.
    clients.CancelUpdate();
}

TEST_F(ClientsJournalTest, ANewClientGetsItsIdAsCodeAndTheFirstCardInTheSameStep)
{
    database.SetConstant("%client_card_auto_create%", "True");
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(AddThroughSheet());
    // The service card reads the new client back from the document.
    db::Recordset& clients = *doc.GetRecordset();
    const int id = GetFieldInt(clients, "ID");
    // The highest stored ID is 5, so the new client gets 6, and the code is the same number as
    // text.
    EXPECT_EQ(id, 6);
    EXPECT_EQ(GetFieldString(clients, "Code"), "6");
    EXPECT_EQ(doc.GetRecordName(), "Olga");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards WHERE ClientID=6 AND TypeID=2 AND CardNumber Is Null "
                             "AND Debit=0 AND Debit2=0 AND AccumSum=0 AND CreateDate=Date()"),
              1);
    // The count above sees only cards with the expected values; this one would also catch an extra
    // card with other values.
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards"), 1);
}

TEST_F(ClientsJournalTest, TheFirstCardFollowsTheConstantInAnyLetterCase)
{
    // Only the word "true" switches the card on, in whatever case; "Yes" and an empty value leave
    // it off.
    const struct
    {
        const char* value;
        int cards;
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"Yes", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        database.SetConstant("%client_card_auto_create%", c.value);
        EXPECT_EQ(IsClientCardAutoCreated(), c.cards == 1) << c.value;
    }
    // The same rule followed through a whole new record: the client is stored, but without a card.
    database.SetConstant("%client_card_auto_create%", "Yes");
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(AddThroughSheet());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Clients WHERE ID=6"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM ClientCards"), 0);
}

TEST_F(ClientsJournalTest, DeletionIsRefusedWithALineForEachTableThatNamesTheClient)
{
    database.Execute("INSERT INTO SalesMaster (ClientID) VALUES (5)");
    database.Execute("INSERT INTO Reminders (ClientID) VALUES (5)");
    database.Execute("INSERT INTO ClientCards (ClientID, TypeID, CreateDate) VALUES (5, 2, Date())");
    const wxString begin = GetMessageText("clients/cannot-delete/begin");
    // The text is one opening line and then one line for each table, in a fixed order, joined by
    // line breaks. Client 5 is named by three tables and so gets three lines.
    EXPECT_EQ(FindClientReferences(5), begin + "\n - " + GetMessageText("clients/cannot-delete/SalesMaster") +
                                           "\n - " + GetMessageText("clients/cannot-delete/Reminders") + "\n - " +
                                           GetMessageText("clients/cannot-delete/ClientCards"));

    database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (6, '6', 'Olga')");
    database.Execute("INSERT INTO Certificates (Number, ClientID) VALUES ('C1', 6)");
    EXPECT_EQ(FindClientReferences(6), begin + U("\n - сертификаты и депозиты"));
    database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (7, '7', 'Ira')");
    // Client 7 is only the receiver here, so the check has to look at ClientToID too. Client 6 was
    // checked before this row named it as the sender.
    database.Execute("INSERT INTO BonusTransfers (ClientFromID, ClientToID) VALUES (6, 7)");
    EXPECT_EQ(FindClientReferences(7), begin + "\n - " + GetMessageText("clients/cannot-delete/BonusTransfers"));

    // A sale of the older service window is lines without a card row; a card's lines are its card's.
    database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (8, '8', 'Vera')");
    database.Execute("INSERT INTO Sales ([Number], ClientID) VALUES (90, 8)");
    EXPECT_EQ(FindClientReferences(8), begin + U("\n - продажи в окне «Обслуживание клиента - старая форма»"));
    database.Execute("INSERT INTO SalesMaster (ID, ClientID) VALUES (90, 5)");
    EXPECT_EQ(FindClientReferences(8), "");

    // The archive keeps bookings without lines too.
    database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (9, '9', 'Nina')");
    database.Execute("INSERT INTO ArcSalesMaster (ID, ClientID) VALUES (91, 9)");
    EXPECT_EQ(FindClientReferences(9), begin + "\n - " + GetMessageText("clients/cannot-delete/ArcSalesMaster"));

    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.FindRecord("ID=5"));
    // Cleared so that the count below covers only what ConfirmDelete shows: a single message with
    // the reasons, in place of the question.
    database.Responder().ClearLog();
    EXPECT_FALSE(doc.ConfirmDelete());
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, FindClientReferences(5));
}

// The check is made again inside the deletion's transaction: a client that another workstation's
// record names between the question and the deletion stays, and the user is told why once the
// transaction is over. The same for one client and for several deleted from the list.
TEST_F(ClientsJournalTest, AClientNamedMeanwhileIsNotDeleted)
{
    class MeanwhileDoc : public CClientsDoc
    {
    public:
        explicit MeanwhileDoc(ClientsDatabase& database) : m_database(database) {}
        bool CanDeleteRecord(db::Recordset& recordset) override
        {
            // The verdict is taken before the sale is added and returned unchanged. With the sale
            // added first, this early check would already refuse, and the later one inside the
            // transaction would not be reached.
            const bool free = CClientsDoc::CanDeleteRecord(recordset);
            m_database.Execute("INSERT INTO SalesMaster (ClientID) VALUES (5)");
            return free;
        }

    private:
        ClientsDatabase& m_database;
    };
    for (const bool fromList : {false, true})
    {
        SCOPED_TRACE(fromList ? "from the list" : "one client");
        // Removes the sale that the previous pass added; otherwise the second pass would be
        // refused at the first check.
        database.Execute("DELETE FROM SalesMaster");
        MeanwhileDoc meanwhile(database);
        meanwhile.SetTemplateNames("Clients", U("Журнал клиентов"));
        ASSERT_TRUE(meanwhile.OnNewDocument());
        ASSERT_TRUE(meanwhile.FindRecord("ID=5"));
        database.Responder().ClearLog();
        database.Responder().Answer("", ui::IDYES);
        // Client 5 is the only client, so it is row 0 of the list. DeleteRows returns the number
        // of clients deleted, here none.
        if (fromList)
            EXPECT_EQ(meanwhile.DeleteRows({0}), 0);
        else
            meanwhile.DeleteRecord();
        EXPECT_FALSE(meanwhile.WasDeleted());
        EXPECT_EQ(database.Count("SELECT Count(*) FROM Clients WHERE ID=5"), 1);
        const auto questions = database.Responder().GetQuestions();
        ASSERT_FALSE(questions.empty());
        // The sale is still stored after the deletion was given up, so asking again gives the same
        // reasons the user was shown. They come last, after the question, with only an OK button.
        EXPECT_EQ(questions.back().text, FindClientReferences(5));
        EXPECT_EQ(questions.back().style, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    }
    // A message shown inside the transaction would keep it open for as long as the user took to
    // answer.
    EXPECT_EQ(database.QuestionsInTransaction(), 0);
}

TEST_F(ClientsJournalTest, ASystemClientIsNotDeletedAFreeOneAfterTheQuestion)
{
    // No other table names client 9, so the refusal can come only from its system flag.
    database.Execute("INSERT INTO Clients (ID, Code, LastName, IsSystem) VALUES (9, '9', 'Shop', True)");
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.FindRecord("ID=9"));
    database.Responder().ClearLog();
    EXPECT_FALSE(doc.ConfirmDelete());
    ASSERT_EQ(database.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(database.Responder().GetQuestions()[0].text, GetMessageText("clients/cannot-delete-client-system"));

    ASSERT_TRUE(doc.FindRecord("ID=5"));
    database.Responder().Answer("", ui::IDYES);
    EXPECT_TRUE(doc.ConfirmDelete());
}

TEST(ClientScanCodeTest, OnlyCodesWithTheClientPrefixInItsCaseAreClientBarcodes)
{
    EXPECT_TRUE(IsClientScanCode("CL000123", "CL"));
    EXPECT_FALSE(IsClientScanCode("cl000123", "CL"));
    EXPECT_FALSE(IsClientScanCode("XL000123", "CL"));
    // A code shorter than the prefix is refused too, even though it begins the same way.
    EXPECT_FALSE(IsClientScanCode("C", "CL"));
}

class ClientPhotoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database.Execute("INSERT INTO Clients (ID, Code, LastName) VALUES (17, '17', 'Anna')");
        wxFileName::Mkdir(program.File("img"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    wxString Source(const wxString& name, const char* content)
    {
        const wxString path = sources.File(name);
        // The temporary file object closes at the end of this statement, so the content is on disk
        // before the photo is copied.
        wxFFile(path, "w").Write(content);
        return path;
    }

    wxString Read(const wxString& name)
    {
        wxString text;
        wxFFile(program.File("img/" + name)).ReadAll(&text);
        return text;
    }

    // The column holds the bare file name; the img folder is added when the path is built.
    wxString Stored() { return database.Text("SELECT Photo FROM Clients WHERE ID=17"); }

    ClientsDatabase database;
    testsupport::TempFolder program{"clientprogram"};
    testsupport::TempFolder sources{"clientphotos"};
};

TEST_F(ClientPhotoTest, AChosenFileIsCopiedUnderTheClientsNameAndTheOldOneGoesAfterTheNameIsWritten)
{
    // The stored name is made from the client's ID and the chosen file's extension, whose case is
    // kept: photo.JPG becomes clients_photo_17.JPG.
    ASSERT_TRUE(StoreClientPhoto(program.GetPath(), 17, Source("photo.JPG", "jpeg")));
    EXPECT_EQ(Stored(), "clients_photo_17.JPG");
    EXPECT_EQ(Read("clients_photo_17.JPG"), "jpeg");

    ASSERT_TRUE(StoreClientPhoto(program.GetPath(), 17, Source("x.png", "png1")));
    EXPECT_EQ(Stored(), "clients_photo_17.png");
    EXPECT_FALSE(wxFileExists(program.File("img/clients_photo_17.JPG")));

    // The new name equals the old one here, so the file is overwritten, and the clearing away of
    // the old photo must not take the new one with it.
    ASSERT_TRUE(StoreClientPhoto(program.GetPath(), 17, Source("y.png", "png2")));
    EXPECT_EQ(Stored(), "clients_photo_17.png");
    EXPECT_EQ(Read("clients_photo_17.png"), "png2");

    // The name cannot be written: the old photo stays, file and name.
    const auto failing = [](int, const wxString&) { return false; };
    // The last argument replaces the step that writes the name to the database. Its failure makes
    // the whole call fail, and the old photo must still be there because it is removed only after
    // that step.
    EXPECT_FALSE(StoreClientPhoto(program.GetPath(), 17, Source("z.gif", "gif"), failing));
    EXPECT_EQ(Stored(), "clients_photo_17.png");
    EXPECT_EQ(Read("clients_photo_17.png"), "png2");

    // A file that cannot be copied changes nothing.
    EXPECT_FALSE(StoreClientPhoto(program.GetPath(), 17, sources.File("missing.bmp")));
    EXPECT_EQ(Stored(), "clients_photo_17.png");

    ASSERT_TRUE(RemoveClientPhoto(program.GetPath(), 17));
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(wxFileExists(program.File("img/clients_photo_17.png")));
}

TEST_F(ClientPhotoTest, AStoredNameNeverReachesOutsideTheImageFolder)
{
    // This file lies beside the img folder, exactly where "../x" leads from inside it. Replacing a
    // photo deletes the file under the old stored name, so a name followed literally would delete
    // this one.
    wxFFile(program.File("x"), "w").Write("keep");
    database.Execute("UPDATE Clients SET Photo='../x' WHERE ID=17");
    ASSERT_TRUE(StoreClientPhoto(program.GetPath(), 17, Source("a.png", "png")));
    EXPECT_TRUE(wxFileExists(program.File("x")));
    // The same path with a backslash, the Windows separator, set again because the call above
    // stored a new name. This time the deletion comes from removing the photo.
    database.Execute("UPDATE Clients SET Photo='..\\x' WHERE ID=17");
    ASSERT_TRUE(RemoveClientPhoto(program.GetPath(), 17));
    EXPECT_TRUE(wxFileExists(program.File("x")));
    // Only the last part of a stored name is used, so "../../x" leads to x in img. A name of ".."
    // has no file part left and gives an empty path.
    EXPECT_EQ(GetClientPhotoPath(program.GetPath(), "../../x"), program.File("img/x"));
    EXPECT_EQ(GetClientPhotoPath(program.GetPath(), ".."), "");
}

} // namespace
