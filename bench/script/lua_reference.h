// The Lua 5.4 side of the interpreter benchmarks: Debian's lua5.4 kept
// running beside the benchmark, asked for one run of a chunk's run() at a
// time, so our rounds and Lua's interleave and one noisy moment of a shared
// machine cannot move only one side. Both sides are measured in thread CPU
// time and, where the kernel lets us, in retired user-space instructions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace qm::bench {

// Retired user-space instructions of this thread, or of another process.
// Not available (no counter) where perf events are refused.
class InstructionCounter {
public:
    explicit InstructionCounter(pid_t process = 0);
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return descriptor_ >= 0; }
    uint64_t read() const;

private:
    int descriptor_ = -1;
};

// One measured run: CPU seconds and, when counted, instructions.
struct RunCost {
    double seconds = 0;
    std::optional<uint64_t> instructions;
};

// A lua5.4 process that has loaded the chunk and runs its run() on request.
class LuaTwin {
public:
    explicit LuaTwin(const std::string& chunk);
    ~LuaTwin();
    LuaTwin(const LuaTwin&) = delete;
    LuaTwin& operator=(const LuaTwin&) = delete;

    bool running() const { return process_ > 0; }
    // One run of run(), timed by Lua's os.clock(); none when Lua failed.
    std::optional<RunCost> runOnce();

private:
    pid_t process_ = -1;
    int toLua_ = -1;
    int fromLua_ = -1;
    std::unique_ptr<InstructionCounter> counter_;
};

// CPU time of this thread, as Lua's os.clock() measures it.
double cpuSeconds();

// The least cost seen over the rounds of one side.
struct BestCost {
    double seconds = std::numeric_limits<double>::infinity();
    std::optional<uint64_t> instructions;

    void add(const RunCost& cost)
    {
        seconds = std::min(seconds, cost.seconds);
        if (cost.instructions)
            instructions = instructions ? std::min(*instructions, *cost.instructions) : *cost.instructions;
    }
};

// Sets lua_ratio (our least time over Lua's) and the costs of one of the
// run's `operations`: ns_per_op, lua_ns_per_op and, where counted,
// instr_per_op and lua_instr_per_op.
void reportBesideLua(benchmark::State& state, const BestCost& ours, const BestCost& lua, double operations);

// Times `once` (one run of the program; false when it failed) beside the Lua
// chunk's run() in interleaved rounds: every iteration runs ours, then Lua's.
// The benchmark's own time is ours alone.
template <class Once>
void timeBesideLua(benchmark::State& state, const std::string& luaChunk, double operations, Once once)
{
    LuaTwin lua(luaChunk);
    const InstructionCounter counter;
    BestCost ours;
    BestCost theirs;
    for (auto _ : state) {
        const uint64_t before = counter.read();
        const double start = cpuSeconds();
        const bool ran = once();
        RunCost cost{cpuSeconds() - start, std::nullopt};
        if (counter.available()) cost.instructions = counter.read() - before;
        if (!ran) {
            state.SkipWithError("the script failed");
            return;
        }
        ours.add(cost);
        state.PauseTiming();
        if (const std::optional<RunCost> luaCost = lua.runOnce()) theirs.add(*luaCost);
        state.ResumeTiming();
    }
    reportBesideLua(state, ours, theirs, operations);
}

} // namespace qm::bench
