// Objects a host binds: methods and properties by name without regard to case, default members,
// With, For Each over a host's collection, status codes raised by members, and references that
// the engine gives back when it goes.
#include "ScriptRunner.h"

#include "platform/script/Conversion.h"
#include "platform/script/Engine.h"
#include "platform/script/Error.h"
#include "platform/script/Object.h"

#include <gtest/gtest.h>

#include <stdexcept>

using script::Args;
using script::Value;

namespace {

// A collection as a host would give one: Count, Item (its default member), Add, For Each.
class ListObject : public script::Object
{
public:
    static int alive;
    ListObject() { ++alive; }
    ~ListObject() override { --alive; }

    std::wstring GetTypeName() const override { return L"List"; }
    int FindMember(const std::wstring& name) const override
    {
        if (name == L"count") return 1;
        if (name == L"item") return 2;
        if (name == L"add") return 3;
        return kNoMember;
    }
    Value Invoke(int member, script::Invocation kind, Args& args) override
    {
        if (member == kDefaultMember)
            member = 2;
        switch (member)
        {
        case 1: return Value::MakeLong(static_cast<int32_t>(items.size()));
        case 2:
        {
            const int32_t index = script::ToLong(args[0]);
            if (index < 0 || index >= static_cast<int32_t>(items.size()))
                throw script::HostError(0x8002000Bu, "No such item", "List");
            if (kind == script::Invocation::Get)
                return items[index];
            items[index] = args[1];
            return Value();
        }
        default:
            items.push_back(args[0].Deref());
            return Value();
        }
    }
    std::unique_ptr<script::Enumerator> NewEnum() override
    {
        struct Walk : script::Enumerator
        {
            explicit Walk(std::vector<Value> values) : values(std::move(values)) {}
            bool Next(Value& element) override
            {
                if (next >= values.size())
                    return false;
                element = values[next++];
                return true;
            }
            std::vector<Value> values;
            size_t next = 0;
        };
        return std::make_unique<Walk>(items);
    }

    std::vector<Value> items;
};
int ListObject::alive = 0;

class HostObjectTest : public testing::Test
{
protected:
    HostObjectTest() : engine(site)
    {
        auto* host = new script::HostObject("Host");
        hostRef = host;
        host->AddMethod("NewList", [](Args&) { return Value::MakeObject(new ListObject); })
            .AddMethod("NewPlain", [](Args&) { return Value::MakeObject(new script::HostObject("Plain")); })
            .AddMethod("Twice", [](Args& args) { return Value::MakeLong(script::ToLong(args[0]) * 2); })
            .AddMethod("Given", [](Args& args) { return Value::MakeBoolean(args.Has(0)); })
            .AddMethod("Throw", [](Args&) -> Value { throw std::runtime_error("disk full"); })
            .AddMethod("Fail",
                       [](Args&) -> Value {
                           throw script::HostError(script::E_FAIL_SCODE, "Host refused", "Host.Fail");
                       })
            .AddProperty("Name", [this] { return Value::MakeString(name); },
                         [this](const Value& v) { name = script::ToText(v); })
            .AddProperty("Version", [] { return Value::MakeInteger(3); })
            .SetDefault("Name");
        engine.AddNamedItem("Host", hostRef, true);
    }

    bool Run(const wxString& text)
    {
        engine.SetStepLimit(1000000);
        if (!engine.ParseScriptText(text))
            return false;
        engine.Run();
        return site.errors.empty();
    }

    std::string Error() const { return site.errors.empty() ? "" : site.errors[0].description.utf8_string(); }

    scripttest::RecordingSite site;
    script::Engine engine;
    script::ObjectRef hostRef;
    std::wstring name = L"start";
};

TEST_F(HostObjectTest, MethodsAndPropertiesByNameWithoutRegardToCase)
{
    ASSERT_TRUE(Run("a = Twice(21)\nb = HOST.twice(2)\nName = \"Вера\"\nc = host.NAME\nd = Version\n"
                    "e = Host & \"!\"\nf = Given()\ng = Given(1)\n")) << Error();
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("a")), "Long 42");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("b")), "Long 4");
    EXPECT_EQ(name, L"Вера");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("c")), "String \"Вера\"");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("d")), "Integer 3");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("e")), "String \"Вера!\"");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("f")), "Boolean False");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("g")), "Boolean True");
}

