// A fighter spawned into a running battle: battle::addFighterAt of a classic
// fighter with three weapons in a battle level of 100 objects, beside
// World::createObject of the same four classes (loaded already); goal at
// most 1.5x. A round spawns one fighter and then takes it off the grid
// again, so that every round finds its tile free and the battle not full;
// a World serves 20 rounds and is made anew outside the measure, so that
// the names taken and the objects made do not pile up.
#include "battle/spawn/fighter_spawn.h"
#include "core/classes/world_objects.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/world/world.h"
#include "fixtures/classic_writer.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qm;

constexpr int kLevelObjects = 100;
constexpr uint32_t kArenaSide = 12;

struct SpawnLevel {
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    rules::RulesState rules;
    World* world = nullptr;
    std::array<Class*, 4> classes{};
    uint32_t made = 0;

    SpawnLevel()
    {
        log::setLevel(0);
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts())
            level.scripts.emplace(base.name, base.text);
        level.entries.push_back("arena.lev");
        level.scripts.emplace("arena.lev", "#inherit combatlevel\r\n");
        level.scripts.emplace("prop.ba", "#inherit bitmapanimation\r\nint lit;\r\n");
        for (int i = 1; i < kLevelObjects; ++i) {
            const std::string name = "prop" + std::to_string(i) + ".ba";
            level.entries.push_back(name);
            level.scripts.emplace(name, "#inherit bitmapanimation\r\nint lit;\r\n");
        }
        level.scripts.emplace("grunt.ftr", "function init() {\r\n  walk_range = 3;\r\n  weapons = \"a.wpn, b.wpn;c.wpn\";\r\n}"
                                           "\r\n#inherit fighter\r\nint walk_range;\r\nstring weapons;\r\n");
        for (const char* weapon : {"a.wpn", "b.wpn", "c.wpn"})
            level.scripts.emplace(weapon, "#inherit weapon\r\nstring owner;\r\nint place;\r\n");
        LevelGrid grid;
        grid.width = kArenaSide;
        grid.height = kArenaSide;
        grid.cells.assign(size_t{kArenaSide} * kArenaSide, 0);
        grid.xSize = 10.0f;
        grid.ySize = 10.0f;
        level.geometry.grid = grid;
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        maker.layers = level::worldLayers();
        const Result<World*> created = world::create(maker, "arena", {});
        if (!created) return;
        world = *created;
        const char* files[] = {"grunt.ftr", "a.wpn", "b.wpn", "c.wpn"};
        for (size_t i = 0; i < classes.size(); ++i) {
            const Result<Class*> cls = world->runtime.classicClass(files[i]);
            if (!cls) return;
            classes[i] = *cls;
        }
    }
    ~SpawnLevel()
    {
        if (world) world::destroy(world);
    }

    // Spawns on (1, 1) and takes the fighter off again.
    bool spawnRound()
    {
        const Result<Object*> spawned = battle::addFighterAt(*world, "grunt.ftr", 1, 1, BattleSide::Enemy, false);
        if (!spawned || !*spawned) return false;
        BattleState& battle = world->battle;
        battle.occupancy[kArenaSide + 1] = kNoFighter;
        battle.fighters.pop_back();
        (*spawned)->host->deleted |= 1;
        (*spawned)->enabled = 0;
        return true;
    }

    void createRound()
    {
        const std::string base = "made" + std::to_string(made++);
        const char* extensions[] = {".ftr", ".wpn", ".wpn", ".wpn"};
        for (size_t i = 0; i < classes.size(); ++i)
            benchmark::DoNotOptimize(
                world::createObjectOfKind(*world, base + "_" + std::to_string(i), classes[i], extensions[i]));
    }
};

constexpr int kRoundsPerWorld = 20;

// The seconds of one round of `body` over fresh levels, the levels' making not counted.
template <class Body>
double secondsPerRoundOverFreshLevels(int levels, Body body, bool& ok)
{
    double spent = 0.0;
    int rounds = 0;
    for (int i = 0; i < levels; ++i) {
        SpawnLevel arena;
        if (!arena.world || !arena.classes[3]) {
            ok = false;
            return 0.0;
        }
        spent += bench::secondsOfOne([&] {
            for (int round = 0; round < kRoundsPerWorld; ++round) ok = body(arena) && ok;
        });
        rounds += kRoundsPerWorld;
    }
    return spent / rounds;
}

void BM_AddFighterAt(benchmark::State& state)
{
    bool ok = true;
    const int levels = bench::rounds(20);
    const double create = secondsPerRoundOverFreshLevels(levels, [](SpawnLevel& arena) {
        arena.createRound();
        return true;
    }, ok);
    const double spawn =
        secondsPerRoundOverFreshLevels(levels, [](SpawnLevel& arena) { return arena.spawnRound(); }, ok);
    for (auto _ : state) {
        state.PauseTiming();
        SpawnLevel arena;
        state.ResumeTiming();
        for (int round = 0; round < kRoundsPerWorld; ++round) ok = arena.spawnRound() && ok;
    }
    state.counters["create_ns"] = create * 1e9;
    state.counters["spawn_ns"] = spawn * 1e9;
    state.counters["spawn_over_create"] = create > 0.0 ? spawn / create : 0.0;
    if (!ok) state.SkipWithError("the battle level was not made or a round spawned nothing");
}
BENCHMARK(BM_AddFighterAt);

} // namespace
