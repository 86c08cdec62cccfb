// A game folder for the level readers' tests: a level's files written into
// its classic archives (or as loose files), and an asset store over them.
#pragma once

#include "fixtures/level_writer.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/safe_path.h"
#include "store_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::testing {

class LevelStore {
public:
    // The level's files in dat/<level>/other.dat and sprite.dat.
    void level(std::string_view name, const fixtures::LevelFiles& files)
    {
        fixtures::SampleArchives archives;
        fixtures::addLevelEntries(archives, name, files);
        for (auto& [path, entries] : archives) folder.archive("dat/" + path, entries);
    }

    // An asset store with the folder mount (when given) before the archives.
    AssetStore& store(Io& io = systemIo(), bool looseFiles = false)
    {
        store_.emplace(io);
        if (looseFiles) {
            folder.folder("loose");
            store_->addMount(Mount::directory({.dir = folder.dir("loose"), .emptyHides = true}));
        }
        folder.folder("dat");
        store_->addMount(Mount::archives(folder.dir("dat")));
        return *store_;
    }

    StoreFolder folder;

private:
    std::optional<AssetStore> store_;
};

inline SafePath levelName(std::string_view name)
{
    Result<SafePath> checked = SafePath::checkName(name);
    EXPECT_TRUE(checked.ok()) << name;
    return *checked;
}

inline std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// An Io over the real file system whose positional reads fail past an offset,
// so that an entry whose directory reads cleanly cannot be read.
class FailingReadsIo final : public Io {
public:
    explicit FailingReadsIo(uint64_t failFrom) : failFrom_(failFrom) {}

    Result<FileHandle> openFile(DirHandle base, std::string_view path) override { return systemIo().openFile(base, path); }
    void closeFile(FileHandle file) override { systemIo().closeFile(file); }
    Result<uint64_t> fileSize(FileHandle file) override { return systemIo().fileSize(file); }
    Result<size_t> readAt(FileHandle file, uint64_t offset, std::span<uint8_t> out) override
    {
        if (offset + out.size() > failFrom_) return Error::InputOutput;
        return systemIo().readAt(file, offset, out);
    }
    Result<DirHandle> openDir(DirHandle base, std::string_view path) override { return systemIo().openDir(base, path); }
    void closeDir(DirHandle dir) override { systemIo().closeDir(dir); }
    Status listFolder(DirHandle base, std::string_view path, EntryVisitor visit) override
    {
        return systemIo().listFolder(base, path, visit);
    }
    Result<files::FileStat> statAt(DirHandle base, std::string_view path) override { return systemIo().statAt(base, path); }
    bool existsAt(DirHandle base, std::string_view path) override { return systemIo().existsAt(base, path); }
    bool isLinkAt(DirHandle base, std::string_view path) override { return systemIo().isLinkAt(base, path); }
    Result<size_t> realPath(DirHandle base, std::string_view path, std::span<char> out) override
    {
        return systemIo().realPath(base, path, out);
    }

private:
    uint64_t failFrom_;
};

} // namespace qm::testing