TEST_F(HostObjectTest, FailuresOfMembersAreScriptErrors)
{
    struct Case
    {
        const char* script;
        long number;
        const char* description;
    };
    const Case cases[] = {
        {"Version = 4", 501, "Illegal assignment: 'Version'"},
        {"x = Host.Missing", 438, "Object doesn't support this property or method: 'Missing'"},
        {"Host.Fail", static_cast<int32_t>(script::E_FAIL_SCODE), "Host refused"},
        {"Set l = NewList()\nx = l(5)", static_cast<int32_t>(0x8002000Bu), "No such item"},
        {"Set l = NewList()\nx = l.Count.Value", 424, "Object required: 'Value'"},
        {"x = Twice(1, 2, 3)", 0, ""}, // the host's lambda takes what it is given
        {"x = Twice()", 13, "Type mismatch"}, // an argument not given is Missing
        {"Throw", static_cast<int32_t>(script::E_FAIL_SCODE), "disk full"},
        {"On Error Resume Next\nThrow\nHost.Fail\n", 0, ""},
    };
    for (const Case& c : cases)
    {
        const scripttest::Outcome outcome = [&] {
            scripttest::RecordingSite s;
            script::Engine e(s);
            e.AddNamedItem("Host", hostRef, true);
            if (e.ParseScriptText(c.script))
                e.Run();
            scripttest::Outcome o;
            o.failed = !s.errors.empty();
            if (o.failed)
                o.error = s.errors[0];
            return o;
        }();
        if (c.number == 0)
        {
            EXPECT_FALSE(outcome.failed) << c.script;
            continue;
        }
        ASSERT_TRUE(outcome.failed) << c.script;
        EXPECT_EQ(outcome.ErrorNumber(), c.number) << c.script;
        EXPECT_EQ(outcome.error.description.utf8_string(), c.description) << c.script;
    }
}

TEST_F(HostObjectTest, AnObjectsErrorInsideASubKeepsItsLineAndStatusCode)
{
    EXPECT_FALSE(Run("Sub Work()\n  x = 1\n  Host.Fail\nEnd Sub\nWork\n"));
    ASSERT_EQ(site.errors.size(), 1u);
    EXPECT_EQ(site.errors[0].line, 2);
    EXPECT_EQ(site.errors[0].scode, script::E_FAIL_SCODE);
    EXPECT_EQ(site.errors[0].code, 0);
    EXPECT_EQ(site.errors[0].source, "Host.Fail");
    EXPECT_EQ(site.errors[0].sourceLine, "  Host.Fail");
}

TEST_F(HostObjectTest, CollectionsWithDefaultMembersWithAndForEach)
{
    ASSERT_TRUE(Run("Set l = NewList()\n"
                    "With l\n  .Add \"a\"\n  .Add 2\n  .Add Null\nEnd With\n"
                    "l(1) = 20\n"
                    "For Each x In l\n  s = s & TypeName(x) & \";\"\nNext\n"
                    "n = l.Count\nfirst = l(0)\nother = l.Item(1)\n"
                    "Set same = l\nsameObject = same Is l\n")) << Error();
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("s")), "String \"String;Integer;Null;\"");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("n")), "Long 3");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("first")), "String \"a\"");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("other")), "Integer 20");
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("sameObject")), "Boolean True");
}

TEST_F(HostObjectTest, ObjectsGoWithTheEngineAndLetAssignmentTakesTheDefaultValue)
{
    ASSERT_TRUE(Run("Set a = NewList()\nSet b = a\nx = Host\n")) << Error();
    EXPECT_EQ(ListObject::alive, 1);
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("x")), "String \"start\"");
    EXPECT_TRUE(engine.Close());
    EXPECT_EQ(ListObject::alive, 0);
}

TEST_F(HostObjectTest, AnObjectWithoutADefaultMemberHasNoValue)
{
    EXPECT_FALSE(Run("Set p = NewPlain()\nSet e = Err\nx = p\n"));
    ASSERT_EQ(site.errors.size(), 1u);
    EXPECT_EQ(site.errors[0].code, 438);
}

TEST_F(HostObjectTest, TheEngineReportsEnteringAndLeavingAndRunsATextOnce)
{
    ASSERT_TRUE(Run("n = n + 1\n"));
    engine.Run();
    EXPECT_EQ(site.enters, 1);
    EXPECT_EQ(site.leaves, 1);
    EXPECT_EQ(scripttest::Describe(engine.GetGlobal("n")), "Integer 1");
    EXPECT_FALSE(engine.ParseScriptText("n = 5\n"));
}

TEST_F(HostObjectTest, ARunawayLoopEndsAtTheStepLimit)
{
    engine.SetStepLimit(10000);
    ASSERT_TRUE(engine.ParseScriptText("On Error Resume Next\nDo\nLoop\nDone = True\n"));
    engine.Run();
    ASSERT_EQ(site.errors.size(), 1u);
    EXPECT_EQ(site.errors[0].scode, 0x80004004u);
    EXPECT_TRUE(engine.GetGlobal("Done").IsEmpty());
}

} // namespace
