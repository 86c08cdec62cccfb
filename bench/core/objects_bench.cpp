// Objects from data blocks and the drawing decision of animations, each
// beside its reference: World::updateAnimRender over 300 animation objects
// without handlers beside reading each one's "classic_id"; and 500 objects
// made from three-block chains with two components among 5,000 blocks in
// 200 declarations, beside the same objects made from a project that holds
// only their chains in 20 declarations, where every block look-up answers
// at once, as a prebuilt map would.
#include "core/schema/block_lookup.h"
#include "core/classes/block_objects.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/classes/world_objects.h"
#include "fixtures/block_projects.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"
#include "script/front/parser.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kAnimations = 300;
constexpr uint32_t kMadeObjects = 500;

// ---- drawing decisions

struct AnimWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    // Kept in creation order, so both passes visit exactly these animations in the same sequence.
    // The pointers are borrowed: the objects belong to the world.
    std::vector<Object*> objects;

    AnimWorld()
    {
        Class* cls = *world.runtime.makeClass("lamp", nullptr);
        (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{"classic_id", TypeKind::Int});
        // One record serves all the lamps, which therefore differ only in name and "classic_id".
        ClassRecord record;
        record.initForExtension(".ba");
        for (int i = 0; i < kAnimations; ++i) {
            Object* object = *world::createObject(world, "lamp" + std::to_string(i), cls, record);
            setVarInt<"classic_id">(*object, i);
            objects.push_back(object);
        }
    }
};

AnimWorld& animWorld()
{
    static AnimWorld made;
    return made;
}

// Returns the sum so that the reads have a use and cannot be optimised away; the ids 0 to 299 give
// 44,850.
int64_t readClassicIds(const AnimWorld& made)
{
    int64_t sum = 0;
    for (const Object* object : made.objects) sum += objectVars::classicIdInt(*object);
    return sum;
}

// Takes the world as non-const because each decision may change an object's host, unlike the
// reference, which only reads.
uint32_t decideAll(AnimWorld& made)
{
    uint32_t drawn = 0;
    for (Object* object : made.objects) {
        (void)world::updateAnimRender(made.world, *object);
        // Read after the update, so the sum reflects the new decision. The host is dereferenced
        // unchecked, so each object in the list must have one.
        drawn += object->host->drawn;
    }
    return drawn;
}

void BM_ClassicIdReads(benchmark::State& state)
{
    const AnimWorld& made = animWorld();
    for (auto _ : state) benchmark::DoNotOptimize(readClassicIds(made));
    state.SetItemsProcessed(state.iterations() * kAnimations);
}

void BM_UpdateAnimRender(benchmark::State& state)
{
    AnimWorld& made = animWorld();
    // The reference runs over the same objects as the measured loop, so both touch the same data
    // and the ratio compares the work per object.
    const double reference = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(readClassicIds(made)); }, 2000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(decideAll(made));
    // The loop is timed by hand because the ratio is needed inside the benchmark, while the
    // library reports its own time only afterwards.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kAnimations);
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_classic_id"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(BM_ClassicIdReads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAnimRender)->Unit(benchmark::kMicrosecond);

// ---- objects from blocks

struct BlockProject {
    // The maker gets pointers to rules and builder, and builder is constructed from level, so
    // these members must be declared in this order and stay in place while the world exists.
    rules::RulesState rules;
    std::string source;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    World* world = nullptr;
    std::vector<core::BlockRef> ends;

    explicit BlockProject(const fixtures::BlockProjectShape& shape) : source(fixtures::largeBlockProject(shape))
    {
        // Set before the scripts are handed over and the world is made, so the level already
        // applies to both steps.
        log::setLevel(0);
        rules.setProjectRules(true);
        rules.setScripts({{"large.qms", source}});
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        world = *world::create(maker, "bench", {});
        // The checker is reached through the world's runtime, so the chain ends can be resolved
        // only once the world has been created.
        const Checker& checker = *blocks::checkerOf(world->runtime);
        // The ends are looked up here once, by keys of the form "fighter " and the name, which
        // keeps this search out of makeAll's time. Each key must exist, as the result is
        // dereferenced unchecked.
        for (const std::string& name : fixtures::chainEnds(shape, kMadeObjects))
            ends.push_back(*blocks::findExactKey(checker, "fighter " + name));
    }
    // The destructor's body runs before the members are destroyed, so the world goes while the
    // rules, level and builder it was made with are still alive.
    ~BlockProject() { world::destroy(world); }

    uint32_t makeAll()
    {
        uint32_t made = 0;
        // Each success adds 1, so a full round returns 500 and a failed creation lowers the result
        // without stopping the round.
        for (const core::BlockRef& end : ends) made += world::createFromBlock(*world, end, {}, {}, nullptr).ok();
        return made;
    }
};

BlockProject& largeProject()
{
    // 200 declarations of 25 blocks make the 5,000 blocks, of which the 500 chains of three use
    // 1,500.
    static BlockProject made({200, 25, 3, true});
    return made;
}

BlockProject& chainsOnly()
{
    // 20 declarations of 75 blocks make 1,500, exactly the 500 chains of three. If kMadeObjects or
    // the chain length changes, this shape has to change with it.
    static BlockProject made({20, 75, 3, true});
    return made;
}

void BM_ObjectsFromChainsOnly(benchmark::State& state)
{
    BlockProject& project = chainsOnly();
    for (auto _ : state) benchmark::DoNotOptimize(project.makeAll());
    state.SetItemsProcessed(state.iterations() * kMadeObjects);
}

void BM_ObjectsFromBlocks(benchmark::State& state)
{
    // Both projects are fetched before any timing starts, because the first call to each builds a
    // whole world.
    BlockProject& reference = chainsOnly();
    BlockProject& project = largeProject();
    const double referenceRound = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(reference.makeAll()); }, 20);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(project.makeAll());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kMadeObjects);
    // Both rounds make the same number of objects, so the time per iteration divides directly by
    // the reference round: 6 ms beside 4 ms gives 1.5.
    if (state.iterations() > 0 && referenceRound > 0.0)
        state.counters["x_chains_only"] = spent.count() / static_cast<double>(state.iterations()) / referenceRound;
}

BENCHMARK(BM_ObjectsFromChainsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsFromBlocks)->Unit(benchmark::kMillisecond);

} // namespace
