/*
 * Answers questions about the host from environment variables and the scheduler, with fallbacks
 * where a source has no usable answer.
 */
#include "platform/env.h"

#include <cstdlib>
#include <sched.h>
#include <thread>

namespace qm::env {

std::optional<std::string_view> get(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // The view points into the environment itself, so changing the variable can invalidate it.
    return std::string_view(value);
}

bool present(const char* name) { return std::getenv(name) != nullptr; }

std::optional<std::string_view> nonEmpty(const char* name)
{
    auto value = get(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

std::optional<std::string> userDataFolder()
{
    std::string folder;
    auto xdg = nonEmpty("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is passed over and HOME is tried instead.
    if (xdg && xdg->front() == '/') {
        folder = std::string(*xdg) + "/Quillmoor";
    } else if (auto home = nonEmpty("HOME")) {
        folder = std::string(*home) + "/.local/share/Quillmoor";
    } else {
        return std::nullopt;
    }
    if (folder.size() > kUserFolderCapacity) return std::nullopt;
    return folder;
}

unsigned logicalCpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // A process pinned to 4 of 16 processors gets 4 here. The fallback may report 0 for unknown,
    // which becomes 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1;
}

} // namespace qm::env
