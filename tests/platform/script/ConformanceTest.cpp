// The language's conformance table. Each file of conformance/ holds cases of one group:
//
//   expression => expected                 one line: Result = expression
//   ---                                    a script, up to the line "=> expected"; the script
//   lines of the script                    leaves its value in Result
//   => expected
//
// "expected" is the subtype and text of Result ("Integer 2", "String \"12\"", "Empty", "Null",
// "Variant() a|b") or "error N", the number of the error the script ends with.

#include "ScriptRunner.h"

#include "platform/ole/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::string Actual(const scripttest::Outcome& outcome)
{
    if (outcome.failed)
        return "error " + std::to_string(outcome.ErrorNumber()) + " (" +
               outcome.error.description.utf8_string() + ", line " + std::to_string(outcome.error.line) + ")";
    return scripttest::Describe(outcome.result);
}

bool Matches(const std::string& expected, const scripttest::Outcome& outcome)
{
    if (expected.rfind("error ", 0) == 0)
        return outcome.failed && "error " + std::to_string(outcome.ErrorNumber()) == expected;
    return !outcome.failed && scripttest::Describe(outcome.result) == expected;
}

class Conformance : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { ole::Clock::SetFixed(ole::DateTime(2011, 3, 5, 14, 30, 5)); }
    void TearDown() override { ole::Clock::Reset(); }
};

TEST_P(Conformance, EveryCaseGivesItsValueOrError)
{
    const wxString path = scripttest::ConformancePath(GetParam());
    const std::vector<scripttest::Case> cases = scripttest::ReadCases(path);
    ASSERT_FALSE(cases.empty()) << path;
    for (const scripttest::Case& c : cases)
    {
        const scripttest::Outcome outcome = scripttest::Run(c.script);
        EXPECT_TRUE(Matches(c.expected, outcome))
            << GetParam() << ".txt:" << c.line << ": expected " << c.expected << ", got " << Actual(outcome)
            << "\n" << c.script.utf8_string();
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, Conformance, testing::ValuesIn(scripttest::ConformanceGroups()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !isalnum(c); }, '_');
                             return name;
                         });

} // namespace
