/*
 * Builds an Archive in one pass: the header gives the entry count, then header and directory are
 * read together and each 128-byte record becomes one checked entry. Entry data stays on disk and
 * is read later through the handle kept here. A failure at any step returns early, so a caller
 * gets a fully indexed archive or an error.
 */
#include "loaders/store/archive.h"

#include "loaders/store/folder_walk.h"
#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <cstring>
#include <optional>

namespace qm {
namespace {

// Opens the file as named, or, when that name is missing, as found ignoring case.
Result<FileHandle> openArchiveFile(Io& io, DirHandle dir, const SafePath& path)
{
    const Result<FileHandle> exact = io.openFile(dir, path.view());
    if (exact || exact.error() != Error::FileNotFound) return exact;
    WalkBuffer walk;
    QM_TRY_ASSIGN(const std::string_view found, fs::resolveNoCase(io, dir, path, walk));
    return io.openFile(dir, found);
}

std::string_view entryName(const uint8_t* field)
{
    const char* name = reinterpret_cast<const char*>(field);
    // A name that fills all 112 bytes has no terminator, so the field's size bounds the search.
    const void* nul = std::memchr(name, '\0', kArchiveNameSize);
    const size_t length = nul == nullptr ? kArchiveNameSize : static_cast<size_t>(static_cast<const char*>(nul) - name);
    return {name, length};
}

} // namespace

Result<Archive> Archive::read(Io& io, DirHandle dir, const SafePath& path)
{
    QM_TRY_ASSIGN(const FileHandle handle, openArchiveFile(io, dir, path));
    Archive archive;
    archive.file_ = OwnedFile(io, handle);
    QM_TRY_ASSIGN(const uint64_t fileSize, io.fileSize(handle));

    uint8_t header[kArchiveHeaderSize];
    QM_TRY(readFully(io, handle, 0, header, Error::Truncated));
    const uint32_t count = readU32(header);
    const auto entryBytes = checked::mul<uint64_t>(count, kArchiveEntrySize);
    const auto directoryBytes = entryBytes ? checked::add(kArchiveHeaderSize, *entryBytes) : std::nullopt;
    // Checked before the allocation, so a damaged count cannot ask for more memory than the file's
    // size: 0xFFFFFFFF entries would need about 512 GiB.
    if (!directoryBytes || fileSize < *directoryBytes) return Error::Truncated;

    QM_TRY_ASSIGN(archive.directory_, allocateBytes(*directoryBytes));
    QM_TRY(readFully(io, handle, 0, archive.directory_, Error::Truncated));
    // The file may have changed between the two reads.
    const uint32_t recount = readU32(archive.directory_.data());
    // The buffer has room for `count` records, so a larger recount would read past its end; a
    // smaller one only leaves bytes unused.
    if (recount > count) return Error::Truncated;

    archive.entries_.reserve(recount);
    for (uint32_t k = 0; k < recount; ++k) {
        const uint8_t* record = archive.directory_.data() + kArchiveHeaderSize + kArchiveEntrySize * k;
        ArchiveEntry entry;
        entry.offset = readU32(record);
        entry.size = readU32(record + 4);
        entry.reserved = readU64(record + 8);
        entry.name = entryName(record + 16);
        // An empty entry may carry any offset, since readEntry returns before it touches the file.
        if (entry.size != 0 && !checked::fits<uint64_t>(entry.offset, entry.size, fileSize))
            return Error::EntryOutOfBounds;
        archive.entries_.push_back(entry);
    }
    archive.indexEntries();
    return archive;
}

} // namespace qm
