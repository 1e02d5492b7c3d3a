// The script engine's loop against the same loop in C++: 1,000,000 turns of an integer addition
// and an If, with a string append every 1,000th turn. The goal is the whole script under a second.
#include "platform/script/Engine.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class QuietSite : public script::Site
{
public:
    void OnScriptError(const script::ErrorInfo& error) override { failed = true; }
    bool failed = false;
};

// Runs the text once a turn; `gaveItsResult` checks the engine's variables afterwards.
template <typename Check>
void RunScript(benchmark::State& state, const char* text, Check gaveItsResult)
{
    for (auto _ : state)
    {
        QuietSite site;
        script::Engine engine(site);
        engine.ParseScriptText(text);
        engine.Run();
        if (site.failed || !gaveItsResult(engine))
            state.SkipWithError("the script did not give its result");
    }
}

const char kLoop[] =
    "Dim i, n, s\n"
    "n = 0 : s = \"\"\n"
    "For i = 1 To 1000000\n"
    "  n = n + 1\n"
    "  If i Mod 1000 = 0 Then s = s & \"x\"\n"
    "Next\n";

void ScriptLoop(benchmark::State& state)
{
    RunScript(state, kLoop, [](const script::Engine& engine) {
        const script::Value n = engine.GetGlobal("n");
        return n.GetType() == script::Type::Long && n.GetLong() == 1000000 &&
               engine.GetGlobal("s").GetString().size() == 1000;
    });
}
BENCHMARK(ScriptLoop)->Unit(benchmark::kMillisecond);

// A report text built line by line, as a maintenance script lists what it did: 20,000 lines of
// "s = s & ..." (about 230,000 characters in the end).
const char kTextBuilding[] =
    "Dim i, s\n"
    "For i = 1 To 20000\n"
    "  s = s & \"line \" & i & vbCrLf\n"
    "Next\n";

void ScriptTextBuilding(benchmark::State& state)
{
    RunScript(state, kTextBuilding,
              [](const script::Engine& engine) { return engine.GetGlobal("s").GetString().size() == 228894; });
}
BENCHMARK(ScriptTextBuilding)->Unit(benchmark::kMillisecond);

void NativeLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        long n = 0;
        std::wstring s;
        for (long i = 1; i <= 1000000; ++i)
        {
            benchmark::DoNotOptimize(n = n + 1);
            if (i % 1000 == 0)
                s += L"x";
        }
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(NativeLoop)->Unit(benchmark::kMillisecond);

} // namespace
