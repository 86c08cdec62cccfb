// Loading generated projects of 500, 5,000 and 20,000 rows, projects of
// 200 to 3,200 AI profiles with game blocks and interface rows, and a
// project of 1,000 WeaponFx and 200 FighterFx rows with every part kind and
// flights, beside parsing the same text (derivation, reading, storage and
// publication should cost no more than the parse),
// and tunable reads beside a plain std::unordered_map find (goal: within
// 1.5x, with no allocation).
#include "bench_rounds.h"
#include "counting_new.h"
#include "fixtures/counting_resource.h"
#include "fixtures/rule_rows.h"
#include "platform/log.h"
#include "rules/loading/loader.h"
#include "rules/loading/row_store.h"
#include "rules/tunables/setting_tables.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory_resource>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>


namespace {

const std::string& projectText(uint32_t rows)
{
    static std::map<uint32_t, std::string> texts;
    auto [entry, fresh] = texts.try_emplace(rows);
    if (fresh) entry->second = qm::fixtures::ruleProjectSource(rows, 16);
    return entry->second;
}

void BM_ParseProject(benchmark::State& state)
{
    const std::string& text = projectText(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource arena;
        qm::ParseDiagnostic diagnostic;
        benchmark::DoNotOptimize(qm::parseModule(arena, text, "p.qms", diagnostic).ok());
    }
}
BENCHMARK(BM_ParseProject)->Apply(qm::bench::sizes<500, 5000, 20000>)->Unit(benchmark::kMillisecond);

// Whole loads (parse, derivation, storage, publication) of one text, each
// beside a parse of the same text in the same round, so that a busy machine
// slows both sides alike; the counter is the part past the parse, as a
// multiple of the parse.
void loadBesideParse(benchmark::State& state, const std::string& text)
{
    const qm::rules::Source source{"p.qms", text};
    qm::log::setLevel(0);
    qm::rules::RulesState rules;
    std::chrono::duration<double> loading{};
    std::chrono::duration<double> parsing{};
    for (auto _ : state) {
        {
            const auto start = std::chrono::steady_clock::now();
            std::pmr::monotonic_buffer_resource arena;
            qm::ParseDiagnostic diagnostic;
            benchmark::DoNotOptimize(qm::parseModule(arena, text, "p.qms", diagnostic).ok());
            parsing += std::chrono::steady_clock::now() - start;
        }
        rules.resetToClassic();
        rules.setProjectRules(true);
        const auto start = std::chrono::steady_clock::now();
        if (!qm::rules::load(rules, std::span(&source, 1)).ok()) state.SkipWithError("load failed");
        loading += std::chrono::steady_clock::now() - start;
    }
    state.counters["x_store_publish_over_parse"] = (loading.count() - parsing.count()) / parsing.count();
    state.counters["parse_ms"] = parsing.count() * 1e3 / static_cast<double>(state.iterations());
    state.counters["load_ms"] = loading.count() * 1e3 / static_cast<double>(state.iterations());
}

void BM_LoadProject(benchmark::State& state)
{
    const uint32_t rows = static_cast<uint32_t>(state.range(0));
    loadBesideParse(state, projectText(rows));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadProject)->Apply(qm::bench::sizes<500, 5000, 20000>)->Unit(benchmark::kMillisecond);

// Game blocks, AI profiles in chains of sixteen bases with a fighter naming
// each, and interface, media and scene rows: the rows blocks derive.
const std::string& blockProjectText(uint32_t profiles)
{
    static std::map<uint32_t, std::string> texts;
    auto [entry, fresh] = texts.try_emplace(profiles);
    if (fresh) entry->second = qm::fixtures::blockRowProject(profiles / 10, profiles, 16, 16);
    return entry->second;
}

void BM_LoadBlockRows(benchmark::State& state)
{
    const uint32_t profiles = static_cast<uint32_t>(state.range(0));
    loadBesideParse(state, blockProjectText(profiles));
    state.counters["profiles"] = profiles;
}
BENCHMARK(BM_LoadBlockRows)->Apply(qm::bench::sizes<200, 800, 3200>)->Unit(benchmark::kMillisecond);

// Effect rows: 1,000 WeaponFx rows with flights and 200 FighterFx rows, every
// part kind and placement in lists of 3 to 12 items.
const std::string& effectProjectText()
{
    static const std::string text = qm::fixtures::effectRowProject(1000, 200, 16);
    return text;
}

void BM_LoadEffectRows(benchmark::State& state)
{
    loadBesideParse(state, effectProjectText());
    state.counters["rows"] = 1200;
}
BENCHMARK(BM_LoadEffectRows)->Unit(benchmark::kMillisecond);

// An arena whose memory stays mapped between rounds: one buffer, touched
// once, released (not freed) at the start of each round. A text of
// megabytes makes a parse tree of tens: in a fresh arena each round would
// time the first touch of its pages more than the work.
class WarmArena {
public:
    explicit WarmArena(size_t bytes) : buffer_(bytes), arena_(buffer_.data(), buffer_.size()) {}

