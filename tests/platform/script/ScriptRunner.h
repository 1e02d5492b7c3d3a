#pragma once
// Runs a script text in a fresh engine and tells what came of it: the value the script left in
// its variable Result, or the error the engine reported.

#include "platform/script/Engine.h"

#include <wx/string.h>

#include <string>
#include <vector>

namespace scripttest {

struct Outcome
{
    bool failed = false;
    script::ErrorInfo error;     // when failed
    script::Value result;        // the script's variable Result
    int errorCount = 0;

    // The error number as Err.Number would give it: the language's number, or the status code.
    long ErrorNumber() const;
};

class RecordingSite : public script::Site
{
public:
    void OnScriptError(const script::ErrorInfo& error) override { errors.push_back(error); }
    void OnEnterScript() override { ++enters; }
    void OnLeaveScript() override { ++leaves; }

    std::vector<script::ErrorInfo> errors;
    int enters = 0;
    int leaves = 0;
};

// One case of the conformance table (conformance/*.txt, described in ConformanceTest.cpp).
struct Case
{
    int line = 0;
    wxString script;
    std::string expected;
};

// The groups of the table (file names without ".txt"), the path of a group, and its cases.
std::vector<std::string> ConformanceGroups();
wxString ConformancePath(const std::string& group);
std::vector<Case> ReadCases(const wxString& path);

// Runs the text; a step limit keeps mangled texts from looping for ever.
Outcome Run(const wxString& text, uint64_t stepLimit = 5000000);

// "Integer 2", "String \"a\"", "Empty", "Null", "Nothing", "Date 31.01.2012", "Variant() a|b|c".
std::string Describe(const script::Value& value);

} // namespace scripttest
