// The Lua 5.4 side of the interpreter benchmarks: a chunk's run() timed by
// Debian's lua5.4 itself, and the CPU clock both sides are measured with.
#pragma once

#include <string>

namespace qm::bench {

// Seconds of the chunk's run(), the best of a few runs as Lua itself measures
// them, measured once per name; negative when lua5.4 cannot be run.
double luaSecondsPerRun(const std::string& name, const std::string& chunk);

// CPU time of this thread, as Lua's os.clock() measures it, so a busy machine
// skews neither side.
double cpuSeconds();

} // namespace qm::bench
