// The engine's own package files (.qmp): a project's manifest, sources and
// assets as named entries behind one index. Read only; never written here.
#pragma once

#include "loaders/store/entry_file.h"
#include "loaders/store/io.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

inline constexpr uint64_t kPackageHeaderSize = 12;
inline constexpr uint64_t kPackageEntryFixedSize = 50;  // the u16 length and six u64 numbers

struct PackageIndexEntry {
    std::string_view name;  // into the package's index bytes, '/' separators
    uint64_t offset = 0;
    uint64_t size = 0;
    std::array<uint64_t, 4> extra{};  // carried, never interpreted
};

// open(io, dir, path) errors: BadPackage for a damaged header, index or entry
// bounds (checked against the file's size before anything is allocated),
// OutOfMemory, or the I/O error; an unsafe path gives NotFound. entries(),
// find(name) (the first entry in index order whose name equals it ignoring
// ASCII case), readEntry (the entry's bytes, empty for size 0; a short file
// gives BadPackage), readEntryPrefix and file() come with it.
class Package : public EntryFile<Package, PackageIndexEntry, Error::BadPackage> {
public:
    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;
    ~Package() = default;

private:
    friend EntryFile;
    Package() = default;
    static Result<Package> read(Io& io, DirHandle dir, const SafePath& path);
};

} // namespace qm
