/*
 * Walks the table directory of a font held in memory, refusing it at the first table that runs
 * past the end and noting which needed tables it meets.
 */
#include "launcher/text/face_check.h"

#include <cstring>

namespace qm::launcher::text {

namespace {

// Does no bounds check: the caller makes sure that at + width lies within the bytes.
uint32_t bigEndian(std::span<const uint8_t> bytes, size_t at, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;
constexpr const char* kNeeded[] = {"cmap", "head", "hhea", "hmtx", "maxp"};

} // namespace

bool faceLooksWhole(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize) return false;
    const uint32_t version = bigEndian(bytes, 0, 4);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */) return false;
    const size_t tables = bigEndian(bytes, 4, 2);
    // The size check above keeps the subtraction from wrapping. A file of 100 bytes has room for
    // (100 - 12) / 16 = 5 records, so a count of 6 is refused.
    if (tables == 0 || (bytes.size() - kHeaderSize) / kRecordSize < tables) return false;
    unsigned found = 0;
    bool outlines = false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = kHeaderSize + i * kRecordSize;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap and slip under the
        // size.
        const uint64_t offset = bigEndian(bytes, record + 8, 4);
        const uint64_t length = bigEndian(bytes, record + 12, 4);
        if (offset + length > bytes.size()) return false;
        const char* tag = reinterpret_cast<const char*>(bytes.data() + record);
        for (size_t n = 0; n < std::size(kNeeded); ++n)
            if (std::memcmp(tag, kNeeded[n], 4) == 0) found |= 1u << n;
        if (std::memcmp(tag, "glyf", 4) == 0 || std::memcmp(tag, "CFF ", 4) == 0) outlines = true;
    }
    // One bit per needed table, so a repeated tag cannot stand in for an absent one; five tables
    // make 31.
    return outlines && found == (1u << std::size(kNeeded)) - 1;
}

} // namespace qm::launcher::text
