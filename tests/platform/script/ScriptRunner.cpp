#include "ScriptRunner.h"

#include "platform/script/Conversion.h"
#include "platform/script/Error.h"

namespace scripttest {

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
