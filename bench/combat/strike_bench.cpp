// The attack of one weapon on 6 fighters in its zone and on 1, without any
// script component, beside a plain pass that reads and writes the same
// victims' health: how much the strike pipeline costs over the bare damage
// writes it must do anyway. A round is one attack with a stored roll; the
// victims' health is restored before each.
#include "bench_rounds.h"
#include "combat/strike/attack.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Measures what an attack costs when no script takes part, in a world put together directly from
// rows, a class made at run time and plain objects. StrikeWorld is built for a given number of
// victims and offers two rounds: attackRound goes through battle::attack, plainRound does bare
// variable reads and writes. Both first put the victims' health back, so the restore weighs on
// both sides of the comparison. The two attack benchmarks end by checking a victim's health.
constexpr uint32_t kSide = 5;
constexpr int32_t kHealth = 1000000;

struct StrikeWorld {
    rules::RulesState rules;
    // The world is built from rules, so rules has to be declared above it: members are initialised
    // in the order of declaration and destroyed in reverse.
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    std::array<rows::ZoneOffset, 6> offsets{{{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}}};
    std::array<rows::PatternRow, 1> zones{};
    std::array<rows::WeaponClassRow, 1> classes{};
    Object* weapon = nullptr;
    std::vector<Object*> victims;

    explicit StrikeWorld(int victimCount)
    {
        zones[0].classicId = 1;
        // The zone spans the first victimCount offsets, and the victims are placed by the same
        // ones. A count of 1 leaves {-1, -1}, the tile (1, 1). The list has 6 entries, so 6 is the
        // largest count allowed.
        zones[0].effects[0] = std::span<const rows::ZoneOffset>(offsets.data(), static_cast<size_t>(victimCount));
        classes[0].classicId = 1;
        classes[0].rollsToHit = true;
        rows::RowTables tables;
        tables.set<rows::PatternRow>(zones);
        tables.set<rows::WeaponClassRow>(classes);
        (void)rules.publishLookup(tables);
        // The class is made by hand and gets its variables before the first object is created from
        // it. Fighters and weapon share it, which is why it declares both hp and max_damage.
        Class* cls = *world.runtime.makeClass("fighter", nullptr);
        for (const std::string_view name : {"hp", "max_hp", "accuracy", "footprint_tiles", "max_damage", "class", "armor"})
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Int});
        for (const std::string_view name : {"x", "y", "angle"})
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Float});
        BattleState& battle = world.battle;
        battle.columns = kSide;
        battle.rows = kSide;
        battle.walkBlocks.assign(size_t{kSide} * kSide, 0);
        battle.occupancy.assign(size_t{kSide} * kSide, kNoFighter);
        battle.fireMap.assign(size_t{kSide} * kSide, 0);
        battle.gasMap.assign(size_t{kSide} * kSide, 0);
        battle.active = 1;
        // Added first, so the attacker is fighter 0, the index attackRound passes.
        add(cls, "attacker", BattleSide::Enemy, {0, 2});
        for (int i = 0; i < victimCount; ++i)
            victims.push_back(add(cls, "victim" + std::to_string(i), BattleSide::Hero, {2 + offsets[i].dx, 2 + offsets[i].dy}));
        ClassRecord record;
        record.initForExtension(".wpn");
        weapon = *world::createObject(world, "gun", cls, record);
        (void)setVarInt<"class">(*weapon, 1);
        (void)setVarInt<"max_damage">(*weapon, 10);
    }

    Object* add(Class* cls, const std::string& name, BattleSide side, std::array<int32_t, 2> tile)
    {
        ClassRecord record;
        record.initForExtension(".act");
        Object* object = *world::createObject(world, name, cls, record);
        (void)setVarInt<"hp">(*object, kHealth);
        BattleFighter fighter;
        fighter.object = object;
        fighter.side = side;
        fighter.tile = tile;
        world.battle.occupancy[size_t(tile[1]) * kSide + size_t(tile[0])] = uint16_t(world.battle.fighters.size());
        world.battle.fighters.push_back(fighter);
        return object;
    }

    void attackRound()
    {
        for (Object* victim : victims) (void)setVarInt<"hp">(*victim, kHealth);
        // The stored roll fixes the damage at 10 and the chance at 100, so the checks can expect
        // exactly 10 off.
        StrikeRoll roll;
        roll.damage = 10;
        roll.chance = 100;
        benchmark::DoNotOptimize(
            battle::attack(world.battle, world, 0, weapon, StrikeTarget{{2, 2}, 0, 100}, &roll, false));
    }

    void plainRound()
    {
        for (Object* victim : victims) (void)setVarInt<"hp">(*victim, kHealth);
        for (Object* victim : victims) {
            // The armour is read and thrown away; DoNotOptimize makes the compiler keep the read
            // as part of the plain cost.
            benchmark::DoNotOptimize(varInt<"armor">(*victim));
            (void)setVarInt<"hp">(*victim, varInt<"hp">(*victim) - 10);
        }
        benchmark::DoNotOptimize(crt_rand::global.next());
    }
};

void BM_AttackSixVictims(benchmark::State& state)
{
    StrikeWorld strike(6);
    const double plain = bench::secondsPerRound([&] { strike.plainRound(); }, 2000);
    for (auto _ : state) strike.attackRound();
    // The attack is timed last so that the health checked below was left by an attack. plainRound
    // takes off 10 as well, so if it ran after this, the check would pass even when no attack had
    // landed.
    const double attack = bench::secondsPerRound([&] { strike.attackRound(); }, 2000);
    state.counters["plain_ns"] = plain * 1e9;
    state.counters["attack_over_plain"] = plain > 0.0 ? attack / plain : 0.0;
    if (varInt<"hp">(*strike.victims.back()) != kHealth - 10) state.SkipWithError("a victim was not struck");
}
BENCHMARK(BM_AttackSixVictims);

void BM_AttackOneVictim(benchmark::State& state)
{
    StrikeWorld strike(1);
    for (auto _ : state) strike.attackRound();
    // The restore in attackRound comes before the hit, so after any number of rounds the loss is
    // still a single 10.
    if (varInt<"hp">(*strike.victims.back()) != kHealth - 10) state.SkipWithError("the victim was not struck");
}
BENCHMARK(BM_AttackOneVictim);

void BM_PlainDamageWrites(benchmark::State& state)
{
    StrikeWorld strike(6);
    for (auto _ : state) strike.plainRound();
}
BENCHMARK(BM_PlainDamageWrites);

} // namespace
