/*
 * Turns the experience a fighter has gathered from strikes into permanent gains on its hero
 * object. gainExperience() adds the weapon's bonus, lets a script hook change the amount, shows
 * and books it, then hands the new total to levelUp(), which works out how many levels it crosses
 * and awards points. practiceSkill() is a separate path that counts uses of a weapon type on the
 * hero's host and raises the skill at fixed thresholds. Both paths store the new values before
 * calling their level or skill hooks, so scripts see the updated hero.
 */
#include "combat/strike/experience.h"

#include "combat/strike/strike_calls.h"
#include "core/battle/battle_log.h"
#include "core/world/world.h"
#include "rules/lookups/game_constants.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace qm::battle {
namespace {

constexpr uint8_t kExperienceText = 3;
constexpr uint8_t kLevelUpText = 4;
constexpr uint8_t kSkillUpText = 6;

// No row is reported as nullopt and not as 0, which leaves the choice of a default to the caller.
std::optional<int32_t> thresholdOf(std::span<const rows::ExpLevelRow> levels, int64_t level)
{
    for (const rows::ExpLevelRow& row : levels)
        if (row.level == level) return row.exp;
    return std::nullopt;
}

// The levels the experience climbs from `level`: each step needs the
// experience above the threshold of the level it leaves (0 without a row)
// and a level below the highest of the rows (0 without rows). A run of
// levels without rows is crossed at once, so a far-off level costs no loop.
int64_t levelsClimbed(std::span<const rows::ExpLevelRow> levels, int64_t level, int32_t experience)
{
    int64_t highest = levels.empty() ? 0 : INT64_MIN;
    for (const rows::ExpLevelRow& row : levels) highest = std::max<int64_t>(highest, row.level);
    int64_t current = level;
    while (current < highest) {
        const std::optional<int32_t> threshold = thresholdOf(levels, current);
        // The threshold must be exceeded, not just met. With rows 1: 100, 2: 250 and 3: 500, an
        // experience of 300 at level 1 passes 100 and 250 and stops at 3, the highest row, for 2
        // steps; exactly 100 stays at level 1.
        if (experience <= threshold.value_or(0)) break;
        // Finds the nearest row above the current level. With rows only for 1 and 5, passing level
        // 1's threshold leads straight to 5, which counts as 4 steps.
        int64_t next = highest;
        for (const rows::ExpLevelRow& row : levels)
            if (row.level > current) next = std::min<int64_t>(next, row.level);
        // The levels in between have no row: threshold 0, passed when the experience is above 0.
        current = (experience > 0 && next > current + 1) ? next : current + 1;
    }
    return current - level;
}

// Several levels gained at once give one text and one event, both for the final level: 2 steps at
// 5 points each award 10 points together. If the points come to 0 or less, the level itself isn't
// changed either.
Status levelUp(BattleState& battle, World& world, Object& hero, int32_t experience)
{
    const std::span<const rows::ExpLevelRow> levels = world.rules.lookupTables().rows<rows::ExpLevelRow>();
    const int32_t level = varInt<"level">(hero);
    const int64_t steps = levelsClimbed(levels, level, experience);
    const int32_t points = low32(steps * rules::gameConstant(world.rules, rows::GameConstant::LevelPoints));
    if (points <= 0) return success();
    const int32_t reached = low32(int64_t{level} + steps);
    setVarInt<"level">(hero, reached);
    int32_t unspent = points;
    // A hero without a host has nowhere to keep points, so the log then shows only those just
    // awarded.
    if (hero.host) unspent = hero.host->levelPoints = low32(int64_t{hero.host->levelPoints} + points);
    QM_TRY(world.services.combatTexts->show(world, hero, textOr(world, 524, "Level up"), kLevelUpText));
    battleLog::writeLine(battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(hero.name),
                          battleLog::plain(": level " + std::to_string(reached) + ", points " +
                                           std::to_string(unspent) + "\n")});
    if (!traits::bit<"OnLevelUp">(hero)) return success();
    Value args[] = {Value::ofInt(reached)};
    const CallResult result = world.runtime.callEvent(hero, traits::hookMethod<"Hero.OnLevelUp">(), args);
    return result.error;
}

} // namespace

