// Enlisting a battle's fighters: World::spawnFighter over a level of 2,000
// objects of which 32 are fighting actors (engine rules off), beside one scan
// that reads what it tests of the same objects (kind, flags and the
// variables "walk_range", "footprint_tiles", "x" and "y"); goal at most 2x.
// A round empties the battle first, so that every round enlists all 32.
#include "core/creation/fighter_setup.h"
#include "core/classes/world_objects.h"
#include "core/hooks/host_hooks.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qm;

constexpr int kEnlistObjects = 2000;
constexpr int kEnlistFighters = 32;
constexpr uint32_t kEnlistGridSide = 20;
constexpr float kEnlistCell = 10.0f;

// A level of mostly props with fighters spread evenly among them, so both the enlisting and the
// scan have to walk past many objects that do not qualify.
struct EnlistWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    EnlistWorld()
    {
        natives::installHostHooks(world);
        Class* fighterClass = *world.runtime.makeClass("grunt", nullptr);
        for (const std::string_view name : {"x", "y"})
            (void)fighterClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Float});
        for (const std::string_view name : {"walk_range", "footprint_tiles"})
            (void)fighterClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Int});
        Class* propClass = *world.runtime.makeClass("prop", nullptr);
        (void)propClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{"x", TypeKind::Float});
        // 2000 / 32 rounds down to 62, so fighters stand at 0, 62, 124 and on to 1922. Index 1984
        // is a multiple too, and only the count check below keeps it from becoming a 33rd fighter.
        const int every = kEnlistObjects / kEnlistFighters;
        int fighters = 0;
        for (int i = 0; i < kEnlistObjects; ++i) {
            const bool fighter = i % every == 0 && fighters < kEnlistFighters;
            ClassRecord record;
            record.initForExtension(fighter ? ".ftr" : ".ba");
            Object* object =
                *world::createObject(world, "o" + std::to_string(i), fighter ? fighterClass : propClass, record);
            if (!fighter) continue;
            setVarInt<"walk_range">(*object, 3);
            setVarInt<"footprint_tiles">(*object, 1);
            // Puts each fighter at the centre of its own cell. Fighter 21 is in column 1, row 1,
            // at (15, 15); the 32 fill row 0 and the first twelve cells of row 1.
            objectVars::setPosition(*object, (static_cast<float>(fighters % kEnlistGridSide) + 0.5f) * kEnlistCell,
                                    (static_cast<float>(fighters / kEnlistGridSide) + 0.5f) * kEnlistCell, 0.0f);
            object->host->actor.placed = 1;
            ++fighters;
        }
        LevelGrid grid;
        grid.width = kEnlistGridSide;
        grid.height = kEnlistGridSide;
        grid.cells.assign(size_t{kEnlistGridSide} * kEnlistGridSide, 0);
        grid.xSize = kEnlistCell;
        grid.ySize = kEnlistCell;
        world.geometry.grid = grid;
        // The battle's dimensions must agree with the level grid and with the size of the
        // occupancy table that each round assigns.
        world.battle.columns = kEnlistGridSide;
        world.battle.rows = kEnlistGridSide;
    }

    // Clears both the fighter list and the occupied cells, since leftovers of the previous round
    // would change what the next one does. True only if the call succeeded, reported an addition
    // and left exactly 32 fighters.
    bool enlistRound()
    {
        BattleState& battle = world.battle;
        battle.fighters.clear();
        battle.occupancy.assign(size_t{kEnlistGridSide} * kEnlistGridSide, kNoFighter);
        const Result<bool> added = world::spawnFighter(battle, world);
        return added.ok() && *added && battle.fighters.size() == kEnlistFighters;
    }

    void scanRound()
    {
        int32_t sum = 0;
        for (const Object* object : world.runtime.objects) {
            const Host* host = object->host;
            // The host is tested for null first, as the later tests read through it. An object
            // passes only as an enabled actor whose lowest deleted bit is clear.
            if (!host || host->kind != HostKind::Actor || object->enabled != 1 || (host->deleted & 1) != 0) continue;
            if (!objectVars::walkRange(*object)) continue;
            sum += varInt<"footprint_tiles">(*object);
            const objectVars::Position at = objectVars::position(*object);
            // The sum has no meaning of its own; it makes the reads count, so the compiler cannot
            // drop them.
            sum += static_cast<int32_t>(at.x + at.y);
        }
        benchmark::DoNotOptimize(sum);
    }
};

void BM_SpawnFighter(benchmark::State& state)
{
    EnlistWorld level;
    const double scan = bench::secondsPerRound([&] { level.scanRound(); }, 200);
    bool enlisted = true;
    // The round stands on the left of &&, so it still runs after an earlier failure, and one
    // failed round keeps the flag false to the end.
    for (auto _ : state) enlisted = level.enlistRound() && enlisted;
    // Measured again with the same helper and round count as the scan, so the ratio compares like
    // with like instead of using the library's own timing.
    const double spawn = bench::secondsPerRound([&] { enlisted = level.enlistRound() && enlisted; }, 200);
    state.counters["scan_ns"] = scan * 1e9;
    state.counters["spawn_over_scan"] = scan > 0.0 ? spawn / scan : 0.0;
    if (!enlisted) state.SkipWithError("a round did not enlist every fighter");
}
BENCHMARK(BM_SpawnFighter);

void BM_ScanOfTheSameObjects(benchmark::State& state)
{
    // Not static, so each call builds its own level, before the timed loop begins.
    EnlistWorld level;
    for (auto _ : state) level.scanRound();
}
BENCHMARK(BM_ScanOfTheSameObjects);

} // namespace
