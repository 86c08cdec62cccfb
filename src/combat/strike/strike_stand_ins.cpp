/*
 * Deals damage to a fighter, turns the health lost into experience and grants that experience.
 * dealDamage writes the new hp first; strikeConsequences then measures the loss against
 * healthBefore, so it has to run after the damage. What it adds to strikeExperience waits there
 * until gainExperience moves it to battleExperience.
 */
#include "combat/strike/strike_stand_ins.h"

#include "combat/strike/strike_calls.h"
#include "core/battle/battle_log.h"
#include "core/world/world.h"

#include <algorithm>
#include <string>

namespace qm::battle {

Status dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount, int32_t bonus)
{
    if (fighter >= battle.fighters.size() || !battle.fighters[fighter].object) return success();
    Object& object = *battle.fighters[fighter].object;
    // An amount of 12 with a bonus of 3 is labelled "9+3"; without a bonus it reads "12".
    const std::string label = bonus > 0 ? std::to_string(int64_t{amount} - bonus) + "+" + std::to_string(bonus)
                                        : std::to_string(amount);
    QM_TRY(floatText(world, object, label, kDamageText));
    // An amount of zero or less has its text shown but leaves hp and the log alone.
    if (amount <= 0) return success();
    const int32_t health = low32(int64_t{varInt<"hp">(object)} - amount);
    setVarInt<"hp">(object, health);
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name),
                                            battleLog::plain(": -" + std::to_string(amount) + " (label " + label +
                                                             "), left " + std::to_string(health) + "\n")});
    if (health > 0) return success();
    battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(object.name), battleLog::plain(" dies\n")});
    BattleFighter& dead = battle.fighters[fighter];
    dead.removed = 1;
    // A fighter can fill several cells, so the whole map is searched for its index.
    for (uint16_t& cell : battle.occupancy)
        if (cell == fighter) cell = kNoFighter;
    return success();
}

Status strikeConsequences(BattleState& battle, World&, const StrikeOutcome& outcome)
{
    if (outcome.attacker >= battle.fighters.size() || outcome.target >= battle.fighters.size()) return success();
    if (!outcome.resisted && outcome.beforeArmour > 0 && !battle.hasStruckFighter) {
        battle.struckFighter = outcome.target;
        battle.hasStruckFighter = 1;
    }
    BattleFighter& attacker = battle.fighters[outcome.attacker];
    const BattleFighter& target = battle.fighters[outcome.target];
    if (attacker.side != BattleSide::Hero || !target.object) return success();
    // Overkill earns nothing: from 20 hp, a blow of 30 leaves -10, which counts as 0, so 20 are
    // lost and 35 points gained.
    const int32_t lost = outcome.healthBefore - std::max(varInt<"hp">(*target.object), 0);
    attacker.strikeExperience = low32(int64_t{attacker.strikeExperience} + static_cast<int32_t>(static_cast<float>(lost) * 1.75f));
    return success();
}

Result<bool> gainExperience(BattleState& battle, World&, uint16_t fighter, Object*, bool noGain)
{
    if (fighter >= battle.fighters.size()) return false;
    BattleFighter& entry = battle.fighters[fighter];
    if (entry.side != BattleSide::Hero || entry.strikeExperience <= 0) return entry.strikeExperience > 0;
    // The pending points stay in place on this path, though the answer is still true.
    if (noGain || entry.removed) return true;
    entry.battleExperience = low32(int64_t{entry.battleExperience} + entry.strikeExperience);
    entry.strikeExperience = 0;
    return true;
}

Result<bool> applyState(BattleState&, World&, uint16_t, uint8_t) { return false; }


Result<Object*> spawnObject(World&, std::string_view, std::string_view, int32_t, std::array<float, 3>)
{
    return static_cast<Object*>(nullptr);
}

} // namespace qm::battle
