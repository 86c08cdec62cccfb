/*
 * Gives a test its own folder and its own environment settings, which are undone when the objects
 * go out of scope. The environment belongs to the whole process, so overlapping scopes for one
 * variable must end in reverse order. Two helpers move whole files as unaltered bytes.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qm::testing {

TempDir::TempDir()
{
    const char* root = std::getenv("QM_TEST_TMP");
    std::string base = root != nullptr && root[0] != '\0' ? root : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(base);
    std::string pattern = base + "/qmtest-XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    const char* old = std::getenv(name);
    // Keeps an unset variable apart from an empty one.
    wasSet_ = old != nullptr;
    if (wasSet_) saved_ = old;
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv()
{
    if (wasSet_) {
        ::setenv(name_.c_str(), saved_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFileText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace qm::testing
