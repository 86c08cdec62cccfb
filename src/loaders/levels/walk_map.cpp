/*
 * Decodes a walk map from bytes already in memory. The outer function runs the inner one under a
 * guard that turns a failed allocation into an error, and the size is checked before the cells are
 * allocated.
 */
#include "loaders/levels/walk_map.h"

#include "loaders/store/read_le.h"
#include "platform/checked.h"

namespace qm::levelFiles {
namespace {

Result<WalkMap> read(std::span<const uint8_t> bytes)
{
    constexpr uint64_t kHead = 8;
    if (bytes.size() < kHead) return Error::Truncated;
    WalkMap map;
    map.width = readU32(bytes.data());
    map.height = readU32(bytes.data() + 4);
    const uint64_t count = uint64_t{map.width} * map.height;
    // The product of two u32 values fits 64 bits, but three times it may not. A 2 × 3 map needs 18
    // cell bytes, 26 with the header.
    const std::optional<uint64_t> cellBytes = checked::mul<uint64_t>(count, 3);
    if (!cellBytes || *cellBytes != bytes.size() - kHead) return Error::Truncated;
    map.cells.resize(static_cast<size_t>(count));
    const uint8_t* cell = bytes.data() + kHead;
    for (WalkCell& out : map.cells) {
        out.flags = cell[0];
        out.height = static_cast<int16_t>(readU16(cell + 1));
        cell += 3;
    }
    return map;
}

} // namespace

Result<WalkMap> readWalkMap(std::span<const uint8_t> bytes)
{
    return catchOutOfMemory([&] { return read(bytes); });
}

} // namespace qm::levelFiles
