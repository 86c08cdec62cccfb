// The row lookups: memo hits of fighterRows and weaponRows for 64 keys beside
// a std::unordered_map<std::string, FighterRows> find of a lower-cased key
// plus a copy of the record (goal: within 3x); misses on classic-size and
// 1,000-row tables; and resetMemo resolving 2,000 entities over 1,000-row
// tables beside the same over 50-row tables (goal: within 2x, no per-row scan).
#include "bench_rounds.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "rules/loading/row_store.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qm::rules::RowKey;

// Supplies the entities that a rules state resolves. entries() hands out a span over table, not a
// copy, so table must stay unchanged once the catalogue has been given to a state.
class BenchCatalogue final : public qm::rules::CatalogueView {
public:
    std::span<const qm::rules::EntityEntry> entries() const override { return table; }
    std::vector<qm::rules::EntityEntry> table;
    // Holds the text of the entity names, so that the entries in table have strings that live as
    // long as the catalogue.
    std::vector<std::string> names;
};

std::string rowName(uint32_t i) { return "Name" + std::to_string(i); }

// `rows` rows of every kind the four records read: a quarter keyed by id,
// the rest by name.
std::string tableSource(uint32_t rows)
{
    std::string out;
    for (uint32_t i = 0; i < rows; ++i) {
        // Row 3 gets the bare number 1003 as its key, row 4 the quoted name "Name4". The ids start
        // at 1000 as the catalogue's do, so entity 3 can match row 3 by id.
        const std::string key = i % 4 == 3 ? std::to_string(1000 + i) : "\"" + rowName(i) + "\"";
        // Cycles through 0 to 89, so row 95 carries 5 and the values stay small however large the
        // table is.
        const std::string n = std::to_string(i % 90);
        out += "HealBonus(healer = " + key + ", pct = " + n + ");\n";
        out += "IdleChatter(hero = " + key + ", dialog = \"d\");\n";
        out += "HiddenWeapons(hero = " + key + ", weapons = [1, 2]);\n";
        out += "MonsterAttack(fighter = " + key + ", anim = \"a\", hit_delay = 1);\n";
        out += "WdelayHero(hero = " + key + ");\n";
        out += "Resist(fighter = " + key + ", armor = " + n + ");\n";
        out += "KillIcon(fighter = " + key + ", icon = \"i\");\n";
        out += "FxAs(weapon = " + key + ", as = " + n + ");\n";
        out += "WeaponSound(weapon = " + key + ", sound = \"s\");\n";
        out += "SkillIcon(weapon = " + key + ", icon = \"i\");\n";
        out += "WeaponFlags(weapon = " + key + ", shock = 1);\n";
        out += "Medicine(item = " + key + ", kind = wake);\n";
    }
    return out;
}

// Published tables of `rows` rows a kind, with a catalogue of `entities` entries.
struct Published {
    // Each index writes twelve rows, one of each kind, so 1,000 rows a kind make a text of 12,000
    // calls, all in the module's first declaration.
    Published(uint32_t rows, uint32_t entities)
    {
        text = tableSource(rows);
        qm::ParseDiagnostic diagnostic;
        qm::Module* module = *qm::parseModule(arena, text, "bench.qms", diagnostic);
        store = std::make_unique<qm::rows::RowStore>(arena);
        for (qm::Expr* call : module->decls[0].calls) {
            qm::rows::ReadContext context{arena};
            (void)store->addLookupRow(call->call, context);
        }
        // Names repeat after twice the row count plus one, so some entities have no row by name.
        // With 50 rows, 2,000 entities share 101 names; with 1,000 rows, all 2,000 names differ.
        // All names are pushed before the first entry is built, because growth of the vector moves
        // the strings and would break a view of one.
        for (uint32_t i = 0; i < entities; ++i) catalogue.names.push_back(rowName(i % (rows * 2 + 1)));
        for (uint32_t i = 0; i < entities; ++i)
            catalogue.table.push_back({catalogue.names[i], "", 1000 + i, static_cast<qm::rules::EntityEntry::Kind>(i % 4)});
        state.setCatalogue(catalogue);
        state.setProjectRules(true);
        (void)state.publishLookup(store->lookupTables());
    }

    // Members are destroyed in reverse order: the state goes first, then the catalogue and the
    // store it was given, and the arena the store was built on last. Keep the arena on top.
    std::pmr::monotonic_buffer_resource arena;
    std::string text;
    std::unique_ptr<qm::rows::RowStore> store;
    BenchCatalogue catalogue;
    qm::rules::RulesState state;
};

// Even indexes give "NAME0", odd ones "Name1", while the tables spell every name "Name", so half
// the keys match only when case is ignored. Of 64 keys against 52 rows, 39 have a row by name; the
// others fall on rows keyed by id or past the end.
std::vector<std::string> keyNames(uint32_t count)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(i % 2 ? rowName(i) : "NAME" + std::to_string(i));
    return names;
}