    std::pmr::memory_resource& fresh()
    {
        arena_.release();
        return arena_;
    }

private:
    std::vector<std::byte> buffer_;
    std::pmr::monotonic_buffer_resource arena_;
};

qm::Module* parseInto(std::pmr::memory_resource& arena, const std::string& text)
{
    qm::ParseDiagnostic diagnostic;
    qm::Result<qm::Module*> parsed = qm::parseModule(arena, text, "p.qms", diagnostic);
    return parsed ? *parsed : nullptr;
}

// Stores every module-level row call; false when one is refused.
bool storeRows(std::pmr::memory_resource& arena, const qm::Module& module)
{
    qm::rows::RowStore store(arena);
    for (const qm::Expr* call : module.decls[0].calls) {
        qm::rows::ReadContext context{arena};
        if (!store.addStyleRow(call->call, context).ok()) return false;
    }
    return true;
}

// Reading and storing the effect rows beside parsing their text, both in
// warm arenas, each round parsing afresh; the counter is reading and
// storing as a multiple of the parse (goal: at most 1).
void BM_ReadEffectRows(benchmark::State& state)
{
    const std::string& text = effectProjectText();
    size_t treeBytes = 0;
    size_t rowBytes = 0;
    {
        qm::fixtures::CountingResource treeHeap;
        qm::fixtures::CountingResource rowHeap;
        std::pmr::monotonic_buffer_resource treeSizing(&treeHeap);
        std::pmr::monotonic_buffer_resource rowSizing(&rowHeap);
        const qm::Module* module = parseInto(treeSizing, text);
        if (module == nullptr || !storeRows(rowSizing, *module)) return state.SkipWithError("the rows do not load");
        treeBytes = treeHeap.outstanding;
        rowBytes = rowHeap.outstanding;
    }
    WarmArena trees(treeBytes);
    WarmArena rows(rowBytes);
    std::chrono::duration<double> parsing{};
    std::chrono::duration<double> storing{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const qm::Module* module = parseInto(trees.fresh(), text);
        const auto parsed = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(storeRows(rows.fresh(), *module));
        storing += std::chrono::steady_clock::now() - parsed;
        parsing += parsed - start;
    }
    state.counters["x_read_store_over_parse"] = storing.count() / parsing.count();
    state.counters["parse_ms"] = parsing.count() * 1e3 / static_cast<double>(state.iterations());
    state.counters["read_store_ms"] = storing.count() * 1e3 / static_cast<double>(state.iterations());
    state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadEffectRows)->Unit(benchmark::kMillisecond);

struct Entry {
    uint32_t payload = 0;
    uint8_t kind = 0;
};

std::vector<std::string_view> settingNames()
{
    std::vector<std::string_view> names;
    for (const qm::tunables::SettingDefault& setting : qm::tunables::settingDefaults()) names.push_back(setting.name);
    return names;
}

double mapSecondsPerRead()
{
    static const double seconds = [] {
        const std::vector<std::string_view> names = settingNames();
        std::unordered_map<std::string_view, Entry> map;
        for (const std::string_view name : names) map.emplace(name, Entry{1, 0});
        constexpr int kRounds = 20000;
        uint64_t sum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const std::string_view name : names) {
                const auto found = map.find(name);
                sum += found == map.end() ? 0 : found->second.payload;
            }
        benchmark::DoNotOptimize(sum);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / (kRounds * static_cast<double>(names.size()));
    }();
    return seconds;
}

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<std::string_view> names = settingNames();
    std::unordered_map<std::string_view, Entry> map;
    for (const std::string_view name : names) map.emplace(name, Entry{1, 0});
    for (auto _ : state)
        for (const std::string_view name : names) {
            const auto found = map.find(name);
            benchmark::DoNotOptimize(found == map.end() ? 0 : found->second.payload);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_UnorderedMapFind);

void BM_TunableRead(benchmark::State& state)
{
    const std::vector<std::string_view> names = settingNames();
    qm::tunables::TunableTable table;
    for (const std::string_view name : names)
        if (!table.put(name, qm::tunables::Value::ofInt(1)).ok()) state.SkipWithError("put failed");
    const double reference = mapSecondsPerRead();
    const uint64_t allocationsBefore = qm::bench::heapAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const std::string_view name : names) benchmark::DoNotOptimize(qm::tunables::readIntLow32(table, name, 0));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double reads = static_cast<double>(state.iterations()) * static_cast<double>(names.size());
    state.counters["x_unordered_map"] = spent.count() / reads / reference;
    state.counters["allocations"] = static_cast<double>(qm::bench::heapAllocations.load() - allocationsBefore);
    state.SetItemsProcessed(static_cast<int64_t>(reads));
}
BENCHMARK(BM_TunableRead);

} // namespace
