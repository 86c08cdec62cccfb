/*
 * Answers script events for classic marks and applies their effects to the battle. callClassicMark
 * finds the World and the host, then picks a helper by mark kind. The helpers read their settings
 * from the component's variables on each call and return either a value wrapped by answer() or an
 * empty CallResult, which means the mark has no say. Heals and Avenger give no answer and work by
 * changing fighters in the shared battle state.
 */
#include "core/hooks/mark_behaviours.h"

#include "core/battle/battle_queries.h"
#include "core/battle/classic_marks.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/weapon_class.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qm::natives {
namespace {

using core::ClassicMark;
using core::Tile;

// Sets the flag that tells a real answer of false or 0 from the empty CallResult the helpers
// return for no answer.
CallResult answer(Value value)
{
    CallResult result;
    result.value = value;
    result.answered = true;
    return result;
}

// A missing variable reads as 0, so a guard without `cone` never passes the strict angle test and
// leaves the damage alone.
float floatOf(const VarSlot* slot) { return slot ? slot->value.toFloat() : 0.0f; }

const Value* arg(std::span<const Value> args, size_t index) { return index < args.size() ? &args[index] : nullptr; }

int32_t intArg(std::span<const Value> args, size_t index)
{
    const Value* value = arg(args, index);
    return value ? value->toInt() : 0;
}

// Null covers both a missing argument and a value that holds no object, so callers need one test.
Object* objectArg(std::span<const Value> args, size_t index)
{
    const Value* value = arg(args, index);
    return value ? Object::fromValue(*value) : nullptr;
}

// The damage through a guard: from the front (the attacker's bearing within
// `cone` of the host's facing) it is divided by `div`, at least `min`.
CallResult guard(Object& component, Object& host, std::span<const Value> args)
{
    const Object* attacker = objectArg(args, 0);
    if (!attacker) return {};
    const objectVars::Position from = objectVars::position(*attacker);
    const objectVars::Position at = objectVars::position(host);
    const float bearing = std::atan2(from.y - at.y, from.x - at.x);
    const float facing = floatOf(objectVars::angle(host));
    // Taking sine and cosine and then atan2 folds the difference into -pi to pi. A bearing of 3.0
    // and a facing of -3.0 are 6.0 apart as plain numbers but come out as about 0.28.
    const float off = std::fabs(std::atan2(std::sin(bearing - facing), std::cos(bearing - facing)));
    // `cone` is a half angle in radians, open to either side of the facing. Writing the test as a
    // negated "less than" also turns away a NaN angle.
    if (!(off < floatOf(getVar<"cone">(component)))) return {};
    const int32_t divisor = varInt<"div">(component);
    if (divisor == 0) return {};
    // In 64 bits: the lowest int over -1 wraps instead of trapping.
    const int64_t quotient = int64_t{intArg(args, 2)} / divisor;
    const auto wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(quotient)));
    // The minimum is applied after the division, which drops the fraction: damage 30 with `div` 4
    // gives 7, and a `min` of 10 raises that to 10.
    return answer(Value::ofInt(std::max(wrapped, varInt<"min">(component))));
}

// A strike lands only from the one open tile.
CallResult openFrom(World& world, Object& component, Object& host, std::string_view method,
                    std::span<const Value> args)
{
    // Handled before the fighter lookup, so the dodge animation needs no battle fighter.
    if (method == "OnDodge") {
        world.services.animation->playAnim(host, varString<"dodge">(component), false, true);
        return {};
    }
    const BattleFighter* fighter = core::fighterOf(world, host);
    if (!fighter) return {};
    // Worked out on each call from the fighter as it stands now, so the open tile is not a fixed
    // place on the map.
    const Tile open =
        core::tileRelative(world, *fighter, varInt<"right">(component), varInt<"ahead">(component));
    const Value* from = arg(args, 0);
    // With the open tile at (4, 7), a list starting 4, 7 gets no answer and the strike goes on,
    // while 4, 8 is refused. A missing, short or non-list argument is refused too.
    if (from && from->isList() && from->asList().size() >= 2) {
        const std::span<Value> tile = from->asList();
        if (tile[0].toInt() == open[0] && tile[1].toInt() == open[1]) return {};
    }
    return answer(Value::ofBool(false));
}

// Two arms on two tiles beside the fighter: a weapon of an arm whose tile a
// prop blocks is not planned with; both blocked plays the blocked animation.
CallResult arms(World& world, Object& component, Object& host, std::string_view method, std::span<const Value> args)
{
    const int32_t leftRight = varInt<"left_right">(component);
    const int32_t leftAhead = varInt<"left_ahead">(component);
    const int32_t rightRight = varInt<"right_right">(component);
    const int32_t rightAhead = varInt<"right_ahead">(component);
    const BattleFighter* fighter = core::fighterOf(world, host);
    if (!fighter) return {};
    const auto blocked = [&](int32_t right, int32_t ahead) {
        return core::tileBlocked(world, core::tileRelative(world, *fighter, right, ahead));
    };
    // The end of a move concerns both arms together, so one free tile is enough to skip the
    // animation. Other events fall through to the weapon check below.
    if (method == "OnMoveEnd") {
        if (blocked(rightRight, rightAhead) && blocked(leftRight, leftAhead))
            world.services.animation->playAnim(host, varString<"blocked">(component), false, true);
        return {};
    }
    const Object* weapon = objectArg(args, 0);
    if (!weapon) return {};
    rows::WeaponClassRow row;
    rules::weaponClass(world.rules, row, static_cast<uint32_t>(varInt<"class">(*weapon)));
    constexpr uint8_t kLeftArm = 9;
    constexpr uint8_t kRightArm = 10;
    bool closed = false;
    // Only the tile of the weapon's own arm counts. With the left tile blocked and the right one
    // free, a kind 9 weapon is refused and a kind 10 weapon gets no answer.
    if (row.kind == kLeftArm) closed = blocked(leftRight, leftAhead);
    else if (row.kind == kRightArm) closed = blocked(rightRight, rightAhead);
    else return {};
    return closed ? answer(Value::ofBool(false)) : CallResult{};
}

