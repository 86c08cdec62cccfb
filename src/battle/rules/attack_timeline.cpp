/*
 * Works out how long each moment of an attack lasts and starts its animation. playAttackTimeline
 * chooses between fixed values for the generic battle class, the attacker's best MonsterAttack row
 * under project rules, and the HeroAttack rows, which also serve when no monster row fits. Weapon
 * variables are then laid over the result, by applyWeaponOverrides for the monster form and inside
 * heroTimeline for the hero form. playAttackAnimation computes the timeline again for its
 * animation names, so it must be given the same attacker and weapon as the caller's own lookup.
 * Timelines hold string views, not copies, so the texts behind them must outlive them.
 */
#include "battle/rules/attack_timeline.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/attack_row.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/row_priority.h"
#include "rules/rows/adjust.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

#include <algorithm>
#include <limits>

namespace qm::battle {
namespace {

constexpr int32_t kGenericHitDelay = 15;
constexpr int32_t kGenericAfterDelay = 30;

int32_t clampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A value too large for an int stops at the maximum: 3000000000 becomes 2147483647 instead of a
// negative delay.
int32_t fromUnsigned(uint32_t value) { return clampToInt(int64_t{value}); }

// The weapon's "after_delay" whenever it exists, not below 0.
std::optional<int32_t> afterDelayOf(const Object& weapon)
{
    const VarSlot* slot = getVar<"after_delay">(weapon);
    if (!slot) return std::nullopt;
    return std::max(slot->value.toInt(), 0);
}

// Without a weapon this gives "short_attack" with a shot after 15 ticks and a wait of 30. An
// "attackeffectdelay" of 1 or more replaces the 15, and a "hit_delay" applied afterwards by
// applyWeaponOverrides wins over both.
MonsterTimeline genericTimeline(const Object* weapon)
{
    MonsterTimeline timeline;
    const bool longAttack = weapon && varInt<"long_attack">(*weapon) != 0;
    timeline.anim = longAttack ? "long_attack" : "short_attack";
    const int32_t shot = weapon ? varInt<"attackeffectdelay">(*weapon) : 0;
    timeline.hitDelay = shot >= 1 ? shot : kGenericHitDelay;
    timeline.afterDelay = kGenericAfterDelay;
    return timeline;
}

// The hit, after, second and flash delays pass through the tunables; the reaction, vanish, lift
// and drop delays are taken from the row as they are, clamped to an int.
MonsterTimeline monsterTimeline(tunables::Lookup& tunables, const rows::MonsterAttackRow& row)
{
    MonsterTimeline timeline;
    timeline.anim = row.anim;
    timeline.hitDelay = tunables::adjustInt(tunables, row.hitDelay);
    timeline.afterDelay = tunables::adjustInt(tunables, row.afterDelay);
    timeline.secondDelay = tunables::adjustInt(tunables, row.secondDelay);
    timeline.reactDelay = fromUnsigned(row.reactDelay);
    if (row.flashDelay.present) timeline.flashDelay = tunables::adjustInt(tunables, row.flashDelay.sum);
    timeline.vanishDelay = fromUnsigned(row.vanishDelay);
    timeline.linkedAnim = row.linkedAnim;
    timeline.gas = row.gas;
    // A lift delay of 0 means the row does not lift, so the hold stays empty. Otherwise the model
    // point and height offset keep the defaults of AttackHold.
    if (row.liftDelay != 0)
        timeline.hold = AttackHold{.liftDelay = fromUnsigned(row.liftDelay), .dropDelay = fromUnsigned(row.dropDelay)};
    return timeline;
}

// A key may name its object by text or by number; a row with neither leaves that side open.
bool keyPresent(const rows::RefKey& key) { return !key.name.empty() || key.id != 0; }

// The HeroAttack row that names the weapon and the attacker best; none when
// no row qualifies.
const rows::HeroAttackRow* bestHeroRow(std::span<const rows::HeroAttackRow> heroRows, const rules::RowKey& weapon,
                                       const rules::RowKey& attacker, const rules::CatalogueView& catalogue)
{
    const rows::HeroAttackRow* best = nullptr;
    int bestScore = 0;
    for (const rows::HeroAttackRow& row : heroRows) {
        const bool hasWeapon = keyPresent(row.weapon);
        const bool hasHero = keyPresent(row.hero);
        int weaponLevel = 0;
        int heroLevel = 0;
        if (hasWeapon) {
            weaponLevel = rules::keyPriority(row.weapon.name, row.weapon.id, weapon, catalogue);
            // A named weapon that does not match rules the row out; it does not merely lower the
            // score.
            if (weaponLevel == 0) continue;
        } else if (hasHero) {
            continue;  // a hero's row must name its weapon
        }
        if (hasHero) {
            heroLevel = rules::keyPriority(row.hero.name, row.hero.id, attacker, catalogue);
            if (heroLevel == 0) continue;
        }
        // The weapon outweighs the hero as long as hero levels stay below 4: weapon level 2
        // without a hero scores 9, weapon level 1 with hero level 3 scores 8. The added 1 lifts a
        // row without keys above the starting score of 0, so it can serve as the default.
        const int score = weaponLevel * 4 + heroLevel + 1;
        // On a tie the later row wins among rows without keys (score 1) and among rows that name
        // just a weapon; between rows that also name a hero the earlier one stays.
        const bool laterWins = score == bestScore && (score < 2 || heroLevel == 0);
        if (score > bestScore || laterWins) {
            best = &row;
            bestScore = score;
        }
    }
    return best;
}

// Builds the hero form from the best row, falling back to the last built-in one. Weapon variables
// are read only under project rules, and "second_delay" and "react_delay" are not among them,
// since this form has no place for them.
HeroTimeline heroTimeline(World& world, Object& attacker, Object* weapon)
{
    rules::RulesState& rules = world.rules;
    const rules::RowKey attackerKey = objectVars::ruleKey(world.runtime, attacker, rules);
    const rules::RowKey weaponKey = weapon ? objectVars::ruleKey(world.runtime, *weapon, rules) : rules::RowKey{};
    const auto heroRows = rules.lookupTables().rows<rows::HeroAttackRow>();
    const rows::HeroAttackRow* row = bestHeroRow(heroRows, weaponKey, attackerKey, rules.catalogue());
    if (!row) {
        // Counted on each lookup that falls back, so an attack start that looks its timeline up
        // twice counts twice.
        rules.countClassicFallback();
        const auto builtIn = rules::classicTables().rows<rows::HeroAttackRow>();
        row = &builtIn.back();
    }
    tunables::Lookup& tunables = rules.tunables();
    HeroTimeline timeline;
    timeline.anim = row->anim;
    timeline.thenAnim = row->then;
    timeline.wait = tunables::adjustInt(tunables, row->wait);
    // The extra wait may be negative and shorten `wait`; it applies only to an attacker with a
    // wait row.
    if (rules::fighterRows(rules, attackerKey).hasWaitRow) timeline.extra = tunables::adjustIntSigned(tunables, row->extra);
    timeline.after = tunables::adjustInt(tunables, row->after);
    if (row->pre.present) timeline.pre = tunables::adjustInt(tunables, row->pre.sum);
    timeline.untilEnd = row->untilEnd;
    if (!rules.projectRules() || !weapon) return timeline;
    if (const std::string_view anim = varString<"attack_anim">(*weapon); !anim.empty()) timeline.anim = anim;
    // The weapon's delay is meant as the whole time to the shot, so `extra` is cleared: a
    // "hit_delay" of 12 gives a countdown of 12 whatever the row added.
    if (const int32_t hit = varInt<"hit_delay">(*weapon); hit >= 1) {
        timeline.wait = hit;
        timeline.extra = 0;
    }
    if (const std::optional<int32_t> after = afterDelayOf(*weapon)) timeline.after = *after;
    if (const int32_t flash = varInt<"flash_delay">(*weapon); flash > 0) timeline.pre = flash;
    return timeline;
}

// The actors carried at one of the attacker's model points, in world order.
Object* carriedActor(World& world, const Object& attacker, uint32_t position)
{
    uint32_t seen = 0;
    for (Object* object : world.runtime.objects) {
        if (!object || !object->host || object->host->kind != HostKind::Actor) continue;
        const RiderLink& link = object->host->actor.riderLink;
        if (!link.on || link.carrier != &attacker) continue;
        // Counts matches from 0, so position 1 passes over the first carried actor and returns the
        // second; with fewer matches the result is null.
        if (seen++ == position) return object;
    }
    return nullptr;
}

} // namespace

// The hit delay must be at least 1 and the other delays above 0 to count, but "after_delay" counts
// whenever it exists: a 0 there removes the row's wait, while a "second_delay" of 0 keeps the
// row's value.
MonsterTimeline applyWeaponOverrides(MonsterTimeline timeline, const Object& weapon)
{
    if (const std::string_view anim = varString<"attack_anim">(weapon); !anim.empty()) timeline.anim = anim;
    if (const int32_t hit = varInt<"hit_delay">(weapon); hit >= 1) timeline.hitDelay = hit;
    if (const std::optional<int32_t> after = afterDelayOf(weapon)) timeline.afterDelay = *after;
    if (const int32_t second = varInt<"second_delay">(weapon); second > 0) timeline.secondDelay = second;
    if (const int32_t react = varInt<"react_delay">(weapon); react > 0) timeline.reactDelay = react;
    if (const int32_t flash = varInt<"flash_delay">(weapon); flash > 0) timeline.flashDelay = flash;
    return timeline;
}

AttackTimeline playAttackTimeline(World& world, Object& attacker, Object* weapon)
{
    if (varInt<"battle_class">(attacker) == kGenericBattleClass) {
        const MonsterTimeline generic = genericTimeline(weapon);
        return weapon ? applyWeaponOverrides(generic, *weapon) : generic;
    }
    rules::RulesState& rules = world.rules;
    if (rules.projectRules()) {
        const rules::RowKey attackerKey = objectVars::ruleKey(world.runtime, attacker, rules);
        // An attacker without a fitting attack row drops through to the hero rows below, so a
        // timeline comes back in every case.
        if (rules::objectRows(rules, attackerKey).hasAttackRow) {
            const rules::RowKey weaponKey =
                weapon ? objectVars::ruleKey(world.runtime, *weapon, rules) : rules::RowKey{};
            if (const rows::MonsterAttackRow* row = rules::bestAttackRow(rules, attackerKey, weaponKey)) {
                const MonsterTimeline timeline = monsterTimeline(rules.tunables(), *row);
                return weapon ? applyWeaponOverrides(timeline, *weapon) : timeline;
            }
        }
    }
    return heroTimeline(world, attacker, weapon);
}

void playAttackAnimation(World& world, Object& attacker, BattleSide side, Object* weapon)
{
    if (!attacker.host) return;
    ActorState& state = attacker.host->actor;
    // An actor that is fading out (mode 3, as set by fadeOut) or has alpha 0 is switched to a
    // fade-in first, or its attack would play unseen.
    if (state.fadeMode == 3 || state.fadeAlpha == 0) {
        state.fadeCounter = 0;
        state.fadeAlpha = 255;
        state.fadeMode = 2;
        state.fadeSound = "in_fadein";
    }
    ActorAnimation& animation = *world.services.animation;
    const AttackTimeline timeline = playAttackTimeline(world, attacker, weapon);
    if (const auto* monster = std::get_if<MonsterTimeline>(&timeline); monster && !monster->linkedAnim.empty()) {
        if (Object* linked = carriedActor(world, attacker, 1))
            animation.playAnim(*linked, animation.findAnim(*linked, monster->linkedAnim), false, true);
    }
    // Both timeline forms have an `anim` member, so one generic visitor serves them.
    const std::string_view anim = std::visit([](const auto& form) { return form.anim; }, timeline);
    animation.playAnim(attacker, animation.findAnim(attacker, anim), false, true);
    if (side != BattleSide::Hero || !weapon) return;
    const rules::RowKey weaponKey = objectVars::ruleKey(world.runtime, *weapon, world.rules);
    if (rules::weaponRows(world.rules, weaponKey).silentFrames) state.soundsMuted = 1;
}

// The sum is made in 64 bits and held at 0 or above before it is clamped: a wait of 10 with an
// extra of -15 gives 0.
int32_t shotCountdown(const AttackTimeline& timeline)
{
    if (const auto* hero = std::get_if<HeroTimeline>(&timeline))
        return clampToInt(std::max<int64_t>(int64_t{hero->wait} + hero->extra, 0));
    return std::get<MonsterTimeline>(timeline).hitDelay;
}

} // namespace qm::battle
