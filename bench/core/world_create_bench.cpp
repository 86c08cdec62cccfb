// World creation of two large levels, each beside the part of it that cannot
// be avoided: a project level of 500 objects that derive through three-level
// archetype chains with two components each, beside parsing and checking its
// source alone (goal: at most 2x); and a classic level of 500 class files,
// beside parsing those files alone with the classic parser (goal: at most
// 3x). Both report their milliseconds as a share of the 33 ms world tick.
#include "classic/classes/parser.h"
#include "classic/classes/shared_files.h"
#include "core/schema/kind_field.h"
#include "core/creation/shared_modules.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/creation/world_memory.h"
#include "fixtures/classic_objects.h"
#include "fixtures/memory_game_data.h"
#include "fixtures/project_levels.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"
#include "script/checker/checker_passes.h"
#include "script/traits/foundation.h"
#include "script/runtime/native.h"
#include "script/front/parser.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr uint32_t kCreatedObjects = 500;
constexpr uint32_t kChains = 50;
constexpr double kTickMs = 1000.0 / 30.0;

// A level and the maker of its Worlds, held in memory.
struct CreatedLevel {
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    WorldMaker maker;
    // Kept across the rounds, as the world host keeps them.
    WorldMemory memory;
    SharedModules modules;
    classic::SharedFiles sharedFiles;

    CreatedLevel()
    {
        maker.worldAllocator = &memory;
        maker.modules = &modules;
        log::setLevel(0);
        maker.rules = &rules;
        maker.builder = &builder;
        maker.layers = level::worldLayers(&sharedFiles);
    }

    // True when a whole World was made (and released again). What the
    // provider records of each creation is dropped, so that its records do
    // not grow across rounds and their copying is not measured.
    bool createOnce()
    {
        level.asked.clear();
        level.levels.clear();
        const Result<World*> made = world::create(maker, "bench", {});
        if (!made) return false;
        world::destroy(*made);
        return true;
    }
};

// ---- the project level

const std::string& projectSource()
{
    static const std::string source = fixtures::archetypeLevelProject("bench", kCreatedObjects, kChains);
    return source;
}

struct ProjectLevel : CreatedLevel {
    ProjectLevel()
    {
        rules.setProjectRules(true);
        rules.setScripts({{"bench.qms", projectSource()}});
        level.levelBlockKey = "level bench";
    }
};

// The reference: the source parsed and put through both checker phases with
// the hooks a World checks with, in an arena of its own.
bool parseAndCheck()
{
    std::pmr::monotonic_buffer_resource arena;
    Runtime runtime(arena);
    ParseDiagnostic diagnostic;
    const Result<Module*> parsed = parseModule(arena, projectSource(), "bench.qms", diagnostic);
    if (!parsed) return false;
    auto owned = std::make_unique<Checker>();
    Checker& checker = *owned;
    runtime.checker = std::move(owned);
    const checker::PhaseInput input{checker, arena, runtime.loadError, foundation::longText()};
    if (checker::registerPhase(input, **parsed) != Error::None) return false;
    CheckHooks hooks;
    hooks.context = &runtime;
    hooks.nativeLookup = [](void* context, std::string_view name) {
        return natives::lookupByName(*static_cast<Runtime*>(context), name);
    };
    hooks.abilities = traits::abilities();
    natives::installKindField(hooks, true);
    return checker::checkPhase(input, hooks) == Error::None && checker.modules.size() == 2;
}

// ---- the classic level

const std::vector<fixtures::ClassScript>& classicFiles()
{
    static const std::vector<fixtures::ClassScript> files = fixtures::largeClassicLevel("bench", kCreatedObjects);
    return files;
}

struct ClassicLevel : CreatedLevel {
    ClassicLevel()
    {
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts())
            level.scripts.emplace(base.name, base.text);
        for (const fixtures::ClassScript& file : classicFiles()) {
            level.entries.push_back(file.name);
            level.scripts.emplace(file.name, file.text);
        }
    }
};

// The reference: each of the level's class files parsed alone.
bool parseClassicFiles()
{
    std::pmr::monotonic_buffer_resource arena;
    for (const fixtures::ClassScript& file : classicFiles()) {
        ScriptError diagnostic;
        if (!classic::parseText(arena, file.text, diagnostic)) return false;
    }
    return true;
}

template <class Level, class Reference>
void measureCreation(benchmark::State& state, Reference reference, const char* ratioName)
{
    Level level;
    if (!level.createOnce()) {
        state.SkipWithError("the level's World is not made");
        return;
    }
    if (!reference()) {
        state.SkipWithError("the reference fails");
        return;
    }
    const double referenceRound = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(reference()); }, 10);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(level.createOnce());
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() == 0) return;
    const double round = spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kCreatedObjects);
    if (referenceRound > 0.0) state.counters[ratioName] = round / referenceRound;
    state.counters["of_tick"] = round * 1000.0 / kTickMs;
}

void BM_ProjectParseAndCheck(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(parseAndCheck());
}

void BM_ProjectLevelCreate(benchmark::State& state)
{
    measureCreation<ProjectLevel>(state, parseAndCheck, "x_parse_and_check");
}

void BM_ClassicFilesParse(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(parseClassicFiles());
}

void BM_ClassicLevelCreate(benchmark::State& state)
{
    measureCreation<ClassicLevel>(state, parseClassicFiles, "x_classic_parse");
}

BENCHMARK(BM_ProjectParseAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLevelCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassicFilesParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassicLevelCreate)->Unit(benchmark::kMillisecond);

} // namespace
