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
