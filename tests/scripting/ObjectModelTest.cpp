// The object "Scripter" as scripts call it, on a copy of the demonstration database and a second
// database file: links, SQL, the progress indicator, the file dialog, and the errors each method
// raises or reports.
#include "ScriptingDatabase.h"

#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "app/Secrets.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Scripter.h"
#include "scripting/Transport.h"

#include <gtest/gtest.h>

namespace {

wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

class ObjectModelTest : public testing::Test
{
protected:
    // The text with the connect string of the second file as the constant OTHER.
    wxString WithOther(const char* utf8Text) const
    {
        return "Const OTHER = \"" + database.OtherConnect() + "\"\n" + U(utf8Text);
    }

    ScriptingDatabase database;
};

TEST_F(ObjectModelTest, TheThirteenMethodsHaveTheirDispatchIdsInOrder)
{
    CScripter host;
    const wchar_t* const methods[] = {L"HostCreateObject", L"DropTable", L"ExecuteActionQuery", L"CheckTableExists",
                                      L"DoFileDialog", L"CreateLinkedTable", L"GetDatabaseFileName",
                                      L"ShowProgressDlg", L"HideProgressDlg", L"SetProgress", L"SelectExists",
                                      L"SelectIntoString", L"TransportTables"};
    for (int id = 1; id <= 13; ++id)
        EXPECT_EQ(host.GetScriptObject().FindMember(script::FoldName(methods[id - 1])), id) << methods[id - 1];
}

TEST_F(ObjectModelTest, ALinkIsReadReplacedAndDroppedButNeverTakesTheNameOfALocalTable)
{
    EXPECT_EQ(database.Run(WithOther(
                  "ok1 = CreateLinkedTable(OTHER, \"Prices\", \"lnk_Prices\")\n"
                  "a = CheckTableExists(\"lnk_Prices\")\n"
                  "n = SelectIntoString(\"SELECT Count(*) FROM lnk_Prices\")\n"
                  "ok2 = Scripter.CreateLinkedTable(OTHER, \"Prices\", \"LNK_PRICES\")\n"
                  "s = SelectIntoString(\"SELECT Sum(Price) FROM lnk_Prices WHERE Articul LIKE 'М*'\")\n"
                  "d = DropTable(\"lnk_Prices\")\n"
                  "b = CheckTableExists(\"lnk_Prices\")\n"
                  "MsgBox ok1 & \" \" & a & \" \" & n & \" \" & ok2 & \" \" & s & \" \" & d & \" \" & b\n")),
              std::vector<wxString>{"True True 2 True 2300 True False"});
    EXPECT_TRUE(GetRecentErrorReports().empty());

    // A table of this database keeps its name and its rows.
    const int months = database.Count("SELECT Count(*) FROM Months");
    ASSERT_GT(months, 0);
    EXPECT_EQ(database.Run(WithOther("MsgBox CreateLinkedTable(OTHER, \"Prices\", \"Months\") & \" \" & "
                                     "CheckTableExists(\"Months\")\n")),
              std::vector<wxString>{"False True"});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Months"), months);
    EXPECT_FALSE(database.Get().IsLinkedTable("Months"));
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].engineMessage.Contains(FormatMessageText("scripter/errors/link-over-local-table", "Months")))
        << reports[0].engineMessage;
}

TEST_F(ObjectModelTest, AConnectStringOpensTheFileOnlyWithThePasswordItGives)
{
    // A file with the program's own key is no exception: without PWD the script reaches nothing.
    const wxString path = database.File("same-key.mdb");
    db::Database::Create(path, GetDatabasePassword())->Execute("CREATE TABLE [T] ([A] LONG)");
    EXPECT_EQ(database.Run("MsgBox CreateLinkedTable(\";DATABASE=" + path + "\", \"T\", \"lnk_T\") & \" \" & " +
                           "CreateLinkedTable(\";DATABASE=" + path + ";PWD=" + GetDatabasePassword() +
                           "\", \"T\", \"lnk_T2\")\n"),
              std::vector<wxString>{"False True"});
    EXPECT_FALSE(database.Get().TableExists("lnk_T"));
    EXPECT_TRUE(database.Get().IsLinkedTable("lnk_T2"));
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
}

