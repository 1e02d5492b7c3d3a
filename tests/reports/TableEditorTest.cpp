// The in-page table editor: the page data the built-in page writes, and the save of a posted grid
// through the command "TableEditorSave" of the window that shows the editor's report.
#include <gtest/gtest.h>

#include "ReportsDatabase.h"
#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "reports/ReportCommandExecuter.h"
#include "reports/ReportEngine.h"
#include "reports/TableEditor.h"

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class EditorView : public CReportCommandView
{
public:
    CReportEngine* GetEngine() const override { return engine.get(); }
    ReportCommandSource GetPageSource() const override { return ReportCommandSource::EnginePage; }
    void ShowReport(std::unique_ptr<CReportEngine>, const wxString&) override {}
    void RefreshReport() override { ++refreshed; }
    void ReloadPage() override {}
    void CloseWindow() override {}

    std::unique_ptr<CReportEngine> engine;
    int refreshed = 0;
};

class TableEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        database.Execute("INSERT INTO [ReportParamTypes] ([Name], [NameForUser]) VALUES ('TEXT', 'Text')");
        database.Execute("CREATE TABLE [Rates] ([ID] COUNTER PRIMARY KEY, [K] LONG, [Name] TEXT(50), "
                         "[Active] YESNO DEFAULT False, [Amount] DOUBLE, [Qty] LONG, [Day] DATETIME)");
        database.Execute("INSERT INTO [Rates] ([ID], [K], [Name], [Amount], [Qty]) VALUES (3, 2, 'three', 1, 1)");
        database.Execute("INSERT INTO [Rates] ([ID], [K], [Name], [Amount], [Qty]) VALUES (5, 2, 'five', 2, 2)");
        database.Execute("INSERT INTO [Rates] ([ID], [K], [Name], [Amount], [Qty]) VALUES (9, 1, 'nine', 3, 3)");
        for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
                 {"RatesColFieldNames", "K,Name,Active,Amount,Qty,Day"},
                 {"RatesColDisplayNames", "Ключ,Название,Активен,Сумма,Количество,День"},
                 {"RatesColFormats", "%d|%s|%s|%.2f|%d|%d.%m.%y"},
                 {"RatesQuery", "SELECT * FROM [Rates] ORDER BY [ID]"}})
            database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('" + wxString(name) + "', " +
                             SqlTextLiteral(U(value)) + ")");
        database.AddStyle(1, "K");
        ClearRecentErrorReports();
    }

    // The editor's report on the table with the filter, run as the window that shows it keeps it.
    // values: what a command passes by position after the report's name.
    std::unique_ptr<CReportEngine> RunEditorReport(const char* table, const char* filter, wxString* page = nullptr,
                                                   const std::vector<wxString>& values = {})
    {
        database.Execute("DELETE FROM [Reports]");
        database.Execute("DELETE FROM [ReportParameters]");
        database.Execute("DELETE FROM [ReportComponents]");
        database.AddReport(1, "editor", "Editor");
        database.AddParameter(1, "TableName", "TEXT", "", table, false, false, "", "", true);
        database.AddParameter(1, "QueryFilter", "TEXT", "", filter, false, false, "", "", true);
        database.AddComponent(1, "SELECT 'TableEditor' AS Handler", 1);
        database.AddComponent(1, "SELECT 'after the editor' AS Text", 1);
        auto engine = std::make_unique<CReportEngine>(database.Get());
        wxString path;
        std::vector<wxString> arguments = {"editor"};
        arguments.insert(arguments.end(), values.begin(), values.end());
        EXPECT_TRUE(engine->RunBySysName(arguments, path, false));
        if (page)
            *page = ReportsDatabase::ReadFile(path);
        return engine;
    }

    void Save(EditorView& view, const wxString& command, const ReportFormValues* values)
    {
        CReportCommandExecuter executer(values);
        executer.Execute(command, &view, ReportCommandSource::EnginePage);
    }

    wxString Questions()
    {
        wxString text;
        for (const auto& question : database.Responder().GetQuestions())
            text += question.text + "\n";
        return text;
    }

    ReportsDatabase database;
};

