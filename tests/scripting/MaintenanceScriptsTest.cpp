// Maintenance scripts of the shape the stored scripts and the console take, run by the program's
// own host with the real object "Scripter" on a copy of the demonstration database: SQL built from
// texts and dates, linked tables in a loop, progress, a file dialog, a walk over records,
// procedures with ByRef results, and On Error Resume Next with Err checks. None of them may end in
// an error box the script did not ask for.
#include "ScriptingDatabase.h"

#include "app/ErrorReport.h"
#include "platform/ole/Clock.h"
#include "platform/script/Conversion.h"
#include "platform/script/Object.h"
#include "platform/ui/MessageBox.h"
#include "scripting/Scripter.h"

#include <gtest/gtest.h>

#include <map>

using script::Args;
using script::Value;

namespace {

// Rows of a query as a script walks them: EOF, MoveNext, Close, fields by name as the default
// member (rs("Name")) or through Fields("Name").Value.
class RecordsObject : public script::Object
{
public:
    using Row = std::map<std::wstring, Value>;
    explicit RecordsObject(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    std::wstring GetTypeName() const override { return L"Recordset"; }
    int FindMember(const std::wstring& name) const override
    {
        static const std::map<std::wstring, int> members = {
            {L"eof", 1}, {L"movenext", 2}, {L"close", 3}, {L"fields", 4}, {L"value", 5}, {L"recordcount", 6}};
        auto found = members.find(name);
        return found == members.end() ? kNoMember : found->second;
    }
    Value Invoke(int member, script::Invocation, Args& args) override
    {
        switch (member)
        {
        case 1: return Value::MakeBoolean(m_at >= m_rows.size());
        case 2: ++m_at; return Value();
        case 3: m_rows.clear(); return Value();
        case 6: return Value::MakeLong(static_cast<int32_t>(m_rows.size()));
        case kDefaultMember:
        case 4:
        {
            if (m_at >= m_rows.size())
                throw script::HostError(0x800A0BCDu, "Either BOF or EOF is True", "Recordset");
            const Row& row = m_rows[m_at];
            std::wstring name = script::ToText(args[0]);
            for (auto& c : name)
                c = static_cast<wchar_t>(towlower(c));
            auto found = row.find(name);
            if (found == row.end())
                throw script::HostError(0x800A0CC1u, "Item cannot be found", "Recordset");
            if (member == 4)
            {
                // A field object whose Value is the field's value.
                auto* field = new script::HostObject("Field");
                const Value value = found->second;
                field->AddProperty("Value", [value] { return value; }).SetDefault("Value");
                return Value::MakeObject(field);
            }
            return found->second;
        }
        default: return Value();
        }
    }

private:
    std::vector<Row> m_rows;
    size_t m_at = 0;
};

class MaintenanceScriptsTest : public testing::Test
{
protected:
    MaintenanceScriptsTest()
    {
        ole::Clock::SetFixed(ole::DateTime(2011, 3, 5, 14, 30, 5));
        host.SetAutoStop();
        // Records to walk and a way to see values: the object model has neither, so the test adds
        // them to the host's object next to its real methods.
        host.GetScriptObject()
            .AddMethod("OpenRecords", [this](Args&) { return Value::MakeObject(new RecordsObject(rows)); })
            .AddMethod("Echo",
                       [this](Args& args) {
                           echoed.push_back(script::ToText(args[0]));
                           return Value();
                       });
    }
    ~MaintenanceScriptsTest() override { ole::Clock::Reset(); }

    // Runs the text; the message boxes it showed (no error box expected unless the test says so).
    std::vector<wxString> Run(const wxString& text)
    {
        database.Responder().ClearLog();
        ClearRecentErrorReports();
        EXPECT_TRUE(host.ExecuteScript(text));
        EXPECT_TRUE(host.StopScript());
        std::vector<wxString> boxes;
        for (const auto& question : database.Responder().GetQuestions())
            boxes.push_back(question.text);
        return boxes;
    }
    std::vector<wxString> Run(const char* utf8Text) { return Run(wxString::FromUTF8(utf8Text)); }

