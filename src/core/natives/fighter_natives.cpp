/*
 * Lets scripts read and change one fighter of the running battle. Each native first stores its
 * do-nothing answer and clears the error, so an early return at any point leaves a complete
 * result. Those that need a battle fighter resolve argument 0 through firstArgFighter, which
 * covers a null context, no active battle and an object with no fighter; guardTile, markComponent
 * and side look up a plain object instead and pass on a lookup error. The work itself goes to the
 * World's services (damage, morph, floating text) or straight into the fighter's fields, and
 * changes to damage, states and target also write a battle log line.
 */
#include "core/natives/fighter_natives.h"

#include "core/battle/battle_log.h"
#include "core/battle/battle_queries.h"
#include "core/hooks/host_fields.h"
#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "loaders/store/safe_path.h"
#include "script/runtime/hook_families.h"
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
    // Points into the battle's own fighter list, so it holds only until that list grows; the index
    // stays usable after that.
    BattleFighter* fighter = nullptr;
    uint16_t index = 0;
};

// The active check comes first because the fighter list is only meaningful during a battle. An
// object that exists but does not fight gives nothing, the same as an unknown name.
std::optional<FoundFighter> fighterNamedBy(World& world, const Value& value)
{
    if (world.battle.active != 1) return std::nullopt;
    const Object* const object = objectNamedBy(world.runtime, value);
    if (!object) return std::nullopt;
    BattleFighter* const fighter = core::fighterOf(world, *object);
    if (!fighter) return std::nullopt;
    // The index is the distance from the start of the list, so a pointer to the third entry gives
    // 2. This relies on fighterOf returning an element of this same list.
    return FoundFighter{fighter, static_cast<uint16_t>(fighter - world.battle.fighters.data())};
}

// A result here proves that context is a World, which is why the natives cast context again after
// it without a null check of their own.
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
    // Pairs a word with a pointer to the member it sets, so one loop can write any of the counters
    // and a new counted state needs just one more row.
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
        // The number goes in as given, zero and negatives included, and replaces what was there:
        // "Burn" with 3 makes burnTurns 3 even if it was 5.
        fighter.*entry.counter = turns;
        return true;
    }
    // Kept out of the table because it is a flag and not a counter: the length is lost, so 5 turns
    // store 1, while 0 or -2 store 0.
    if (!text::equalsIgnoreCase(state, "defend")) return false;
    fighter.defending = turns > 0 ? 1 : 0;
    return true;
}

constexpr int32_t kAiModeGuard = 3;

// A classic fighter path without an extension names a fighter script: the
// last component (separators at either end ignored) has no "." after its
// first byte.
bool namesScript(std::string_view path)
{
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // With the outer separators gone, "beasts/wolf/" leaves "wolf" and names a script, while
    // "beasts/wolf.txt" leaves "wolf.txt" and does not. A dot as the first byte does not count, so
    // ".wolf" is a script name too.
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.size() < 2 || last.find('.', 1) == std::string_view::npos;
}

// The class a transformation turns into: a block path as it stands, else a
// classic fighter file that loads (through the checked name gate), a bare
// fighter script name standing for its generated file. Empty when there is
// none. Errors: OutOfMemory and those of the generated file.
Result<std::string_view> transformTarget(World& world, std::string_view into)
{
    // Returned before the file steps, so a block path is neither checked by isSafePath nor loaded
    // here.
    if (into.find("::") != std::string_view::npos) return into;
    if (namesScript(into)) {
        // The generated name replaces the bare one and then passes the same path check and load as
        // a name given with its extension. A failure to produce it is returned to transform as an
        // error.
        QM_TRY_ASSIGN(into, world.services.battleActions->spawnScriptName(world, into));
    }
    if (into.empty() || !isSafePath(into)) return std::string_view();
    const Result<Class*> loaded = world.runtime.classicClass(into);
    if (!loaded) {
        // Running out of memory must reach the script as an error; any other load failure only
        // means that there is no such class, which transform answers with 0 and no error.
        if (loaded.error() == Error::OutOfMemory) return loaded.error();
        return std::string_view();
    }
    return *loaded ? into : std::string_view();
}

} // namespace