TEST_F(TableEditorTest, ThePageDataIsScriptThatNoValueCanEnd)
{
    database.Execute(U("UPDATE [Rates] SET [Name]='a\"b</script><b>\\\\' WHERE [ID]=3"));
    database.Execute("UPDATE [Rates] SET [Name]=Null WHERE [ID]=5");
    wxString page;
    RunEditorReport("Rates", "NULL", &page);
    EXPECT_TRUE(page.Contains("<script>var nNewID = 9;\nvar arrHeader = new Array();\n")) << page;
    EXPECT_TRUE(page.Contains(U("arrHeader[1] = new Object();;\narrHeader[1].field = \"Name\";\n"
                                "arrHeader[1].name = \"Название\";\n")));
    EXPECT_TRUE(page.Contains("arrTableData[0].ID = 3;\narrTableData[0].K = \"2\";\n"));
    EXPECT_TRUE(page.Contains("arrTableData[0].Name = \"a\\\"b\\u003C\\/script>\\u003Cb>\\\\\\\\\";\n")) << page;
    EXPECT_TRUE(page.Contains("arrTableData[1].Name = \"\";\n"));
    EXPECT_TRUE(page.Contains("arrTableData[2].Amount = \"3.00\";\n"));
    // Nothing in the data block but its own opening tag starts a tag.
    const wxString block = page.Mid(page.Find("<script>var nNewID"));
    EXPECT_EQ(block.Left(block.Find("</script>")).Freq('<'), 1);
    // The handler ends the components of its level.
    EXPECT_FALSE(page.Contains("after the editor"));
    EXPECT_TRUE(GetRecentErrorReports().empty());

    // The report's condition picks the rows; an empty table starts the new rows at 1.
    RunEditorReport("Rates", "K=1", &page);
    EXPECT_TRUE(page.Contains("arrTableData[0].ID = 9;")) << page;
    EXPECT_FALSE(page.Contains("arrTableData[1]"));
    database.Execute("DELETE FROM [Rates]");
    RunEditorReport("Rates", "NULL", &page);
    EXPECT_TRUE(page.Contains("var nNewID = 0;\n"));
    EXPECT_FALSE(page.Contains("arrTableData[0]"));
}

TEST(TableEditorFilter, TheConditionGoesIntoTheQuery)
{
    EXPECT_EQ(AddTableEditorFilter("SELECT * FROM T WHERE A ORDER BY B", "K=2"),
              "SELECT * FROM T WHERE K=2 AND A ORDER BY B");
    EXPECT_EQ(AddTableEditorFilter("SELECT * FROM T ORDER BY B", "K=2"), "SELECT * FROM T WHERE K=2 ORDER BY B");
    EXPECT_EQ(AddTableEditorFilter("SELECT * FROM T", "K=2"), "SELECT * FROM T WHERE K=2");
    EXPECT_EQ(AddTableEditorFilter("SELECT * FROM T", "NULL"), "SELECT * FROM T");
}

