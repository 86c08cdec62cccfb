// Both checker phases over a generated project of 500 modules: a 20-level
// diamond of traits that every component takes, 5,000 data blocks each with an
// import line and an attachment, functions, struct constructions, enums and
// native calls; beside the parse of the same sources, which every world
// set-up pays before the check. Then calls the checker bound (script
// functions, natives with a named argument) run by the interpreter, beside
// the same programs in Lua 5.4.
#include "lua_reference.h"
#include "../../tests/script/checker/check_harness.h"
#include "platform/text.h"
#include "script/checker/checker.h"
#include "script/checker/checker_passes.h"
#include "script/traits/foundation.h"
#include "script/front/parser.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

constexpr int kModuleCount = 500;
constexpr int kDiamondLevels = 20;
constexpr int kBlocksPerModule = 10;

struct Project {
    std::vector<std::string> names;
    std::vector<std::string> texts;
};

// Level i of the diamond has the traits Li and Ri, each with both traits of
// level i + 1 as supertraits; the deepest level gives the default body.
std::string diamondModule()
{
    using qm::text::cat;
    std::string text = "module shapes {\n";
    for (int level = kDiamondLevels - 1; level >= 0; --level) {
        const bool deepest = level + 1 == kDiamondLevels;
        const std::string parents = deepest ? std::string() : cat(" : L", level + 1, ", R", level + 1);
        text += cat("trait L", level, parents, " {\n    param speed", level, " = ", level, ";\n",
                    deepest ? "    fn act(n) { return n; }\n" : "", "}\n");
        text += cat("trait R", level, parents, " {\n", deepest ? "    fn act(n);\n" : "", "}\n");
    }
    text += "}\n";
    return text;
}

std::string projectModule(int index)
{
    using qm::text::cat;
    const int i = index;
    std::string text = cat("module game::m", i, " {\n",
                           "use shapes;\n",
                           "enum Mood", i, " { calm, angry }\n",
                           "struct Spot", i, " { int x; int y = 0; }\n",
                           "fn helper", i, "(a, b = 1) { return a + b; }\n",
                           "component Walker", i, " for fighter : L0, R0 {\n",
                           "    param Mood", i, " mood = Mood", i, "::calm;\n",
                           "    fn act(n) { return super.act(n) + helper", i, "(n, b = 2); }\n",
                           "    fn OnTurnStart(side, turn) {\n",
                           "        if (mood == Mood", i, "::angry) { fighter::Damage(\"x\", 1, kind = \"fire\"); }\n",
                           "        var s = Spot", i, "(x = 1);\n",
                           "        return host is Monitor;\n",
                           "    }\n",
                           "}\n");
    for (int block = 0; block < kBlocksPerModule; ++block) {
        // The first block of a module imports the first of the module before
        // (the first module's, the last module's); the others their neighbour.
        const int previous = index == 0 ? kModuleCount - 1 : index - 1;
        const std::string base = block == 0 ? cat("game::m", previous, "::unit0") : cat("unit", block - 1);
        text += cat("fighter unit", block, " {\n    import ", base, ";\n    hp = ", block, ";\n    title = \"u", block,
                    "\";\n    attach Walker", i, "(mood = calm);\n}\n");
    }
    text += "}\n";
    return text;
}

const Project& project()
{
    static const Project generated = [] {
        Project made;
        for (int index = 0; index < kModuleCount; ++index) {
            made.names.push_back(qm::text::cat("m", index, ".qms"));
            made.texts.push_back(index == 0 ? diamondModule() : std::string());
            made.texts.back() += projectModule(index);
        }
        return made;
    }();
    return generated;
}

qm::FieldInfo benchBlockField(void*, std::string_view kind, std::string_view field)
{
    qm::FieldInfo info;
    if (kind != "fighter") return info;
    info.code = qm::FieldInfo::NoSuchField;
    if (field == "hp" || field == "title" || field == "same_as") {
        info.code = qm::FieldInfo::EngineField;
        info.label = field;
        info.valueKind = field == "hp" ? qm::TypeKind::Int : field == "title" ? qm::TypeKind::String : qm::TypeKind::Other;
        if (field == "same_as") {
            info.freeForm = true;
            info.validator = [](const qm::Expr&) -> std::optional<std::string_view> { return std::nullopt; };
        }
    }
    return info;
}

// One world's worth: the parsed modules in its arena, then the two phases.
struct World {
    std::pmr::monotonic_buffer_resource arena;
    std::unique_ptr<qm::Runtime> runtime = std::make_unique<qm::Runtime>(arena);
    std::vector<qm::Module*> modules;

    World(std::byte* buffer, size_t size) : arena(buffer, size) {}

    bool parse()
    {
        const Project& sources = project();
        for (size_t i = 0; i < sources.texts.size(); ++i) {
            qm::ParseDiagnostic diagnostic;
            qm::Result<qm::Module*> parsed = qm::parseModule(arena, sources.texts[i], sources.names[i], diagnostic);
            if (!parsed) return false;
            modules.push_back(*parsed);
        }
        return true;
    }

