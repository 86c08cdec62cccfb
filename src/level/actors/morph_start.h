// The start of a morph: an actor is told what it turns into (recorded in its
// host until the end of the morph takes it), its fade countdown starts and a
// glow with ten sparks joins the World's morph glows. The fighters' form of
// it releases their locks, may queue a sound and writes the battle log.
#pragma once

#include "platform/result.h"

#include <memory_resource>
#include <optional>
#include <string_view>

namespace qm {
class ActorMorphs;
struct BattleState;
struct Object;
struct World;
}

namespace qm::level::morph {

// Records the morph in the actor's host (names copied into the Runtime's
// arena; keep-hp cleared), sets the countdown from "morf_life2" (at least 0)
// and appends the actor's glow; the glow draws 20 numbers from the shared
// generator. An empty mesh is taken from the archetype's fighter block when
// the World makes objects from blocks. Errors: OutOfMemory (the host's record
// may then be changed already).
Status start(World& world, Object& actor, std::string_view archetype, std::string_view mesh,
             std::string_view animation);

// A fighter's morph: "move_locked" and "attack_locked" become 0, the morph
// starts, keep-hp is recorded, the sound (when given) is queued, and the
// battle's log gets "  <name>: transform". Errors: OutOfMemory.
Status morphObject(BattleState& battle, World& world, Object& actor, std::string_view archetype,
                   std::string_view mesh, std::string_view animation, std::optional<std::string_view> sound,
                   bool keepHp);

// The World's morph service over these two; it lives in `memory` and
// borrows nothing.
ActorMorphs* makeService(std::pmr::memory_resource& memory);

} // namespace qm::level::morph
