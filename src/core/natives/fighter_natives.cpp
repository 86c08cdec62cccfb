#include "core/natives/fighter_natives.h"

#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/natives/host_fields.h"
#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "platform/text.h"
#include "script/runtime/runtime_class.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace qm::natives::fighterNatives {
namespace {

using Args = std::span<const Value>;

// The object an argument names: a string by name (ASCII case ignored), an
// object value its object; nothing for any other tag.
Object* objectNamedBy(Runtime& runtime, const Value& value)
{
    if (value.isString()) return runtime.findObject(value.asString());
    return Object::fromValue(value);
}

// The battle fighter of the object an argument names, with its index.
struct FoundFighter {
    BattleFighter* fighter = nullptr;
    uint16_t index = 0;
};

std::optional<FoundFighter> fighterNamedBy(World& world, const Value& value)
{
    if (world.battle.active != 1) return std::nullopt;
    const Object* const object = objectNamedBy(world.runtime, value);
    if (!object) return std::nullopt;
    BattleFighter* const fighter = core::fighterOf(world, *object);
    if (!fighter) return std::nullopt;
    return FoundFighter{fighter, static_cast<uint16_t>(fighter - world.battle.fighters.data())};
}

std::optional<FoundFighter> firstArgFighter(void* context, Args args)
{
    if (!context || args.empty()) return std::nullopt;
    return fighterNamedBy(*static_cast<World*>(context), args[0]);
}

void answerInt(NativeResult& result, int32_t number)
{
    result.value = Value::ofInt(number);
    result.error = Error::None;
}

std::string decimal(int32_t number) { return std::to_string(number); }

// Sets the counter a state word names; none for an unknown word.
bool setState(BattleFighter& fighter, std::string_view state, int32_t turns)
{
    struct StateCounter {
        std::string_view word;
        int32_t BattleFighter::* counter;
    };
    static constexpr StateCounter kCounters[] = {
        {"gas", &BattleFighter::gasTurns},       {"burn", &BattleFighter::burnTurns},
        {"rage", &BattleFighter::rageTurns},     {"soak", &BattleFighter::soakTurns},
        {"sleep", &BattleFighter::sleepTurns},   {"freeze", &BattleFighter::freezeTurns},
    };
    for (const StateCounter& entry : kCounters) {
        if (!text::equalsIgnoreCase(state, entry.word)) continue;
        fighter.*entry.counter = turns;
        return true;
    }
    if (!text::equalsIgnoreCase(state, "defend")) return false;
    fighter.defending = turns > 0 ? 1 : 0;
    return true;
}

} // namespace

void addState(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found) return;
    const int32_t turns = args.size() < 3 ? 1 : args[2].toInt();
    const std::string_view state = textArg(args, 1);
    if (!setState(*found->fighter, state, turns)) return;
    const World& world = *static_cast<World*>(context);
    battleLog::writeLine(world.battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(found->fighter->object->name), battleLog::plain(": "),
                          battleLog::name(state), battleLog::plain(" " + decimal(turns) + "\n")});
    result.value = Value::ofInt(1);
}

void setTarget(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found) return;
    World& world = *static_cast<World*>(context);
    const std::optional<FoundFighter> target = args.size() > 1 ? fighterNamedBy(world, args[1]) : std::nullopt;
    BattleFighter& fighter = *found->fighter;
    fighter.avenging = target ? 1 : 0;
    fighter.avengeTarget = target ? target->index : 0;
    const std::string_view targetName = target && target->fighter->object ? target->fighter->object->name : "-";
    battleLog::writeLine(world.battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(fighter.object->name), battleLog::plain(": target "),
                          battleLog::name(targetName), battleLog::plain("\n")});
    result.value = Value::ofInt(1);
}

void lastAttacker(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    result.value = Value::nil();
    result.error = Error::None;
    const std::optional<FoundFighter> found = firstArgFighter(context, Args(argv, count));
    if (!found || !found->fighter->hasLastAttacker) return;
    World& world = *static_cast<World*>(context);
    const auto index = static_cast<size_t>(found->fighter->lastAttacker);
    if (found->fighter->lastAttacker < 0 || index >= world.battle.fighters.size()) return;
    if (Object* const attacker = world.battle.fighters[index].object) result.value = attacker->asValue();
}

void markComponent(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                   uint32_t count)
{
    const Args args(argv, count);
    result.value = Value::nil();
    result.error = Error::None;
    if (!context || args.size() < 2) return;
    World& world = *static_cast<World*>(context);
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    if (!found) {
        result.error = found.error();
        return;
    }
    if (!*found) return;
    const std::string_view wanted = textArg(args, 1);
    for (Object* const component : (*found)->components) {
        const Class* const cls = component->cls;
        if (cls && cls->nativeComponent && cls->name == wanted) {
            result.value = component->asValue();
            return;
        }
    }
}

void side(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    result.value = Value::ofString("");
    result.error = Error::None;
    if (!context) return;
    World& world = *static_cast<World*>(context);
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    if (!found) {
        result.error = found.error();
        return;
    }
    if (!*found) return;
    const std::optional<Value> word = fighterField(world, **found, "side");
    if (word && word->isString()) result.value = *word;
}

void isAlive(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, Args(argv, count));
    if (found && !found->fighter->removed) result.value = Value::ofInt(1);
}

void popup(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found || !found->fighter->object) return;
    World& world = *static_cast<World*>(context);
    const Status shown =
        world.services.combatTexts->show(world, *found->fighter->object, textArg(args, 1), CombatTexts::kPopup);
    if (!shown) {
        result.error = shown.error();
        return;
    }
    result.value = Value::ofInt(1);
}

} // namespace qm::natives::fighterNatives
