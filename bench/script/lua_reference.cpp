#include "lua_reference.h"

#include <cstdio>
#include <ctime>
#include <map>

namespace qm::bench {

double luaSecondsPerRun(const std::string& name, const std::string& chunk)
{
    static std::map<std::string, double> measured;
    if (const auto known = measured.find(name); known != measured.end()) return known->second;
    const std::string timed = chunk +
                              "run() local best = math.huge for r = 1, 7 do local start = os.clock() run() "
                              "best = math.min(best, os.clock() - start) end io.write(string.format('%.9f', best))";
    std::string command = "lua5.4 -e \"";
    for (const char c : timed) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') command += '\\';
        command += c;
    }
    command += "\" 2>/dev/null";
    double seconds = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        pclose(pipe);
    }
    measured[name] = seconds;
    return seconds;
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace qm::bench
