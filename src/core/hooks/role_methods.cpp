/*
 * Answers the role traits' native methods from the live world. roleMethod takes the World from its
 * context and passes the call to answer(), which matches the method name exactly and calls one
 * helper. Nil stands for a fact that does not apply, such as no fighter or no party slot, while
 * errors report a wrong request or a failed allocation. The helpers here leave objects and
 * fighters unchanged; inventory also allocates its list in the script arena.
 */
#include "core/hooks/role_methods.h"

#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "platform/checked.h"
#include "platform/text.h"
#include "rules/lookups/game_constants.h"
#include "script/values/arena.h"
#include "script/runtime/hook_families.h"

#include <span>
#include <vector>

namespace qm::natives {
namespace {

// Ownership is a match of names, ASCII case ignored, not a pointer, and place 0 means the item is
// not carried. Deleted items are dropped first by the low bit of `deleted`.
bool inInventoryOf(const Object& item, const Object& holder)
{
    if (!item.host || (item.host->deleted & 1) != 0) return false;
    if (item.host->kind != HostKind::Item && item.host->kind != HostKind::Weapon) return false;
    // A missing owner or one of another kind counts as empty.
    const std::string_view name = varString<"owner">(item);
    return text::equalsIgnoreCase(name, holder.name) && objectVars::placeInt(item) != 0;
}

Result<Value> inventory(World& world, const Object& holder)
{
    std::vector<Object*> found;
    try {
        // Collected before the script list is made because the arena array needs its final size.
        // The list keeps the order of the runtime's objects.
        for (Object* object : world.runtime.objects)
            if (object && inInventoryOf(*object, holder)) found.push_back(object);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    QM_TRY_ASSIGN(Value* const items, arena::allocateArray<Value>(world.runtime.stringArena, found.size()));
    for (size_t i = 0; i < found.size(); ++i) items[i] = found[i]->asValue();
    return Value::ofList(items, found.size());
}

Result<Value> equipped(World& world, const Object& holder, const Value* place)
{
    // A missing or non-string place becomes an empty word, which matches neither place and ends in
    // NoSuchPlace.
    const std::string_view word = place && place->isString() ? place->asString() : std::string_view();
    int32_t slot = 0;
    if (word == "hand") slot = inventory::kInHand;
    else if (word == "armor") slot = inventory::kWorn;
    else return Error::NoSuchPlace;
    Object* item = inventory::itemInPlace(world.runtime.objects, holder, slot);
    return item ? item->asValue() : Value::nil();
}

Value partySlot(World& world, const Object& object)
{
    const world::Party party = world::party(world);
    // Compared by address, so another object of the same name has no slot. Slots count from 0.
    for (uint32_t i = 0; i < party.count; ++i)
        if (party.members[i] == &object) return Value::ofInt(static_cast<int32_t>(i));
    return Value::nil();
}

Result<Value> skill(const Object& object, const Value* weapon)
{
    const Object* item = weapon ? Object::fromValue(*weapon) : nullptr;
    // A missing or non-object argument is an error, whereas an object value that yields no Object
    // falls to the next line and answers nil.
    if (!weapon || !weapon->isObject()) return Error::NotAWeapon;
    if (!item || !object.host) return Value::nil();
    const int32_t id = objectVars::classicIdInt(*item);
    // Skills are kept by classic id, so two weapons with the same id share one level. A weapon
    // without an entry answers nil, not 0.
    for (const WeaponSkill& entry : object.host->weaponSkills)
        if (entry.classicId == id) return Value::ofInt(entry.level);
    return Value::nil();
}

Value aiProfile(World& world, Object& object)
{
    const BattleFighter* fighter = core::fighterOf(world, object);
    if (!fighter) return Value::nil();
    const rows::AiProfileRow profile =
        ai::chooseProfile(world, object, fighter->side == BattleSide::Enemy, core::classNumberOf(world));
    // An empty profile name is answered as "generic", so nil is left to mean that the object is
    // not in the battle.
    return Value::ofString(profile.profile.empty() ? std::string_view("generic") : profile.profile);
}

Value forcedTarget(World& world, const Object& object)
{
    const BattleFighter* fighter = core::fighterOf(world, object);
    if (!fighter) return Value::nil();
    // A forced name outranks the avenge target. If no object has that name the answer is nil, with
    // no fall back to the avenge target.
    if (object.host && !object.host->forcedTargetName.empty()) {
        Object* target = world.runtime.findObject(object.host->forcedTargetName);
        return target ? target->asValue() : Value::nil();
    }
    // The stored index means something only while `avenging` is set, since the Avenger mark writes
    // 0 when there is no killer and 0 is also a valid fighter.
    const std::optional<uint16_t> index = fighter->avenging ? std::optional<uint16_t>(fighter->avengeTarget) : std::nullopt;
    if (!index || *index >= world.battle.fighters.size() || !world.battle.fighters[*index].object)
        return Value::nil();
    return world.battle.fighters[*index].object->asValue();
}

int32_t killExpPm(const rules::RulesState& rules)
{
    return rules::gameConstant(rules, rows::GameConstant::KillExpPm);
}

Value reward(World& world, const Object& object)
{
    const BattleFighter* fighter = core::fighterOf(world, object);
    if (!fighter) return Value::nil();
    // A fighter without kill credit is worth 0, whereas an object outside the battle answers nil
    // above.
    if (!core::givesKillCredit(*fighter)) return Value::ofInt(0);
    // The constant counts in thousandths of full health: at 250, an enemy with 30 maximum hp gives
    // 7.5, which is cut to 7.
    const float perMille = static_cast<float>(killExpPm(world.rules)) / 1000.0f;
    const float amount = static_cast<float>(objectVars::maxHpInt(object)) * perMille;
    return Value::ofInt(checked::truncateLow32(amount));
}

Result<Value> answer(World& world, Object& object, std::string_view method, std::span<const Value> args)
{
    const Value* first = args.empty() ? nullptr : &args[0];
    if (method == "inventory") return inventory(world, object);
    if (method == "equipped") return equipped(world, object, first);
    if (method == "party_slot") return partySlot(world, object);
    if (method == "skill") return skill(object, first);
    if (method == "ai_profile") return aiProfile(world, object);
    if (method == "forced_target") return forcedTarget(world, object);
    if (method == "reward") return reward(world, object);
    return Error::NoSuchNative;
}

} // namespace

void roleMethod(NativeResult& result, void* context, Runtime&, Object& object, std::string_view method,
                const Value* args, uint32_t count)
{
    Result<Value> value = answer(*static_cast<World*>(context), object, method, std::span<const Value>(args, count));
    // Just one side of the result is written, so the value is left as the caller set it when there
    // is an error.
    if (value) result.value = *value;
    else result.error = value.error();
}

} // namespace qm::natives
