// One world tick over a level of 300 objects, 60 of them actors with a model,
// idles and a queued action, half of them walking, and no script handlers:
// beside the 120 hook calls (Fighter.CanPush and Hero.CanSelect per actor)
// that it makes, timed alone, and beside the same tick without the object
// update (the tick less the object update, timed in turns), so that a reader
// sees what the rest of the tick costs and what the object update adds. The
// same tick once more with full effect lists, laid anew untimed before each
// round, for the ticks per second of a level with its effects at their peak.
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fixtures/model_writer.h"
#include "level/actors/actor_anim.h"
#include "level/full_effect_lists.h"
#include "level/models/model_cache.h"
#include "level/sim/object_updates.h"
#include "level/sim/world_tick.h"
#include "loaders/graphics/model.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kObjects = 300;
constexpr int kActors = 60;
constexpr float kWalkLength = 400.0f;  // floor units: 400 ticks at speed 1

// The fixture actor model "strider" (a looping "idle" with sound events),
// held in memory.
ModelAssetSource striderSource()
{
    ModelAssetSource source;
    source.context = new fixtures::ModelFiles(fixtures::actorModel());
    source.load = [](void* context, std::string_view name) -> Result<Model> {
        if (name != "strider") return Error::NotFound;
        const auto& files = *static_cast<const fixtures::ModelFiles*>(context);
        return model::decode(files.mesh, files.animations, files.boneFrames);
    };
    source.destroy = [](void* context) { delete static_cast<fixtures::ModelFiles*>(context); };
    return source;
}

struct TickWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    ModelCache models{striderSource()};
    std::vector<Object*> walkers;
    int dressed = 0;

    TickWorld()
    {
        world.modelCache = &models;
        Class* actorClass = *world.runtime.makeClass("man", nullptr);
        for (const std::string_view name : {"x", "y", "z", "angle"})
            (void)actorClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Float});
        (void)actorClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{"mesh", TypeKind::String});
        Class* itemClass = *world.runtime.makeClass("box", nullptr);
        for (int i = 0; i < kObjects; ++i) {
            const bool actor = i % (kObjects / kActors) == 0;
            ClassRecord record;
            record.initForExtension(actor ? ".act" : ".itm");
            const std::string name = (actor ? "a" : "i") + std::to_string(i);
            Object* object = *world::createObject(world, name, actor ? actorClass : itemClass, record);
            if (actor) dress(*object);
        }
    }

    // A model, two idles, an action waiting in the queue, and every second
    // actor on a walk.
    void dress(Object& actor)
    {
        std::pmr::memory_resource& arena = world.runtime.worldArena();
        ActorState& state = actor.host->actor;
        objectVars::mesh(actor)->value = Value::ofString("strider");
        state.placed = 1;
        IdleSet& idles = state.look.idles[0];
        idles.entries[0] = IdleEntry{"idle", 3, 0};
        idles.entries[1] = IdleEntry{"idle", 1, 0};
        idles.count = 2;
        actorAnim::pickIdle(state);
        ActorAction wait;
        wait.kind = ActionKind::Wait;
        wait.count = 5;
        (void)state.actions.push(arena, wait);
        if (dressed++ % 2 == 0) {
            (void)state.walk.points.push(arena, PathPoint{kWalkLength, 0.0f});
            (void)state.walk.heights.push(arena, 0.0f);
            (void)state.walk.markers.push(arena, PathMarker{});
            walkers.push_back(&actor);
            restartWalk(actor);
        }
    }

    static void restartWalk(Object& actor)
    {
        ActorState& state = actor.host->actor;
        objectVars::setPosition(actor, 0.0f, 0.0f, 0.0f);
        state.pathIndex = 0;
        state.pathLength = 1;
        state.walk.lastHandled = ActorWalk::kNoPoint;
    }

    // Walkers that arrived set out again, outside the timed part.
    void keepWalking()
    {
        for (Object* walker : walkers)
            if (walker->host->actor.pathIndex >= walker->host->actor.pathLength) restartWalk(*walker);
    }
};

void hookCalls(World& world)
{
    for (Object* object : world.runtime.objects) {
        if (!object->host || object->host->kind != HostKind::Actor) continue;
        benchmark::DoNotOptimize(hooks::fighterCanPush(world.runtime, *object));
        benchmark::DoNotOptimize(hooks::heroCanSelect(world.runtime, *object));
    }
}

uint64_t steadyNs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The tick, the object update and the hook calls alone, timed in turns so
// that all three meet the same machine load.
void BM_WorldTick(benchmark::State& state)
{
    TickWorld level;
    World& world = level.world;
    (void)level::tick(world);  // the actor list is filled once
    double tickNs = 0.0;
    double objectsNs = 0.0;
    double hooksNs = 0.0;
    for (auto _ : state) {
        level.keepWalking();
        uint64_t start = steadyNs();
        benchmark::DoNotOptimize(level::tick(world));
        tickNs += static_cast<double>(steadyNs() - start);
        level.keepWalking();
        start = steadyNs();
        benchmark::DoNotOptimize(level::updateObjects(world));
        objectsNs += static_cast<double>(steadyNs() - start);
        start = steadyNs();
        hookCalls(world);
        hooksNs += static_cast<double>(steadyNs() - start);
        world.sound.sounds.clear();  // the frame drains the queue
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double withoutNs = std::max(tickNs - objectsNs, 1.0);
    state.counters["tick_ns"] = tickNs / rounds;
    state.counters["ticks_per_second"] = tickNs > 0.0 ? 1e9 * rounds / tickNs : 0.0;
    state.counters["objects_ns"] = objectsNs / rounds;
    state.counters["ticks_per_second_without_objects"] = 1e9 * rounds / withoutNs;
    state.counters["ratio_to_without_objects"] = tickNs / withoutNs;
    state.counters["hooks_alone_ns"] = hooksNs / rounds;
    state.counters["ratio_to_hooks"] = hooksNs > 0.0 ? tickNs / hooksNs : 0.0;
    state.counters["walkers"] = static_cast<double>(level.walkers.size());
}
BENCHMARK(BM_WorldTick);

// The tick of the level above with full effect lists, beside the same tick
// with none, timed in turns.
void BM_WorldTickWithEffects(benchmark::State& state)
{
    TickWorld level;
    World& world = level.world;
    (void)level::tick(world);
    const EffectLists full = fullEffects::fullLists(*std::pmr::get_default_resource());
    const EffectLists none(*std::pmr::get_default_resource());
    double effectsNs = 0.0;
    double plainNs = 0.0;
    for (auto _ : state) {
        fullEffects::layAnew(world.effects, full);
        level.keepWalking();
        uint64_t start = steadyNs();
        benchmark::DoNotOptimize(level::tick(world));
        effectsNs += static_cast<double>(steadyNs() - start);
        fullEffects::layAnew(world.effects, none);
        level.keepWalking();
        start = steadyNs();
        benchmark::DoNotOptimize(level::tick(world));
        plainNs += static_cast<double>(steadyNs() - start);
        world.sound.sounds.clear();
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["tick_ns"] = effectsNs / rounds;
    state.counters["ticks_per_second"] = effectsNs > 0.0 ? 1e9 * rounds / effectsNs : 0.0;
    state.counters["tick_without_effects_ns"] = plainNs / rounds;
    state.counters["ratio_to_without_effects"] = plainNs > 0.0 ? effectsNs / plainNs : 0.0;
}
BENCHMARK(BM_WorldTickWithEffects);

} // namespace
