// A battle tick in the heroes' turn with nothing running (the outcome check
// and the hand-over over 32 fighters, the hooks of a battle level asked)
// and 20 floating texts, beside stepping the 20 texts alone: how much the
// battle adds to the texts it must step anyway (goal: at most 1.5 times).
#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "battle/rules/turn_parts.h"
#include "bench_rounds.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qm;

constexpr int kFighters = 32;
constexpr int kTexts = 20;
constexpr uint32_t kSide = 20;

// A floating text's four phases at the default speeds; it never finishes,
// so every round steps the same 20 texts.
class SteadyTexts final : public TextMotion {
public:
    bool step(TextEffect& text) override
    {
        level_ += rising_ ? 0.15f : -0.1f;
        if (level_ >= 1.0f) rising_ = false;
        if (level_ <= 0.0f) rising_ = true;
        text.x += level_ * 0.001f;
        ++text.ticks;
        return false;
    }

private:
    float level_ = 0.0f;
    bool rising_ = true;
};

struct TurnWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    battle::StandInParts parts;
    SteadyTexts texts;

    TurnWorld()
    {
        Class* fighterClass = *world.runtime.makeClass("fighter", nullptr);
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
            fighter.side = i % 2 == 0 ? BattleSide::Hero : BattleSide::Enemy;
            fighter.tile = {int32_t(i % kSide), int32_t(i / kSide) * 3};
            battle.fighters.push_back(fighter);
            battle::fillFootprint(battle, fighter.tile, 1, uint16_t(i));
        }
        for (int i = 0; i < kTexts; ++i) battle.textEffects.push_back({"12", float(i), 0.0f, 0});
        battle.phase = BattlePhase::Player;
        battle.active = 1;
    }
};

void stepTexts(TurnWorld& turn)
{
    for (TextEffect& text : turn.world.battle.textEffects) benchmark::DoNotOptimize(turn.texts.step(text));
}

void BM_HeroTurnTick(benchmark::State& state)
{
    TurnWorld turn;
    const double textsAlone = bench::secondsPerRound([&] { stepTexts(turn); }, 2000);
    for (auto _ : state) {
        const Status stepped = battle::tick(turn.world.battle, turn.world, turn.parts, turn.texts);
        benchmark::DoNotOptimize(stepped);
    }
    const double tick = bench::secondsPerRound(
        [&] { (void)battle::tick(turn.world.battle, turn.world, turn.parts, turn.texts); }, 2000);
    state.counters["texts_alone_ns"] = textsAlone * 1e9;
    state.counters["tick_over_texts"] = textsAlone > 0.0 ? tick / textsAlone : 0.0;
    if (turn.world.battle.phase != BattlePhase::Player || turn.world.battle.textEffects.size() != kTexts)
        state.SkipWithError("the turn moved on");
}
BENCHMARK(BM_HeroTurnTick);

void BM_TextsAlone(benchmark::State& state)
{
    TurnWorld turn;
    for (auto _ : state) stepTexts(turn);
}
BENCHMARK(BM_TextsAlone);

} // namespace
