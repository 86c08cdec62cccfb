// A scratch folder for one benchmark program, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm::bench {

inline const std::string& scratchFolder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qmbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return pattern;
    }();
    return path;
}

} // namespace qm::bench
