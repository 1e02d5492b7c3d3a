// The script host with a test object bound to "Scripter": names, errors and their report, the
// running and idle states, auto-stop, and message boxes answered by the responder.
#include "scripting/Scripter.h"

#include "app/MessageText.h"
#include "platform/script/Conversion.h"
#include "platform/script/Object.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Progress.h"
#include "platform/ui/TestResponder.h"

#include <gtest/gtest.h>

using script::Value;

namespace {

class ScripterTest : public testing::Test
{
protected:
    ScripterTest()
    {
        // Echo(value) records what the script passes; Fail raises E_INVALIDARG as the object
        // model's methods do for a wrong argument.
        host.GetScriptObject()
            .AddMethod("Echo",
                       [this](script::Args& args) {
                           echoed.push_back(args.Count() ? script::ToText(args[0]) : std::wstring());
                           return Value();
                       })
            .AddMethod("Fail", [](script::Args&) -> Value { throw script::HostError(script::E_INVALIDARG_SCODE); })
            .AddMethod("StopFromInside", [this](script::Args&) { return Value::MakeBoolean(host.StopScript()); })
            .AddMethod("PressEscape", [this](script::Args&) {
                responder.PressEscape();
                return Value();
            })
            .AddMethod("Asked", [this](script::Args&) { return Value::MakeBoolean(!Messages().empty()); });
    }

    std::vector<wxString> Messages() const
    {
        std::vector<wxString> texts;
        for (const auto& question : responder.GetQuestions())
            texts.push_back(question.text);
        return texts;
    }

    ui::TestResponder responder;
    ui::ScopedHost scope{responder};
    CScripter host;
    std::vector<std::wstring> echoed;
};

TEST_F(ScripterTest, TheItemIsFoundWithoutRegardToCaseAndItsMethodsAreGlobalNames)
{
    EXPECT_TRUE(host.ExecuteScript("scripter.Echo \"a\"\nSCRIPTER.Echo \"b\"\nEcho \"c\"\n"
                                   "Scripter.echo(\"d\")\nx = TypeName(Scripter)\nEcho x\n"));
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"Scripter"}));
    EXPECT_TRUE(responder.GetQuestions().empty());
}

TEST_F(ScripterTest, ErrorsAreReportedWithSourceAndLinesCountedFromZero)
{
    host.ExecuteScript("x = = 1\n");
    host.StopScript();
    host.ExecuteScript("a = 1\nb = 2\nc = \"x\" + 1\nEcho \"not reached\"\n");
    host.StopScript();
    host.ExecuteScript("Sub Inner()\n  Err.Raise 1000, \"Mine\", \"Own text\"\nEnd Sub\nInner\n");
    host.StopScript();
    // The condition after Loop and a Case value fail on their own lines.
    host.ExecuteScript("i = 0\nDo\n  i = i + 1\nLoop Until i / \"a\"\n");
    host.StopScript();
    host.ExecuteScript("Select Case 1\nCase 0\nCase 1 / 0\nEnd Select\n");
    EXPECT_EQ(Messages(), (std::vector<wxString>{
                              "Expected expression\nSrc: VBScript compilation error\nLine:0 Error:1023 Scode:800a03ff",
                              "Type mismatch\nSrc: VBScript runtime error\nLine:2 Error:13 Scode:800a000d",
                              "Own text\nSrc: Mine\nLine:1 Error:1000 Scode:800a03e8",
                              "Type mismatch\nSrc: VBScript runtime error\nLine:3 Error:13 Scode:800a000d",
                              "Division by zero\nSrc: VBScript runtime error\nLine:2 Error:11 Scode:800a000b",
                          }));
    for (const auto& question : responder.GetQuestions())
        EXPECT_EQ(question.style, ui::MB_OK);
    EXPECT_TRUE(echoed.empty());
}

TEST_F(ScripterTest, AnObjectsStatusCodeIsShownUnlessTheScriptHandlesIt)
{
    host.ExecuteScript("Echo 1\nFail\nEcho 2\n");
    host.StopScript();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].EndsWith("\nSrc: Scripter\nLine:1 Error:0 Scode:80070057")) << Messages()[0];

    responder.ClearLog();
    host.ExecuteScript("On Error Resume Next\nScripter.Fail\nEcho Err.Number\nEcho Hex(Err.Number)\n");
    EXPECT_TRUE(responder.GetQuestions().empty());
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"1", L"-2147024809", L"80070057"}));
}

TEST_F(ScripterTest, ASecondTextRunsOnlyAfterTheEngineIsStopped)
{
    EXPECT_TRUE(host.ExecuteScript("n = 1\nEcho n\n"));
    EXPECT_TRUE(host.ExecuteScript("Echo \"second\"\n"));
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"1"});
    EXPECT_TRUE(host.StopScript());
    // A fresh engine: the first text's variables are gone.
    EXPECT_TRUE(host.ExecuteScript("Echo IsEmpty(n)\n"));
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"1", L"True"}));
}

TEST_F(ScripterTest, StopOnAnIdleHostSucceedsAndHidesTheProgressIndicator)
{
    ui::BeginProgress("Перенос данных");
    ASSERT_TRUE(ui::IsProgressShown());
    EXPECT_TRUE(host.StopScript());
    EXPECT_FALSE(ui::IsProgressShown());
}

