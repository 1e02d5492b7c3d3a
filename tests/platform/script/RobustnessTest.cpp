// A generated corpus: random token streams, and cut and mangled copies of the conformance
// scripts. Every run must end in a value or one script error: never a crash, never a hang.
#include "ScriptRunner.h"

#include "platform/ui/TestResponder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char* const kVocabulary[] = {
    "If", "Then", "Else", "ElseIf", "End", "Sub", "Function", "For", "To", "Step", "Next", "Each", "In",
    "Do", "Loop", "While", "Until", "Wend", "Select", "Case", "With", "Dim", "ReDim", "Preserve",
    "Const", "Set", "Call", "Exit", "On", "Error", "Resume", "GoTo", "Option", "Explicit", "And", "Or",
    "Not", "Xor", "Mod", "Is", "Nothing", "Null", "Empty", "True", "False", "Erase", "Class", "New",
    "x", "y", "a", "b", "i", "Result", "Err", "Err.Raise", "Err.Number", "Len", "Mid", "Split",
    "Array", "UBound", "CInt", "CStr", "DateAdd", "Replace", "Space", "String", "InStr", "Round",
    "MsgBox", "InputBox", "CreateObject", "Eval", "0", "1", "2", "-1", "32767", "2147483648", "1.5",
    "1E+300", "\"a\"", "\"\"", "\"Ёж\"", "#1/1/2011#", "&HFF", "+", "-", "*", "/", "\\", "^", "&", "=",
    "<>", "<", ">", "<=", ">=", "(", ")", ",", ".", ":", "\n", " _\n", "'", "#", "[", "]", "\"",
};

// The text ended by itself, with at most one error that says where it happened.
void ExpectCleanEnd(const wxString& text)
{
    const scripttest::Outcome outcome = scripttest::Run(text, 20000);
    ASSERT_LE(outcome.errorCount, 1) << text.utf8_string();
    if (outcome.failed)
    {
        EXPECT_FALSE(outcome.error.description.empty()) << text.utf8_string();
        EXPECT_GE(outcome.error.line, 0);
        EXPECT_LE(outcome.error.line, static_cast<int>(text.Freq('\n')) + 1) << text.utf8_string();
    }
}

class Robustness : public testing::Test
{
protected:
    ui::TestResponder responder;
    ui::ScopedHost scope{responder};
    std::mt19937 random{20260613};

    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }
};

TEST_F(Robustness, RandomTokenStreams)
{
    const size_t words = sizeof kVocabulary / sizeof kVocabulary[0];
    for (int n = 0; n < 20000; ++n)
    {
        std::string text;
        const size_t length = 1 + Pick(60);
        for (size_t i = 0; i < length; ++i)
        {
            text += kVocabulary[Pick(words)];
            text += Pick(4) ? " " : "";
        }
        ExpectCleanEnd(wxString::FromUTF8(text));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Robustness, CutAndMangledConformanceScripts)
{
    std::vector<wxString> scripts;
    for (const std::string& group : scripttest::ConformanceGroups())
        for (const scripttest::Case& c : scripttest::ReadCases(scripttest::ConformancePath(group)))
            scripts.push_back(c.script);
    ASSERT_GT(scripts.size(), 500u);
    const size_t words = sizeof kVocabulary / sizeof kVocabulary[0];
    for (const wxString& script : scripts)
    {
        const size_t size = script.length();
        std::vector<wxString> variants;
        for (int k = 0; k < 3; ++k)
            variants.push_back(script.Left(Pick(size + 1)));
        const size_t from = Pick(size + 1);
        variants.push_back(script.Left(from) + script.Mid(from + 1 + Pick(8)));
        for (int k = 0; k < 2; ++k)
        {
            const size_t at = Pick(size + 1);
            variants.push_back(script.Left(at) + " " + wxString::FromUTF8(kVocabulary[Pick(words)]) + " " +
                               script.Mid(at));
        }
        wxString swapped = script;
        const size_t a = Pick(size + 1), b = Pick(size + 1);
        if (a < size && b < size)
        {
            const wxUniChar c = swapped[a];
            swapped[a] = swapped[b];
            swapped[b] = c;
        }
        variants.push_back(swapped);
        variants.push_back(script + script);
        for (const wxString& variant : variants)
        {
            ExpectCleanEnd(variant);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(Robustness, DeepNestingAndLongTextsAreErrorsNotCrashes)
{
    auto repeat = [](const std::string& part, size_t times) {
        std::string text;
        text.reserve(part.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += part;
        return text;
    };
    const std::vector<std::string> texts = {
        "x = " + repeat("(", 100000) + "1" + repeat(")", 100000),
        "x = " + repeat("-", 100000) + "1",
        "x = " + repeat("Not ", 100000) + "1",
        "x = 1" + repeat(" + 1", 100000),
        "x = " + repeat("Len(", 100000) + "1",
        "x = " + repeat("a(", 100000),
        repeat("If x Then\n", 100000),
        repeat("Do\n", 100000) + repeat("Loop\n", 100000),
        "x = a" + repeat(".b", 100000),
        "Function F(n)\n  F = F(n) + F(n)\nEnd Function\nx = F(1)",
        "s = \"ab\"\nDo\n  s = s & s\nLoop",
        "ReDim a(3000, 3000)",
        "x = Space(2147483647)",
        "x = String(100000000, \"a\")",
    };
    for (const std::string& text : texts)
    {
        const scripttest::Outcome outcome = scripttest::Run(wxString::FromUTF8(text), 20000);
        EXPECT_TRUE(outcome.failed) << text.substr(0, 60);
        EXPECT_EQ(outcome.errorCount, 1) << text.substr(0, 60);
    }
    // Long but sound texts run.
    EXPECT_FALSE(scripttest::Run(wxString::FromUTF8("x = \"" + repeat("ж", 1000000) + "\"")).failed);
    EXPECT_FALSE(scripttest::Run(repeat("x = 1 : ", 100000)).failed);
    // Arrays nested a million deep are freed with the engine, not by a recursion as deep.
    EXPECT_FALSE(scripttest::Run("a = Array()\nFor i = 1 To 1000000\n  a = Array(a)\nNext\n"
                                 "Dim b(1)\nFor i = 1 To 1000000\n  b(0) = b\nNext\n")
                     .failed);
}

} // namespace
