/*
 * Loads a package's index into memory and turns it into entries whose names point into those
 * bytes. The work runs in a fixed order: open and measure the file, hold the header's numbers
 * against that size, read the index whole, walk it record by record, then build the name lookup. A
 * failed check ends the read with an error, and the entries' contents are not read here.
 */
#include "loaders/store/package.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

#include <cstring>

namespace qm {
namespace {

constexpr std::string_view kMagic = "QMP1";

} // namespace

Result<Package> Package::read(Io& io, DirHandle dir, const SafePath& path)
{
    QM_TRY_ASSIGN(const FileHandle handle, io.openFile(dir, path.view()));
    // The handle goes into its owner before the next step that can return early.
    Package package;
    package.file_ = OwnedFile(io, handle);
    QM_TRY_ASSIGN(const uint64_t fileSize, io.fileSize(handle));

    uint8_t header[kPackageHeaderSize];
    QM_TRY_ASSIGN(const size_t got, readUpTo(io, handle, 0, sizeof(header), header));
    if (got < sizeof(header) || std::memcmp(header, kMagic.data(), kMagic.size()) != 0) return Error::BadPackage;
    const uint32_t count = readU32(header + 4);
    const uint32_t indexSize = readU32(header + 8);

    // The header's numbers are checked against the file before anything is
    // allocated: a damaged header must not ask for gigabytes.
    if (!checked::fits<uint64_t>(kPackageHeaderSize, indexSize, fileSize)) return Error::BadPackage;
    // A record takes at least 50 bytes, so 120 index bytes hold at most two and a count of 3 is
    // refused. Dividing avoids a product that could overflow, and the check also bounds the
    // reserve below.
    if (count > 0 && indexSize / kPackageEntryFixedSize < count) return Error::BadPackage;

    if (indexSize > 0) {
        QM_TRY_ASSIGN(package.directory_, allocateBytes(indexSize));
        QM_TRY(readFully(io, handle, kPackageHeaderSize, package.directory_, Error::BadPackage));
    }
    if (count == 0) return package;
    package.entries_.reserve(count);

    const uint8_t* index = package.directory_.data();
    uint64_t at = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (!checked::fits<uint64_t>(at, 2, indexSize)) return Error::BadPackage;
        const uint16_t nameLength = readU16(index + at);
        const uint64_t nameAt = at + 2;
        if (!checked::fits<uint64_t>(nameAt, uint64_t{nameLength} + 48, indexSize)) return Error::BadPackage;
        const uint8_t* numbers = index + nameAt + nameLength;
        PackageIndexEntry entry;
        // The name borrows from directory_, so that buffer must stay in place for as long as the
        // entries are used.
        entry.name = std::string_view(reinterpret_cast<const char*>(index + nameAt), nameLength);
        entry.offset = readU64(numbers);
        entry.size = readU64(numbers + 8);
        for (size_t i = 0; i < entry.extra.size(); ++i) entry.extra[i] = readU64(numbers + 16 + 8 * i);
        if (!checked::fits<uint64_t>(entry.offset, entry.size, fileSize)) return Error::BadPackage;
        package.entries_.push_back(entry);
        // With a 5-byte name at the start of the index, the numbers begin at 7 and the next record
        // at 55.
        at = nameAt + nameLength + 48;
    }
    package.indexEntries();
    return package;
}

} // namespace qm
