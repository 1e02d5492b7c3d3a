#include "ScriptRunner.h"

#include "platform/script/Conversion.h"
#include "platform/script/Error.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>
#include <cctype>

namespace scripttest {

namespace {

std::string Trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const size_t e = text.find_last_not_of(" \t\r");
    return text.substr(b, e - b + 1);
}

} // namespace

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
        // "# text" is a comment; "#1/1/2011# + 1 => ..." is a case that starts with a date.
        if (line.empty() || (line[0] == '#' && (line.size() == 1 || !isdigit(static_cast<unsigned char>(line[1])))))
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


std::vector<std::string> ConformanceGroups()
{
    std::vector<std::string> names;
    wxArrayString found;
    wxDir::GetAllFiles(SCRIPT_CONFORMANCE_DIR, &found, "*.txt", wxDIR_FILES);
    for (const wxString& path : found)
        names.push_back(wxFileName(path).GetName().utf8_string());
    std::sort(names.begin(), names.end());
    return names;
}

wxString ConformancePath(const std::string& group)
{
    return wxString(SCRIPT_CONFORMANCE_DIR) + "/" + wxString::FromUTF8(group) + ".txt";
}

long Outcome::ErrorNumber() const
{
    if (error.code != 0)
        return error.code;
    return static_cast<int32_t>(error.scode);
}

Outcome Run(const wxString& text, uint64_t stepLimit)
{
    RecordingSite site;
    script::Engine engine(site);
    engine.SetStepLimit(stepLimit);
    Outcome outcome;
    if (engine.ParseScriptText(text))
        engine.Run();
    outcome.errorCount = static_cast<int>(site.errors.size());
    if (!site.errors.empty())
    {
        outcome.failed = true;
        outcome.error = site.errors.front();
    }
    outcome.result = engine.GetGlobal("Result");
    return outcome;
}

namespace {

std::string Utf8(const std::wstring& text)
{
    return wxString(text).utf8_string();
}

} // namespace

std::string Describe(const script::Value& value)
{
    using script::Type;
    switch (value.GetType())
    {
    case Type::Empty: return "Empty";
    case Type::Null: return "Null";
    case Type::Object: return value.GetObject() ? Utf8(value.GetTypeName()) : "Nothing";
    case Type::String: return "String \"" + Utf8(value.GetString()) + "\"";
    case Type::Array:
    {
        std::string text = "Variant() ";
        bool first = true;
        for (const script::Value& item : value.GetArray()->items)
        {
            if (!first)
                text += "|";
            first = false;
            text += item.IsString() ? Utf8(item.GetString()) : Describe(item);
        }
        return text;
    }
    default:
        try
        {
            return Utf8(value.GetTypeName()) + " " + Utf8(script::ToText(value));
        }
        catch (const script::ScriptError&)
        {
            return Utf8(value.GetTypeName());
        }
    }
}

} // namespace scripttest
