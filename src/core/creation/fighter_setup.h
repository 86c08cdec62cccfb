// Enlisting a World's fighters in its battle: every fighting actor the
// battle does not hold yet gets its record with tile, footprint and side,
// its classic marks and resistances and, under the engine's own rules, the
// weapons its rule rows give it and its AI components.
#pragma once

#include "platform/result.h"
#include "rules/rows/row_types.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::world {

// Enlists every fighting actor, in creation order, while the battle holds
// fewer than 32 fighters; then settles the roles and, under the engine's
// own rules, raises Fighter.OnSpawn on each new one. True when at least one
// fighter was enlisted. Errors: OutOfMemory, those of the classic marks,
// the made weapons, the AI components' selection, the roles and the event;
// fighters appended so far stay.
Result<bool> spawnFighter(BattleState& battle, World& world);

// The fighter's AI components anew: those the set-up attached are removed
// (but, with `keepListed`, those its Abilities row still lists), then each
// listed one and its AI profile's component are attached unless present.
// Errors: OutOfMemory and those of the component attach that are not a
// script fault (those are warnings).
Status selectAiComponents(BattleState& battle, World& world, Object& fighter, bool keepListed);

// Attaches the named component with its settings, marked as the set-up's.
// A name that resolves to no component, or a component not for fighters,
// is a battle-log line; a failing attach a warning. Errors: OutOfMemory.
Status attachAiComponent(BattleState& battle, World& world, Object& fighter, const rows::AbilityScript& entry);

// Whether a fighter's or weapon's name may go into the text of a generated
// class: 1 to 64 of A-Z, a-z, 0-9, '_', '.' and '-', without "..".
bool isGeneratedClassName(std::string_view name);

} // namespace qm::world