TEST_F(ObjectModelTest, AFailedLinkIsReportedWithoutThePassword)
{
    const wxString connect = ";DATABASE=" + database.OtherPath() + U(";PWD=секрет-не-тот");
    EXPECT_EQ(database.Run("MsgBox CreateLinkedTable(\"" + connect + "\", \"Prices\", \"lnk_Prices\")\n"),
              std::vector<wxString>{"False"});
    auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description,
              U("Ошибка при создании связанной таблицы. Возможно, таблица Prices не существует в базе данных, с "
                "которой производится связь, или указана неверная строка подключения к базе данных."));
    EXPECT_EQ(reports[0].additional, U("Строка подключения =\n   ;DATABASE=") + database.OtherPath() +
                                         U(";PWD=\nИсточник =\n   Prices\nНазначение =\n   lnk_Prices\n"));
    for (const wxString& shown : {reports[0].description, reports[0].additional, reports[0].systemInfo,
                                  reports[0].engineMessage})
        EXPECT_FALSE(shown.Contains(U("секрет"))) << shown;
    EXPECT_FALSE(database.Get().TableExists("lnk_Prices"));

    // A text the connect-string reader refuses is reported the same way and links nothing.
    const wxString injected = ";DATABASE=" + database.OtherPath() + ";PWD=" +
                              wxString::FromUTF8(ScriptingDatabase::kOtherPassword) + ";PWD=x";
    EXPECT_EQ(database.Run("MsgBox CreateLinkedTable(\"" + injected + "\", \"Prices\", \"lnk_Prices\")\n"),
              std::vector<wxString>{"False"});
    reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].additional.Contains(wxString::FromUTF8(ScriptingDatabase::kOtherPassword)));
    EXPECT_FALSE(database.Get().TableExists("lnk_Prices"));
}

TEST_F(ObjectModelTest, DatabaseErrorsAreReportedAndTheScriptGoesOn)
{
    const int months = database.Count("SELECT Count(*) FROM Months");
    // The last row collides with an existing key: the whole statement applies nothing.
    const char* const insert = "INSERT INTO Months (ID, Name) SELECT ID + 100, Name FROM Months UNION ALL "
                               "SELECT 1, 'дубль' FROM Months WHERE ID = 1";
    EXPECT_EQ(database.Run(U("r = ExecuteActionQuery(\"") + U(insert) +
                           "\")\n"
                           "d = DropTable(\"NoSuchTable\")\n"
                           "MsgBox r & \" \" & d & \" \" & CheckTableExists(\"NoSuchTable\")\n"),
              std::vector<wxString>{"False False False"});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Months"), months);
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].description,
              U("Ошибка при выполнении запроса на изменение. Обратитесь к системной информации."));
    EXPECT_EQ(reports[0].additional, U(insert));
    EXPECT_EQ(reports[1].description, FormatMessageText("scripter/errors/delete-table", "NoSuchTable"));
    EXPECT_TRUE(reports[1].additional.empty());

    // A query with no row, or with Null, gives an empty text and no report; a broken one reports.
    EXPECT_EQ(database.Run("a = SelectIntoString(\"SELECT Name FROM Months WHERE ID = 0\")\n"
                           "b = SelectIntoString(\"SELECT Null FROM Months WHERE ID = 1\")\n"
                           "MsgBox \"[\" & a & \"][\" & b & \"] \" & TypeName(a) & \" \" & "
                           "SelectExists(\"SELECT * FROM Months WHERE ID = 0\") & \" \" & "
                           "SelectExists(\"SELECT * FROM Months\")\n"),
              std::vector<wxString>{"[][] String False True"});
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(database.Run("MsgBox \"[\" & SelectIntoString(\"SELECT Nothing FROM Nowhere\") & \"] \" & "
                           "SelectExists(\"SELECT * FROM Nowhere\")\n"),
              std::vector<wxString>{"[] False"});
    const auto selectReports = GetRecentErrorReports();
    ASSERT_EQ(selectReports.size(), 2u);
    EXPECT_TRUE(selectReports[0].description.StartsWith(GetMessageText("app/errors/in-select-into-variant")));
    EXPECT_TRUE(selectReports[1].description.StartsWith(GetMessageText("app/errors/in-select-exists")));
}

