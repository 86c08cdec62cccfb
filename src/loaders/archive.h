// The classic game's .dat archives: a 32-byte header, a directory of 128-byte
// entries and the entries' data. Opened once, read entry by entry on demand.
#pragma once

#include "loaders/io.h"
#include "loaders/name_index.h"
#include "loaders/safe_path.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr uint64_t kArchiveHeaderSize = 32;
inline constexpr uint64_t kArchiveEntrySize = 128;
inline constexpr size_t kArchiveNameSize = 112;

struct ArchiveEntry {
    uint64_t reserved = 0;  // the 8 bytes at +8 of the directory entry, never interpreted
    std::string_view name;  // into the archive's directory bytes, '\' separators
    uint32_t offset = 0;
    uint32_t size = 0;
};

class Archive {
public:
    // Opens the archive at the path under `dir`; a missing file is looked for
    // again ignoring ASCII case. Errors: FileNotFound, Truncated,
    // EntryOutOfBounds, OutOfMemory, or the I/O error.
    static Result<Archive> open(Io& io, DirHandle dir, const SafePath& path);
    // The same for a path not yet checked: an unsafe one gives NotFound and
    // touches nothing.
    static Result<Archive> open(Io& io, DirHandle dir, std::string_view path);

    Archive(Archive&&) noexcept = default;
    Archive& operator=(Archive&&) noexcept = default;
    ~Archive() = default;  // the file closes itself

    std::span<const ArchiveEntry> entries() const { return entries_; }
    // The first entry in directory order whose name equals `name` ignoring
    // ASCII case; no scan of the directory.
    const ArchiveEntry* find(std::string_view name) const;

    // The entry's bytes (empty for size 0). A short file gives Truncated.
    Result<std::vector<uint8_t>> readEntry(const ArchiveEntry& entry) const;
    // At most out.size() bytes from the start of the entry; the count read.
    Result<size_t> readEntryPrefix(const ArchiveEntry& entry, std::span<uint8_t> out) const;

    FileHandle file() const { return file_.handle(); }

private:
    Archive() = default;

    OwnedFile file_;
    std::vector<uint8_t> directory_;  // header and directory, as on disk
    std::vector<ArchiveEntry> entries_;
    NameIndex index_;
};

} // namespace qm
