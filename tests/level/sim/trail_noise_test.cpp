// The noise that shakes a trail's ring each update: every slot from the head
// on, wrapping at the ring's end, takes three draws (z, y, x) in turn, and
// the generator ends where as many calls of next() leave it, whatever the
// head, the capacity and the ring's values.
#include "level/sim/effect_updates.h"

#include "core/world_harness.h"
#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace qm {
namespace {

struct TrailCase {
    uint8_t head;
    uint8_t capacity;
    float noise;
    uint32_t seed;
};

// The ring as a plain walk from the head gives it, one draw at a time.
AfterImage shakenOneByOne(AfterImage trail, crt_rand::Lcg& generator)
{
    const float noise = trail.noiseAmplitude * trail.noiseScale;
    const uint8_t slots = std::min(trail.capacity, kTrailSlots);
    uint8_t slot = trail.head % kTrailSlots;
    for (uint8_t i = 0; i < slots; ++i) {
        EffectPoint& point = trail.ring[slot];
        point.z += static_cast<float>((generator.next() & 0xff) - 128) * noise;
        point.y += static_cast<float>((generator.next() & 0xff) - 128) * noise;
        point.x += static_cast<float>((generator.next() & 0xff) - 128) * noise;
        slot = static_cast<uint8_t>((slot + 1) % kTrailSlots);
    }
    return trail;
}

class TrailNoiseTest : public ::testing::TestWithParam<TrailCase> {};

TEST_P(TrailNoiseTest, EverySlotTakesItsDrawsInRingOrder)
{
    const TrailCase& row = GetParam();
    testing::WorldHarness harness;
    World& world = harness.world;
    AfterImage trail;
    trail.projectileId = 7;
    trail.head = row.head;
    trail.capacity = row.capacity;
    trail.count = row.capacity;
    trail.noiseAmplitude = row.noise;
    trail.noiseScale = 0.5f;
    // Odd values, a negative zero and a not-a-number among them.
    for (size_t slot = 0; slot < kTrailSlots; ++slot)
        trail.ring[slot] = {static_cast<float>(slot) * 1.25f - 3.0f, slot == 5 ? -0.0f : 1e-3f * static_cast<float>(slot),
                            slot == 9 ? std::numeric_limits<float>::quiet_NaN() : 40.0f - static_cast<float>(slot)};
    world.effects.afterImages.push_back(trail);
    crt_rand::global.seed(row.seed);
    crt_rand::Lcg generator = crt_rand::global;
    const AfterImage expected = shakenOneByOne(trail, generator);
    level::effects::updateEffects(world);
    EXPECT_EQ(crt_rand::global.state, generator.state);
    ASSERT_EQ(world.effects.afterImages.size(), 1u);
    const AfterImage& shaken = world.effects.afterImages[0];
    for (size_t slot = 0; slot < kTrailSlots; ++slot) {
        EXPECT_EQ(std::bit_cast<uint32_t>(shaken.ring[slot].x), std::bit_cast<uint32_t>(expected.ring[slot].x)) << slot;
        EXPECT_EQ(std::bit_cast<uint32_t>(shaken.ring[slot].y), std::bit_cast<uint32_t>(expected.ring[slot].y)) << slot;
        EXPECT_EQ(std::bit_cast<uint32_t>(shaken.ring[slot].z), std::bit_cast<uint32_t>(expected.ring[slot].z)) << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(HeadsAndCapacities, TrailNoiseTest,
                         ::testing::Values(TrailCase{0, 32, 0.01f, 1},      // the whole ring from its start
                                           TrailCase{17, 32, 1.0f, 99},     // the whole ring, wrapping
                                           TrailCase{31, 32, 2.5f, 12345},  // the last slot first
                                           TrailCase{30, 5, 0.5f, 7},       // a short trail over the wrap
                                           TrailCase{3, 5, 0.5f, 7},        // a short trail inside
                                           TrailCase{200, 250, 1.0f, 42},   // head and capacity past the ring
                                           TrailCase{9, 0, 1.0f, 3},        // no slots: no draws
                                           TrailCase{4, 1, -3.0f, 0xffffffffu}));

} // namespace
} // namespace qm