    // The number of modules that stay, or -1 when the set-up fails.
    int check()
    {
        auto owned = std::make_unique<qm::Checker>();
        qm::Checker& checker = *owned;
        runtime->checker = std::move(owned);
        qm::NativeDescriptor damage;
        damage.signature = "int(string who, int amount, ?string kind, ?string from)";
        damage.scriptName = "fighter::Damage";
        (void)runtime->registerNative("Damage", nullptr, nullptr, damage);
        const qm::checker::PhaseInput input{checker, arena, runtime->loadError, qm::foundation::longText()};
        for (qm::Module* module : modules)
            if (qm::checker::registerPhase(input, *module) != qm::Error::None) return -1;
        qm::CheckHooks hooks;
        hooks.context = runtime.get();
        hooks.nativeLookup = [](void* context, std::string_view name) {
            return qm::natives::lookupByName(*static_cast<qm::Runtime*>(context), name);
        };
        hooks.blockFieldInfo = benchBlockField;
        hooks.abilities = qm::traits::abilities();
        if (qm::checker::checkPhase(input, hooks) != qm::Error::None) return -1;
        return static_cast<int>(checker.modules.size()) - 1;  // the foundation is no project module
    }
};

std::vector<std::byte>& buffer()
{
    static std::vector<std::byte> storage(size_t{256} << 20);
    return storage;
}

double parseSeconds()
{
    static const double seconds = [] {
        constexpr int kRounds = 5;
        {
            World warm(buffer().data(), buffer().size());  // generates the project, touches the buffer
            benchmark::DoNotOptimize(warm.parse());
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            World world(buffer().data(), buffer().size());
            benchmark::DoNotOptimize(world.parse());
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return seconds;
}

void BM_ParseProject(benchmark::State& state)
{
    parseSeconds();  // the project is generated before the timed loop starts
    for (auto _ : state) {
        World world(buffer().data(), buffer().size());
        if (!world.parse()) {
            state.SkipWithError("the project does not parse");
            return;
        }
        benchmark::DoNotOptimize(world.modules.data());
    }
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

void BM_CheckProject(benchmark::State& state)
{
    qm::traits::load();
    qm::traits::resolveBits();
    parseSeconds();  // the reference is measured before the timed loop starts
    double spent = 0.0;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(buffer().data(), buffer().size());
        if (!world->parse()) {
            state.SkipWithError("the project does not parse");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        kept = world->check();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    if (kept != kModuleCount) state.SkipWithError(qm::text::cat("modules kept: ", kept).c_str());
    state.counters["modules"] = kept;
    if (state.iterations() > 0 && parseSeconds() > 0.0)
        state.counters["x_parse"] = spent / static_cast<double>(state.iterations()) / parseSeconds();
}
BENCHMARK(BM_CheckProject)->Unit(benchmark::kMillisecond);

// ---- calls the checker bound, run by the interpreter beside Lua 5.4

struct CallProgram {
    const char* name;
    const char* script;  // a project whose component Bench has run()
    const char* lua;     // a chunk that defines run()
    double operations;   // calls in one run
};

const CallProgram kFunctionCalls = {
    "fib27_function",
    "fn fib(n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }\n"
    "component Bench for fighter {\n    fn run() { return fib(27); }\n}\n",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function run() return fib(27) end\n",
    635621,
};

const CallProgram kNativeCalls = {
    "native_named_1M",
    "component Bench for fighter {\n"
    "    fn run() { var s = 0; for i in 0..1000000 { s = s + Note(\"x\", level = i); } return s; }\n"
    "}\n",
    "local function note(text, level) return 2 end\n"
    "function run() local s = 0 for i = 0, 999999 do s = s + note('x', i) end return s end\n",
    1000000,
};

// The native the programs call: answers 2, as the Lua stand-in does.
void note(qm::NativeResult& result, void*, qm::Runtime&, qm::Object*, const qm::Value*, uint32_t)
{
    result.value = qm::Value::ofInt(2);
}

void runChecked(benchmark::State& state, const CallProgram& program)
{
    qm::testing::CheckHarness harness;
    qm::NativeDescriptor descriptor;
    descriptor.signature = "int(string text, ?int level, ?int times)";
    (void)harness.runtime.registerNative("Note", nullptr, note, descriptor);
    {
        qm::log::Capture quiet;
        if (harness.run({{"bench.qms", program.script}}) != "modules: bench.qms") {
            state.SkipWithError("the project does not check");
            return;
        }
    }
    qm::Runtime& runtime = harness.runtime;
    const qm::ComponentDecl& bench = *harness.module("bench.qms")->decls[0].components[0];
    qm::Class* hostClass = *runtime.makeClass("hero", nullptr);
    qm::Object* host = *qm::Object::make(runtime.worldArena(), "hero", hostClass);
    qm::Class* benchClass = *runtime.makeClass("Bench", nullptr);
    benchClass->componentDecl = &bench;
    qm::Object* component = *qm::Object::make(runtime.worldArena(), "Bench", benchClass);
    (void)host->attach(runtime.worldArena(), *component);
    const qm::FnDecl* run = bench.fns[0];
    qm::bench::timeBesideLua(state, program.lua, program.operations, [&] {
        qm::Value result;
        const qm::Error error = runtime.runBody(component, *run, {}, {}, result);
        benchmark::DoNotOptimize(result);
        runtime.stringArena.release();
        return error == qm::Error::None;
    });
}

void BM_CheckedFunctionCalls(benchmark::State& state) { runChecked(state, kFunctionCalls); }
BENCHMARK(BM_CheckedFunctionCalls)->Unit(benchmark::kMillisecond);

void BM_CheckedNativeCalls(benchmark::State& state) { runChecked(state, kNativeCalls); }
BENCHMARK(BM_CheckedNativeCalls)->Unit(benchmark::kMillisecond);

} // namespace
