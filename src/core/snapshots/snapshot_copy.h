// Snapshots taken from running Worlds and copied between arenas: values
// with their object references turned into names, the records of one
// World's level, deep copies that outlive the Worlds, and the rule that
// brings the heroes' items into the current level.
#pragma once

#include "core/snapshots/level_snapshot.h"
#include "platform/result.h"

#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

struct Object;
struct Subscription;
struct World;

namespace snapshot {

// What every value copy is given: the level whose objects are captured and
// its World. Captures qualify references; the deep copies of copyLevel do not.
struct CaptureContext {
    std::string_view levelName;
    const World* world = nullptr;
    bool qualify = false;
};

// The snapshot form of a value in `arena`: lists and records copied item by
// item; an object reference becomes a reference by name (no object), the
// level's name and "::" in front unless it names a level already or the
// object travels with the party (a hero, a party member, or an item of
// theirs). Errors: BadSave past the nesting limit, OutOfMemory.
Result<Value> copyValue(std::pmr::memory_resource& arena, const Value& value, const CaptureContext& context);

// The object's name, "#"-joined behind its owner's name for a component.
Result<std::string_view> qualifiedName(std::pmr::memory_resource& arena, const Object& object);

// The object's variables (minus the skip names, ASCII case ignored) in
// their order. A name equal to the one at the same position of `alike` (a
// list in the same arena, such as the previous object's) shares its text.
// Errors: copyValue's.
Result<ArenaList<VarEntry>> captureVars(std::pmr::memory_resource& arena, const CaptureContext& context,
                                        const Object& object, std::span<const std::string_view> skip = {},
                                        const ArenaList<VarEntry>* alike = nullptr);

// The components that hold variables. Errors: copyValue's.
Result<ArenaList<ComponentRecord>> captureComponents(std::pmr::memory_resource& arena, const CaptureContext& context,
                                                     std::span<Object* const> components);

// The record of a subscription whose subscriber is a component its owner
// (with a host) still lists and whose class chain has the method; none
// otherwise. Errors: OutOfMemory.
Result<std::optional<SubscriptionRecord>> methodRef(std::pmr::memory_resource& arena, const Subscription& subscription);

// Appends the record of the World's level to the snapshot (ambient objects
// left out). Errors: copyValue's.
Status captureLevel(LevelSnapshot& snapshot, const World& world);

// Appends a deep copy of the record (from any arena) to the snapshot's levels.
// Errors: BadSave past the nesting limit, OutOfMemory.
Status copyLevel(LevelSnapshot& snapshot, const LevelRecord& level);

// An independent copy with its own arena over `allocator`, the heroes' items
// carried. On failure nothing is kept and the source is unchanged.
Result<LevelSnapshot> clone(const LevelSnapshot& source, std::pmr::memory_resource& allocator);

// Adds to the current level's record, once each, the items and weapons of
// other levels that a hero of the current level holds, unless the current
// level has that object or any level's first object of that name is deleted
// or not held. The records are copied: the levels they came from keep them.
Status carryItems(LevelSnapshot& snapshot);

// Whether the object is not deleted and its "owner" names a hero-flagged
// object of the level while its "place" is above 0.
bool heldByCarrier(const LevelRecord& level, const ObjectRecord& object);

} // namespace snapshot
} // namespace qm
