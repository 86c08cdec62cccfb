// battle::SetVar in a battle of 32 fighters, none of which handles OnVar,
// beside raising Battle.OnVar on the battle level alone (goal: within 1.2x,
// the fighters' trait bit passes them over). The ratio is printed as
// x_level_event.
#include "core/natives/battle_natives.h"

#include "bench_rounds.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/front/parser.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory_resource>
#include <string>

namespace qm::battleVarsBench {
namespace {

constexpr int kFighters = 32;
constexpr std::string_view kSource = "component Hall for battle {\n"
                                     "    fn OnVar(name, value) { return value; }\n"
                                     "}\n";

// A battle World whose level object has a component that hears OnVar and
// whose 32 fighters have no components.
struct VarBattle {
    // The handler class is put together by hand: the source is parsed, its single OnVar
    // declaration is wrapped in a ClassMethod, and an object of that class is attached to the
    // level. The results are dereferenced unchecked, so an edit that stops kSource from parsing
    // breaks the setup here.
    VarBattle()
    {
        ParseDiagnostic diagnostic;
        Module* module = *parseModule(tree, kSource, "hall.qms", diagnostic);
        FnDecl* handler = module->decls[0].components[0]->fns[0];
        Runtime& runtime = world.runtime;
        Class* hall = *runtime.makeClass("Hall", nullptr);
        hall->componentDecl = module->decls[0].components[0];
        // The arena hands out raw storage, so construct_at must start the object's lifetime before
        // the fields below are assigned.
        auto* method = static_cast<ClassMethod*>(runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
        std::construct_at(method);
        method->body = handler;
        method->owner = hall;
        method->name = handler->name;
        (void)hall->methods.insert(runtime.worldArena(), *names::intern(handler->name), method);
        level = *Object::make(runtime.worldArena(), "arena", *runtime.makeClass("arena", nullptr));
        level->hostTrait = traits::findTrait("Battle");
        (void)runtime.registerObject(*level);
        Object* component = *Object::make(runtime.worldArena(), "hall", hall);
        (void)level->attach(runtime.worldArena(), *component);
        world.currentLevel = level;
        Class* fighterClass = *runtime.makeClass("rat", nullptr);
        for (int i = 0; i < kFighters; ++i) {
            Object* fighter = *Object::make(runtime.worldArena(), "rat" + std::to_string(i), fighterClass);
            fighter->hostTrait = traits::findTrait("Fighter");
            (void)runtime.registerObject(*fighter);
            BattleFighter entry;
            entry.object = fighter;
            // Sides alternate, even indices on Hero and odd ones on Enemy, which gives 16 fighters
            // each.
            entry.side = i % 2 == 0 ? BattleSide::Hero : BattleSide::Enemy;
            world.battle.fighters.push_back(entry);
        }
        world.battle.active = 1;
    }

    // The class and its method point at declarations in this arena. It is declared before the
    // World, so it is destroyed after it.
    std::pmr::monotonic_buffer_resource tree;
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Object* level = nullptr;
    // Raised before each call in both kinds of round, so successive calls carry 1, 2, 3 and so on,
    // not one repeated value.
    int32_t round = 0;
};

void setVarRound(VarBattle& battle)
{
    // Both kinds of round open an OuterCall, so its cost is on both sides of the ratio.
    Runtime::OuterCall call(battle.world.runtime);
    const Status status = natives::battleNatives::setBattleVar(battle.world.battle, battle.world, battle.world.runtime,
                                                               "wave", Value::ofInt(++battle.round));
    benchmark::DoNotOptimize(status.ok());
}

void levelEventRound(VarBattle& battle)
{
    Runtime::OuterCall call(battle.world.runtime);
    // The order follows the handler's parameters, name first and then value.
    std::array<Value, 2> args = {Value::ofString("wave"), Value::ofInt(++battle.round)};
    const CallResult result =
        battle.world.runtime.callEvent(*battle.level, traits::hookMethod<"Battle.OnVar">(), args);
    benchmark::DoNotOptimize(result.value);
}

void BM_BattleOnVarOnTheLevel(benchmark::State& state)
{
    // Static, because the library may call this function several times with growing iteration
    // counts, and the World should be built only once.
    static VarBattle battle;
    for (auto _ : state) levelEventRound(battle);
}

void BM_SetVarAmong32Fighters(benchmark::State& state)
{
    static VarBattle battle;
    // The reference runs on the same World as the measured loop, before the clock below starts.
    const double reference = qm::bench::secondsPerRound([&] { levelEventRound(battle); }, 20000);
    // One pair of clock reads spans the whole loop, so reading the clock adds next to nothing to a
    // single short round.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) setVarRound(battle);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // With a zero reference or no iterations there is nothing to divide by, and the counter is
    // left out.
    if (reference > 0 && state.iterations() > 0)
        state.counters["x_level_event"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_BattleOnVarOnTheLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetVarAmong32Fighters)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qm::battleVarsBench
