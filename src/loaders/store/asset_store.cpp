/*
 * Answers every read in two steps: resolve asks the mounts in turn, then a switch on the kind of
 * answer picks the reader, which is the archive, the package or the loose file's folder. Archives
 * and packages read through their own open file, while loose files are opened afresh through the
 * store's Io for each read.
 */
#include "loaders/store/asset_store.h"

#include <cstdint>

namespace qm {

Mount& AssetStore::addMount(Mount mount)
{
    // The returned reference lasts only until the next addMount, which may move the vector's
    // elements.
    mounts_.push_back(std::move(mount));
    return mounts_.back();
}

ArchiveSet* AssetStore::firstArchiveSet()
{
    for (Mount& mount : mounts_)
        if (ArchiveSet* set = mount.archiveSet()) return set;
    return nullptr;
}

Result<const Archive*> AssetStore::openArchive(std::string_view archivePath)
{
    ArchiveSet* set = firstArchiveSet();
    if (set == nullptr) return Error::NotFound;
    return set->get(*io_, archivePath);
}

bool AssetStore::exists(std::string_view enginePath)
{
    PathBuffer name;
    const ResolvedAsset asset = resolve(enginePath, name);
    if (!asset.found) return false;
    switch (asset.kind) {
    case ResolvedKind::ArchiveEntry:
    case ResolvedKind::PackageEntry: return true;
    // A resolved loose file still has to be on disk now, whereas an entry is known from its
    // directory.
    case ResolvedKind::LooseFile: return io_->statAt(asset.mount->folder()->dir, asset.name).ok();
    case ResolvedKind::Hidden: return false;
    }
    return false;
}

ResolvedAsset AssetStore::resolve(std::string_view enginePath, PathBuffer& nameBuffer)
{
    for (Mount& mount : mounts_) {
        const ResolvedAsset answer = mount.resolve(*io_, enginePath, nameBuffer);
        // A Hidden answer also counts as found and ends the search, so a later mount cannot serve
        // a path that an earlier one hides.
        if (answer.found) return answer;
    }
    return {};
}

Result<std::vector<uint8_t>> AssetStore::readFile(std::string_view enginePath)
{
    PathBuffer nameBuffer;
    const ResolvedAsset asset = resolve(enginePath, nameBuffer);
    if (!asset.found) return Error::NotFound;
    switch (asset.kind) {
    case ResolvedKind::ArchiveEntry: return asset.archive->readEntry(*asset.archiveEntry);
    case ResolvedKind::LooseFile: return readWholeFile(*io_, asset.mount->folder()->dir, asset.name, UINT64_MAX);
    case ResolvedKind::PackageEntry: return asset.package->readEntry(*asset.packageEntry);
    case ResolvedKind::Hidden: break;
    }
    return Error::NotFound;
}

std::optional<size_t> AssetStore::readPrefix(std::string_view enginePath, std::span<uint8_t> out)
{
    PathBuffer nameBuffer;
    const ResolvedAsset asset = resolve(enginePath, nameBuffer);
    if (!asset.found) return std::nullopt;
    // Hidden leaves this error in place, so it ends as none like a failed read.
    Result<size_t> count = Error::NotFound;
    switch (asset.kind) {
    case ResolvedKind::ArchiveEntry: count = asset.archive->readEntryPrefix(*asset.archiveEntry, out); break;
    case ResolvedKind::PackageEntry: count = asset.package->readEntryPrefix(*asset.packageEntry, out); break;
    case ResolvedKind::LooseFile: {
        const Result<FileHandle> file = io_->openFile(asset.mount->folder()->dir, asset.name);
        if (!file) return std::nullopt;
        const OwnedFile owned(*io_, *file);
        // An archive entry passes its size as the limit here; a loose file has no such limit, so
        // only out.size() bounds the count. `owned` closes the file when the case ends.
        count = readUpTo(*io_, *file, 0, UINT64_MAX, out);
        break;
    }
    case ResolvedKind::Hidden: break;
    }
    if (!count) return std::nullopt;
    return *count;
}

} // namespace qm