TEST(TableEditorLiterals, PostedTextsAreReadByTheColumnsType)
{
    struct Case
    {
        const char* text;
        db::FieldType type;
        const char* format;
        const char* literal; // nullptr: refused
    };
    const Case cases[] = {
        {"Да", db::FieldType::Boolean, "", "True"},
        {" YES ", db::FieldType::Boolean, "", "True"},
        {"1", db::FieldType::Boolean, "", "True"},
        {"0", db::FieldType::Boolean, "", "False"},
        {"нет", db::FieldType::Boolean, "", "False"},
        {" 42", db::FieldType::Long, "", "42"},
        {"", db::FieldType::Long, "", "NULL"},
        {"4 OR 1=1", db::FieldType::Long, "", nullptr},
        {"300", db::FieldType::Byte, "", nullptr},
        {"-32769", db::FieldType::Integer, "", nullptr},
        {"12,5", db::FieldType::Double, "", "12.5"},
        {"-0.25", db::FieldType::Currency, "", "-0.25"},
        {"", db::FieldType::Single, "", "NULL"},
        {"1e9", db::FieldType::Double, "", nullptr},
        {"12,5,1", db::FieldType::Double, "", nullptr},
        {"05.03.2011", db::FieldType::Date, "%d.%m.%y", "(#3/5/2011# + TimeSerial(0,0,0))"},
        // The display format of a date column reads the same text back, its time of day too.
        {"05.03.2011", db::FieldType::Date, "%d.%m.%Y", "(#3/5/2011# + TimeSerial(0,0,0))"},
        {"05.03.2011 14:30", db::FieldType::Date, "%d.%m.%Y %H:%M", "(#3/5/2011# + TimeSerial(14,30,0))"},
        {"", db::FieldType::Date, "%d.%m.%y", "NULL"},
        {"31.02.2011", db::FieldType::Date, "%d.%m.%y", nullptr},
        {"1.2.3.4", db::FieldType::Date, "%d.%m.%y", nullptr},
        {"O'Brien|x", db::FieldType::Text, "", "'O''Brien'&Chr(124)&'x'"},
        {"", db::FieldType::Memo, "", "Null"},
        {"anything", db::FieldType::Unknown, "", nullptr},
    };
    for (const Case& c : cases)
    {
        wxString literal;
        const bool read = ToSqlLiteralByFieldType(U(c.text), c.type, c.format, literal);
        EXPECT_EQ(read, c.literal != nullptr) << c.text;
        if (read && c.literal)
        {
            EXPECT_EQ(literal, U(c.literal)) << c.text;
        }
    }
}

TEST_F(TableEditorTest, ASavedGridDeletesUpdatesAndInsertsInOneGo)
{
    EditorView view;
    view.engine = RunEditorReport("Rates", "NULL");
    // Row 5 removed, 9 edited, a new row numbered 10, row 3 untouched but for its amount.
    const ReportFormValues values = {
        {"existing_ids", "3,9"},
        {"val_3_Amount", "12,5"},        {"val_9_Name", U("девять")},
        {"val_9_Active", U("Да")},       {"val_9_Qty", ""},
        {"val_10_Name", "ten"},          {"val_10_K", "1"},
        {"val_10_Day", "05.03.2011"},    {"val_10_Active", "0"},
        {"val_99_Name", "not a row"},    {"val_3_ID", "77"},
        // A row added and left blank.
        {"new_ids", "10,11"},            {"val_11_Name", " "},
        {"val_11_Active", "0"},          {"val_11_Qty", ""},
    };
    Save(view, "TableEditorSaveRefreshReport(Rates,NULL)", &values);
    EXPECT_EQ(Questions(), "");
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(view.refreshed, 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 3);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=3 AND Amount=12.5 AND Name='three'"), 1);
    EXPECT_EQ(database.Count(U("SELECT Count(*) FROM Rates WHERE ID=9 AND Name='девять' AND Active=True AND "
                               "IsNull(Qty)")),
              1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID>9 AND Name='ten' AND K=1 AND Active=False AND "
                             "Day=#3/5/2011#"),
              1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=5 OR ID=77 OR Name='not a row'"), 0);
}

// A row another workstation added after the page was written is not one the user removed: the save
// of the older page keeps it.
TEST_F(TableEditorTest, ARowAddedSinceThePageWasWrittenStays)
{
    EditorView view;
    view.engine = RunEditorReport("Rates", "NULL");
    database.Execute("INSERT INTO [Rates] ([ID], [K], [Name]) VALUES (12, 2, 'added meanwhile')");
    const ReportFormValues values = {{"existing_ids", "3,9"}, {"val_3_Name", "kept"}};
    Save(view, "TableEditorSave(Rates,NULL)", &values);
    EXPECT_EQ(Questions(), "");
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=12"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=5"), 0);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=3 AND Name='kept'"), 1);
}

TEST_F(TableEditorTest, OneBadValueRefusesTheWholeSave)
{
    EditorView view;
    view.engine = RunEditorReport("Rates", "NULL");
    const ReportFormValues values = {
        {"existing_ids", "3"}, {"new_ids", "10"}, {"val_3_Name", "changed"}, {"val_10_Qty", "7; DROP TABLE Rates"}};
    Save(view, "TableEditorSave(Rates,NULL)", &values);
    EXPECT_TRUE(Questions().Contains(U("Поле Количество: значение «7; DROP TABLE Rates» не подходит"))) << Questions();
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 3);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE Name='changed'"), 0);

    const ReportFormValues badIds = {{"existing_ids", "3,5 OR 1=1"}};
    Save(view, "TableEditorSave(Rates,NULL)", &badIds);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 3);
}

