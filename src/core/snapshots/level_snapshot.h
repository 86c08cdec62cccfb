// The saved state of a whole game as plain records: the level the party
// stands in, the selected hero, the save's name, the immunity knowledge and
// one record per visited level. Every text and list lives in the snapshot's
// own arena (trivially destructible records), so dropping the snapshot frees
// it whole; object references are held by name, never as live pointers.
#pragma once

#include "core/objects/host.h"
#include "platform/result.h"
#include "script/values/arena.h"
#include "script/values/value.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <type_traits>

namespace qm {

// A growable list in an arena: doubling leaves the old storage to the arena.
template <class T>
struct ArenaList {
    T* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    T* begin() const { return items; }
    T* end() const { return items + count; }
    T& operator[](uint32_t index) const { return items[index]; }
    T& back() const { return items[count - 1]; }
    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::span<T> span() const { return {items, count}; }
};

namespace snapshot {

// Appends a copy of the item, growing the list in the arena. Errors: OutOfMemory.
template <class T>
Status append(std::pmr::memory_resource& arena, ArenaList<T>& list, const T& item)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (list.count == list.capacity) {
        if (list.capacity > UINT32_MAX / 2) return Error::OutOfMemory;
        const uint32_t grown = list.capacity ? list.capacity * 2 : 4;
        QM_TRY_ASSIGN(T* const items, arena::allocateArray<T>(arena, grown));
        if (list.count) std::memcpy(static_cast<void*>(items), list.items, sizeof(T) * list.count);
        list.items = items;
        list.capacity = grown;
    }
    list.items[list.count++] = item;
    return success();
}

// Makes room for `capacity` items without growing again. Errors: OutOfMemory.
template <class T>
Status reserve(std::pmr::memory_resource& arena, ArenaList<T>& list, uint32_t capacity)
{
    if (capacity <= list.capacity) return success();
    QM_TRY_ASSIGN(T* const items, arena::allocateArray<T>(arena, capacity));
    if (list.count) std::memcpy(static_cast<void*>(items), list.items, sizeof(T) * list.count);
    list.items = items;
    list.capacity = capacity;
    return success();
}

} // namespace snapshot

// One variable: its name and value (texts, lists and records in the arena;
// an object reference is a cell with the name and no object).
struct VarEntry {
    std::string_view name;
    Value value;
};

struct ComponentRecord {
    std::string_view name;
    ArenaList<VarEntry> variables;
};

// A hero's weapon skill: classic id, level, uses.
using SkillEntry = WeaponSkill;

// One change `setAreaWalkable` recorded.
struct AreaWalkOverride {
    std::string_view areaName;
    int32_t grid = 0;
    bool walkable = false;
};

// One event subscription of a component object; the subscriber is the
// owner's name, "#" and the component's name.
struct SubscriptionRecord {
    std::string_view subscriber;
    std::string_view event;
    std::string_view method;
};

// The kinds a record keeps (the low four bits of the host's kind).
inline constexpr uint8_t kRecordKindItem = 4;
inline constexpr uint8_t kRecordKindWeapon = 6;
inline constexpr uint8_t kRecordKindAmbient = 7;
inline constexpr uint8_t kRecordKindOther = 8;
inline constexpr uint8_t kMaxActorState = 9;

struct ObjectRecord {
    std::string_view name;
    // The name the object is made from again: the rule-row name a World with
    // the archetype resolver worked out, else the class's own name.
    std::string_view className;
    std::string_view idle;  // the host's forced idle animation; may be empty
    std::string_view anim;  // items and weapons only
    ArenaList<VarEntry> variables;
    ArenaList<SkillEntry> skills;
    ArenaList<ComponentRecord> components;
    int32_t levelPoints = 0;
    uint8_t kind = kRecordKindOther;
    bool enabled = false;
    bool deleted = false;
    bool placed = false;
    bool heroFlag = false;
    bool spareFlag = false;
    bool battleGrid = false;
    uint8_t state = 0;
    bool animFlag = false;
};

struct LevelRecord {
    std::string_view name;
    ArenaList<ObjectRecord> objects;
    ArenaList<AreaWalkOverride> walkOverrides;
    ArenaList<SubscriptionRecord> subscriptions;
};

static_assert(std::is_trivially_destructible_v<LevelRecord>);
static_assert(std::is_trivially_destructible_v<ObjectRecord>);

inline constexpr uint32_t kImmunityCells = 35;

// The monster kinds' classic ids by immunity cell, cell 0 first.
inline constexpr std::array<int32_t, kImmunityCells> kImmunitySlotIds = {
    125, 105, 107, 124, 101, 113, 114, 131, 122, 118, 128, 108, 138, 120, 100, 115, 116, 129,
    135, 137, 119, 139, 130, 121, 132, 106, 126, 136, 117, 109, 123, 110, 102, 133, 127};

// The cell of a classic id; -1 when the id has none.
int immunitySlotOf(int32_t classicId);

// Lists and records nest at most this deep in a snapshot's values; deeper
// is BadSave wherever a value is copied, printed or read.
inline constexpr uint32_t kMaxValueDepth = 64;

// The whole saved game. Movable, not copyable: `clone` makes an independent copy.
struct LevelSnapshot {
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
    std::string_view current;
    std::string_view hero;
    std::string_view name;
    ArenaList<LevelRecord> levels;
    std::array<uint16_t, kImmunityCells> immunity{};

    // An empty snapshot whose arena draws on `upstream`. Errors: OutOfMemory.
    static Result<LevelSnapshot> make(std::pmr::memory_resource& upstream);

    std::pmr::memory_resource& memory() const { return *arena; }
    // The record of the current level (ASCII case ignored; an empty current
    // name finds the first record with an empty name); none when missing.
    LevelRecord* currentLevel() const;
    LevelRecord* findLevel(std::string_view levelName) const;
};

} // namespace qm
