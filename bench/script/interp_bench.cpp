// The interpreter beside Lua 5.4 (Debian's lua5.4, kept running beside the
// benchmark) on the same small programs: recursive fib as a method on self, a
// long integer loop, string building, method calls, native calls, engine
// events over ten components, and a component handler shaped like game code. Each round runs our program once and then
// Lua's, and each benchmark reports lua_ratio, the ratio of the two sides'
// least CPU times, with the cost of one operation of the program on each side
// (time and, where the kernel counts them, instructions).
//
// A soak run raises 100,000 ticks' worth of events whose handlers build
// strings, lists and records, and reports the memory the runtime holds
// before and after: it must stay flat.
#include "lua_reference.h"
#include "../../tests/script/runtime/runtime_harness.h"
#include "fixtures/counting_resource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory_resource>
#include <string>

namespace {

struct Program {
    const char* name;
    const char* script;  // a component whose run() is timed
    const char* lua;     // a chunk that defines run()
    double operations;   // what one run repeats: calls, iterations, concatenations or handler calls
};

const Program kFib = {
    "fib27",
    "component Bench for fighter {\n"
    "    fn fib(n) { if (n < 2) { return n; } return self.fib(n - 1) + self.fib(n - 2); }\n"
    "    fn run() { return self.fib(27); }\n"
    "}\n",
    "local Bench = {}\n"
    "function Bench:fib(n) if n < 2 then return n end return self:fib(n - 1) + self:fib(n - 2) end\n"
    "function run() return Bench:fib(27) end\n",
    635621,
};

const Program kLoop = {
    "loop10M",
    "component Bench for fighter {\n"
    "    fn run() { var s = 0; for i in 0..10000000 { s = s + i % 7; } return s; }\n"
    "}\n",
    "function run() local s = 0 for i = 0, 9999999 do s = s + i % 7 end return s end\n",
    10000000,
};

const Program kStrings = {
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
    100000,
};

const Program kMethods = {
    "methods1M",
    "component Bench for fighter {\n"
    "    fn add(a, b) { return a + b; }\n"
    "    fn run() { var s = 0; for i in 0..1000000 { s = self.add(s, i % 3); } return s; }\n"
    "}\n",
    "local Bench = {}\n"
    "function Bench:add(a, b) return a + b end\n"
    "function run() local s = 0 for i = 0, 999999 do s = Bench:add(s, i % 3) end return s end\n",
    1000000,
};

// The native adds its two ints; Lua's counterpart calls a function of its C library.
const Program kNatives = {
    "natives1M",
    "component Bench for fighter {\n"
    "    fn run() { var s = 0; for i in 0..1000000 { s = s + bench::add(i % 3, 1); } return s; }\n"
    "}\n",
    "local max = math.max\n"
    "function run() local s = 0 for i = 0, 999999 do s = s + max(i % 3, 1) end return s end\n",
    1000000,
};

// 100,000 chain events over ten handlers each; Lua folds the same answers.
constexpr int kEventCount = 100000;
const Program kEvents = {
    "events100k",
    nullptr,
    "local handlers = {}\n"
    "for k = 1, 10 do handlers[k] = { WalkRange = function(self, range) return range + 1 end } end\n"
    "function run()\n"
    "  local total = 0\n"
    "  for e = 1, 100000 do\n"
    "    local range = e % 5\n"
    "    for k = 1, 10 do\n"
    "      local h = handlers[k]\n"
    "      local answer = h:WalkRange(range)\n"
    "      if answer ~= nil then range = math.tointeger(answer) or 0 end\n"
    "    end\n"
    "    total = total + range\n"
    "  end\n"
    "  return total\n"
    "end\n",
    1000000,
};

// A handler shaped like game code, 100,000 times: it reads and writes a
// variable of its object and of another object found by name, walks a list of
// records, builds a map and calls a method of the other object. Lua's side
// keeps tables of the same shape and calls the method through ":".
constexpr int kComponentCalls = 100000;
const Program kComponent = {
    "component100k",
    "component Bench for fighter {\n"
    "    fn setup() {\n"
    "        items = [{\"name\": \"sword\", \"weight\": 3}, {\"name\": \"shield\", \"weight\": 5},\n"
    "                 {\"name\": \"potion\", \"weight\": 1}, {\"name\": \"rope\", \"weight\": 2}];\n"
    "    }\n"
    "    fn handle(i) {\n"
    "        var other = @target;\n"
    "        hp = hp + 1;\n"
    "        other.hp = other.hp + i % 3;\n"
    "        var sum = 0;\n"
    "        for item in items { sum = sum + item.weight; }\n"
    "        var seen = {\"hp\": hp, \"sum\": sum};\n"
    "        return other.bump(sum) + seen[\"sum\"];\n"
    "    }\n"
    "    fn run() { var total = 0; for i in 0..100000 { total = total + self.handle(i); } return total; }\n"
    "}\n"
    "component Target for fighter {\n"
    "    fn bump(n) { hp = hp + 1; return n + 1; }\n"
    "}\n",
    "local target = { hp = 0 }\n"
    "function target:bump(n) self.hp = self.hp + 1 return n + 1 end\n"
    "local objects = { target = target }\n"
    "local Bench = { hp = 0 }\n"
    "Bench.items = { { name = 'sword', weight = 3 }, { name = 'shield', weight = 5 },\n"
    "                { name = 'potion', weight = 1 }, { name = 'rope', weight = 2 } }\n"
    "function Bench:handle(i)\n"
    "  local other = objects['target']\n"
    "  self.hp = self.hp + 1\n"
    "  other.hp = other.hp + i % 3\n"
    "  local sum = 0\n"
    "  for _, item in ipairs(self.items) do sum = sum + item.weight end\n"
    "  local seen = { hp = self.hp, sum = sum }\n"
    "  return other:bump(sum) + seen['sum']\n"
    "end\n"
    "function run() local total = 0 for i = 0, 99999 do total = total + Bench:handle(i) end return total end\n",
    kComponentCalls,
};

void benchAdd(qm::NativeResult& result, void*, qm::Runtime&, qm::Object*, const qm::Value* args, uint32_t count)
{
    if (count != 2 || !args[0].isInt() || !args[1].isInt()) {
        result.error = qm::Error::ScriptFault;
        return;
    }
    result.value = qm::Value::ofInt(args[0].asInt() + args[1].asInt());
}

void runProgram(benchmark::State& state, const Program& program)
{
    qm::testing::ScriptHarness harness;
    (void)harness.runtime.registerNative("BenchAdd", nullptr, benchAdd,
                                         qm::NativeDescriptor{"int(int a, int b)", "bench::add", {}});
    if (!harness.load(program.script)) {
        state.SkipWithError(harness.loadError.c_str());
        return;
    }
    const qm::FnDecl* run = harness.function("run");
    qm::bench::timeBesideLua(state, program.lua, program.operations, [&] {
        qm::Value result;
        const qm::Error error = harness.runtime.runBody(harness.probe, *run, {}, {}, result);
        benchmark::DoNotOptimize(result);
        return error == qm::Error::None;
    });
}

// A host with ten components, each answering Fighter.WalkRange and building a
// string, a list and a record in Battle.OnTick.
std::string tenHandlers()
{
    std::string source = "component Bench for fighter { }\n";
    for (int k = 0; k < 10; ++k) {
        source.append("component H").append(std::to_string(k));
        source.append(" for fighter { fn WalkRange(range) { return range + 1; } ");
        source.append("fn OnTick() { var s = \"t\"; s = s + \"ab\"; return [s, {\"k\": s}]; } }\n");
    }
    return source;
}

void attachTen(qm::testing::ScriptHarness& harness)
{
    for (int k = 0; k < 10; ++k) {
        std::string name = "H";
        name += std::to_string(k);
        harness.attachComponent(*harness.host, name);
    }
}

void BM_Events(benchmark::State& state)
{
    qm::testing::ScriptHarness harness;
    if (!harness.load(tenHandlers())) {
        state.SkipWithError(harness.loadError.c_str());
        return;
    }
    attachTen(harness);
    const qm::TraitMethod& walkRange = *qm::traits::findMethod("Fighter.WalkRange");
    qm::bench::timeBesideLua(state, kEvents.lua, kEvents.operations, [&] {
        int64_t total = 0;
        for (int e = 1; e <= kEventCount; ++e) {
            qm::Value range[] = {qm::Value::ofInt(e % 5)};
            const qm::CallResult result = harness.runtime.callEvent(*harness.host, walkRange, range);
            if (result.error != qm::Error::None) return false;
            total += result.value.asInt();
        }
        benchmark::DoNotOptimize(total);
        return true;
    });
}

void BM_Component(benchmark::State& state)
{
    qm::testing::ScriptHarness harness;
    if (!harness.load(kComponent.script)) {
        state.SkipWithError(harness.loadError.c_str());
        return;
    }
    harness.setVar(*harness.host, "hp", qm::Value::ofInt(0), qm::TypeKind::Int);
    harness.setVar(*harness.host, "items", qm::Value::nil());
    qm::Object* target =
        *qm::Object::make(harness.runtime.worldArena(), "target", harness.componentClass("Target"));
    (void)harness.runtime.registerObject(*target);
    harness.setVar(*target, "hp", qm::Value::ofInt(0), qm::TypeKind::Int);
    if (harness.run("setup") != "nil") {
        state.SkipWithError("setup failed");
        return;
    }
    const qm::FnDecl* run = harness.function("run");
    qm::bench::timeBesideLua(state, kComponent.lua, kComponent.operations, [&] {
        qm::Value result;
        const qm::Error error = harness.runtime.runBody(harness.probe, *run, {}, {}, result);
        benchmark::DoNotOptimize(result);
        return error == qm::Error::None;
    });
}

void BM_MethodCalls(benchmark::State& state) { runProgram(state, kMethods); }
void BM_NativeCalls(benchmark::State& state) { runProgram(state, kNatives); }
void BM_Fib27(benchmark::State& state) { runProgram(state, kFib); }
void BM_Loop10M(benchmark::State& state) { runProgram(state, kLoop); }
void BM_StringBuilding(benchmark::State& state) { runProgram(state, kStrings); }

using qm::fixtures::CountingResource;

// The process's resident memory in KiB.
double residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * 4.0;
}

