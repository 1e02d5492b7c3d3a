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
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>

namespace {

struct Case
{
    int line = 0;
    wxString script;
    std::string expected;
};

std::string Trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const size_t e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

std::vector<Case> ReadCases(const wxString& path)
{
    wxFFile file(path, "rb");
    wxString text;
    EXPECT_TRUE(file.IsOpened() && file.ReadAll(&text, wxConvUTF8)) << path;
    const std::string content = text.utf8_string();
    std::vector<Case> cases;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= content.size())
    {
        const size_t end = content.find('\n', start);
        lines.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#')
            continue;
        Case c;
        c.line = static_cast<int>(i) + 1;
        if (line == "---")
        {
            std::string script;
            size_t j = i + 1;
            for (; j < lines.size() && Trim(lines[j]).rfind("=>", 0) != 0; ++j)
                script += lines[j] + "\n";
            if (j == lines.size())
            {
                ADD_FAILURE() << path << ":" << c.line << ": script case without \"=>\"";
                break;
            }
            c.script = wxString::FromUTF8(script);
            c.expected = Trim(Trim(lines[j]).substr(2));
            i = j;
        }
        else
        {
            const size_t arrow = line.rfind(" => ");
            if (arrow == std::string::npos)
            {
                ADD_FAILURE() << path << ":" << c.line << ": no \" => \"";
                continue;
            }
            c.script = "Result = " + wxString::FromUTF8(line.substr(0, arrow));
            c.expected = Trim(line.substr(arrow + 4));
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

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

std::vector<std::string> Files()
{
    std::vector<std::string> names;
    wxArrayString found;
    wxDir::GetAllFiles(SCRIPT_CONFORMANCE_DIR, &found, "*.txt", wxDIR_FILES);
    for (const wxString& path : found)
        names.push_back(wxFileName(path).GetName().utf8_string());
    std::sort(names.begin(), names.end());
    return names;
}

class Conformance : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { ole::Clock::SetFixed(ole::DateTime(2011, 3, 5, 14, 30, 5)); }
    void TearDown() override { ole::Clock::Reset(); }
};

TEST_P(Conformance, EveryCaseGivesItsValueOrError)
{
    const wxString path = wxString(SCRIPT_CONFORMANCE_DIR) + "/" + wxString::FromUTF8(GetParam()) + ".txt";
    const std::vector<Case> cases = ReadCases(path);
    ASSERT_FALSE(cases.empty()) << path;
    for (const Case& c : cases)
    {
        const scripttest::Outcome outcome = scripttest::Run(c.script);
        EXPECT_TRUE(Matches(c.expected, outcome))
            << GetParam() << ".txt:" << c.line << ": expected " << c.expected << ", got " << Actual(outcome)
            << "\n" << c.script.utf8_string();
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, Conformance, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !isalnum(c); }, '_');
                             return name;
                         });

} // namespace
