// The flame jitter's hash: the published 32-bit MurmurHash2 over the key's
// eight bytes (low word first), seeded as the emitters seed it, so a still
// world shows a still flame and the flicker depends on nothing but the tick
// and the particle.
#pragma once

#include <cstdint>
#include <span>

namespace qm::effects {

inline constexpr uint32_t kJitterSeed = 0xc70f6907u;

// The state the first word meets: (seed ^ length) × the mixing constant.
uint32_t murmurStart(uint32_t seed, uint32_t length);
uint32_t murmurHash2(std::span<const uint8_t> bytes, uint32_t seed);

// The hash of key = tick × 2654435761 + emitter + 40503 × particle (64-bit, wrapping).
uint32_t jitterHash(uint64_t tick, uint64_t emitter, uint64_t particle);

} // namespace qm::effects
