// The catalogue document without a window: the empty journal, articul numbering within the
// group, the search that moves the group, the refresh that keeps the product, the delete checks
// and the dependent rows that go with a product (or, after a failure, stay), the groups, the
// enabling of the group commands and the four report commands with their texts.
#include <gtest/gtest.h>

#include "CatalogueDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "products/ProductsDoc.h"
#include "records/UpdateHints.h"
#include "reports/ReportCommand.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportParamInfo.h"

namespace {

// Decodes the literal as UTF-8 whatever the locale is, so Cyrillic expectations compare equal on
// every machine.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Collects the hint values a document sends, in order, from construction to destruction; the
// second argument is dropped. It keeps a reference and unregisters itself in the destructor, so it
// must be declared after the document it listens to. Creating it late in a test leaves out the
// hints of the preparation.
class HintRecorder : public CRecordsetDocListener
{
public:
    explicit HintRecorder(CRecordsetDoc& doc) : m_doc(doc) { doc.AddListener(this); }
    ~HintRecorder() override { m_doc.RemoveListener(this); }
    void OnUpdate(long hintValue, void*) override { hints.push_back(hintValue); }
    std::vector<long> hints;

private:
    CRecordsetDoc& m_doc;
};

class ProductsDocTest : public ::testing::Test
{
protected:
    // Each group serves one case: 1 has subgroups but no products, 2 has two consecutive articuls,
    // 3 is empty, 4 is for services only, 5 has a 20-character articul and 6 has articuls whose
    // text order differs from their number order. Changing a row here shifts the expectations of
    // several tests.
    void SetUp() override
    {
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (1, 'Уход', Null)");
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (2, 'Шампуни', 1)");
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (3, 'Пустая', Null)");
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID], [ServicesOnly]) VALUES (4, 'Услуги', Null, True)");
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (5, 'Длинные', Null)");
        AddProduct(10, "AB0098", "Шампунь мягкий", 2, 10);
        AddProduct(11, "AB0099", "Шампунь сильный", 2, 10);
        base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (6, 'Кремы', 1)");
        AddProduct(12, "A9", "Крем дневной", 6, 10);
        AddProduct(16, "A10", "Крем ночной", 6, 10);
        AddProduct(13, "С-1", "Стрижка", 4, 20);
        AddProduct(14, "З-1", "Запись на стрижку", 4, 30);
        AddProduct(15, "ABCDEFGHIJKLMNOPQRS9", "Длинный артикул", 5, 10);
        doc.SetTemplateNames("Products", U("Журнал товаров"));
        ReportEngineHooks hooks;
        // Commands are recorded instead of run. The lambdas capture the fixture, so they must not
        // stay installed after it is gone; TearDown puts the earlier hooks back.
        hooks.runReportCommand = [this](const wxString& command) { commands.push_back(command); };
        hooks.assistantEvent = [this](const wxString& kind, const wxString& text,
                                      const std::vector<std::pair<wxString, wxString>>&) {
            events.push_back(kind + ":" + text);
        };
        // Has to be read before the next line replaces the hooks, or TearDown would restore the
        // test's own.
        m_previousHooks = GetReportEngineHooks();
        SetReportEngineHooks(std::move(hooks));
        // Comes last, so the document opens on a filled database with the hooks in place. If it
        // fails, the test body is skipped but TearDown still runs, with the earlier hooks already
        // saved.
        ASSERT_TRUE(doc.OnNewDocument());
    }
    void TearDown() override
    {
        SetReportEngineHooks(m_previousHooks);
        // Needed by the report test, which fixes the clock; a fixed time would otherwise leak into
        // later tests.
        ole::Clock::Reset();
    }

    // Only type 20 is stored with IsService set. Type 30, the booked service, is stored as False,
    // and the stock balance test depends on that difference.
    void AddProduct(int id, const char* articul, const char* name, int group, int type)
    {
        base.Execute(wxString::Format(
            "INSERT INTO [Products] ([ID], [Articul], [Name], [GroupID], [TypeID], [IsService], [MeasureUnit]) "
            "VALUES (%d, %s, %s, %d, %d, %s, 'шт')",
            id, SqlTextLiteral(U(articul)), SqlTextLiteral(U(name)), group, type, type == 20 ? "True" : "False"));
    }
    wxString CurrentArticul()
    {
        db::Recordset* recordset = doc.GetRecordset();
        return recordset->IsBOF() || recordset->IsEOF() ? wxString("<none>")
                                                          : GetFieldString(*recordset, "Articul");
    }
    // The current group and the list's filter are set separately; a test that needs both to agree
    // has to call this rather than SetCurrentGroup alone.
    void ShowGroup(int group)
    {
        doc.SetCurrentGroup(group);
        doc.SetFilter(wxString::Format("[GroupID]=%d", group));
    }

    // Must stay declared before doc: members are built in this order and destroyed in reverse, so
    // the database is installed before the document exists and outlives it.
    CatalogueDatabase base;
    CProductsDoc doc;
    std::vector<wxString> commands;
    std::vector<wxString> events;

