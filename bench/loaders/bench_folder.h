// A scratch folder for one benchmark program, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qm::bench {

// The folder goes with the object that holds its path, so that the path is
// still there when the folder is removed.
class ScratchFolder {
public:
    ScratchFolder() : path_((std::filesystem::temp_directory_path() / "qmbench-XXXXXX").string())
    {
        if (::mkdtemp(path_.data()) == nullptr) std::abort();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline const std::string& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path();
}

} // namespace qm::bench
