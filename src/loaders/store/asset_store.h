// The asset store: an ordered list of mounts through which every file is read
// by its engine path; the first mount that holds a path wins.
#pragma once

#include "loaders/store/io.h"
#include "loaders/store/mount.h"
#include "loaders/store/path_buffer.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

class AssetStore {
public:
    explicit AssetStore(Io& io) : io_(&io) {}

    AssetStore(AssetStore&&) noexcept = default;
    AssetStore& operator=(AssetStore&&) noexcept = default;
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;
    ~AssetStore() = default;  // archives close; folder handles and packages stay their owners'

    Io& io() const { return *io_; }

    // Mounts are searched in the order they were added. Add every mount before
    // the first resolve: a resolved answer may point at a mount.
    Mount& addMount(Mount mount);
    std::span<Mount> mounts() { return mounts_; }
    // The first archive mount's cache (for owners that open archives up front).
    ArchiveSet* firstArchiveSet();
    // ArchiveSet::get on the first archive mount; NotFound when there is none.
    Result<const Archive*> openArchive(std::string_view archivePath);

    // The first mount that holds the path; never an error.
    ResolvedAsset resolve(std::string_view enginePath, PathBuffer& nameBuffer);

    // Whether some mount holds the path: an archive or package entry, or a
    // loose file that can be stat'ed; an empty file that hides it does not count.
    bool exists(std::string_view enginePath);

    // The whole asset. NotFound when no mount holds it or an empty file hides
    // it; Truncated (archive) or BadPackage (package) when the file is shorter
    // than its directory says.
    Result<std::vector<uint8_t>> readFile(std::string_view enginePath);

    // At most out.size() bytes from the start of the asset: the count read, or
    // none when the path does not resolve or a read fails.
    std::optional<size_t> readPrefix(std::string_view enginePath, std::span<uint8_t> out);

private:
    Io* io_;
    std::vector<Mount> mounts_;
};

} // namespace qm
