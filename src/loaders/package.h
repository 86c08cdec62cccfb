// The engine's own package files (.qmp): a project's manifest, sources and
// assets as named entries behind one index. Read only; never written here.
#pragma once

#include "loaders/io.h"
#include "loaders/name_index.h"
#include "loaders/safe_path.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr uint64_t kPackageHeaderSize = 12;
inline constexpr uint64_t kPackageEntryFixedSize = 50;  // the u16 length and six u64 numbers

struct PackageIndexEntry {
    std::string_view name;  // into the package's index bytes, '/' separators
    uint64_t offset = 0;
    uint64_t size = 0;
    std::array<uint64_t, 4> extra{};  // carried, never interpreted
};

class Package {
public:
    // Errors: BadPackage for a damaged header, index or entry bounds (checked
    // against the file's size before anything is allocated), OutOfMemory, or
    // the I/O error.
    static Result<Package> open(Io& io, DirHandle dir, const SafePath& path);
    static Result<Package> open(Io& io, DirHandle dir, std::string_view path);  // unsafe: NotFound

    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;
    ~Package() = default;

    std::span<const PackageIndexEntry> entries() const { return entries_; }
    // The first entry in index order whose name equals `name` ignoring ASCII case.
    const PackageIndexEntry* find(std::string_view name) const;

    // The entry's bytes (empty for size 0); a short file gives BadPackage.
    Result<std::vector<uint8_t>> readEntry(const PackageIndexEntry& entry) const;
    Result<size_t> readEntryPrefix(const PackageIndexEntry& entry, std::span<uint8_t> out) const;

    FileHandle file() const { return file_.handle(); }

private:
    Package() = default;

    OwnedFile file_;
    std::vector<uint8_t> index_;
    std::vector<PackageIndexEntry> entries_;
    NameIndex lookup_;
};

} // namespace qm
