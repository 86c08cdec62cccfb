/*
 * Keeps a Lua interpreter running as a child process and prices single runs of its script, in CPU
 * seconds and in instructions counted from outside. The constructor sets up two pipes, forks and
 * attaches a counter to the child. Each runOnce() sends one newline and blocks until a line of
 * seconds comes back. The least costs of both sides become benchmark counters, scaled per
 * operation.
 */
#include "lua_reference.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::bench {

InstructionCounter::InstructionCounter(pid_t process)
{
    perf_event_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.type = PERF_TYPE_HARDWARE;
    attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
    attributes.exclude_kernel = 1;
    attributes.exclude_hv = 1;
    // Process 0 means the calling thread, and CPU -1 follows the target across CPUs. The disabled
    // bit stays zero, so counting starts here.
    descriptor_ = static_cast<int>(syscall(SYS_perf_event_open, &attributes, process, -1, -1, 0));
}

InstructionCounter::~InstructionCounter()
{
    if (descriptor_ >= 0) close(descriptor_);
}

uint64_t InstructionCounter::read() const
{
    uint64_t count = 0;
    if (descriptor_ < 0 || ::read(descriptor_, &count, sizeof count) != sizeof count) return 0;
    return count;
}

namespace {

// The chunk, then a loop that runs run() once per input line and answers
// with the seconds it took.
std::string served(const std::string& chunk)
{
    // The run() before the loop goes untimed. Output to a pipe is buffered, so without the flush
    // runOnce() would wait for an answer still held by Lua.
    return chunk + "\nrun()\nfor _ in io.lines() do local start = os.clock() run() "
                   "io.write(string.format('%.9f\\n', os.clock() - start)) io.flush() end\n";
}

} // namespace

LuaTwin::LuaTwin(const std::string& chunk)
{
    int down[2];
    int up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return;
    }
    const std::string program = served(chunk);
    const pid_t child = fork();
    if (child == 0) {
        dup2(down[0], 0);
        dup2(up[1], 1);
        close(down[0]);
        // If the child kept this write end, io.lines() would never see the end of input.
        close(down[1]);
        close(up[0]);
        close(up[1]);
        execlp("lua5.4", "lua5.4", "-e", program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(down[0]);
    // With the parent's copy closed, a dead child shows up as end of file in runOnce().
    close(up[1]);
    if (child < 0) {
        close(down[1]);
        close(up[0]);
        return;
    }
    process_ = child;
    toLua_ = down[1];
    fromLua_ = up[0];
    counter_ = std::make_unique<InstructionCounter>(child);
}

LuaTwin::~LuaTwin()
{
    counter_.reset();
    // End of input stops the child's loop, so this must come before waitpid().
    if (toLua_ >= 0) close(toLua_);
    if (fromLua_ >= 0) close(fromLua_);
    if (process_ > 0) {
        int status = 0;
        waitpid(process_, &status, 0);
    }
}

std::optional<RunCost> LuaTwin::runOnce()
{
    if (process_ <= 0) return std::nullopt;
    const uint64_t before = counter_->available() ? counter_->read() : 0;
    if (write(toLua_, "\n", 1) != 1) return std::nullopt;
    char line[64];
    size_t length = 0;
    while (length + 1 < sizeof line) {
        const ssize_t got = ::read(fromLua_, line + length, 1);
        if (got <= 0) return std::nullopt;
        if (line[length] == '\n') break;
        ++length;
    }
    line[length] = '\0';
    RunCost cost;
    char* end = nullptr;
    cost.seconds = std::strtod(line, &end);
    if (end == line) return std::nullopt;
    // Unlike the seconds, this span takes in Lua's formatting and writing of the answer.
    if (counter_->available()) cost.instructions = counter_->read() - before;
    return cost;
}

void reportBesideLua(benchmark::State& state, const BestCost& ours, const BestCost& lua, double operations)
{
    if (ours.seconds == std::numeric_limits<double>::infinity()) return;
    // For example, 0.002 s over 1000 operations gives 2000 ns.
    state.counters["ns_per_op"] = ours.seconds * 1e9 / operations;
    if (ours.instructions) state.counters["instr_per_op"] = static_cast<double>(*ours.instructions) / operations;
    // Our own counters stay when Lua gave no time, or a zero that cannot be a divisor.
    if (lua.seconds == std::numeric_limits<double>::infinity() || lua.seconds <= 0) return;
    state.counters["lua_ratio"] = ours.seconds / lua.seconds;
    state.counters["lua_ns_per_op"] = lua.seconds * 1e9 / operations;
    if (lua.instructions) state.counters["lua_instr_per_op"] = static_cast<double>(*lua.instructions) / operations;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace qm::bench
