// Snapshots of 30 Worlds of 1,000 objects: capturing them and cloning the
// snapshot beside Value::clone of the same values into plain vectors, and
// carrying the heroes' items beside one pass that reads every record's
// "owner" and "place". The ratio to the reference is x_reference.
#include "core/classes/world_objects.h"
#include "core/snapshots/snapshot_copy.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
constexpr int kSnapshotWorlds = 2;
constexpr int kSnapshotObjects = 50;
#else
constexpr int kSnapshotWorlds = 30;
constexpr int kSnapshotObjects = 1000;
#endif
constexpr int kSnapshotVariables = 10;

// A World of items, each with an owner, a place and further int and string variables.
struct ItemWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    explicit ItemWorld(int index)
    {
        world.levelName = *arena::copyText(world.stringArena, "L" + std::to_string(index));
        Class* const cls = *world.runtime.makeClass("item", nullptr);
        ClassRecord record;
        record.initForExtension(".itm");
        for (int i = 0; i < kSnapshotObjects; ++i) {
            const std::string name = "item" + std::to_string(index) + "_" + std::to_string(i);
            Object* const object = *world::createObject(world, name, cls, record);
            auto put = [&](std::string_view name, Value value) {
                (void)object->putVar(world.runtime.worldArena(), name, VarSlot{value});
            };
            put("owner", Value::ofString(*arena::copyText(world.runtime.worldArena(), "hero" + std::to_string(i % 7))));
            put("place", Value::ofInt(i % 3));
            for (int v = 2; v < kSnapshotVariables; ++v) {
                const std::string name = "v" + std::to_string(v);
                put(name, v % 2 ? Value::ofInt(i * v)
                                : Value::ofString(*arena::copyText(world.runtime.worldArena(), "text " + name)));
            }
        }
    }
};

const std::vector<std::unique_ptr<ItemWorld>>& itemWorlds()
{
    static const std::vector<std::unique_ptr<ItemWorld>> worlds = [] {
        std::vector<std::unique_ptr<ItemWorld>> made;
        for (int i = 0; i < kSnapshotWorlds; ++i) made.push_back(std::make_unique<ItemWorld>(i));
        return made;
    }();
    return worlds;
}

LevelSnapshot captured()
{
    LevelSnapshot snapshot = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    snapshot.current = "L0";
    for (const auto& made : itemWorlds()) (void)snapshot::captureLevel(snapshot, made->world);
    return snapshot;
}

// The reference: every value cloned into a plain vector per object.
size_t plainClone()
{
    std::pmr::monotonic_buffer_resource arena;
    std::vector<std::vector<Value>> copies;
    for (const auto& made : itemWorlds()) {
        for (const Object* object : made->world.runtime.objects) {
            std::vector<Value>& values = copies.emplace_back();
            for (const auto& entry : object->variables.entries()) values.push_back(*entry.value.value.clone(arena));
        }
    }
    return copies.size();
}

// The body timed by the benchmark loop; its ratio to the reference from the
// least time of each over interleaved rounds.
template <class Body, class Reference>
void measure(benchmark::State& state, Body body, Reference reference, int perBatch = 1)
{
    qm::bench::keepFreedMemory();
    for (auto _ : state) body();
    state.SetItemsProcessed(state.iterations() * kSnapshotWorlds * kSnapshotObjects);
    const qm::bench::RoundMinima minima = qm::bench::interleavedMinima(body, reference, perBatch, 10);
    state.counters["reference_ms"] = minima.reference * 1e3;
    state.counters["x_reference"] = minima.ratio();
}

void BM_CaptureWorlds(benchmark::State& state)
{
    measure(state, [] { benchmark::DoNotOptimize(captured()); }, [] { benchmark::DoNotOptimize(plainClone()); });
}

void BM_CloneSnapshot(benchmark::State& state)
{
    const LevelSnapshot source = captured();
    measure(
        state, [&] { benchmark::DoNotOptimize(snapshot::clone(source, *std::pmr::new_delete_resource())); },
        [] { benchmark::DoNotOptimize(plainClone()); });
}

// The reference: one pass reading every record's "owner" and "place".
size_t readOwners(const LevelSnapshot& snapshot)
{
    size_t held = 0;
    for (const LevelRecord& level : snapshot.levels) {
        for (const ObjectRecord& object : level.objects) {
            for (const VarEntry& entry : object.variables) {
                if (entry.name == "owner" && entry.value.isString()) held += entry.value.asString().size();
                if (entry.name == "place" && entry.value.isInt()) held += static_cast<size_t>(entry.value.asInt() > 0);
            }
        }
    }
    return held;
}

// No item here is held by a hero of the current level, so carryItems adds
// nothing and every round works on the same copy.
void BM_CarryItems(benchmark::State& state)
{
    LevelSnapshot copy = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    copy.current = "L0";
    for (const LevelRecord& level : captured().levels) (void)snapshot::copyLevel(copy, level);
    const uint32_t before = copy.levels[0].objects.size();
    measure(state, [&] { benchmark::DoNotOptimize(snapshot::carryItems(copy)); },
            [&] { benchmark::DoNotOptimize(readOwners(copy)); });
    if (copy.levels[0].objects.size() != before) state.SkipWithError("items were carried");
}

// The current level also holds the seven heroes that own the items of
// every level, so the items placed above 0 elsewhere are carried: each is
// looked up among the names of every level. Each round carries into a fresh
// copy made before its time is taken.
void BM_CarryHeldItems(benchmark::State& state)
{
    qm::bench::keepFreedMemory();
    const LevelSnapshot source = captured();
    const auto carry = [&] {
        LevelSnapshot copy = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
        copy.current = "L0";
        for (const LevelRecord& level : source.levels) (void)snapshot::copyLevel(copy, level);
        for (int hero = 0; hero < 7; ++hero) {
            ObjectRecord record;
            record.name = *arena::copyText(copy.memory(), "hero" + std::to_string(hero));
            record.heroFlag = true;
            (void)snapshot::append(copy.memory(), copy.levels[0].objects, record);
        }
        const uint32_t before = copy.levels[0].objects.size();
        const double seconds = qm::bench::secondsOfOne([&] { benchmark::DoNotOptimize(snapshot::carryItems(copy)); });
        if (copy.levels[0].objects.size() == before) state.SkipWithError("no item was carried");
        return seconds;
    };
    for (auto _ : state) state.SetIterationTime(carry());
    double least = carry();
    double reference = qm::bench::secondsOfOne([&] { benchmark::DoNotOptimize(readOwners(source)); });
    for (int round = 0; round < qm::bench::rounds(10); ++round) {
        least = std::min(least, carry());
        reference = std::min(reference, qm::bench::secondsOfOne([&] { benchmark::DoNotOptimize(readOwners(source)); }));
    }
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["x_reference"] = least / reference;
}

BENCHMARK(BM_CaptureWorlds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarryItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarryHeldItems)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