TEST_F(ObjectModelTest, ArgumentsThatAreNoTextAndUnknownProgramIdsRaiseInvalidArgument)
{
    // Each call under On Error Resume Next, its error number in hex.
    EXPECT_EQ(database.Run("On Error Resume Next\n"
                           "Dim r, x\n"
                           "Set x = HostCreateObject(5) : r = r & Hex(Err.Number) & \" \" : Err.Clear\n"
                           "Set x = HostCreateObject(\"Excel.Application\") : r = r & Hex(Err.Number) & \" \" : "
                           "Err.Clear\n"
                           "x = DropTable(5) : r = r & Hex(Err.Number) & \" \" : Err.Clear\n"
                           "x = ExecuteActionQuery(Null) : r = r & Hex(Err.Number) & \" \" : Err.Clear\n"
                           "x = CheckTableExists(Array(\"Months\")) : r = r & Hex(Err.Number) & \" \" : Err.Clear\n"
                           "t = \"Months\" : x = CheckTableExists(t) : r = r & Hex(Err.Number) & \" \" & x\n"
                           "MsgBox r\n"),
              std::vector<wxString>{"80070057 80070057 80070057 80070057 80070057 0 True"});

    // Unhandled, the error box shows the status code.
    const auto boxes = database.Run("Set o = HostCreateObject(5)\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].EndsWith("\nSrc: Scripter\nLine:0 Error:0 Scode:80070057")) << boxes[0];
    const auto unknown = database.Run("Set o = Scripter.HostCreateObject(\"Word.Application\")\n");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_TRUE(unknown[0].StartsWith(FormatMessageText("scripter/errors/unknown-prog-id", "Word.Application")))
        << unknown[0];

    // A method given the wrong number of arguments.
    const auto count = database.Run("x = SelectExists()\n");
    ASSERT_EQ(count.size(), 1u);
    EXPECT_TRUE(count[0].Contains("Error:450")) << count[0];
}

TEST_F(ObjectModelTest, SetProgressKeepsOneIndicatorThatHideRemoves)
{
    EXPECT_EQ(database.Run(U("ShowProgressDlg\n"
                             "For i = 1 To 4 : SetProgress \"Шаг \" & i, i * 25 : Next\n"
                             "ShowProgressDlg\n"
                             "SetProgress \"Сверх\", 250\n"
                             "HideProgressDlg\n"
                             "MsgBox \"готово\"\n")),
              std::vector<wxString>{U("готово")});
    int begins = 0, ends = 0;
    std::vector<int> values;
    bool endBeforeBox = false;
    for (const auto& record : database.Responder().GetLog())
    {
        using Kind = ui::TestResponder::Kind;
        begins += record.kind == Kind::ProgressBegin;
        if (record.kind == Kind::ProgressValue)
            values.push_back(record.value);
        if (record.kind == Kind::ProgressEnd && ends++ == 0)
            endBeforeBox = true;
        if (record.kind == Kind::Message && ends == 0)
            endBeforeBox = false;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(endBeforeBox);
    // Past 100 the bar stays full, so it is not drawn again.
    EXPECT_EQ(values, (std::vector<int>{25, 50, 75, 100}));
}

TEST_F(ObjectModelTest, TheFileDialogGivesThePathOrEmptyAndTheDatabaseItsFileName)
{
    const char* const script = "f = DoFileDialog(True, \"mdb\", \"\", \"Базы данных (*.mdb)|*.mdb|Все файлы|*.*||\")\n"
                               "MsgBox IsEmpty(f) & \" \" & (f = \"\") & \" \" & f\n";
    EXPECT_EQ(database.Run(script), std::vector<wxString>{"True True "});
    const auto log = database.Responder().GetLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].kind, ui::TestResponder::Kind::File);
    EXPECT_EQ(log[0].caption, U("Базы данных (*.mdb)|*.mdb|Все файлы|*.*||"));
    EXPECT_EQ(log[0].style, 1);

    database.Responder().AnswerFile(U("Базы данных"), database.OtherPath());
    EXPECT_EQ(database.Run(script), std::vector<wxString>{"False False " + database.OtherPath()});

    EXPECT_EQ(database.Run("MsgBox GetDatabaseFileName()\n"), std::vector<wxString>{database.Get().GetPath()});
    EXPECT_TRUE(database.Get().GetPath().EndsWith("salon_2_8_0.mdb"));
}

