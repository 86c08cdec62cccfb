// One mount of an asset store, and how each kind answers an engine path: a
// classic archive mount, a folder mount, or a package mount.
#pragma once

#include "loaders/store/archive.h"
#include "loaders/store/archive_set.h"
#include "loaders/store/io.h"
#include "loaders/store/package.h"
#include "loaders/store/path_buffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qm {

enum class MountKind : uint8_t { Archive = 0, Directory = 1, Package = 2 };

struct DirectoryMount {
    std::string label{};  // never read by resolution
    std::string prefix{};  // the engine path must begin with it (exact bytes); empty takes every path
    DirHandle dir{};       // borrowed; the store never closes it
    // Match a file by its name without extension among the folder's own entries.
    bool stemMatch = false;
    // An empty file found here hides the asset from every later mount.
    bool emptyHides = false;
};

enum class ResolvedKind : uint8_t { ArchiveEntry = 0, LooseFile = 1, PackageEntry = 2, Hidden = 3 };

class Mount;

// Where an engine path was found. Pointers borrow from the store (and `name`
// from the caller's name buffer); all empty when `found` is false.
struct ResolvedAsset {
    const Archive* archive = nullptr;             // ArchiveEntry
    const ArchiveEntry* archiveEntry = nullptr;   // ArchiveEntry
    const Mount* mount = nullptr;                 // LooseFile
    std::string_view name;                        // LooseFile: the file's path under the mount's folder
    const Package* package = nullptr;             // PackageEntry
    const PackageIndexEntry* packageEntry = nullptr;  // PackageEntry
    ResolvedKind kind = ResolvedKind::ArchiveEntry;
    bool found = false;
};

class Mount {
public:
    static Mount archives(DirHandle datDir) { return Mount(ArchiveSet(datDir)); }
    static Mount directory(DirectoryMount folder) { return Mount(std::move(folder)); }
    static Mount package(const Package& package) { return Mount(&package); }

    MountKind kind() const { return static_cast<MountKind>(content_.index()); }
    ArchiveSet* archiveSet() { return std::get_if<ArchiveSet>(&content_); }
    const DirectoryMount* folder() const { return std::get_if<DirectoryMount>(&content_); }
    const Package* packageFile() const
    {
        const auto* p = std::get_if<const Package*>(&content_);
        return p != nullptr ? *p : nullptr;
    }

    // This mount's answer for the path; not found when it does not hold it or
    // anything inside it fails (the store then tries the next mount).
    ResolvedAsset resolve(Io& io, std::string_view enginePath, PathBuffer& nameBuffer);

private:
    explicit Mount(ArchiveSet set) : content_(std::move(set)) {}
    explicit Mount(DirectoryMount folder) : content_(std::move(folder)) {}
    explicit Mount(const Package* package) : content_(package) {}

    ResolvedAsset resolveInArchives(Io& io, std::string_view enginePath);
    ResolvedAsset resolveInFolder(Io& io, std::string_view enginePath, PathBuffer& nameBuffer) const;
    ResolvedAsset resolveInPackage(std::string_view enginePath) const;

    std::variant<ArchiveSet, DirectoryMount, const Package*> content_;
};

} // namespace qm