private:
    ReportEngineHooks m_previousHooks;
};

TEST_F(ProductsDocTest, TheJournalOpensEmptyAndANewProductIsNumberedWithinItsGroup)
{
    db::Recordset* recordset = doc.GetRecordset();
    // Both flags at once mean there are no rows at all; either one alone could also be true of a
    // filled list.
    EXPECT_TRUE(recordset->IsBOF() && recordset->IsEOF());
    EXPECT_EQ(doc.GetCurrentGroup(), -1);
    EXPECT_EQ(doc.GetRecordName(), "");
    // A criterion nothing meets leaves the list empty and no group current.
    EXPECT_FALSE(doc.FindRecord("[Articul]='нет такого'"));
    EXPECT_EQ(doc.GetCurrentGroup(), -1);
    EXPECT_TRUE(recordset->IsBOF() && recordset->IsEOF());

    struct Case
    {
        int group;
        const char* articul;  // "" for none
        bool hasGroup;
    };
    // The expected articul is the last one of the group in text order with its trailing number
    // raised by one: AB0099 carries over to AB0100. Group 3 has no products and starts at 1. In
    // group 5 raising 9 to 10 would make 21 characters, and the expected value is that text cut to
    // 20. Without a group there is no number.
    const Case cases[] = {
        {2, "AB0100", true},
        // Text order: A9 stands after A10, so the next number is one that exists (the card refuses it).
        {6, "A10", true},
        {3, "1", true},
        {5, "ABCDEFGHIJKLMNOPQRS1", true},
        {-1, "", false},
        {0, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        doc.SetCurrentGroup(c.group);
        recordset->AddNew();
        // Fills the row that AddNew has just opened, so the two calls must come in this order.
        doc.InitNewRecord(*recordset);
        EXPECT_EQ(GetFieldString(*recordset, "Articul"), U(c.articul));
        EXPECT_EQ(IsFieldNull(*recordset, "GroupID"), !c.hasGroup);
        // A null group also reads as 0, which is why the line above tests for null separately: for
        // groups -1 and 0 the field must be null, not a stored 0.
        EXPECT_EQ(GetFieldInt(*recordset, "GroupID"), c.hasGroup ? c.group : 0);
        EXPECT_EQ(GetFieldString(*recordset, "MeasureUnit"), MessageText("common/unit"));
        // Drops the unsaved row, so nothing is stored and the next case can begin with its own
        // AddNew.
        recordset->CancelUpdate();
    }
}

TEST_F(ProductsDocTest, AFreshlyOpenedJournalFindsTheProductAFormOpensItOn)
{
    // A link that opens the products window on a product passes its criterion to the journal
    // while the list is still empty.
    HintRecorder views(doc);
    EXPECT_TRUE(doc.FindRecord("[Articul]='AB0099'"));
    EXPECT_EQ(doc.GetCurrentGroup(), 2);
    EXPECT_EQ(CurrentArticul(), "AB0099");
    // The order counts: views hear of the new group first and only then of the record within it.
    EXPECT_EQ(views.hints, (std::vector<long>{products_hint::kGroupChanged, hint::kRecordMoved}));
}

TEST_F(ProductsDocTest, ARowBeingAddedGetsTheProductCardAloneAndASavedOneEveryPage)
{
    std::vector<bool> cardOnly;
    ProductsWindowHooks hooks;
    hooks.addPages = [&cardOnly](CProductsDoc&, wxBookCtrlBase*, bool only) { cardOnly.push_back(only); };
    SetProductsWindowHooks(hooks);
    ShowGroup(2);
    // No book is needed, since the hook only records whether the card alone was asked for.
    doc.AddPages(nullptr);
    db::Recordset* recordset = doc.GetRecordset();
    recordset->AddNew();
    doc.AddPages(nullptr);
    recordset->CancelUpdate();
    // The hook refers to the local cardOnly, so it has to be removed before the test returns.
    SetProductsWindowHooks({});
    EXPECT_EQ(cardOnly, (std::vector<bool>{false, true}));
}

TEST_F(ProductsDocTest, TheSearchMakesTheProductsGroupCurrentAndTheRefreshKeepsTheProduct)
{
    // Starts in a group that does not contain AB0099, so the search has to change the group to
    // succeed.
    ShowGroup(6);
    HintRecorder views(doc);
    EXPECT_TRUE(doc.FindRecord("[Articul]='AB0099'"));
    EXPECT_EQ(doc.GetCurrentGroup(), 2);
    EXPECT_EQ(CurrentArticul(), "AB0099");
    EXPECT_EQ(views.hints, (std::vector<long>{products_hint::kGroupChanged, hint::kRecordMoved}));
    EXPECT_EQ(doc.GetRecordName(), U("Шампунь сильный"));

    // Not found: the group stays, the views still hear that a record was searched for.
    views.hints.clear();
    EXPECT_FALSE(doc.FindRecord("[Articul]='нет такого'"));
    EXPECT_EQ(doc.GetCurrentGroup(), 2);
    EXPECT_EQ(views.hints, (std::vector<long>{hint::kRecordMoved}));

    // The refresh re-reads and finds the same product again, also after another workstation
    // renamed it.
    ShowGroup(2);
    // Moves the recordset directly, without the document's search, to one of the two rows of the
    // group. A refresh that lost its place could end on the other row, AB0098.
    ASSERT_TRUE(doc.GetRecordset()->FindFirst("[Articul]='AB0099'"));
    base.Execute(U("UPDATE [Products] SET [Name]='Шампунь новый' WHERE [ID]=11"));
    views.hints.clear();
    EXPECT_TRUE(doc.OnCommand(ID_JOURNAL_REFRESH));
    EXPECT_EQ(CurrentArticul(), "AB0099");
    EXPECT_EQ(doc.GetRecordName(), U("Шампунь новый"));
    // Only the first and the last hint are fixed: views learn that the list was re-read before
    // they are told where the record is. Hints in between are left open.
    EXPECT_EQ(views.hints.front(), hint::kJournalRequeried);
    EXPECT_EQ(views.hints.back(), hint::kRecordMoved);

    // Cancel on the question about the product being edited keeps the edit, the list and the
    // product: nothing is re-read.
    ShowGroup(2);
    ASSERT_TRUE(doc.GetRecordset()->FindFirst("[Articul]='AB0099'"));
    // Marks the product as being edited, which is what makes the refresh ask its question.
    doc.SetModifiedFlag(true);
    // This rename is the probe: after Cancel the document must still show the earlier name, and a
    // re-read would bring in this one.
    base.Execute(U("UPDATE [Products] SET [Name]='Шампунь другой' WHERE [ID]=11"));
    base.Responder().ClearLog();
    base.Responder().Answer(MessageText("rec-doc/confirm-end-edit-record"), ui::IDCANCEL);
    views.hints.clear();
    EXPECT_TRUE(doc.OnCommand(ID_JOURNAL_REFRESH));
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("rec-doc/confirm-end-edit-record")});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(views.hints.empty());
    EXPECT_EQ(doc.GetRecordset()->GetFilter(), "[GroupID]=2");
    EXPECT_EQ(CurrentArticul(), "AB0099");
    EXPECT_EQ(doc.GetRecordName(), U("Шампунь новый"));

    // So does a link that opens the window on another product.
    base.Responder().ClearLog();
    base.Responder().Answer(MessageText("rec-doc/confirm-end-edit-record"), ui::IDCANCEL);
    // Cancel makes the search report failure although AB0098 exists, so a false result does not
    // prove that the product is missing.
    EXPECT_FALSE(doc.FindRecord("[Articul]='AB0098'"));
    EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("rec-doc/confirm-end-edit-record")});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(CurrentArticul(), "AB0099");
}