// A statement the database refuses (here a name another row has) undoes the whole save, and the
// failure is told once the transaction is over, so that no other workstation waits on the box.
TEST_F(TableEditorTest, AStatementThatFailsUndoesTheSaveAndIsToldAfterIt)
{
    database.Execute("CREATE UNIQUE INDEX [RatesName] ON [Rates] ([Name])");
    EditorView view;
    view.engine = RunEditorReport("Rates", "NULL");
    std::vector<int> depths;
    SetErrorReportSink([&](const ErrorReportInfo&) { depths.push_back(database.Get().GetTransactionDepth()); });
    const ReportFormValues values = {{"existing_ids", "3,5,9"}, {"val_3_Amount", "7"}, {"val_9_Name", "five"}};
    Save(view, "TableEditorSave(Rates,NULL)", &values);
    SetErrorReportSink({});
    EXPECT_EQ(depths, std::vector<int>{0});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=3 AND Amount=1"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=9 AND Name='nine'"), 1);
}

TEST_F(TableEditorTest, TheSaveKeepsToTheReportsTableAndCondition)
{
    database.Execute("CREATE TABLE [Items] ([ID] LONG, [Name] TEXT(50))");
    database.Execute("INSERT INTO [Items] VALUES (1, 'a')");
    EditorView view;
    view.engine = RunEditorReport("Rates", "K=2");
    const ReportFormValues keepNothing = {{"existing_ids", ""}, {"new_ids", ""}};

    // A post for another table, or a table without an editor's layout, saves nothing.
    Save(view, "TableEditorSave(Items,NULL)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
    view.engine = RunEditorReport("Items", "NULL");
    Save(view, "TableEditorSave(Items,NULL)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
    EXPECT_EQ(database.Responder().GetQuestions().size(), 2u) << Questions();

    // The condition is the report's, whatever the command says: an empty list of kept rows
    // deletes the rows the editor showed, and only those.
    view.engine = RunEditorReport("Rates", "K=2");
    // A kept row the page never showed is not changed either.
    const ReportFormValues outside = {{"existing_ids", "3,5,9"}, {"val_9_Name", "changed"}};
    Save(view, "TableEditorSave(Rates,NULL)", &outside);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE Name='nine'"), 1);
    Save(view, "TableEditorSave(Rates,1=1)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=9"), 1);

    // A command that runs the editor's report cannot choose the table or the condition: values
    // passed by position for them are not taken, neither by the page nor by its save.
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColFieldNames', 'Name')");
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColDisplayNames', 'Name')");
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsColFormats', '%s')");
    database.Execute("INSERT INTO [Options] ([Name], [Value]) VALUES ('ItemsQuery', 'SELECT * FROM Items')");
    database.Execute("INSERT INTO [Rates] ([ID], [K], [Name]) VALUES (12, 2, 'twelve')");
    wxString page;
    view.engine = RunEditorReport("Rates", "K=1", &page, {"Items", "1=1) OR (1=1"});
    EXPECT_TRUE(page.Contains("arrTableData[0].ID = 9;")) << page;
    EXPECT_FALSE(page.Contains("arrTableData[1]")) << page;
    EXPECT_FALSE(page.Contains("\"a\"")) << page;
    Save(view, "TableEditorSave(Items,NULL)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Items"), 1);
    Save(view, "TableEditorSave(Rates,NULL)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=12"), 1);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates WHERE ID=9"), 0);

    // Without posted values, or without the window of the report, nothing is written.
    Save(view, "TableEditorSave(Rates,NULL)", nullptr);
    CReportCommandExecuter().Execute("TableEditorSave(Rates,NULL)", nullptr);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 1);
}

