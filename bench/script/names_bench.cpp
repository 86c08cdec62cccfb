// The name table's intern and find beside a std::unordered_map from
// lower-cased std::string to id, the obvious way to write the same table.
#include "script/values/names.h"

#include "platform/text.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Names as scripts write them: events, variables and qualified functions, in
// mixed case, some long.
const std::vector<std::string>& sampleNames()
{
    static const std::vector<std::string> names = [] {
        const char* const stems[] = {"OnCreate", "OnUpdate", "Fighter.OnTurnStart", "hitPoints", "Weapon.BaseDamage",
                                     "combat::Strike", "questStateOfTheNorthernTowerGuardian", "x"};
        std::vector<std::string> out;
        // The stems repeat every eight names and end in letters, so the number keeps all 2000
        // distinct even in lower case: i = 9 gives "OnUpdate9".
        for (int i = 0; i < 2000; ++i) out.push_back(std::string(stems[i % 8]) + std::to_string(i));
        return out;
    }();
    return names;
}

using Reference = std::unordered_map<std::string, uint32_t>;

uint32_t referenceIntern(Reference& map, const std::string& name)
{
    std::string lowered = qm::text::toLower(name);
    // The size is taken before the insertion, so new names get 0, 1, 2 and so on, while a name
    // already present keeps its first id.
    return map.try_emplace(std::move(lowered), static_cast<uint32_t>(map.size())).first->second;
}

uint32_t referenceFind(const Reference& map, const std::string& name, std::string& scratch)
{
    // Assigning into the caller's string reuses its capacity, so a lookup allocates only when a
    // name is longer than those before it.
    scratch.assign(name);
    for (char& c : scratch) c = qm::text::asciiLower(c);
    const auto found = map.find(scratch);
    return found == map.end() ? UINT32_MAX : found->second;
}

void internAllReference()
{
    // A fresh map each round makes every intern an insertion, and the round also pays for growth
    // and destruction.
    Reference map;
    for (const std::string& name : sampleNames()) benchmark::DoNotOptimize(referenceIntern(map, name));
}

void internAllTable()
{
    qm::names::NameTable table;
    for (const std::string& name : sampleNames()) benchmark::DoNotOptimize(table.intern(name).valueOr(0));
}

const Reference& filledReference()
{
    // Filled on the first call and then shared, so later find rounds do lookups alone.
    static const Reference map = [] {
        Reference out;
        for (const std::string& name : sampleNames()) referenceIntern(out, name);
        return out;
    }();
    return map;
}

const qm::names::NameTable& filledTable()
{
    static qm::names::NameTable table;
    // The initializer of this static is what fills the table, in place and once; the flag's value
    // is not used.
    static const bool filled = [] {
        for (const std::string& name : sampleNames()) (void)table.intern(name);
        return true;
    }();
    (void)filled;
    return table;
}

void findAllReference()
{
    // One scratch string serves the whole round, so its allocations are not repeated for each
    // name.
    std::string scratch;
    for (const std::string& name : sampleNames()) benchmark::DoNotOptimize(referenceFind(filledReference(), name, scratch));
}

void findAllTable()
{
    for (const std::string& name : sampleNames()) benchmark::DoNotOptimize(filledTable().find(name));
}

template <void (*Round)()>
void runRounds(benchmark::State& state)
{
    for (auto _ : state) Round();
    // A round handles every sample name once, so items per second means names per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sampleNames().size()));
}

// Runs the table's round and reports its time over the reference's.
template <void (*Round)(), void (*ReferenceRound)()>
void runAgainstReference(benchmark::State& state)
{
    // Each pair of rounds has its own static, measured once however often the library calls this
    // function, and before the clock below starts.
    static const double reference = qm::bench::secondsPerRound(ReferenceRound);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) Round();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * sampleNames().size()));
    // Below 1 the table is faster: 100 rounds in 0.02 s are 0.0002 s each, and against a reference
    // of 0.0004 s that gives 0.5.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_unordered_map"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

BENCHMARK(runRounds<internAllReference>)->Name("BM_UnorderedMapIntern")->Unit(benchmark::kMicrosecond);
BENCHMARK(runAgainstReference<internAllTable, internAllReference>)->Name("BM_NamesIntern")->Unit(benchmark::kMicrosecond);
BENCHMARK(runRounds<findAllReference>)->Name("BM_UnorderedMapFind")->Unit(benchmark::kMicrosecond);
BENCHMARK(runAgainstReference<findAllTable, findAllReference>)->Name("BM_NamesFind")->Unit(benchmark::kMicrosecond);

} // namespace
