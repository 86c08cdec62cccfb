// Health taken from a fighter and what follows: the floating number, the
// death veto, rage, death with its events, and after a strike its effects,
// blood, experience, kill bonus, states and the counter-attack roll.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

// The one way a fighter loses health in battle. `bonus` is the back or side
// bonus the amount contains (shown apart in the floating number), 0 for
// every caller but a strike. A neutral fighter only explodes (when it is
// explodable and the amount is above 0); an amount of 0 or less only floats
// its number; godmode spares heroes. A fighter brought to 0 dies: its
// footprint is freed, its death events run and an enemy's death counts in
// the level's "enemies_killed". Errors: those of the floating text, the
// hooks and the explosion; what was written stays.
Status dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount, int32_t bonus);

// The actor shows a flinch: its hit mark is set and it plays "hit" once.
void flinch(World& world, Object& object);

// What one strike did to one target, as the strike hands it on.
struct StrikeWeapon;

struct StrikeOutcome {
    uint16_t attacker = 0;
    uint16_t target = 0;
    Object* weapon = nullptr;
    int32_t amount = 0;        // dealt (after every cut and hook)
    int32_t healthBefore = 0;  // the target's "hp" before, at least 0
    int32_t bonus = 0;         // the back or side bonus
    int32_t beforeArmour = 0;  // the amount after the bonus, before the armour cut
    bool resisted = false;
    StrikeWeapon* known = nullptr;  // what the attack looked up of the weapon, if any
};

// The consequences of a strike that was not missed: hit effects, the
// attacker's OnDamageDealt, blood and the first bleeding target, the hero's
// pending experience and kill bonus with its kill record, the weapon class's
// states, and the counter-attack roll of a hero struck in the enemies' turn
// (one draw of the shared generator). Errors: those of the hooks and texts.
Status strikeConsequences(BattleState& battle, World& world, const StrikeOutcome& outcome);

// Enemy.KillReward(killer, amount) on the killed object: the answer, or the
// amount without one; a changed value writes a chain line. Errors: the call's.
Result<int32_t> enemyKillReward(BattleState& battle, World& world, Object& killed, Object& killer, int32_t amount);
// Hero.CounterChance(attacker, chance) on the struck hero, the same way.
Result<int32_t> heroCounterChance(BattleState& battle, World& world, Object& hero, Object& attacker, int32_t chance);

// Adds one kill of the victim's kind (its rule key's class name and classic
// id) to the killer's records; an eleventh kind is not recorded.
void noteKill(BattleFighter& killer, std::string_view className, int32_t classicId);

} // namespace qm::battle
