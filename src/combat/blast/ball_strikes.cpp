/*
 * Turns a landed ball into a queued strike with a countdown. queueBallStrike gets the extra wait
 * from ballWait, converts it with ballTurns, updates the balls of the same weapon already waiting,
 * and then appends the new one and logs it. The battle state holds both the queue and the counter
 * that numbers its entries.
 */
#include "combat/blast/ball_strikes.h"

#include "core/battle/battle_log.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/object_tunables.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "platform/checked.h"

#include <algorithm>
#include <bit>
#include <string>

namespace qm::battle {
namespace {

constexpr std::string_view kBallWait = "attack_ball_exp";

// A weapon's own value wins if it is an integer or a float, the float being truncated. Any other
// kind, no value or no weapon falls back to the global tunable, and to 0 without that.
int32_t ballWait(World& world, Object* weapon)
{
    if (weapon) {
        const rules::RowKey key = objectVars::ruleKey(world.runtime, *weapon, world.rules);
        if (const std::optional<tunables::Value> own = tunables::forObject(world.rules, kBallWait, key)) {
            if (own->kind == tunables::Kind::Int) return std::bit_cast<int32_t>(own->payload);
            if (own->kind == tunables::Kind::Float)
                return checked::truncateLow32(static_cast<double>(std::bit_cast<float>(own->payload)));
        }
    }
    return tunables::readIntLow32(world.rules.tunables(), kBallWait, 0);
}

} // namespace

// Extra waits below -1 are raised to -1, so the result is at least 2: -5 gives 2, 0 gives 3 and 4
// gives 7.
int32_t ballTurns(int32_t wait) { return std::max(wait, -1) + 3; }

Status queueBallStrike(BattleState& battle, World& world, const BallLanding& landing)
{
    const int32_t turns = ballTurns(ballWait(world, landing.weapon));
    // Runs before the new entry is added and compares weapon pointers, so landings without a
    // weapon also match one another.
    for (QueuedStrike& waiting : battle.queuedStrikes)
        if (waiting.weapon == landing.weapon) waiting.carried = landing.carried;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        // Growing the list first means a failed allocation leaves the counter and the list
        // unchanged, and push_back then has room. The carried values updated above stay changed.
        battle.queuedStrikes.reserve(battle.queuedStrikes.size() + 1);
        // Raised before use, so each landing gets a key one above the counter's last value.
        ++battle.timedObjectKey;
        battle.queuedStrikes.push_back(QueuedStrike{.weapon = landing.weapon,
                                                    .attacker = landing.attacker,
                                                    .aim = landing.aim,
                                                    .turns = turns,
                                                    .orderKey = battle.timedObjectKey,
                                                    .carried = landing.carried,
                                                    .effectId = landing.effectId,
                                                    .started = 0});
        return success();
    }));
    // An attacker index outside the list, or a fighter without an object, is logged with an empty
    // name.
    const Object* attacker =
        landing.attacker < battle.fighters.size() ? battle.fighters[landing.attacker].object : nullptr;
    using battleLog::name;
    using battleLog::plain;
    battleLog::writeLine(battle.battleLog,
                         {plain("turn "), plain(std::to_string(battle.turn)), plain(": ball of "),
                          name(attacker ? attacker->name : std::string_view()), plain(" lies at "),
                          plain(std::to_string(landing.aim.column)), plain(","), plain(std::to_string(landing.aim.row)),
                          plain(", countdown "), plain(std::to_string(turns)), plain("\n")});
    return success();
}

} // namespace qm::battle