    // The progress indicator as the responder saw it: "show", "<text> <value>" and "hide".
    std::vector<wxString> Progress()
    {
        std::vector<wxString> steps;
        wxString text;
        for (const auto& record : database.Responder().GetLog())
        {
            using Kind = ui::TestResponder::Kind;
            if (record.kind == Kind::ProgressBegin)
                steps.push_back("show");
            else if (record.kind == Kind::ProgressText)
                text = record.text;
            else if (record.kind == Kind::ProgressValue)
                steps.push_back(text + wxString::Format(" %d", record.value));
            else if (record.kind == Kind::ProgressEnd)
                steps.push_back("hide");
        }
        return steps;
    }

    ScriptingDatabase database;
    CScripter host;
    std::vector<RecordsObject::Row> rows;
    std::vector<std::wstring> echoed;
};

TEST_F(MaintenanceScriptsTest, TablesOfAChosenDatabaseAreLinkedCopiedAndUnlinkedWithProgress)
{
    database.Execute("CREATE TABLE [Prices] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(50), [Price] DOUBLE)");
    database.Execute("INSERT INTO [Prices] ([Articul], [Price]) VALUES ('М-01', 1400)");
    database.Responder().AnswerFile("", database.OtherPath());
    database.Responder().AnswerInput(wxString::FromUTF8("Пароль"), wxString::FromUTF8(ScriptingDatabase::kOtherPassword));
    database.Responder().AnswerAlways("", ui::IDOK);
    const auto boxes = Run(
        "Option Explicit\n"
        "' Перенос справочников из другой базы\n"
        "Dim fileName, connect, i, t, sql, failed, tableList\n"
        "Const FILTER = \"Базы данных (*.mdb)|*.mdb|Все файлы (*.*)|*.*||\"\n"
        "fileName = Scripter.DoFileDialog(True, \"mdb\", \"\", FILTER)\n"
        "If IsEmpty(fileName) Then\n"
        "  MsgBox \"Файл не выбран\", vbExclamation\n"
        "Else\n"
        "  connect = \";DATABASE=\" & fileName & \";PWD=\" & InputBox(\"Пароль базы\")\n"
        "  tableList = Array(\"Prices\", \"Employees\")\n"
        "  ShowProgressDlg\n"
        "  For i = LBound(tableList) To UBound(tableList)\n"
        "    t = tableList(i)\n"
        "    SetProgress \"Перенос таблицы \" & t & \"...\", CInt((i + 1) * 100 / (UBound(tableList) + 1))\n"
        "    If Scripter.CreateLinkedTable(connect, t, \"lnk_\" & t) Then\n"
        "      sql = \"INSERT INTO [\" & t & \"] SELECT * FROM [lnk_\" & t & \"] \" &_\n"
        "            \"WHERE NOT EXISTS (SELECT * FROM [\" & t & \"] WHERE ID=[lnk_\" & t & \"].ID)\"\n"
        "      If Not ExecuteActionQuery(sql) Then failed = failed & t & vbCrLf\n"
        "      DropTable \"lnk_\" & t\n"
        "    Else\n"
        "      failed = failed & t & vbCrLf\n"
        "    End If\n"
        "  Next\n"
        "  HideProgressDlg\n"
        "  If Len(failed) > 0 Then\n"
        "    MsgBox \"Не перенесены таблицы:\" & vbCrLf & failed, vbCritical, \"Импорт\"\n"
        "  Else\n"
        "    MsgBox \"Готово\", vbInformation\n"
        "  End If\n"
        "End If\n");
    EXPECT_EQ(boxes, std::vector<wxString>{wxString::FromUTF8("Не перенесены таблицы:\r\nEmployees\r\n")});
    // The link to a table the other file lacks was reported by the method itself.
    EXPECT_EQ(GetRecentErrorReports().size(), 1u);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Prices"), 2);
    EXPECT_EQ(database.Count("SELECT Price FROM Prices WHERE ID = 1"), 1400) << "a row of its own is kept";
    EXPECT_FALSE(database.Get().TableExists("lnk_Prices"));
    EXPECT_FALSE(database.Get().TableExists("lnk_Employees"));
    EXPECT_EQ(Progress(), (std::vector<wxString>{"show", wxString::FromUTF8("Перенос таблицы Prices... 50"),
                                                 wxString::FromUTF8("Перенос таблицы Employees... 100"), "hide"}));

    // Cancelled: the dialog gives Empty.
    EXPECT_EQ(Run("f = DoFileDialog(False, \"mdb\", \"copy.mdb\", \"*.mdb|*.mdb||\")\n"
                  "If IsEmpty(f) Then MsgBox \"Файл не выбран\", vbExclamation\n"),
              std::vector<wxString>{wxString::FromUTF8("Файл не выбран")});
}

TEST_F(MaintenanceScriptsTest, OldRowsAreDeletedByADateBuiltIntoTheSqlAfterAQuestion)
{
    for (const char* day : {"#8/15/2010#", "#8/31/2010 23:59:00#", "#9/1/2010#"})
        database.Execute((std::string("INSERT INTO Sales (Number, [Time], ProductArticul, Quantity) VALUES (990001, ") +
                          day + ", 'old', 1)")
                             .c_str());
    const int before = database.Count("SELECT Count(*) FROM Sales");
    database.Responder().Answer(wxString::FromUTF8("Удалить 2"), ui::IDYES);
    const auto boxes = Run(
        "Dim cutoff, sqlDate, cnt\n"
        "cutoff = DateAdd(\"m\", -6, Date)\n"
        "cutoff = DateSerial(Year(cutoff), Month(cutoff), 1)\n"
        "sqlDate = \"#\" & Month(cutoff) & \"/\" & Day(cutoff) & \"/\" & Year(cutoff) & \"#\"\n"
        "cnt = SelectIntoString(\"SELECT Count(*) FROM Sales WHERE [Time] < \" & sqlDate)\n"
        "If cnt = \"\" Then cnt = 0\n"
        "If CLng(cnt) > 0 Then\n"
        "  If MsgBox(\"Удалить \" & cnt & \" строк продаж до \" & FormatDateTime(cutoff, vbShortDate) & \"?\", _\n"
        "            vbYesNo + vbQuestion) = vbYes Then\n"
        "    On Error Resume Next\n"
        "    ExecuteActionQuery \"DELETE * FROM Sales WHERE [Time] < \" & sqlDate\n"
        "    If Err.Number <> 0 Then\n"
        "      MsgBox \"Ошибка: \" & Err.Description & \" (\" & Hex(Err.Number) & \")\"\n"
        "      Err.Clear\n"
        "    End If\n"
        "    On Error GoTo 0\n"
        "  End If\n"
        "End If\n"
        "Echo \"backup_\" & Year(Now) & Right(\"0\" & Month(Now), 2) & Right(\"0\" & Day(Now), 2) & \"_\" & _\n"
        "     Replace(FormatDateTime(Time, vbShortTime), \":\", \"\") & \".mdb\"\n"
        "Echo DateDiff(\"d\", cutoff, Date) & \" \" & Weekday(cutoff, vbMonday) & \" \" & _\n"
        "     (DateSerial(Year(Date), Month(Date) + 1, 0) = #3/31/2011#)\n");
    EXPECT_EQ(boxes, std::vector<wxString>{wxString::FromUTF8("Удалить 2 строк продаж до 01.09.2010?")});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales"), before - 2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Sales WHERE Number = 990001"), 1);
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"backup_20110305_1430.mdb", L"185 3 True"}));
}