// Measured on the first call and kept, so every ratio in a run divides by the same reference.
double mapSecondsPerFind()
{
    static const double seconds = [] {
        const std::vector<std::string> names = keyNames(64);
        std::unordered_map<std::string, qm::rules::FighterRows> map;
        for (const std::string& name : names) {
            qm::rules::FighterRows record;
            record.key = {"", name, 7};
            map.emplace(qm::text::toLower(name), record);
        }
        size_t i = 0;
        return qm::bench::secondsPerRound(
            [&] {
                // Lower-casing is part of the timed work. The map was filled with the same 64
                // names lower-cased, so each find succeeds and the result needs no check against
                // end().
                const auto found = map.find(qm::text::toLower(names[i++ % 64]));
                const qm::rules::FighterRows copy = found->second;
                benchmark::DoNotOptimize(copy);
            },
            200000);
    }();
    return seconds;
}

void BM_MapFindAndCopy(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(mapSecondsPerFind());
    state.counters["ns_per_find"] = mapSecondsPerFind() * 1e9;
}
// One iteration is enough: the measuring happens once, and a further call would time only the
// return of the stored value. The result is the counter, not the reported time.
BENCHMARK(BM_MapFindAndCopy)->Iterations(1);

template <class Lookup>
void memoHits(benchmark::State& state, Lookup lookup)
{
    Published published(static_cast<uint32_t>(state.range(0)), 0);
    const std::vector<std::string> names = keyNames(64);
    // Looks up each key once before the clock starts, so that the timed loop meets only keys
    // already seen.
    for (const std::string& name : names) benchmark::DoNotOptimize(lookup(published.state, RowKey{"", name, 7}));
    size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(published.state, RowKey{"", names[i], 7}));
        i = (i + 1) % names.size();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // The map reference is taken after the time spent is fixed, so measuring it on first use does
    // not count against the lookup.
    state.counters["x_over_map"] = spent.count() / static_cast<double>(state.iterations()) / mapSecondsPerFind();
}

void BM_FighterRowsHit(benchmark::State& state) { memoHits(state, qm::rules::fighterRows); }
void BM_WeaponRowsHit(benchmark::State& state) { memoHits(state, qm::rules::weaponRows); }
BENCHMARK(BM_FighterRowsHit)->Arg(52);
BENCHMARK(BM_WeaponRowsHit)->Arg(52);

// Every key new: one record computed per lookup.
template <class Lookup>
void misses(benchmark::State& state, Lookup lookup)
{
    Published published(static_cast<uint32_t>(state.range(0)), 0);
    const std::vector<std::string> names = keyNames(256);
    benchmark::DoNotOptimize(lookup(published.state, RowKey{}));  // the memo's first generation, built once
    uint32_t id = 0;
    for (auto _ : state) {
        // The memo is reset every 65,536 lookups, with the timer paused, so that records of past
        // keys do not pile up without limit and the reset stays out of the result.
        if (++id % 65536 == 0) {
            state.PauseTiming();
            published.state.resetMemo();
            state.ResumeTiming();
        }
        // The id makes the key new even when the name comes round again: lookups 1 and 257 share a
        // name but differ in id.
        benchmark::DoNotOptimize(lookup(published.state, RowKey{"soldier", names[id % 256], id}));
    }
}

void BM_FighterRowsMiss(benchmark::State& state) { misses(state, qm::rules::fighterRows); }
void BM_WeaponRowsMiss(benchmark::State& state) { misses(state, qm::rules::weaponRows); }
BENCHMARK(BM_FighterRowsMiss)->Arg(35)->Arg(52)->Arg(1000);
BENCHMARK(BM_WeaponRowsMiss)->Arg(35)->Arg(52)->Arg(1000);

// Mean time of one reset, measured once per row count; building the tables is left out of it.
double resetSeconds(uint32_t rows)
{
    static std::map<uint32_t, double> seconds;
    auto [entry, fresh] = seconds.try_emplace(rows);
    if (fresh) {
        Published published(rows, 2000);
        published.state.resetMemo();  // the names of the tables are indexed once per rules version
        constexpr int kRounds = 50;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) published.state.resetMemo();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        entry->second = spent.count() / kRounds;
    }
    return entry->second;
}

// resetMemo over 2,000 entities; the counter is the time over the 50-row tables' time.
void BM_ResetMemo(benchmark::State& state)
{
    const uint32_t rows = static_cast<uint32_t>(state.range(0));
    Published published(rows, 2000);
    published.state.resetMemo();
    for (auto _ : state) published.state.resetMemo();
    // Both times come from resetSeconds, not from the loop above. For 50 rows the same stored
    // value is divided by itself, so the counter is exactly 1.
    state.counters["x_over_50_rows"] = resetSeconds(rows) / resetSeconds(50);
}
BENCHMARK(BM_ResetMemo)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
