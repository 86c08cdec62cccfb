// The template expansion of a generated project's 1,000 WeaponFx and 200
// FighterFx rows (every part kind, code words among them, and flights)
// beside copying the part arrays it writes (the lists with a code part, as
// the expansion leaves them) into a fresh arena. Goal: the expansion within
// 2x of the copy.
#include "fixtures/rule_rows.h"
#include "rules/loading/effect_templates.h"
#include "rules/loading/row_store.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

using qm::rows::EffectPart;
using qm::rows::EffectParts;
using qm::rows::FighterFxRow;
using qm::rows::WeaponFxRow;

// The project's rows as stored (code parts unexpanded), and their lists as
// the expansion leaves them.
struct EffectRows {
    EffectRows()
    {
        qm::ParseDiagnostic diagnostic;
        qm::Result<qm::Module*> module = qm::parseModule(arena, source, "fx.qms", diagnostic);
        if (!module) return;
        for (const qm::Decl& decl : (*module)->decls)
            for (const qm::Expr* call : decl.calls) {
                qm::rows::ReadContext context{arena};
                (void)store.addStyleRow(call->call, context);
            }
        for (const WeaponFxRow& row : store.styleRows<WeaponFxRow>()) {
            const qm::Result<WeaponFxRow> done = qm::rules::expandWeaponFxRow(row, arena);
            if (!done) continue;
            keepRebuilt(row.pre, done->pre);
            keepRebuilt(row.shot, done->shot);
            keepRebuilt(row.flash, done->flash);
            keepRebuilt(row.hit, done->hit);
        }
        for (const FighterFxRow& row : store.styleRows<FighterFxRow>()) {
            const qm::Result<FighterFxRow> done = qm::rules::expandFighterFxRow(row, arena);
            if (!done) continue;
            keepRebuilt(row.pre, done->pre);
            keepRebuilt(row.hit, done->hit);
            keepRebuilt(row.second, done->second);
        }
    }

    // The lists the expansion writes anew: those with a code part (a list
    // without one is kept as it is).
    void keepRebuilt(EffectParts stored, EffectParts done)
    {
        if (done.data() != stored.data()) expanded.push_back(done);
    }

    const std::string source = qm::fixtures::effectRowProject(1000, 200, 7);  // the rows' texts
    std::pmr::monotonic_buffer_resource arena;
    qm::rows::RowStore store{arena};
    std::vector<EffectParts> expanded;
};

const EffectRows& effectRows()
{
    static const EffectRows rows;
    return rows;
}

void copyLists(const std::vector<EffectParts>& lists, std::pmr::memory_resource& arena)
{
    for (const EffectParts list : lists) {
        if (list.empty()) continue;
        auto* copy = static_cast<EffectPart*>(arena.allocate(list.size_bytes(), alignof(EffectPart)));
        std::copy(list.begin(), list.end(), copy);
        benchmark::DoNotOptimize(copy);
    }
}

void expandRows(EffectRows& rows, std::pmr::memory_resource& arena)
{
    for (const WeaponFxRow& row : rows.store.styleRows<WeaponFxRow>())
        benchmark::DoNotOptimize(qm::rules::expandWeaponFxRow(row, arena).ok());
    for (const FighterFxRow& row : rows.store.styleRows<FighterFxRow>())
        benchmark::DoNotOptimize(qm::rules::expandFighterFxRow(row, arena).ok());
}

// Both sides in each round, so that a busy machine slows them alike.
void BM_ExpandEffectRows(benchmark::State& state)
{
    auto& rows = const_cast<EffectRows&>(effectRows());
    if (rows.store.styleRows<WeaponFxRow>().size() != 1000) state.SkipWithError("the project did not load");
    size_t parts = 0;
    for (const EffectParts list : rows.expanded) parts += list.size();
    std::chrono::duration<double> copying{};
    std::chrono::duration<double> expanding{};
    for (auto _ : state) {
        {
            std::pmr::monotonic_buffer_resource arena;
            const auto start = std::chrono::steady_clock::now();
            copyLists(rows.expanded, arena);
            copying += std::chrono::steady_clock::now() - start;
        }
        std::pmr::monotonic_buffer_resource arena;
        const auto start = std::chrono::steady_clock::now();
        expandRows(rows, arena);
        expanding += std::chrono::steady_clock::now() - start;
    }
    state.counters["x_expand_over_copy"] = expanding.count() / copying.count();
    state.counters["copy_us"] = copying.count() * 1e6 / static_cast<double>(state.iterations());
    state.counters["expand_us"] = expanding.count() * 1e6 / static_cast<double>(state.iterations());
    state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(BM_ExpandEffectRows)->Unit(benchmark::kMicrosecond);

} // namespace
