// The interpreter beside Lua 5.4 (Debian's lua5.4, run as a subprocess that
// times itself) on the same small programs: recursive fib as a method on self,
// a long integer loop and string building. Each benchmark reports lua_ratio,
// the interpreter's best CPU time of a run over Lua's; the goal is at most 2.
// Best times, because a shared machine slows single runs on either side.
#include "../../tests/script/runtime_harness.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

struct Program {
    const char* name;
    const char* script;  // a component whose run() is timed
    const char* lua;     // a chunk that defines run()
};

const Program fib = {
    "fib27",
    "component Bench for fighter {\n"
    "    fn fib(n) { if (n < 2) { return n; } return self.fib(n - 1) + self.fib(n - 2); }\n"
    "    fn run() { return self.fib(27); }\n"
    "}\n",
    "local Bench = {}\n"
    "function Bench:fib(n) if n < 2 then return n end return self:fib(n - 1) + self:fib(n - 2) end\n"
    "function run() return Bench:fib(27) end\n",
};

const Program loop = {
    "loop10M",
    "component Bench for fighter {\n"
    "    fn run() { var s = 0; for i in 0..10000000 { s = s + i % 7; } return s; }\n"
    "}\n",
    "function run() local s = 0 for i = 0, 9999999 do s = s + i % 7 end return s end\n",
};

const Program strings = {
    "strings",
    "component Bench for fighter {\n"
    "    fn run() {\n"
    "        var n = 0;\n"
    "        for i in 0..2000 { var s = \"\"; for j in 0..50 { s = s + \"ab\"; } if (s != \"\") { n = n + 1; } }\n"
    "        return n;\n"
    "    }\n"
    "}\n",
    "function run() local n = 0 for i = 1, 2000 do local s = '' for j = 1, 50 do s = s .. 'ab' end "
    "if s ~= '' then n = n + 1 end end return n end\n",
};

// Seconds of the Lua chunk's run(), the best of a few runs as Lua itself
// measures them; negative when lua5.4 cannot be run.
double luaSecondsPerRun(const Program& program)
{
    static std::map<std::string, double> measured;
    if (const auto known = measured.find(program.name); known != measured.end()) return known->second;
    const std::string chunk = std::string(program.lua) +
                              "run() local best = math.huge for r = 1, 7 do local start = os.clock() run() "
                              "best = math.min(best, os.clock() - start) end io.write(string.format('%.9f', best))";
    std::string command = "lua5.4 -e \"";
    for (char c : chunk) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') command += '\\';
        command += c;
    }
    command += "\" 2>/dev/null";
    double seconds = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        pclose(pipe);
    }
    measured[program.name] = seconds;
    return seconds;
}

// CPU time, as Lua's os.clock() measures it, so a busy machine skews neither side.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void runProgram(benchmark::State& state, const Program& program)
{
    qm::testing::ScriptHarness harness;
    if (!harness.load(program.script)) {
        state.SkipWithError(harness.loadError.c_str());
        return;
    }
    const qm::FnDecl* run = harness.function("run");
    double best = 1e300;
    for (auto _ : state) {
        qm::Value result;
        const double start = cpuSeconds();
        const qm::Error error = harness.runtime.runBody(harness.probe, *run, {}, {}, result);
        best = std::min(best, cpuSeconds() - start);
        if (error != qm::Error::None) {
            state.SkipWithError("the script failed");
            return;
        }
        benchmark::DoNotOptimize(result);
        harness.runtime.stringArena.release();
    }
    const double lua = luaSecondsPerRun(program);
    if (lua > 0) state.counters["lua_ratio"] = best / lua;
}

void BM_Fib27(benchmark::State& state) { runProgram(state, fib); }
void BM_Loop10M(benchmark::State& state) { runProgram(state, loop); }
void BM_StringBuilding(benchmark::State& state) { runProgram(state, strings); }

} // namespace

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
