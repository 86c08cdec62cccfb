// A temporary game layout for asset store tests: files written under one
// folder, and handles of its subfolders to mount.
#pragma once

#include "fixtures/archive_writer.h"
#include "fixtures/package_writer.h"
#include "loaders/store/io.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qm::testing {

class StoreFolder {
public:
    void text(const std::string& path, const std::string& content)
    {
        makeParent(path);
        writeFileText(root_.file(path), content);
    }

    void archive(const std::string& path, std::span<const fixtures::ArchiveFile> files)
    {
        ASSERT_TRUE(fixtures::writeArchive(root_.file(path), files).ok());
    }

    void package(const std::string& path, std::span<const fixtures::PackageFile> files)
    {
        ASSERT_TRUE(fixtures::writePackage(root_.file(path), files).ok());
    }

    void folder(const std::string& path) { ASSERT_TRUE(files::makePath(root_.file(path)).ok()); }

    // A handle of the folder, open as long as this layout.
    DirHandle dir(const std::string& path)
    {
        Result<files::Dir> opened = files::Dir::open(nullptr, root_.file(path));
        EXPECT_TRUE(opened.ok()) << path;
        if (!opened) return {};
        open_.push_back(std::make_unique<files::Dir>(std::move(opened).value()));
        return dirHandleOf(*open_.back());
    }

    std::string file(const std::string& path) const { return root_.file(path); }

private:
    void makeParent(const std::string& path)
    {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            ASSERT_TRUE(files::makePath(root_.file(path.substr(0, slash))).ok());
        }
    }

    TempDir root_;
    std::vector<std::unique_ptr<files::Dir>> open_;
};

inline std::string asText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

} // namespace qm::testing

namespace qm::testing {

// The bytes as text, or "error: " and the error's name.
inline std::string asTextOr(const Result<std::vector<uint8_t>>& bytes)
{
    return bytes ? asText(*bytes) : std::string("error: ") + std::string(errorName(bytes.error()));
}

} // namespace qm::testing
