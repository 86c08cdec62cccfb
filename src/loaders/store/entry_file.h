// What an archive and a package share once their directory is read: the open
// file, the directory bytes the entries' names point into, the entries in file
// order behind a name index, and the reads of one entry.
#pragma once

#include "loaders/store/io.h"
#include "loaders/store/name_index.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// `Format` derives from this and reads its header and directory in a private
// static `read(io, dir, path)`; `Entry` has a `name`, an `offset` and a
// `size`; a file shorter than an entry says reads `kShortRead`, the format's
// own error for it.
template <class Format, class Entry, Error kShortRead>
class EntryFile {
public:
    // Opens and reads the file at the path under `dir`. Errors: the format's,
    // OutOfMemory, or the I/O error.
    static Result<Format> open(Io& io, DirHandle dir, const SafePath& path)
    {
        return catchOutOfMemory([&] { return Format::read(io, dir, path); });
    }
    // The same for a path not yet checked: an unsafe one gives NotFound and
    // touches nothing.
    static Result<Format> open(Io& io, DirHandle dir, std::string_view path)
    {
        QM_TRY_ASSIGN(const SafePath safe, SafePath::check(path));
        return open(io, dir, safe);
    }

    std::span<const Entry> entries() const { return entries_; }

    // The first entry in directory order whose name equals `name` ignoring
    // ASCII case; no scan of the directory.
    const Entry* find(std::string_view name) const
    {
        const auto position = index_.find(name, [&](uint32_t i) { return entries_[i].name; });
        return position ? &entries_[*position] : nullptr;
    }

    // The entry's bytes (empty for size 0).
    Result<std::vector<uint8_t>> readEntry(const Entry& entry) const
    {
        if (entry.size == 0) return std::vector<uint8_t>{};
        QM_TRY_ASSIGN(std::vector<uint8_t> bytes, allocateBytes(entry.size));
        QM_TRY(readFully(file_.io(), file_.handle(), entry.offset, bytes, kShortRead));
        return bytes;
    }

    // At most out.size() bytes from the start of the entry; the count read.
    Result<size_t> readEntryPrefix(const Entry& entry, std::span<uint8_t> out) const
    {
        return readUpTo(file_.io(), file_.handle(), entry.offset, entry.size, out);
    }

    FileHandle file() const { return file_.handle(); }

protected:
    EntryFile() = default;

    // After the entries are in: the lookup by name. May throw std::bad_alloc,
    // which the format's open turns into OutOfMemory.
    void indexEntries()
    {
        index_.build(static_cast<uint32_t>(entries_.size()), [&](uint32_t i) { return entries_[i].name; });
    }

    OwnedFile file_;
    std::vector<uint8_t> directory_;  // the bytes the entries' names point into
    std::vector<Entry> entries_;

private:
    NameIndex index_;
};

} // namespace qm
