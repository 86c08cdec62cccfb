// The 145 registrations a world makes beside 145 inserts into a reserved
// std::unordered_map<uint32_t, NativeEntry>, the least any natives map costs
// (goal: within 4x). The ratio is printed as x_unordered_map.
#include "core/natives/natives.h"

#include "script/values/names.h"
#include "script/runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>
#include <vector>

namespace {

// The registrations' ids and entries, made once: the reference only inserts.
const std::vector<std::pair<uint32_t, qm::NativeEntry>>& preparedEntries()
{
    static const std::vector<std::pair<uint32_t, qm::NativeEntry>> entries = [] {
        std::vector<std::pair<uint32_t, qm::NativeEntry>> out;
        for (const qm::natives::Registration& registration : qm::natives::registrations()) {
            const uint32_t id = qm::names::intern(registration.classicName).valueOr(0);
            out.emplace_back(id, qm::NativeEntry{registration.classicName, nullptr, registration.fn,
                                                 qm::natives::descriptorOf(registration)});
        }
        return out;
    }();
    return entries;
}

void referenceRound()
{
    std::unordered_map<uint32_t, qm::NativeEntry> map;
    map.reserve(preparedEntries().size());
    for (const auto& [id, entry] : preparedEntries()) map.insert_or_assign(id, entry);
    benchmark::DoNotOptimize(map.size());
}

// Every round registers into natives maps as a new world's runtime has them:
// empty, without buckets.
void registerRound()
{
    static qm::Runtime runtime;
    decltype(runtime.natives)().swap(runtime.natives);
    decltype(runtime.nativeScriptNames)().swap(runtime.nativeScriptNames);
    benchmark::DoNotOptimize(qm::natives::registerAll(runtime, nullptr).ok());
}

void BM_UnorderedMapInserts(benchmark::State& state)
{
    for (auto _ : state) referenceRound();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * preparedEntries().size()));
}

// Rounds of the reference run between the registration rounds, so that the
// ratio holds on a machine whose load changes while it runs.
void BM_RegisterNatives(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration registering{};
    Clock::duration inserting{};
    for (auto _ : state) {
        const auto start = Clock::now();
        registerRound();
        const auto middle = Clock::now();
        state.PauseTiming();
        referenceRound();
        inserting += Clock::now() - middle;
        state.ResumeTiming();
        registering += middle - start;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * qm::natives::kRegistrationCount));
    if (inserting.count() > 0)
        state.counters["x_unordered_map"] = static_cast<double>(registering.count()) / static_cast<double>(inserting.count());
}

BENCHMARK(BM_UnorderedMapInserts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterNatives)->Unit(benchmark::kMicrosecond);

} // namespace
