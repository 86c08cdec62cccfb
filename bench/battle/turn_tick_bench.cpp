// Battle ticks in the heroes' turn with nothing running (the outcome check
// and the hand-over over 32 fighters) and 20 floating texts, beside stepping
// the same 20 texts alone: how much the battle adds to the texts it must
// step anyway (goal: at most 1.5 times). A round is 60 ticks from 20 fresh
// texts (they live 67 ticks at the default speeds), on both sides.
#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "battle/rules/text_motion.h"
#include "battle/rules/turn_parts.h"
#include "bench_rounds.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace qm;

// Compares whole battle ticks with stepping the floating texts alone, on one battle that is set up
// to stay in the heroes' turn. TurnWorld builds the fighters and a set of fresh texts once; both
// of its rounds first copy those texts into the battle, so they start from the same state however
// often they run. BM_HeroTurnTicks times the texts, then the ticks, and checks that the turn and
// the texts outlived the last round.
constexpr int kFighters = 32;
constexpr int kTexts = 20;
constexpr int kTicksPerRound = 60;
constexpr uint32_t kSide = 20;

// The order of the members matters: world and texts are both built from rules, so rules has to
// come first.
struct TurnWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    battle::StandInParts parts;
    battle::TextSteps texts{rules.tunables()};
    std::vector<TextEffect> fresh;

    TurnWorld()
    {
        Class* fighterClass = *world.runtime.makeClass("fighter", nullptr);
        // The class is made by hand, without a script, and gets its fields before the first object
        // is created from it.
        for (const std::string_view name : {"x", "y", "z", "angle"})
            (void)fighterClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Float});
        for (const std::string_view name : {"walk_range", "outside_party", "attack_locked", "move_locked"})
            (void)fighterClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Int});
        BattleState& battle = world.battle;
        battle.columns = kSide;
        battle.rows = kSide;
        battle.walkBlocks.assign(size_t{kSide} * kSide, 0);
        battle.occupancy.assign(size_t{kSide} * kSide, kNoFighter);
        battle.walkField.assign(size_t{kSide} * kSide, -1.0f);
        for (int i = 0; i < kFighters; ++i) {
            ClassRecord record;
            record.initForExtension(".act");
            Object* object = *world::createObject(world, "f" + std::to_string(i), fighterClass, record);
            BattleFighter fighter;
            fighter.object = object;
            // Even indices are heroes and odd ones enemies, 16 a side, so neither side is empty
            // when the outcome is checked.
            fighter.side = i % 2 == 0 ? BattleSide::Hero : BattleSide::Enemy;
            // Twenty fighters fill row 0 and the other twelve stand in row 3: fighter 25 gets
            // column 5 and row 1 * 3 = 3. No two share a tile.
            fighter.tile = {int32_t(i % kSide), int32_t(i / kSide) * 3};
            battle.fighters.push_back(fighter);
            battle::fillFootprint(battle, fighter.tile, 1, uint16_t(i));
        }
        fresh.resize(kTexts);
        for (TextEffect& text : fresh) (void)text.setText("12");
        battle.phase = BattlePhase::Player;
        battle.active = 1;
    }

    void tickRound()
    {
        // The copy is part of the timed round, but textsRound makes the same one, so it weighs on
        // both sides of the ratio.
        world.battle.textEffects.assign(fresh.begin(), fresh.end());
        for (int tick = 0; tick < kTicksPerRound; ++tick)
            benchmark::DoNotOptimize(battle::tick(world.battle, world, parts, texts));
    }

    // Through the interface, as the battle and the world tick step them.
    void textsRound()
    {
        world.battle.textEffects.assign(fresh.begin(), fresh.end());
        TextMotion& motion = texts;
        // Giving the address away makes the object escape, which hinders the compiler from turning
        // the call through the interface into a direct, inlined one.
        benchmark::DoNotOptimize(&motion);
        for (int tick = 0; tick < kTicksPerRound; ++tick)
            std::erase_if(world.battle.textEffects, [&](TextEffect& text) { return motion.step(text); });
    }
};

void BM_HeroTurnTicks(benchmark::State& state)
{
    TurnWorld turn;
    // 200 rounds of 60 ticks with 20 texts make 240,000 steps.
    const double textsAlone = bench::secondsPerRound([&] { turn.textsRound(); }, 200);
    for (auto _ : state) turn.tickRound();
    const double ticks = bench::secondsPerRound([&] { turn.tickRound(); }, 200);
    state.counters["texts_alone_ns"] = textsAlone * 1e9;
    state.counters["ticks_over_texts"] = textsAlone > 0.0 ? ticks / textsAlone : 0.0;
    // The texts looked at here are those the last tickRound left. Fewer than 20 would mean that
    // some ticks had less to step than the reference, and another phase that they ran other work.
    if (turn.world.battle.phase != BattlePhase::Player || turn.world.battle.textEffects.size() != kTexts)
        state.SkipWithError("the turn moved on or a text ended");
}
BENCHMARK(BM_HeroTurnTicks);

void BM_TextsAlone(benchmark::State& state)
{
    TurnWorld turn;
    for (auto _ : state) turn.textsRound();
}
BENCHMARK(BM_TextsAlone);

} // namespace