// The answer says whether strike experience was pending, not whether any was granted: it is also
// true for a positive amount on a fighter who isn't a hero, and when noGain or removal stops the
// grant.
Result<bool> gainExperience(BattleState& battle, World& world, uint16_t index, Object* weapon, bool noGain)
{
    return catchOutOfMemory([&]() -> Result<bool> {
        if (index >= battle.fighters.size()) return false;
        BattleFighter& fighter = battle.fighters[index];
        int32_t amount = fighter.strikeExperience;
        if (fighter.side != BattleSide::Hero || amount <= 0 || !fighter.object) return amount > 0;
        if (weapon) amount = low32(int64_t{amount} + varInt<"bonus_experience">(*weapon));
        fighter.strikeExperience = amount;
        if (noGain || fighter.removed) return true;

        Object& hero = *fighter.object;
        if (traits::bit<"ExperienceGain">(hero)) {
            Value args[] = {Value::ofInt(amount)};
            const CallResult result = world.runtime.callEvent(hero, traits::hookMethod<"Hero.ExperienceGain">(), args);
            if (result.error != Error::None) return result.error;
            if (result.answered && !result.value.isNil()) {
                const int32_t answer = result.value.toInt();
                if (answer != amount) battleLog::write(battle.battleLog, {"ExperienceGain", hero.name, amount, answer});
                amount = answer;
            }
        }
        // A hook may answer with a negative amount; it is raised to 0 so that experience is never
        // taken away here.
        const int32_t gained = std::max(amount, 0);
        if (battle.battleLog)
            battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(hero.name),
                                                    battleLog::plain(": +" + std::to_string(gained) + " exp\n")});
        std::string shown = std::to_string(gained);
        shown += ' ';
        shown += textOr(world, 578, "exp");
        QM_TRY(world.services.combatTexts->show(world, hero, shown, kExperienceText));
        // Fetched again by index, because the hook may have added fighters and moved the storage
        // the first reference points into.
        BattleFighter& granted = battle.fighters[index];
        granted.battleExperience = low32(int64_t{granted.battleExperience} + gained);
        // Cleared once booked, so the next call can't grant the same amount again.
        granted.strikeExperience = 0;
        const int32_t experience = low32(int64_t{varInt<"experience">(hero)} + gained);
        setVarInt<"experience">(hero, experience);
        QM_TRY(levelUp(battle, world, hero, experience));
        return true;
    });
}

// Finds the skill by the weapon's classic id, so weapons sharing an id train the same skill. An
// unknown one is added at level 1 with no practice, and this use then counts as its first.
Status practiceSkill(World& world, Object& hero, Object& weapon)
{
    if (!hero.host) return success();
    HostList<WeaponSkill>& skills = hero.host->weaponSkills;
    const int32_t id = varInt<"classic_id">(weapon);
    uint32_t position = skills.size();
    for (uint32_t i = 0; i < skills.size(); ++i) {
        if (skills[i].classicId == id) {
            position = i;
            break;
        }
    }
    if (position == skills.size()) QM_TRY(skills.push(world.runtime.worldArena(), WeaponSkill{id, 1, 0}));
    QM_TRY_ASSIGN(WeaponSkill* const skill, skills.writable(world.runtime.worldArena(), position));
    if (skill->level <= 0) return success();
    skill->practice = low32(int64_t{skill->practice} + 1);
    // Levels above 10 share the last entry used: level 14 is checked against index 10.
    const auto index = static_cast<size_t>(std::min(skill->level, 10));
    if (skill->practice < kSkillThresholds[index]) return success();
    // Practice is not reset, so the thresholds are compared with the running total of uses, and
    // one call raises the skill by at most one level.
    skill->level = low32(int64_t{skill->level} + 1);
    const int32_t reached = skill->level;
    QM_TRY(world.services.combatTexts->show(world, hero, textOr(world, 521, "Weapon skill increased"),
                                            kSkillUpText));
    if (!traits::bit<"OnSkillUp">(hero)) return success();
    Value args[] = {weapon.asValue(), Value::ofInt(reached)};
    const CallResult result = world.runtime.callEvent(hero, traits::hookMethod<"Hero.OnSkillUp">(), args);
    return result.error;
}

} // namespace qm::battle