TEST_F(ProductsDocTest, AProductInUseIsNotDeletedAndTheRefusalNamesWhatUsesItInOrder)
{
    // The uses are inserted in another order than the refusal lists them, so the expected order
    // cannot come from the order of insertion. In the set row AB0098 is the material, not the
    // product that owns the set.
    base.Execute("INSERT INTO [ArcTransfersDetails] ([ProductArticul]) VALUES ('AB0098')");
    base.Execute("INSERT INTO [SetEntries] ([ProductArticul], [EntryArticul]) VALUES ('AB0099', 'AB0098')");
    base.Execute("INSERT INTO [Sales] ([ProductArticul]) VALUES ('AB0098')");
    base.Execute("INSERT INTO [TransfersDetails] ([ProductArticul]) VALUES ('AB0098')");
    base.Execute("INSERT INTO [ArcSales] ([ProductArticul]) VALUES ('AB0098')");
    ShowGroup(2);
    ASSERT_TRUE(doc.FindRecord("[Articul]='AB0098'"));
    base.Responder().ClearLog();
    doc.OnCommand(ID_RECORD_DELETE);
    const wxString expected = MessageText("products/cannot-delete/begin") + "\n - " +
                              MessageText("products/cannot-delete/Sales") + "\n - " +
                              MessageText("products/cannot-delete/TransfersDetails") + "\n - " +
                              MessageText("products/cannot-delete/SetEntries") + "\n - " +
                              MessageText("products/cannot-delete/ArcSales") + "\n - " +
                              MessageText("products/cannot-delete/ArcTransfersDetails");
    // Stops the test here if the count is wrong, because the next lines index the first question.
    // One question also means that no confirmation was asked besides the refusal.
    ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(base.Responder().GetQuestions()[0].text, expected);
    EXPECT_EQ(base.Responder().GetQuestions()[0].style, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Products WHERE Articul='AB0098'"), 1);

    // Rows deleted together from the list are checked one by one: the first is still a material
    // of the second's set.
    base.Execute("DELETE FROM [Sales]");
    base.Execute("DELETE FROM [TransfersDetails]");
    base.Execute("DELETE FROM [ArcSales]");
    base.Execute("DELETE FROM [ArcTransfersDetails]");
    base.Responder().ClearLog();
    // The row numbers below count within the filtered list, so the filter must be set again after
    // the search: with it, rows 0 and 1 are the group's two products.
    doc.SetFilter("[GroupID]=2");
    // The result 0 agrees with the count of 2 below: neither product was deleted, and one message
    // box was shown for the two rows.
    EXPECT_EQ(doc.DeleteRows({0, 1}), 0);
    EXPECT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM Products WHERE GroupID=2"), 2);
}

TEST_F(ProductsDocTest, AProductGoesWithItsSetUnitRulesAndTagsOrNotAtAll)
{
    // Gives product 11 one row of each dependent kind. The two tags share ObjectID 11 and differ
    // only in TableName, so a deletion that looked at the ID alone would also take the tag of
    // client 11.
    const auto addDependants = [this] {
        base.Execute("INSERT INTO [SetEntries] ([ProductArticul], [EntryArticul], [Quantity]) VALUES ('AB0099', 'A9', 2)");
        base.Execute("INSERT INTO [UnitsRates] ([ProductID], [SourceRate], [SourceUnit], [DestRate], [DestUnit]) "
                     "VALUES (11, 1, 'кор', 10, 'шт')");
        base.Execute("INSERT INTO [TagsAssign] ([TagID], [ObjectID], [TableName]) VALUES (1, 11, 'Products')");
        base.Execute("INSERT INTO [TagsAssign] ([TagID], [ObjectID], [TableName]) VALUES (1, 11, 'Clients')");
    };
    const auto count = [this](const char* sql) { return base.Int(sql); };
    addDependants();

    // A failing statement among the dependent deletions undoes them all and keeps the product.
    base.Execute("CREATE TABLE [TagsAssignSaved] ([ID] COUNTER PRIMARY KEY, [TagID] LONG, [ObjectID] LONG, [TableName] TEXT(50))");
    base.Execute("INSERT INTO [TagsAssignSaved] SELECT * FROM [TagsAssign]");
    // With the table gone, the statement that deletes the tags fails. The rows were copied first,
    // so the second half of the test can put them back.
    base.Execute("DROP TABLE [TagsAssign]");
    ShowGroup(2);
    ASSERT_TRUE(doc.FindRecord("[Articul]='AB0099'"));
    base.Responder().Answer("", ui::IDYES);
    // Empties the list, so that the one report counted below belongs to this deletion.
    ClearRecentErrorReports();
    doc.OnCommand(ID_RECORD_DELETE);
    EXPECT_FALSE(doc.WasDeleted());
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(count("SELECT Count(*) FROM Products WHERE ID=11"), 1);
    // The set and the unit rule are the visible proof of the rollback, since their tables remained
    // usable during the failed deletion.
    EXPECT_EQ(count("SELECT Count(*) FROM SetEntries WHERE ProductArticul='AB0099'"), 1);
    EXPECT_EQ(count("SELECT Count(*) FROM UnitsRates WHERE ProductID=11"), 1);

    // Has the same columns as the saved copy, which the SELECT * below relies on.
    base.Execute("CREATE TABLE [TagsAssign] ([ID] COUNTER PRIMARY KEY, [TagID] LONG, [ObjectID] LONG, [TableName] TEXT(50))");
    base.Execute("INSERT INTO [TagsAssign] SELECT * FROM [TagsAssignSaved]");
    base.Responder().ClearLog();
    base.Responder().Answer("", ui::IDYES);
    // No new search is made: the failed attempt left the document on AB0099, and the same command
    // now goes through.
    doc.OnCommand(ID_RECORD_DELETE);
    EXPECT_TRUE(doc.WasDeleted());
    ASSERT_EQ(base.Responder().GetQuestions().size(), 1u);
    EXPECT_EQ(base.Responder().GetQuestions()[0].text,
              FormatMessageText("rec-doc/confirm-delete-record-1", U("Шампунь сильный")));
    EXPECT_EQ(count("SELECT Count(*) FROM Products WHERE ID=11"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM SetEntries WHERE ProductArticul='AB0099'"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM UnitsRates WHERE ProductID=11"), 0);
    EXPECT_EQ(count("SELECT Count(*) FROM TagsAssign WHERE ObjectID=11"), 1) << "another table's tag stays";
    // A9 belongs to group 6, so after the search the list is no longer limited to group 2. A test
    // that needs only the group's rows has to set the filter again after FindRecord.
    EXPECT_EQ(CurrentArticul(), "A9") << "the next product of the list";
}

TEST_F(ProductsDocTest, GroupsAreDeletedOnlyWhenEmptyAndTheirCommandsFollowTheCurrentGroup)
{
    // Starts handled as false and expects the document to set it, so that "off" cannot be confused
    // with a command the document does not know.
    const auto enabled = [this](int id) {
        bool handled = false;
        const bool on = doc.IsCommandEnabled(id, handled);
        EXPECT_TRUE(handled) << id;
        return on;
    };
    // Both values stand for no group: -1 is what a new document reports, 0 is what remains after a
    // root group is deleted.
    for (const int group : {-1, 0})
    {
        doc.SetCurrentGroup(group);
        EXPECT_FALSE(enabled(ID_PRODUCT_GROUP_DELETE));
        EXPECT_FALSE(enabled(ID_PRODUCT_GROUP_EDIT));
        base.Responder().ClearLog();
        // The command is sent although it is disabled, and it must then explain itself instead of
        // failing silently.
        doc.OnCommand(ID_PRODUCT_GROUP_EDIT);
        EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText("products/missing-group-select-edit")});
    }
    doc.SetCurrentGroup(3);
    EXPECT_TRUE(enabled(ID_PRODUCT_GROUP_DELETE));
    // The group sheet and the price formation are the products window's: without it, off.
    EXPECT_FALSE(enabled(ID_PRODUCT_GROUP_NEW));
    EXPECT_FALSE(enabled(ID_PRODUCT_GROUP_EDIT));
    EXPECT_FALSE(enabled(ID_PRODUCTS_PRICE_FORMATION));
    // The casts give the braced list one element type, which the loop needs in order to deduce it.
    for (const int id : {int(ID_PRODUCTS_PRICE_LIST), int(ID_PRODUCTS_STOCKTAKING_LIST), int(ID_PRODUCTS_STOCK_BALANCE),
                         int(ID_PRODUCTS_PRICE_TAGS), int(ID_JOURNAL_REFRESH), int(ID_RECORD_ALT_NEW)})
        EXPECT_TRUE(enabled(id)) << id;

    struct Case
    {
        int group;
        const char* refusal;
    };
    // Group 2 is refused for its products; group 1 has none of its own and is refused for its
    // subgroups 2 and 6. In both cases the refusal is the only message, with no question about
    // deleting.
    const Case refused[] = {
        {2, "products/cannot-delete-not-empty-group"},
        {1, "products/cannot-delete-group-with-children"},
    };
    for (const Case& c : refused)
    {
        doc.SetCurrentGroup(c.group);
        base.Responder().ClearLog();
        doc.OnCommand(ID_PRODUCT_GROUP_DELETE);
        EXPECT_EQ(base.Messages(), std::vector<wxString>{MessageText(c.refusal)});
        EXPECT_EQ(doc.GetCurrentGroup(), c.group);
    }

    // An empty subgroup: asked by name; No keeps it, Yes deletes it and its parent becomes current.
    base.Execute("INSERT INTO [ProductGroups] ([ID], [Name], [ParentID]) VALUES (7, 'Маски', 1)");
    doc.SetCurrentGroup(7);
    base.Responder().ClearLog();
    // The answer is keyed by the group's name, which is only part of the question's text.
    base.Responder().Answer(U("Маски"), ui::IDNO);
    doc.OnCommand(ID_PRODUCT_GROUP_DELETE);
    EXPECT_EQ(base.Messages(), std::vector<wxString>{FormatMessageText("products/confirm-group-delete", U("Маски"))});
    EXPECT_EQ(base.Int("SELECT Count(*) FROM ProductGroups WHERE ID=7"), 1);
    // Created after the refused attempt, so the single hint expected below comes from the
    // confirmed deletion.
    HintRecorder views(doc);
    base.Responder().Answer(U("Маски"), ui::IDYES);
    doc.OnCommand(ID_PRODUCT_GROUP_DELETE);
    EXPECT_EQ(base.Int("SELECT Count(*) FROM ProductGroups WHERE ID=7"), 0);
    EXPECT_EQ(doc.GetCurrentGroup(), 1);
    EXPECT_EQ(views.hints, std::vector<long>{products_hint::kTreeRefillAndSelect});

    // An empty root group: no parent, so no group is current (the tree then selects the first).
    doc.SetCurrentGroup(3);
    base.Responder().Answer("", ui::IDYES);
    doc.OnCommand(ID_PRODUCT_GROUP_DELETE);
    // Group 3 has a null parent, which arrives here as 0, and the delete command is then off
    // again.
    EXPECT_EQ(doc.GetCurrentGroup(), 0);
    EXPECT_FALSE(enabled(ID_PRODUCT_GROUP_DELETE));

    // A deletion the database refuses leaves the group current.
    base.Execute("CREATE TABLE [GroupsKept] ([ID] LONG, [Name] TEXT(255), [ParentID] LONG, [ServicesOnly] YESNO)");
    // Copies the groups before the table is dropped, so that they can still be read afterwards.
    base.Execute("INSERT INTO [GroupsKept] SELECT [ID], [Name], [ParentID], [ServicesOnly] FROM [ProductGroups]");
    base.Execute("DROP TABLE [ProductGroups]");
    // A saved query takes over the table's name, so the group can still be looked up while its
    // deletion fails with one error report. The table has to be dropped first, because tables and
    // queries share one set of names in the database.
    base.Get().CreateQueryDef("ProductGroups", "SELECT * FROM [GroupsKept]");
    base.Execute(U("INSERT INTO [GroupsKept] ([ID], [Name], [ParentID]) VALUES (8, 'Лаки', 1)"));
    doc.SetCurrentGroup(8);
    base.Responder().Answer("", ui::IDYES);
    ClearRecentErrorReports();
    doc.OnCommand(ID_PRODUCT_GROUP_DELETE);
    // The failure is reported once and the document does not move to parent 1, as it would after a
    // successful deletion.
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(doc.GetCurrentGroup(), 8);
}

