#include "core/natives/battle_natives.h"

#include "core/battle/battle_log.h"
#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/binary_op.h"

#include <array>
#include <span>
#include <string>

namespace qm::natives::battleNatives {
namespace {

using Args = std::span<const Value>;

World* worldOf(void* context) { return static_cast<World*>(context); }

bool inBattle(const World* world) { return world && world->battle.active == 1; }

void answer(NativeResult& result, Value value)
{
    result.value = value;
    result.error = Error::None;
}

// "  var <name> = <value>"; a line the log cannot take is lost.
void logVariable(TextWriter* log, std::string_view name, const Value& value)
{
    if (!log) return;
    std::string printed;
    StringWriter writer(printed);
    if (!value.format(writer)) return;
    battleLog::writeLine(log, {battleLog::plain("  var "), battleLog::name(name), battleLog::plain(" = "),
                               battleLog::plain(printed), battleLog::plain("\n")});
}

Status declare(World& world, bool won)
{
    world.battle.declaredOutcome.declared = 1;
    world.battle.declaredOutcome.won = won ? 1 : 0;
    return success();
}

} // namespace

Status setBattleVar(BattleState& battle, World& world, Runtime& runtime, std::string_view name, const Value& value)
{
    // The event lookups come first: a foundation without them is an engine fault.
    const TraitMethod& fighterEvent = traits::hookMethod<"Fighter.OnVar">();
    const TraitMethod& levelEvent = traits::hookMethod<"Battle.OnVar">();
    QM_TRY_ASSIGN(const Value stored, value.clone(world.stringArena));
    std::string_view key;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        auto found = battle.variables.find(name);
        if (found == battle.variables.end()) {
            QM_TRY_ASSIGN(key, arena::copyText(world.stringArena, name));
            found = battle.variables.emplace(key, Value::nil()).first;
        }
        found->second = stored;
        key = found->first;
        return success();
    }));
    logVariable(battle.battleLog, key, stored);
    // A handler may spawn fighters: the list is read afresh at each step.
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        const BattleFighter& fighter = battle.fighters[index];
        if (!fighter.object || fighter.side == BattleSide::Neutral || fighter.removed) continue;
        if (!traits::bit<"OnVar">(*fighter.object)) continue;
        std::array<Value, 2> args = {Value::ofString(key), stored};
        QM_TRY(runtime.callEvent(*fighter.object, fighterEvent, args).error);
    }
    if (!world.currentLevel) return success();
    std::array<Value, 2> args = {Value::ofString(key), stored};
    return runtime.callEvent(*world.currentLevel, levelEvent, args).error;
}

void win(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    answer(result, Value::ofInt(0));
    if (!inBattle(worldOf(context))) return;
    (void)declare(*worldOf(context), true);
    result.value = Value::ofInt(1);
}

void lose(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    answer(result, Value::ofInt(0));
    if (!inBattle(worldOf(context))) return;
    (void)declare(*worldOf(context), false);
    result.value = Value::ofInt(1);
}

void getVar(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    answer(result, Value::nil());
    World* const world = worldOf(context);
    if (!inBattle(world)) return;
    const auto found = world->battle.variables.find(textArg(Args(argv, count), 0));
    if (found != world->battle.variables.end()) result.value = found->second;
}

void setVar(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    answer(result, Value::ofInt(0));
    World* const world = worldOf(context);
    const Args args(argv, count);
    if (!inBattle(world) || args.size() < 2) return;
    const Status status = setBattleVar(world->battle, *world, runtime, textArg(args, 0), args[1]);
    if (!status) {
        result.error = status.error();
        return;
    }
    result.value = args[1];
}

void addVar(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    answer(result, Value::ofInt(0));
    World* const world = worldOf(context);
    const Args args(argv, count);
    if (!inBattle(world) || args.size() < 2) return;
    const std::string_view name = textArg(args, 0);
    Value current = Value::ofInt(0);
    const auto found = world->battle.variables.find(name);
    if (found != world->battle.variables.end() && !found->second.isNil()) current = found->second;
    const Value sum = Value::binaryOp(BinaryOp::Add, current, args[1]);
    const Status status = setBattleVar(world->battle, *world, runtime, name, sum);
    if (!status) {
        result.error = status.error();
        return;
    }
    result.value = sum;
}

} // namespace qm::natives::battleNatives
