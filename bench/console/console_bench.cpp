// Console.addLine of 100,000 mixed lines (help-style entries, plain lines
// and 200-character lines) into a console already holding its 1,000 lines,
// beside its reference: computing the same cuts into one reused buffer. The
// ratio to the reference is the counter x_reference (goal: 1.5); the
// allocations once the first 1,000 lines are in, later_allocations, stay 0.
// And a script of 10,000 get and set lines on a World of 2,000 objects,
// beside the same reads and writes through the object accessors and the
// printed values (goal: 3). And `wait 1000` beside 1,000 direct calls of the
// world tick on the same World (goal: 1.05).
#include "bench_rounds.h"
#include "counting_new.h"
#include "console/console.h"
#include "console/executor.h"
#include "core/world/world.h"
#include "fixtures/console_arena_world.h"
#include "fixtures/console_quiet_shell.h"
#include "level/sim/world_tick.h"
#include "platform/log.h"
#include "script/values/names.h"
#include "script/values/text_writer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
constexpr size_t kLines = 1000;
#else
constexpr size_t kLines = 100000;
#endif

const std::vector<std::string>& mixedLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> made;
        const std::string help = "exp [hero] [n]" + std::string(16, ' ') +
                                 "set experience (default: level threshold, next hit levels up)";
        const std::string plain = "traveller hero tile 2,2 bg 66,174 id 0 hp 25";
        std::string wide(200, 'w');
        for (size_t i = 0; i < wide.size(); i += 9) wide[i] = ' ';
        for (size_t i = 0; i < kLines; ++i) made.push_back(i % 3 == 0 ? help : i % 3 == 1 ? plain : wide);
        return made;
    }();
    return lines;
}

void referenceCuts(const std::vector<std::string>& lines, std::string& buffer)
{
    for (const std::string& text : lines)
        console::cutLine(text, [&](const console::LinePiece& piece) {
            buffer.assign(text, 0, piece.nameLength);
            if (piece.column) buffer.resize(30, ' ');
            buffer.append(text, piece.offset, piece.length);
            benchmark::DoNotOptimize(buffer.data());
        });
}

void BM_ConsoleAddLine(benchmark::State& state)
{
    const std::vector<std::string>& lines = mixedLines();
    std::string buffer;
    buffer.reserve(256);
    const double reference = bench::secondsPerRound([&] { referenceCuts(lines, buffer); }, 5);
    ui::ConsoleInput input;
    console::Console console(input);
    for (size_t i = 0; i < console::kOutputLines; ++i) (void)console.addLine("filler");
    double spent = 0.0;
    for (auto _ : state) {
        spent += bench::secondsOfOne([&] {
            for (const std::string& text : lines) (void)console.addLine(text);
        });
        benchmark::DoNotOptimize(console.lineCount());
    }
    state.counters["x_reference"] = spent / static_cast<double>(state.iterations()) / reference;
    state.counters["lines"] = static_cast<double>(console.lineCount());

    // A fresh full console: what its lines allocate after the first 1,000.
    ui::ConsoleInput freshInput;
    console::Console fresh(freshInput);
    for (size_t i = 0; i < console::kOutputLines; ++i) (void)fresh.addLine("filler");
    for (size_t i = 0; i < 1000 && i < lines.size(); ++i) (void)fresh.addLine(lines[i]);
    const size_t before = bench::heapAllocations.load();
    for (size_t i = 1000; i < lines.size(); ++i) (void)fresh.addLine(lines[i]);
    state.counters["later_allocations"] = static_cast<double>(bench::heapAllocations.load() - before);
}
BENCHMARK(BM_ConsoleAddLine)->Unit(benchmark::kMillisecond);

constexpr size_t kScriptObjects = 2000;
#ifdef QM_BENCH_ONCE
constexpr size_t kScriptLines = 100;
#else
constexpr size_t kScriptLines = 10000;
#endif

struct ScriptLine {
    std::string text;
    std::string object;
    bool set = false;
    int32_t value = 0;
};

// Gets and sets of "mood" in turn, on objects spread over the World.
std::vector<ScriptLine> getSetScript()
{
    std::vector<ScriptLine> script;
    for (size_t i = 0; i < kScriptLines; ++i) {
        ScriptLine line;
        line.object = "obj" + std::to_string((i * 7919) % kScriptObjects);
        line.set = i % 2 == 1;
        line.value = static_cast<int32_t>(i);
        line.text = (line.set ? "set " : "get ") + line.object + " mood" +
                    (line.set ? " " + std::to_string(line.value) : std::string());
        script.push_back(std::move(line));
    }
    return script;
}

// The same reads and writes through the accessors, each value printed.
void accessorScript(World& world, const std::vector<ScriptLine>& script, std::string& out)
{
    const names::NameId mood = *names::find("mood");
    for (const ScriptLine& line : script) {
        Object* object = world.runtime.findObject(line.object);
        VarSlot* slot = object->varById(mood);
        if (line.set) slot->value = Value::ofInt(line.value);
        out.clear();
        out.append(object->name).append(".mood = ");
        StringWriter writer{out};
        (void)slot->value.format(writer);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ConsoleGetSetScript(benchmark::State& state)
{
    log::setLevel(0);
    fixtures::ConsoleArena arena(false);
    if (!arena.made.ok()) {
        state.SkipWithError("the arena was not made");
        return;
    }
    for (size_t i = 0; i < kScriptObjects; ++i)
        if (!arena.addActor("obj" + std::to_string(i)).ok()) {
            state.SkipWithError("an object was not made");
            return;
        }
    World& world = *arena.world;
    const std::vector<ScriptLine> script = getSetScript();
    std::string out;
    const double reference = bench::secondsPerRound([&] { accessorScript(world, script, out); }, 5);

    fixtures::QuietShell shell;
    shell.level = &world;
    ui::ConsoleInput input;
    console::Console record(input);
    console::Executor executor(record, shell);
    double spent = 0.0;
    for (auto _ : state) {
        spent += bench::secondsOfOne([&] {
            for (const ScriptLine& line : script) (void)executor.runLine(line.text);
        });
        benchmark::DoNotOptimize(record.lineCount());
    }
    state.counters["x_reference"] = spent / static_cast<double>(state.iterations()) / reference;
}
BENCHMARK(BM_ConsoleGetSetScript)->Unit(benchmark::kMillisecond);

#ifdef QM_BENCH_ONCE
constexpr uint32_t kWaitTicks = 10;
#else
constexpr uint32_t kWaitTicks = 1000;
#endif

// The console's wait and the plain tick loop take turns on one World, so
// both see the same World as it ages.
void BM_ConsoleWait(benchmark::State& state)
{
    log::setLevel(0);
    fixtures::ConsoleArena arena(false);
    if (!arena.made.ok()) {
        state.SkipWithError("the arena was not made");
        return;
    }
    World& world = *arena.world;
    fixtures::QuietShell shell;
    shell.level = &world;
    ui::ConsoleInput input;
    console::Console record(input);
    console::Executor executor(record, shell);
    const std::string line = "wait " + std::to_string(kWaitTicks);
    double spent = 0.0, reference = 0.0;
    bool failed = false;
    for (auto _ : state) {
        spent += bench::secondsOfOne([&] { (void)executor.runLine(line); });
        reference += bench::secondsOfOne([&] {
            for (uint32_t i = 0; i < kWaitTicks; ++i) failed |= !level::tick(world).ok();
        });
    }
    if (failed) state.SkipWithError("a tick failed");
    state.counters["x_reference"] = spent / reference;
}
BENCHMARK(BM_ConsoleWait)->Unit(benchmark::kMillisecond);

} // namespace
