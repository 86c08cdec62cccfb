// The per-level lists that battle, world and effect code add to and step:
// effect records, timed records and pending pairs. Their owners give the
// records their fields; the World owns the lists and empties them on reset.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

struct EffectRecord {
    Object* subject = nullptr;
    std::string_view name;  // in the World's string arena
    int32_t ticksLeft = 0;
    uint8_t kind = 0;
};

struct TimedRecord {
    Object* subject = nullptr;
    int32_t ticksLeft = 0;
    uint8_t kind = 0;
};

struct PendingPair {
    Object* first = nullptr;
    Object* second = nullptr;
};

// A blast that goes off once the projectile carrying it has landed or gone.
struct ExplosionRequest {
    int32_t id = 0;  // the carrying projectile's id
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// What the tick reads of a projectile in flight; the effects own the rest.
struct ProjectileRecord {
    int32_t id = 0;
    uint8_t landed = 0;
    uint8_t gone = 0;
};

// A floating text of the battle or the level; the interface gives it its
// look and its motion.
struct TextEffect {
    std::string_view text;  // in the World's string arena
    float x = 0.0f, y = 0.0f;
    uint32_t ticks = 0;
};

// The explosions, projectiles and floating texts the tick steps.
struct TickEffects {
    explicit TickEffects(std::pmr::memory_resource& allocator)
        : explosions(&allocator), projectiles(&allocator), texts(&allocator)
    {
    }

    std::pmr::vector<ExplosionRequest> explosions;
    std::pmr::vector<ProjectileRecord> projectiles;
    std::pmr::vector<TextEffect> texts;
};

// The twelve content lists of the simulation, the battle and the effects.
struct ContentLists {
    explicit ContentLists(std::pmr::memory_resource& allocator)
    {
        for (auto& list : lists) list = std::pmr::vector<EffectRecord>(&allocator);
    }

    std::array<std::pmr::vector<EffectRecord>, 12> lists;
    std::array<uint64_t, 2> words{};
};

} // namespace qm