// Per tick: a chain event, an all event whose handlers build a string, a list
// and a record, and a veto event nobody answers; 100,000 ticks.
void BM_SoakTicks(benchmark::State& state)
{
    CountingResource upstream;
    qm::testing::ScriptHarness harness(upstream);
    if (!harness.load(tenHandlers())) {
        state.SkipWithError(harness.loadError.c_str());
        return;
    }
    attachTen(harness);
    const qm::TraitMethod& walkRange = *qm::traits::findMethod("Fighter.WalkRange");
    const qm::TraitMethod& onTick = *qm::traits::findMethod("Battle.OnTick");
    const qm::TraitMethod& canPush = *qm::traits::findMethod("Fighter.CanPush");
    auto tick = [&](int t) {
        qm::Value range[] = {qm::Value::ofInt(t % 5)};
        const bool ok = harness.runtime.callEvent(*harness.host, walkRange, range).error == qm::Error::None &&
                        harness.runtime.callEvent(*harness.host, onTick, {}).answered &&
                        !harness.runtime.callEvent(*harness.host, canPush, {}).answered;
        return ok;
    };
    for (int t = 0; t < 1000; ++t) tick(t);  // warm: the arena's blocks are in the pool
    const double upstreamBefore = static_cast<double>(upstream.outstanding) / 1024.0;
    const double residentBefore = residentKiB();
    for (auto _ : state) {
        for (int t = 0; t < 100000; ++t)
            if (!tick(t)) {
                state.SkipWithError("an event failed");
                return;
            }
    }
    const double upstreamAfter = static_cast<double>(upstream.outstanding) / 1024.0;
    const double residentAfter = residentKiB();
    state.counters["held_kib_before"] = upstreamBefore;
    state.counters["held_kib_after"] = upstreamAfter;
    state.counters["rss_kib_before"] = residentBefore;
    state.counters["rss_kib_after"] = residentAfter;
    std::printf("soak: runtime holds %.1f KiB before and %.1f KiB after 100,000 ticks; resident %.0f KiB -> %.0f KiB\n",
                upstreamBefore, upstreamAfter, residentBefore, residentAfter);
}

} // namespace

BENCHMARK(BM_Fib27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loop10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Events)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Component)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoakTicks)->Unit(benchmark::kMillisecond)->Iterations(1);