TEST_F(ScripterTest, AutoStopLeavesTheHostIdleWhenTheTextEnds)
{
    host.SetAutoStop();
    EXPECT_TRUE(host.ExecuteScript("Echo \"first\"\n"));
    EXPECT_TRUE(host.ExecuteScript("Echo \"second\"\n"));
    EXPECT_TRUE(host.StopScript());
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"first", L"second"}));
    // Also after a text that ended with an error.
    EXPECT_TRUE(host.ExecuteScript("x = 1 / 0\n"));
    EXPECT_TRUE(host.ExecuteScript("Echo \"third\"\n"));
    EXPECT_EQ(echoed.back(), L"third");
}

TEST_F(ScripterTest, AStopFromInsideTheScriptFailsAndTheCallerStopsLater)
{
    host.SetAutoStop();
    EXPECT_TRUE(host.ExecuteScript("Echo StopFromInside\n"));
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"False"});
    EXPECT_EQ(Messages(), std::vector<wxString>{"Attempt to stop running script failed!\n"});
    // Auto-stop dropped the engine when the text ended, so the next text runs.
    EXPECT_TRUE(host.ExecuteScript("Echo \"next\"\n"));
    EXPECT_EQ(echoed.back(), L"next");

    // An Esc pressed before the script began (it closed a menu) asks nothing: the script runs
    // through several looks at the key to its end.
    echoed.clear();
    responder.ClearLog();
    responder.PressEscape();
    host.ExecuteScript("t = Timer\nDo While Timer - t < 0.3 : Loop\nEcho \"done\"\n");
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"done"});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScripterTest, MessageBoxesAndInputBoxesGoThroughTheResponder)
{
    responder.Answer(L"Продолжить?", ui::IDYES);
    responder.AnswerInput(L"Сколько", L"42");
    host.ExecuteScript("r = MsgBox(\"Продолжить?\", vbYesNo + vbQuestion + vbDefaultButton2, \"Проверка\")\n"
                       "Echo r = vbYes\n"
                       "n = InputBox(\"Сколько?\", \"Ввод\", \"1\")\n"
                       "Echo n * 2\n"
                       "Echo IsEmpty(InputBox(\"Отмена?\"))\n");
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"True", L"84", L"False"}));
    const auto questions = responder.GetQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].caption, L"Проверка");
    EXPECT_EQ(questions[0].style, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);

    responder.AnswerInputCancel("");
    host.StopScript();
    host.ExecuteScript("Echo IsEmpty(InputBox(\"Имя?\"))\n");
    EXPECT_EQ(echoed.back(), L"True");
}

TEST_F(ScripterTest, AnInputBoxThatAsksForAPasswordHidesWhatIsTyped)
{
    host.ExecuteScript("a = InputBox(\"Пароль базы\")\nb = InputBox(\"Введите\", \"ПАРОЛЬ\")\n"
                       "c = InputBox(\"Password?\")\nd = InputBox(\"Имя базы\", \"Ввод\")\n");
    std::vector<long> masked;
    for (const auto& record : responder.GetLog())
        if (record.kind == ui::TestResponder::Kind::Input)
            masked.push_back(record.style);
    EXPECT_EQ(masked, (std::vector<long>{1, 1, 1, 0}));
}

TEST_F(ScripterTest, EscWhileAScriptRunsAsksWhetherToStopIt)
{
    const wxString question = GetMessageText("scripter/ask-stop-script");
    // No: the script goes on to its end. The loop runs until the host has asked (a few seconds at
    // most, should it never ask), so the answer is used whatever the machine's load.
    responder.Answer(question, ui::IDNO);
    host.ExecuteScript(
        "Echo \"start\"\nPressEscape\nt = Timer\nDo While Not Asked And Timer - t < 5 : Loop\nEcho \"done\"\n");
    host.StopScript();
    EXPECT_EQ(echoed, (std::vector<std::wstring>{L"start", L"done"}));
    EXPECT_EQ(Messages(), std::vector<wxString>{question});

    // Yes: a runaway loop ends there, without an error box, and the host is idle again.
    echoed.clear();
    responder.ClearLog();
    responder.Answer(question, ui::IDYES);
    host.SetAutoStop();
    EXPECT_TRUE(host.ExecuteScript("Echo \"start\"\nPressEscape\nDo : Loop\nEcho \"never\"\n"));
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"start"});
    EXPECT_EQ(Messages(), std::vector<wxString>{question});
    EXPECT_TRUE(host.ExecuteScript("Echo \"next\"\n"));
    EXPECT_EQ(echoed.back(), L"next");

    // An Esc pressed before the script began (it closed a menu) asks nothing: the script runs
    // through several looks at the key to its end.
    echoed.clear();
    responder.ClearLog();
    responder.PressEscape();
    host.ExecuteScript("t = Timer\nDo While Timer - t < 0.3 : Loop\nEcho \"done\"\n");
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"done"});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScripterTest, AScriptPastItsMemoryEndsWithOutOfMemoryAndTheNextRuns)
{
    host.SetAutoStop();
    host.ExecuteScript("Dim a(100)\nFor i = 0 To 100\n  a(i) = Space(10000000)\nNext\nEcho \"never\"\n");
    EXPECT_EQ(Messages(),
              std::vector<wxString>{"Out of memory\nSrc: VBScript runtime error\nLine:2 Error:7 Scode:800a0007"});
    EXPECT_TRUE(host.ExecuteScript("Echo Len(Space(10000000))\n"));
    EXPECT_EQ(echoed, std::vector<std::wstring>{L"10000000"});
}

TEST_F(ScripterTest, NoOutsideObjectCanBeCreated)
{
    host.ExecuteScript("Set fso = CreateObject(\"Scripting.FileSystemObject\")\n");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ActiveX component can't create object: 'Scripting.FileSystemObject'\n"
                             "Src: VBScript runtime error\nLine:0 Error:429 Scode:800a01ad");
}

} // namespace
