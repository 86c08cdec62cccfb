/*
 * Turns a tick, an emitter index and a particle index into one repeatable 32-bit number.
 * jitterHash folds the three into a 64-bit key, lays it out as bytes and runs murmurHash2 over
 * them with the fixed seed; no state is kept between calls.
 */
#include "fx/draw/jitter_hash.h"

#include <array>

namespace qm::effects {
namespace {

constexpr uint32_t kMix = 0x5bd1e995u;

} // namespace

uint32_t murmurStart(uint32_t seed, uint32_t length) { return (seed ^ length) * kMix; }

uint32_t murmurHash2(std::span<const uint8_t> bytes, uint32_t seed)
{
    const auto length = static_cast<uint32_t>(bytes.size());
    uint32_t h = seed ^ length;
    size_t at = 0;
    // Words are put together low byte first by shifts, so the result does not depend on the
    // machine's byte order or on alignment.
    for (; bytes.size() - at >= 4; at += 4) {
        uint32_t k = uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
                     uint32_t{bytes[at + 3]} << 24;
        k *= kMix;
        k ^= k >> 24;
        k *= kMix;
        h *= kMix;
        h ^= k;
    }
    // The cases fall through to gather the last one to three bytes; jitterHash passes eight, so it
    // takes the default.
    switch (bytes.size() - at) {
    case 3:
        h ^= uint32_t{bytes[at + 2]} << 16;
        [[fallthrough]];
    case 2:
        h ^= uint32_t{bytes[at + 1]} << 8;
        [[fallthrough]];
    case 1:
        h ^= bytes[at];
        h *= kMix;
        break;
    default:
        break;
    }
    h ^= h >> 13;
    h *= kMix;
    h ^= h >> 15;
    return h;
}

uint32_t jitterHash(uint64_t tick, uint64_t emitter, uint64_t particle)
{
    const uint64_t key = tick * 2654435761ull + emitter + 40503ull * particle;
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(key >> (8 * i));
    return murmurHash2(bytes, kJitterSeed);
}

} // namespace qm::effects
