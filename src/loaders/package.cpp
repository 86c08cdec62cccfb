/*
 * Opens a package by reading its header and whole index into memory, and later reads entry
 * contents from the file on demand. Opening checks the header, then each index record, and builds
 * the name lookup last, from the finished entry list. The entry names are views into the index
 * bytes the package keeps, and the lookup yields positions in the entry list, so neither may
 * change once the package is open.
 */
#include "loaders/package.h"

#include "loaders/read_le.h"
#include "platform/checked.h"

#include <cstring>
#include <new>

namespace qm {
namespace {

constexpr std::string_view kMagic = "QMP1";

} // namespace

Result<Package> Package::open(Io& io, DirHandle dir, std::string_view path)
{
    QM_TRY_ASSIGN(const SafePath safe, SafePath::check(path));
    return open(io, dir, safe);
}

Result<Package> Package::open(Io& io, DirHandle dir, const SafePath& path)
{
    QM_TRY_ASSIGN(const FileHandle handle, io.openFile(dir, path.view()));
    Package package;
    package.file_ = OwnedFile(io, handle);
    QM_TRY_ASSIGN(const uint64_t fileSize, io.fileSize(handle));

    uint8_t header[kPackageHeaderSize];
    QM_TRY_ASSIGN(const size_t got, readUpTo(io, handle, 0, sizeof(header), header));
    // The length is tested first, so a file shorter than the header is refused before the unfilled
    // part of the buffer is looked at.
    if (got < sizeof(header) || std::memcmp(header, kMagic.data(), kMagic.size()) != 0) return Error::BadPackage;
    const uint32_t count = readU32(header + 4);
    const uint32_t indexSize = readU32(header + 8);

    // The header's numbers are checked against the file before anything is
    // allocated: a damaged header must not ask for gigabytes.
    if (!checked::fits<uint64_t>(kPackageHeaderSize, indexSize, fileSize)) return Error::BadPackage;
    // A record takes at least 50 bytes, so an index of 120 bytes can declare at most two. This
    // also bounds the reserve below by the real file size.
    if (count > 0 && indexSize / kPackageEntryFixedSize < count) return Error::BadPackage;

    if (indexSize > 0) {
        QM_TRY_ASSIGN(package.index_, allocateBytes(indexSize));
        QM_TRY(readFully(io, handle, kPackageHeaderSize, package.index_, Error::BadPackage));
    }
    if (count == 0) return package;
    try {
        package.entries_.reserve(count);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }

    const uint8_t* index = package.index_.data();
    uint64_t at = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (!checked::fits<uint64_t>(at, 2, indexSize)) return Error::BadPackage;
        const uint16_t nameLength = readU16(index + at);
        const uint64_t nameAt = at + 2;
        // The name and the six numbers are checked together, before either is touched. A 5-byte
        // name makes a record of 2 + 5 + 48 = 55 bytes.
        if (!checked::fits<uint64_t>(nameAt, uint64_t{nameLength} + 48, indexSize)) return Error::BadPackage;
        const uint8_t* numbers = index + nameAt + nameLength;
        PackageIndexEntry entry;
        // The view stays valid when the package is moved, because moving a vector hands over its
        // buffer. Resizing index_ would leave it dangling.
        entry.name = std::string_view(reinterpret_cast<const char*>(index + nameAt), nameLength);
        entry.offset = readU64(numbers);
        entry.size = readU64(numbers + 8);
        for (size_t i = 0; i < entry.extra.size(); ++i) entry.extra[i] = readU64(numbers + 16 + 8 * i);
        // Offsets count from the start of the file, not from the end of the index.
        if (!checked::fits<uint64_t>(entry.offset, entry.size, fileSize)) return Error::BadPackage;
        package.entries_.push_back(entry);
        at = nameAt + nameLength + 48;
    }
    try {
        package.lookup_.build(count, [&](uint32_t i) { return package.entries_[i].name; });
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return package;
}

const PackageIndexEntry* Package::find(std::string_view name) const
{
    const auto position = lookup_.find(name, [&](uint32_t i) { return entries_[i].name; });
    // The pointer leads into entries_, so it must not be used after the package is gone.
    return position ? &entries_[*position] : nullptr;
}

Result<std::vector<uint8_t>> Package::readEntry(const PackageIndexEntry& entry) const
{
    if (entry.size == 0) return std::vector<uint8_t>{};
    QM_TRY_ASSIGN(std::vector<uint8_t> bytes, allocateBytes(entry.size));
    QM_TRY(readFully(file_.io(), file_.handle(), entry.offset, bytes, Error::BadPackage));
    return bytes;
}

// Fills the caller's buffer instead of allocating. The entry's size goes along as the limit, and
// the count read is returned.
Result<size_t> Package::readEntryPrefix(const PackageIndexEntry& entry, std::span<uint8_t> out) const
{
    return readUpTo(file_.io(), file_.handle(), entry.offset, entry.size, out);
}

} // namespace qm