void damage(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    if (args.size() < 2) return;
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found) return;
    World& world = *static_cast<World*>(context);
    const int32_t amount = args[1].toInt();
    // The attacker is optional: with fewer than four arguments, or one that names no fighter, the
    // damage is still dealt and the earlier last attacker stays.
    const std::optional<FoundFighter> from = args.size() > 3 ? fighterNamedBy(world, args[3]) : std::nullopt;
    BattleFighter& fighter = *found->fighter;
    // From here on the answer is 1, also for a removed or neutral fighter that takes nothing and
    // for a damage call that fails, where the error is set beside it.
    result.value = Value::ofInt(1);
    if (fighter.removed || fighter.side == BattleSide::Neutral) return;
    if (from) {
        // Stored as an index with a separate flag, since 0 is a valid index (the first fighter)
        // and cannot stand for "nobody".
        fighter.lastAttacker = static_cast<int16_t>(from->index);
        fighter.hasLastAttacker = 1;
    }
    // The kind is only a word for the log line, "script" when empty or not given; dealDamage does
    // not receive it.
    const std::string_view kind = textArg(args, 2).empty() ? std::string_view("script") : textArg(args, 2);
    battleLog::writeLine(world.battle.battleLog,
                         {battleLog::plain("  "), battleLog::name(fighter.object->name), battleLog::plain(": "),
                          battleLog::name(kind), battleLog::plain(" damage " + decimal(amount) + "\n")});
    // The fighter list may grow under the damage's hooks: only the index is kept.
    const Status dealt = world.services.battleActions->dealDamage(world.battle, world, found->index, amount, 0);
    if (!dealt) result.error = dealt.error();
}

void transform(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    if (args.size() < 2 || textArg(args, 1).empty()) return;
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found || !found->fighter->object) return;
    World& world = *static_cast<World*>(context);
    // The object is taken out of the fighter entry before the target is resolved and the morph
    // runs, so nothing below depends on the entry's address.
    Object& object = *found->fighter->object;
    const Result<std::string_view> into = transformTarget(world, textArg(args, 1));
    if (!into) {
        result.error = into.error();
        return;
    }
    // No usable target is an ordinary outcome: the answer stays 0 and no error is raised.
    if (into->empty()) return;
    // A missing or non-text sound is passed as absent, which stays distinct from an empty text
    // that the script gave on purpose.
    const std::optional<std::string_view> sound =
        args.size() > 4 && args[4].isString() ? std::optional<std::string_view>(args[4].asString()) : std::nullopt;
    const Status morphed = world.services.morphs->morphObject(world.battle, world, object, *into, textArg(args, 2),
                                                              textArg(args, 3), sound, true);
    if (!morphed) {
        result.error = morphed.error();
        return;
    }
    result.value = Value::ofInt(1);
}

void guardTile(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    if (!context) return;
    World& world = *static_cast<World*>(context);
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    if (!found) {
        result.error = found.error();
        return;
    }
    Object* const actor = *found;
    // All conditions are tested before the first write, so a call without both tile numbers leaves
    // the actor's guard state untouched.
    if (!actor || !actor->host || actor->host->kind != HostKind::Actor || args.size() < 3) return;
    actor->host->guardTile = {args[1].toInt(), args[2].toInt()};
    actor->host->guarding = 1;
    setVarInt<"ai_mode">(*actor, kAiModeGuard);
}

void addState(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, args);
    if (!found) return;
    // Only a missing argument means 1; an explicit 0 is kept and sets the counter to 0, which is
    // how a script ends a state.
    const int32_t turns = args.size() < 3 ? 1 : args[2].toInt();
    const std::string_view state = textArg(args, 1);
    // An unknown word changes nothing, writes no log line and leaves the answer at 0.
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
    // Flag and index are written together. Index 0 is also the first fighter, so only the flag
    // tells whether a target is set. Clearing the target counts as success and answers 1 as well.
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
    // The index was saved by an earlier call, so it is checked against the list as it is now
    // before use; a negative or too large one leaves nil.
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
        // Only components whose class is marked nativeComponent qualify, and the name must match
        // in case, unlike the state words of addState. The first match in component order wins.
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
    // The word comes from the same field lookup the object's "side" uses; no value, or one that is
    // not text, leaves the empty text.
    const std::optional<Value> word = fighterField(world, **found, "side");
    if (word && word->isString()) result.value = *word;
}

void isAlive(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    answerInt(result, 0);
    const std::optional<FoundFighter> found = firstArgFighter(context, Args(argv, count));
    // Only the removed flag decides; the fighter's health is not read here.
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
    // The 1 is set only after the text was accepted; on failure the script gets 0 together with
    // the error.
    if (!shown) {
        result.error = shown.error();
        return;
    }
    result.value = Value::ofInt(1);
}

} // namespace qm::natives::fighterNatives
