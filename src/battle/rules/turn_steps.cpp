/*
 * Works out how a fighter turns and which two weapons its double strike uses. faceTile makes an
 * angle from two grid points and hands it to turnTo, which either writes the angle at once or
 * records a target in the actor's state for a turn still to be carried out. weaponPair reads the
 * ids in the fighter's Pairs mark and matches them against its usable weapons, without advancing
 * pairCount.
 */
#include "battle/rules/turn_steps.h"

#include "core/battle/battle_queries.h"
#include "core/battle/classic_marks.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "platform/text.h"
#include "script/runtime/runtime_class.h"
#include "script/traits/traits.h"

#include <algorithm>
#include <cmath>

namespace qm::battle {
namespace {

bool hasAnimationNamed(const ActorState& state, std::string_view name)
{
    return std::ranges::any_of(state.look.anims.span(),
                               [&](const AnimEntry& slot) { return text::equalsIgnoreCase(slot.name, name); });
}

// The animation that plays has come to its end (a looping one never holds a
// wait, so it counts as ended).
bool animationPlayedOut(const ActorState& state)
{
    return !state.waitForAnimation || state.held || state.interrupted;
}

// The "pairs" of the fighter's Pairs mark; empty without one.
std::span<const Value> listedPairs(const Object& fighter)
{
    const Ability* const pairs = &traits::abilities()[static_cast<size_t>(core::ClassicMark::Pairs)];
    for (const Object* component : fighter.components) {
        if (!component->cls || component->cls->nativeComponent != pairs) continue;
        const VarSlot* slot = getVar<"pairs">(*component);
        if (!slot || !slot->value.isList()) return {};
        return slot->value.asList();
    }
    return {};
}

// The last of the weapons whose "classic_id" is `id`.
Object* lastWithId(std::span<Object* const> weapons, int32_t id)
{
    Object* found = nullptr;
    for (Object* weapon : weapons)
        if (varInt<"classic_id">(*weapon) == id) found = weapon;
    return found;
}

} // namespace

void turnTo(ActorState& state, Object& object, float angle, bool engineRules)
{
    const float current = objectVars::asFloat(objectVars::angle(object));
    // Sine and cosine wrap the difference into the range from -pi to pi, so the short way round is
    // measured. From 3.0 to -3.0 the plain difference is -6.0, but this gives about 0.28.
    const float difference = std::atan2(std::sin(angle - current), std::cos(angle - current));
    if (std::fabs(difference) < kTurnDone) {
        objectVars::storeCoordinate(objectVars::angle(object), angle);
        state.turning = 0;
        return;
    }
    // Has to be read before turning is set below, or each turn would look as if it were already
    // under way and the stepping would not start.
    const bool alreadyTurning = state.turning != 0;
    state.turnTarget = angle;
    state.turning = 1;
    if (std::fabs(difference) <= kSteppingTurn || alreadyTurning || !animationPlayedOut(state) ||
        !hasAnimationNamed(state, "stepping"))
        return;
    actorAnim::playAnim(state, actorAnim::findAnim(state, "stepping", engineRules), true, false);
    // The stepping lasts while the turn does: its end brings the idles back.
    state.idleAfterTurn = 1;
}

void faceTile(World& world, const BattleFighter& fighter, Tile target)
{
    Object* const object = fighter.object;
    if (!object || !object->host || object->host->kind != HostKind::Actor) return;
    const std::optional<std::array<float, 3>> from = tilePoint(world, fighter.tile, fighter.footprint);
    const std::optional<std::array<float, 3>> to = tilePoint(world, target, 1);
    if (!from || !to) return;
    const float angle = std::atan2((*to)[1] - (*from)[1], (*to)[0] - (*from)[0]);
    turnTo(object->host->actor, *object, angle, world.rules.projectRules());
}

WeaponPair weaponPair(World& world, const BattleFighter& fighter)
{
    if (!fighter.object) return {};
    std::array<std::array<int32_t, 2>, kMaxWeaponPairs> pairs{};
    size_t count = 0;
    for (const Value& item : listedPairs(*fighter.object)) {
        // Reading stops at the first bad item instead of skipping it: [[1, 2], [3], [4, 5]] gives
        // one pair.
        if (count == kMaxWeaponPairs || !item.isList() || item.asList().size() != 2) break;
        pairs[count++] = {item.asList()[0].toInt(), item.asList()[1].toInt()};
    }
    const core::FighterWeapons usable = core::weapons(world, fighter);
    // Pairs that were already used are checked too, so one missing weapon rules out all of them.
    for (size_t index = 0; index < count; ++index)
        for (const int32_t id : pairs[index])
            if (!lastWithId(usable.list(), id)) return {};
    // Also catches an empty list, where count is 0. With two pairs, a pairCount of 0 or 1 picks
    // one and 2 gives none.
    if (fighter.pairCount >= count) return {};
    const std::array<int32_t, 2>& pair = pairs[fighter.pairCount];
    return {lastWithId(usable.list(), pair[0]), lastWithId(usable.list(), pair[1]), true};
}

} // namespace qm::battle
