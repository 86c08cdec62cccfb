// The classic game's .dat archives: a 32-byte header, a directory of 128-byte
// entries and the entries' data. Opened once, read entry by entry on demand.
#pragma once

#include "loaders/store/entry_file.h"
#include "loaders/store/io.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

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

// open(io, dir, path) opens the archive at the path under `dir`; a missing
// file is looked for again ignoring ASCII case. Errors: FileNotFound,
// Truncated, EntryOutOfBounds, OutOfMemory, or the I/O error; an unsafe path
// not yet checked gives NotFound and touches nothing. entries(), find(name)
// (the first entry in directory order whose name equals it ignoring ASCII
// case; no scan of the directory), readEntry (the entry's bytes, empty for
// size 0; a short file gives Truncated), readEntryPrefix (at most out.size()
// bytes from the start of the entry; the count read) and file() come with it.
class Archive : public EntryFile<Archive, ArchiveEntry, Error::Truncated> {
public:
    Archive(Archive&&) noexcept = default;
    Archive& operator=(Archive&&) noexcept = default;
    ~Archive() = default;  // the file closes itself

private:
    friend EntryFile;
    Archive() = default;
    static Result<Archive> read(Io& io, DirHandle dir, const SafePath& path);
};

} // namespace qm