// The damage the host deals heals its partner by as much, up to full health.
void heals(World& world, Object& component, std::span<const Value> args)
{
    if (!world.battle.active) return;
    const int32_t lost = intArg(args, 2);
    if (lost <= 0) return;
    const std::string_view who = varString<"who">(component);
    for (const BattleFighter& fighter : world.battle.fighters) {
        if (fighter.removed || !fighter.object || !text::equalsIgnoreCase(fighter.object->name, who)) continue;
        Object& patient = *fighter.object;
        const int32_t hp = objectVars::hpInt(patient);
        // Capped by the missing health: 12 lost with the patient at 45 of 50 heals 5. The
        // subtraction is in 64 bits so that a very low hp cannot overflow it, and hp at or above
        // the maximum gives no heal.
        const int64_t heal = std::min<int64_t>(lost, int64_t{objectVars::maxHpInt(patient)} - hp);
        if (heal >= 1) {
            objectVars::setHp(patient, static_cast<int32_t>(hp + heal));
            char digits[16];
            const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, heal);
            const std::string_view amount(digits, written.ec == std::errc() ? written.ptr - digits : 0);
            (void)world.services.combatTexts->show(world, patient, amount, CombatTexts::kHeal);
        }
        // The first standing fighter of the name ends the search, even at full health, so a second
        // one of that name gets nothing.
        return;
    }
}

// The host's death sends every fighter of its avenger's name after its last
// attacker; in the heroes' turn of a classic battle the turn then ends.
void avenger(World& world, Object& component, Object& host)
{
    const BattleFighter* dead = core::fighterOf(world, host);
    if (!dead) return;
    // The fighter that killed it; -1 for none.
    const int32_t killer = dead->hasLastAttacker && dead->lastAttacker >= 0 ? dead->lastAttacker : -1;
    const std::string_view name = varString<"avenger">(component);
    BattleState& battle = world.battle;
    const bool classic = !world.rules.projectRules();
    bool changed = false;
    for (BattleFighter& fighter : battle.fighters) {
        if (!fighter.object || !text::equalsIgnoreCase(fighter.object->name, name)) continue;
        // The index is unsigned and cannot hold -1, so `avenging` says whether it counts. Without
        // a killer both become 0, which also clears an earlier target; forced_target in
        // role_methods.cpp reads the pair the same way.
        fighter.avengeTarget = static_cast<uint16_t>(killer >= 0 ? killer : 0);
        fighter.avenging = killer >= 0 ? 1 : 0;
        changed = true;
        if (!classic || !battle.battleLog) continue;
        const Object* target =
            killer >= 0 && size_t(killer) < battle.fighters.size() ? battle.fighters[size_t(killer)].object : nullptr;
        try {
            (void)battle.battleLog->write(
                text::cat("  ", fighter.object->name, ": target ", target ? target->name : "-", "\n"));
        } catch (const std::bad_alloc&) {
            // The log loses the line.
        }
    }
    // Requested once, after the loop, so all avengers have their target first. A death without a
    // matching avenger leaves the turn running.
    if (changed && classic && battle.phase == BattlePhase::Player) battle.endTurnRequested = 1;
}

} // namespace

CallResult callClassicMark(Runtime& runtime, Object& component, uint8_t markKind, std::string_view method,
                           std::span<const Value> args)
{
    // The context is an untyped pointer, so the cast holds only while the field hooks are
    // installed with a World, as installHostHooks does.
    auto* world = static_cast<World*>(runtime.fieldHookContext);
    Object* host = component.owner;
    if (!world || !host) return {};
    switch (static_cast<ClassicMark>(markKind)) {
    case ClassicMark::DoubleTurn: return answer(Value::ofBool(true));
    case ClassicMark::GoesFirst:
        if (world->currentLevel && varInt<"mode">(*world->currentLevel) == varInt<"level_mode">(component))
            return answer(Value::ofInt(1));
        return {};
    case ClassicMark::Stand: {
        const Value* afterMove = arg(args, 0);
        // After a move the mark speaks only if its own `after_move` is true; otherwise it goes
        // straight to the angle, where a missing `angle` answers 0.
        if (afterMove && afterMove->truthy()) {
            const VarSlot* also = getVar<"after_move">(component);
            if (!also || !also->value.truthy()) return {};
        }
        return answer(Value::ofFloat(floatOf(getVar<"angle">(component))));
    }
    case ClassicMark::Guard: return guard(component, *host, args);
    case ClassicMark::OpenFrom: return openFrom(*world, component, *host, method, args);
    case ClassicMark::Arms: return arms(*world, component, *host, method, args);
    case ClassicMark::Heals: heals(*world, component, args); return {};
    case ClassicMark::Avenger: avenger(*world, component, *host); return {};
    // Both kinds refuse whatever the event is, since `method` is not looked at here.
    case ClassicMark::NoPush:
    case ClassicMark::BattleOnly: return answer(Value::ofBool(false));
    default: return {};
    }
}

} // namespace qm::natives