TEST_F(MaintenanceScriptsTest, RecordsAreWalkedAndPhoneNumbersCleanedWithMidAndInStr)
{
    auto row = [](int id, const wchar_t* name, Value phone) {
        return RecordsObject::Row{{L"id", Value::MakeLong(id)}, {L"name", Value::MakeString(name)},
                                  {L"phone", std::move(phone)}};
    };
    rows = {row(1, L"Иванова", Value::MakeString(L"+7 (912) 345-67-89")), row(2, L"Петров", Value::MakeNull()),
            row(3, L"Сидорова", Value::MakeString(L"912 345 67 89")), row(4, L"Ким", Value::MakeString(L"79123456789"))};
    const auto boxes = Run(
        "Function Digits(ByVal text)\n"
        "  Dim i, ch\n"
        "  For i = 1 To Len(text)\n"
        "    ch = Mid(text, i, 1)\n"
        "    If InStr(\"0123456789\", ch) > 0 Then Digits = Digits & ch\n"
        "  Next\n"
        "  If Len(Digits) = 10 Then Digits = \"7\" & Digits\n"
        "End Function\n"
        "Dim rs, phone, changed, names\n"
        "Set rs = OpenRecords(\"SELECT ID, Name, Phone FROM Clients\")\n"
        "changed = 0\n"
        "Do While Not rs.EOF\n"
        "  phone = Trim(rs(\"Phone\") & \"\")\n"
        "  If phone <> \"\" And Digits(phone) <> phone Then\n"
        "    ExecuteActionQuery \"UPDATE Clients SET Phones='\" & Digits(phone) & \"' WHERE ID=\" & rs(\"ID\")\n"
        "    changed = changed + 1\n"
        "  ElseIf IsNull(rs.Fields(\"Phone\").Value) Then\n"
        "    names = names & rs.Fields(\"Name\") & \";\"\n"
        "  End If\n"
        "  rs.MoveNext\n"
        "Loop\n"
        "With rs\n"
        "  .Close\n"
        "  Echo .EOF & \" \" & changed & \" \" & names\n"
        "End With\n"
        "Set rs = Nothing\n"
        "On Error Resume Next\n"
        "Set rs = OpenRecords(\"SELECT 1\")\n"
        "rs.MoveNext : rs.MoveNext : rs.MoveNext : rs.MoveNext\n"
        "x = rs(\"ID\")\n"
        "Echo (Err.Number = 3021) & \" \" & Err.Source & \": \" & Err.Description\n");
    EXPECT_EQ(boxes, std::vector<wxString>{});
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Clients WHERE Phones = '79123456789' AND ID IN (1, 3)"), 2);
    EXPECT_EQ(database.Count("SELECT Count(*) FROM Clients WHERE Phones = '79123456789'"), 2);
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"True 2 Петров;", L"True Recordset: Either BOF or EOF is True"}));
}