TEST_F(ObjectModelTest, TheTransportRunsTheChosenScenarioAndABadConnectStringIsReported)
{
    // Scenario 3 of the demonstration database lists tables the other file lacks: nothing changes.
    const int months = database.Count("SELECT Count(*) FROM Months");
    transport::SetScenarioChooser([] { return std::optional<int>(3); });
    EXPECT_EQ(database.Run(WithOther("MsgBox TransportTables(OTHER)\n")), std::vector<wxString>{"True"});
    transport::SetScenarioChooser([] { return std::optional<int>(); });
    EXPECT_EQ(database.Run(WithOther("MsgBox TransportTables(OTHER)\n")), std::vector<wxString>{"False"});
    transport::SetScenarioChooser(nullptr);
    EXPECT_TRUE(GetRecentErrorReports().empty());
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Months"), months);

    EXPECT_EQ(database.Run("MsgBox TransportTables(\";DATABASE=a.mdb;UID=x\")\n"), std::vector<wxString>{"False"});
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
}

// A user who presses Esc while a statement of the script runs: the third look at the key, made
// from inside the statement, finds it.
class EscapeWhileAStatementRuns : public ui::TestResponder
{
public:
    bool PeekEscape(int) override { return ++peeks == 3; }
    int peeks = 0;
};

TEST_F(ObjectModelTest, EscStopsALongStatementWhichWritesNothingAndTheScriptAsksWhetherToStop)
{
    // Two of 2,000 numbers joined: four million rows to write, seconds of work.
    {
        db::Transaction fill(database.Get());
        database.Execute("CREATE TABLE [Numbers] ([N] LONG)");
        database.Execute("CREATE TABLE [Copied] ([N] LONG)");
        for (int n = 0; n < 2000; ++n)
            database.Get().Execute(wxString::Format("INSERT INTO [Numbers] ([N]) VALUES (%d)", n));
        fill.Commit();
    }
    const wxString text = "r = ExecuteActionQuery(\"INSERT INTO [Copied] ([N]) SELECT a.[N] FROM [Numbers] AS a, "
                          "[Numbers] AS b\")\nMsgBox \"after: \" & r\n";
    const wxString question = GetMessageText("scripter/ask-stop-script");
    EscapeWhileAStatementRuns responder;
    ui::ScopedHost scope{responder};
    const auto boxes = [&] {
        std::vector<wxString> texts;
        for (const auto& asked : responder.GetQuestions())
            texts.push_back(asked.text);
        return texts;
    };

    // No: the statement failed, reported as any failed statement, and the script goes on.
    ClearRecentErrorReports();
    responder.Answer(question, ui::IDNO);
    RunStoredScriptText(text);
    EXPECT_EQ(boxes(), (std::vector<wxString>{question, "after: False"}));
    const auto reports = GetRecentErrorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].engineCode, db::kErrorInterrupted);
    EXPECT_EQ(reports[0].engineMessage, GetMessageText("db/errors/interrupted"));
    EXPECT_EQ(database.Count("SELECT Count(*) FROM [Copied]"), 0);

    // Yes: the script ends there, with nothing further shown.
    responder.peeks = 0;
    responder.ClearLog();
    responder.Answer(question, ui::IDYES);
    RunStoredScriptText(text);
    EXPECT_EQ(boxes(), std::vector<wxString>{question});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM [Copied]"), 0);

    // The check goes with the call: the open database asks nothing while no script runs.
    responder.peeks = 0;
    database.Execute("INSERT INTO [Copied] ([N]) SELECT [N] FROM [Numbers]");
    EXPECT_EQ(responder.peeks, 0);
}

} // namespace