TEST_F(TableEditorTest, SavingNeedsItsRight)
{
    EditorView view;
    view.engine = RunEditorReport("Rates", "NULL");
    database.LogInAs("clerk");
    const ReportFormValues keepNothing = {{"existing_ids", ""}};
    Save(view, "TableEditorSave(Rates,NULL)", &keepNothing);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Rates"), 3);
    EXPECT_TRUE(Questions().Contains(U("недостаточно прав"))) << Questions();
}

// The grids of places ("Журнал контрагентов") and of discount programmes on the demonstration
// data: a row that other rows still name is not deleted, even by a post the page never made, and
// the message says what names it; the save is refused whole. A row nothing names is deleted.
TEST(TableEditorGrids, ARowInUseIsNotDeleted)
{
    const struct
    {
        const char* report;
        const char* table;
        const char* unused; // a row nothing names
        int used;
        const char* begin;
        std::vector<const char*> uses;
    } grids[] = {
        {"edit_places", "Places", "INSERT INTO Places (ID, Name) VALUES (950, 'Пустой склад')", 1,
         "places/cannot-delete/begin",
         {"places/cannot-delete/Transfers", "places/cannot-delete/StockBalance", "places/cannot-delete/Constants"}},
        // Programme 1 gives card type 2 its discounts and keeps a rule; a client takes it too.
        {"edit_discounts", "Discounts", "INSERT INTO Discounts (ID, Name) VALUES (950, 'Пустая программа')", 1,
         "discounts/cannot-delete/begin",
         {"discounts/cannot-delete/Clients", "discounts/cannot-delete/CardsType",
          "discounts/cannot-delete/DiscountsDetails"}},
    };
    for (const auto& grid : grids)
    {
        SCOPED_TRACE(grid.table);
        ShippedDatabase shipped;
        db::Database& database = shipped.Get();
        ASSERT_TRUE(ExecuteSql(database, U(grid.unused)));
        ASSERT_TRUE(ExecuteSql(database, "UPDATE Clients SET DiscountsID=1 WHERE ID=2"));
        EditorView view;
        view.engine = std::make_unique<CReportEngine>(database);
        wxString path;
        ASSERT_TRUE(view.engine->RunBySysName({grid.report}, path, false)) << DescribeErrorReports();
        const wxString table = grid.table;
        const auto keepAllBut = [&](const wxString& removed) {
            wxString kept;
            db::Recordset rows(database);
            rows.Open(db::Recordset::OpenType::Snapshot,
                      "SELECT ID FROM " + table + " WHERE ID NOT IN (" + removed + ") ORDER BY ID", db::ReadOnly);
            for (; !rows.IsEOF(); rows.MoveNext())
                kept += (kept.empty() ? "" : ",") + VariantToText(rows.GetFieldValue(0));
            return kept;
        };
        const wxString count = "SELECT Count(*) FROM " + table;
        const int rowsBefore = SelectInt(database, count);
        const wxString command = "TableEditorSaveRefreshReport(" + table + ",NULL)";

        const ReportFormValues inUse = {{"existing_ids", keepAllBut(wxString::Format("%d,950", grid.used))}};
        CReportCommandExecuter(&inUse).Execute(command, &view, ReportCommandSource::EnginePage);
        const auto questions = shipped.Responder().GetQuestions();
        ASSERT_EQ(questions.size(), 1u);
        wxString expected = FormatMessageText(
            grid.begin, SelectString(database, wxString::Format("SELECT Name FROM %s WHERE ID=%d", grid.table, grid.used)));
        for (const char* use : grid.uses)
            expected += "\n - " + GetMessageText(use);
        EXPECT_EQ(questions[0].text, expected);
        EXPECT_EQ(SelectInt(database, count), rowsBefore);

        shipped.Responder().ClearLog();
        const ReportFormValues unused = {{"existing_ids", keepAllBut("950")}};
        CReportCommandExecuter(&unused).Execute(command, &view, ReportCommandSource::EnginePage);
        EXPECT_TRUE(shipped.Responder().GetQuestions().empty());
        EXPECT_EQ(SelectInt(database, count), rowsBefore - 1);
        EXPECT_TRUE(GetRecentErrorReports().empty()) << DescribeErrorReports();
    }
}

} // namespace