TEST_F(ProductsDocTest, TheReportCommandsCarryTheSelectionTheGroupOrTheArticul)
{
    // The stocktaking command contains the current date, so the clock is fixed at 5 March 2024. It
    // appears as #3/5/2024#, with the month first, as SQL date literals of this database are
    // written.
    ole::Clock::SetFixed(ole::DateTime(2024, 3, 5, 10, 0, 0));
    // Nothing selected yet: each command says what to do and runs nothing.
    base.Responder().ClearLog();
    doc.OnCommand(ID_PRODUCTS_PRICE_LIST);
    doc.OnCommand(ID_PRODUCTS_PRICE_TAGS);
    doc.OnCommand(ID_PRODUCTS_STOCKTAKING_LIST);
    doc.OnCommand(ID_PRODUCTS_STOCK_BALANCE);
    EXPECT_EQ(base.Messages(),
              (std::vector<wxString>{U("Для печати прайс-листа выберите товары и услуги, которые Вы хотите в него "
                                       "включить. Для можественного выбора используйте клавиши Ctrl и Shift."),
                                     MessageText("products/missing-group-select-price-list"),
                                     MessageText("products/missing-group-select-stocktaking"),
                                     MessageText("products/missing-product-stocktaking")}));
    EXPECT_TRUE(commands.empty());
    // The assistant hears of each command even when it is refused, in the order the commands were
    // given.
    EXPECT_EQ(events, (std::vector<wxString>{"command:id_reports_price_list", "command:id_reports_price_table",
                                             "command:id_reports_stocktaking_list",
                                             "command:id_reports_product_stock_balance"}));

    // Products 12 and 15 lie in groups 6 and 5, and 40 does not exist: the selection is passed on
    // as it stands, joined with slashes, without regard to the current group.
    doc.GetSelectedIds() = {12, 15, 40};
    doc.SetCurrentGroup(2);
    ShowGroup(2);
    ASSERT_TRUE(doc.FindRecord("[Articul]='AB0098'"));
    base.Responder().ClearLog();
    doc.OnCommand(ID_PRODUCTS_PRICE_LIST);
    doc.OnCommand(ID_PRODUCTS_PRICE_TAGS);
    doc.OnCommand(ID_PRODUCTS_STOCKTAKING_LIST);
    doc.OnCommand(ID_PRODUCTS_STOCK_BALANCE);
    EXPECT_TRUE(base.Messages().empty());
    // Price list and price tags carry the selected IDs, stocktaking the group, and the balance the
    // articul of the current product, so the four commands draw on three different states of the
    // document.
    EXPECT_EQ(commands, (std::vector<wxString>{"ReportAskParameters(price_list,12/15/40)",
                                               "Report(prices_table,12/15/40)",
                                               U("ReportAskParameters(stocktaking_list,2,\"Средняя цена\",\"RUR\",2,"
                                                 "#3/5/2024# )"),
                                               "Report(stock_balance_articul,\"AB0098\")"}));

    // A services-only group has no stocktaking; a service has no balance, a kind of booked service
    // (type 30) has.
    commands.clear();
    doc.SetCurrentGroup(4);
    ShowGroup(4);
    base.Responder().ClearLog();
    doc.OnCommand(ID_PRODUCTS_STOCKTAKING_LIST);
    // С-1 is of type 20 and is refused, while З-1 of type 30 in the same group is accepted, so the
    // product decides here and not the group.
    ASSERT_TRUE(doc.FindRecord(U("[Articul]='С-1'")));
    doc.OnCommand(ID_PRODUCTS_STOCK_BALANCE);
    ASSERT_TRUE(doc.FindRecord(U("[Articul]='З-1'")));
    doc.OnCommand(ID_PRODUCTS_STOCK_BALANCE);
    EXPECT_EQ(base.Messages(), (std::vector<wxString>{MessageText("products/stocktaking-on-services"),
                                                      MessageText("products/service-stocktaking")}));
    // Three commands were sent and two refused, so exactly one reaches the report hook.
    EXPECT_EQ(commands, (std::vector<wxString>{U("Report(stock_balance_articul,\"З-1\")")}));
}

TEST_F(ProductsDocTest, AnArticulWithQuotesCommasAndParenthesesStaysOneTextArgument)
{
    // Holds the characters that have a meaning in a command or in SQL: an apostrophe, a comma,
    // double quotes and parentheses.
    const wxString articul = U("O'K, \"X\" (2)");
    const wxString command = MakeStockBalanceCommand(articul);
    ReportCommandText parts;
    ASSERT_TRUE(SplitReportCommand(command, parts));
    EXPECT_EQ(parts.name, "Report");
    const std::vector<wxString> arguments = SplitReportArguments(parts.rawArguments);
    // Two arguments mean that the comma after K was not taken for a separator.
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "stock_balance_articul");
    // The report's text parameter takes it as the literal of the articul itself.
    CReportParamInfo articulParam;
    articulParam.Name = "Articul";
    articulParam.Type = report_param::kString;
    articulParam.SetValue(arguments[1]);
    // The quoting of the command is undone and that of SQL applied: the apostrophe in O'K is
    // doubled, while the double quotes around X stay single characters.
    EXPECT_EQ(articulParam.GetSqlLiteral(), U("'O''K, \"X\" (2)'"));
}

} // namespace