TEST_F(MaintenanceScriptsTest, ProceduresArraysAndHandledErrorsOfTheHost)
{
    database.Execute("INSERT INTO Options (Name, [Value]) VALUES ('version', '2.8.0')");
    const auto boxes = Run(
        "Option Explicit\n"
        "Dim found(), count, t, version, parts, major, minor, ok\n"
        "\n"
        "' Splits \"a.b.c\" into its numbers; False when it is no version.\n"
        "Function ParseVersion(ByVal text, ByRef major, ByRef minor)\n"
        "  Dim p\n"
        "  ParseVersion = False\n"
        "  p = Split(text, \".\")\n"
        "  If UBound(p) < 1 Then Exit Function\n"
        "  If Not (IsNumeric(p(0)) And IsNumeric(p(1))) Then Exit Function\n"
        "  major = CInt(p(0)) : minor = CInt(p(1))\n"
        "  ParseVersion = True\n"
        "End Function\n"
        "\n"
        "Sub Note(ByVal name)\n"
        "  ReDim Preserve found(count)\n"
        "  found(count) = name\n"
        "  count = count + 1\n"
        "End Sub\n"
        "\n"
        "Function TableState(name)\n"
        "  On Error Resume Next\n"
        "  TableState = \"?\"\n"
        "  If CheckTableExists(name) Then\n"
        "    TableState = \"yes\"\n"
        "  ElseIf Err.Number = 0 Then\n"
        "    TableState = \"no\"\n"
        "  End If\n"
        "  If Err.Number <> 0 Then TableState = \"error \" & Hex(Err.Number)\n"
        "End Function\n"
        "\n"
        "count = 0\n"
        "For Each t In Array(\"Clients\", \"NoSuchTable\", \"Options\", 42)\n"
        "  Select Case TableState(t)\n"
        "    Case \"yes\": Note t\n"
        "    Case \"no\"\n"
        "      Note \"-\" & t\n"
        "    Case Else\n"
        "      Note \"!\" & TableState(t)\n"
        "  End Select\n"
        "Next\n"
        "version = SelectIntoString(\"SELECT Value FROM Options WHERE Name='version'\")\n"
        "ok = ParseVersion(version, major, minor)\n"
        "Echo Join(found, \",\") & \" | \" & ok & \" \" & major & \".\" & minor & \" \" & TypeName(major)\n"
        "ok = ParseVersion(\"x\", major, minor)\n"
        "Echo ok & \" \" & major & \" \" & UBound(found) & \" \" & Err.Number\n");
    EXPECT_EQ(boxes, std::vector<wxString>{});
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"Clients,-NoSuchTable,Options,!error 80070057 | True 2.8 Integer",
                                                 L"False 2 3 0"}));
}

} // namespace
