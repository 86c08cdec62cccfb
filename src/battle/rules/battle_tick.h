// The battle's clock: one step per world tick of whatever is in motion (the
// turn-start sweep, a walk, an attack, a push, fighters appearing), and when
// nothing is, the outcome check and the hand-over of the turn.
#pragma once

#include "battle/rules/turn_parts.h"
#include "core/world/battle_state.h"
#include "core/world/tick_services.h"
#include "platform/result.h"

namespace qm::battle {

inline constexpr uint32_t kEndMusicTicks = 90;

// One tick of the battle. Every hook, step and engine error is returned.
Status tick(BattleState& battle, World& world, TurnParts& parts, TextMotion& texts);

// The automatic counter-attack of the selected fighter: the aim tile of
// another side's fighter with the highest damage times percentage; without
// one the phase returns to the enemies' turn.
Status counterStrike(BattleState& battle, World& world, TurnParts& parts);

} // namespace qm::battle
