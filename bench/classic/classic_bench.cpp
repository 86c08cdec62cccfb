// The classic layer beside its references: lexing and parsing 1 MB of class
// scripts beside the engine script parser on 1 MB, compiling functions and
// recompiling them after a generation bump, the nameID scan of 2,000 scripts
// (8 MB) beside a memchr line scan, and recursive fib(27) as a classic class
// beside Lua 5.4. Each prints its ratio.
#include "bench_rounds.h"
#include "classic/classes/layer.h"
#include "classic/classes/lexer.h"
#include "classic/data/name_id.h"
#include "classic/classes/parser.h"
#include "lua_reference.h"
#include "script/front/parser.h"
#include "script/runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory_resource>
#include <span>
#include <string>
#include <vector>

namespace {

// Generates script text in memory and times the classic layer on it, from lexing and parsing
// through compiling to running, beside a reference for most of the steps. The sources, the storage
// for the trees and the engine parser's time are function-local statics, built on first use and
// then shared by the benchmarks. Most ratios come from the fastest run seen, kept by hand next to
// the library's own timing. A failed parse, compile or scan marks the benchmark as skipped, so
// that a broken run does not pass for a fast one.
constexpr size_t kMegabyte = 1u << 20;

// One class script: declarations and functions with every form, numbered.
std::string classScript(int n)
{
    // The number goes into the names, so classScript(7) declares hp7, speed7, label7 and act7.
    // Scripts joined into one text therefore do not clash in these; init and the inherit line are
    // the same in each.
    const std::string k = std::to_string(n);
    return "// class " + k + "\n#inherit fighter\nint hp" + k + ";\nfloat speed" + k + ";\nstring label" + k + ";\n"
           "function act" + k + "(int a, float b, string s) {\n"
           "  int n; float x;\n"
           "  n = a * 2 + 1 - -3 / 4;\n"
           "  x = b + .5 + speed" + k + ";\n"
           "  if (n > 3 && a != 2 || !hp" + k + ") { hp" + k + " = hp" + k + " - n; } else if (a <= 0) n = 0;\n"
           "  PlaySound(\"step" + k + ".wav\", n, x);\n"
           "  return n + x;\n"
           "}\n"
           "function init() { hp" + k + " = 10; speed" + k + " = 1.5; label" + k + " = \"name\"; nameID = " + k + "; }\n";
}

std::string classicSource(size_t bytes)
{
    std::string source;
    // Whole scripts are added until the size is reached, so the text ends less than one script
    // above the wanted size. The users divide by the real size, not by the megabyte asked for.
    for (int i = 0; source.size() < bytes; ++i) source += classScript(i);
    return source;
}

// Engine script functions of about the same shape, for the script parser's side.
std::string engineSource(size_t bytes)
{
    std::string source;
    for (int i = 0; source.size() < bytes; ++i) {
        const std::string k = std::to_string(i);
        source += "// fn " + k + "\nfn act" + k + "(a: int, b: float, s: string) {\n"
                  "    var int n = a * 2 + 1 - -3 / 4;\n"
                  "    var float x = b + 0.5 + a;\n"
                  "    if (n > 3 && a != 2 || !b) { n = n - a; } else if (a <= 0) { n = 0; }\n"
                  "    PlaySound(\"step" + k + ".wav\", n, x);\n"
                  "    return n + x;\n"
                  "}\n";
    }
    return source;
}

const std::string& classicMegabyte()
{
    static const std::string text = classicSource(kMegabyte);
    return text;
}

const std::string& engineMegabyte()
{
    static const std::string text = engineSource(kMegabyte);
    return text;
}

double secondsOf(const auto& work, int rounds)
{
    // Starts above any real time, so the first round replaces it. The minimum is kept because
    // other work on the machine can only make a round slower.
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Storage both parsers' trees go into, touched once, so that neither side
// measures the system handing out fresh pages.
std::span<std::byte> treeStorage()
{
    // Filling 256 MB with a value writes to each page, which makes the system supply them here and
    // not during a parse.
    static std::vector<std::byte> storage(std::size_t{256} << 20, std::byte{1});
    return storage;
}

bool parseEngine()
{
    // Each parse starts again at the beginning of the shared storage and overwrites the tree
    // before it. That is fine here because just a bool leaves the function; a tree that is still
    // needed must not be kept in this storage while another parse runs.
    std::pmr::monotonic_buffer_resource arena(treeStorage().data(), treeStorage().size());
    qm::ParseDiagnostic diagnostic;
    return qm::parseModule(arena, engineMegabyte(), "bench.qms", diagnostic).ok();
}

// Seconds per MB of the engine script parser, the goal the classic parser keeps.
double engineParseSeconds()
{
    // The fastest of five parses, divided by the source's size in megabytes. As a static it is
    // measured once, however many benchmarks ask for it.
    static const double seconds = secondsOf([] { benchmark::DoNotOptimize(parseEngine()); }, 5) /
                                  (static_cast<double>(engineMegabyte().size()) / kMegabyte);
    return seconds;
}

void BM_EngineParse(benchmark::State& state)
{
    treeStorage();  // made before the timed loop
    for (auto _ : state)
        if (!parseEngine()) state.SkipWithError("the engine source failed to parse");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * engineMegabyte().size()));
}
BENCHMARK(BM_EngineParse)->Unit(benchmark::kMillisecond);

void BM_ClassicLex(benchmark::State& state)
{
    const std::string& text = classicMegabyte();
    for (auto _ : state) {
        // A lexer is used up by reading to the end, so each pass needs a new one.
        qm::classic::Lexer lexer(text);
        size_t tokens = 0;
        for (;;) {
            const qm::Result<qm::classic::Token> token = lexer.next();
            if (!token) {
                state.SkipWithError("lexer failed");
                return;
            }
            if (token->kind == qm::classic::TokenKind::End) break;
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClassicLex)->Unit(benchmark::kMillisecond);

void BM_ClassicParse(benchmark::State& state)
{
    const std::string& text = classicMegabyte();
    // Taken before the loop, so that its five parses are not timed as part of this benchmark. It
    // also has the tree storage made and touched before the classic parser uses it.
    const double reference = engineParseSeconds();
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::pmr::monotonic_buffer_resource arena(treeStorage().data(), treeStorage().size());
        qm::ScriptError diagnostic;
        if (!qm::classic::parseText(arena, text, diagnostic)) {
            state.SkipWithError("the class scripts failed to parse");
            return;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Both sides are in seconds per megabyte, which evens out the slightly different sizes of the
    // two texts. With 12 ms for 1 MB here and a reference of 10 ms, the counter shows 1.2.
    state.counters["x_engine_parser_per_MB"] = best / (static_cast<double>(text.size()) / kMegabyte) / reference;
}
BENCHMARK(BM_ClassicParse)->Unit(benchmark::kMillisecond);

// A runtime with the classic layer over one in-memory class of 500 functions.
struct CompileBench {
    static constexpr int kFunctions = 500;

    CompileBench()
    {
        for (int i = 0; i < kFunctions; ++i) text += classScript(i);
        text += "\n";
        // The resolver gets this object's address and hands out views of text, so the object must
        // stay where it was built and text must not change after this point. Since text is
        // declared before runtime, it is also destroyed after it.
        runtime.nameResolver.context = this;
        runtime.nameResolver.resolve = [](void* context, std::string_view name) -> std::string_view {
            auto& self = *static_cast<CompileBench*>(context);
            // The generated scripts inherit fighter, so that name needs a source too: a class with
            // one field. Any other name resolves to an empty text.
            return name == "bench.s" ? std::string_view(self.text) : (name == "fighter.s" ? "int hp;\n" : "");
        };
        (void)qm::classic::install(runtime);
        // The layer has to be installed before a classic class can be asked for. On failure cls
        // stays null and methods stays empty.
        cls = runtime.classicClass("bench.s").valueOr(nullptr);
        if (!cls) return;
        // Entries without a method are passed over, so compileAll can dereference what it finds in
        // the list.
        for (const auto& entry : cls->methods.entries())
            if (entry.value) methods.push_back(entry.value);
    }

    bool compileAll()
    {
        // Stops at the first method that fails. With an empty list it returns true without
        // compiling anything, which is why BM_CompileFirst looks at the count before dividing by
        // it.
        for (qm::ClassMethod* method : methods)
            if (!runtime.compileClassic(*method)) return false;
        return true;
    }

    std::string text;
    qm::Runtime runtime;
    qm::Class* cls = nullptr;
    std::vector<qm::ClassMethod*> methods;
};

void BM_CompileFirst(benchmark::State& state)
{
    double best = 1e300;
    size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new runtime and class, because methods that were compiled once
        // would no longer show the cost of a first compile. Building and destroying them happens
        // while the timing is paused.
        auto bench = std::make_unique<CompileBench>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!bench->compileAll()) state.SkipWithError("compile failed");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        count = bench->methods.size();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    // The divisor is the number of methods found in the class, not kFunctions, since each script
    // defines init besides its act function. 2 ms for 1,000 methods would print 2 µs.
    if (count) state.counters["us_per_function"] = best * 1e6 / static_cast<double>(count);
}
// The number of iterations is fixed because the library would choose it from the timed part alone,
// and the paused set-up would then be repeated far more often than its cost allows.
BENCHMARK(BM_CompileFirst)->Unit(benchmark::kMillisecond)->Iterations(qm::bench::rounds(20));

void BM_RecompileAfterGenerationBump(benchmark::State& state)
{
    double first = 1e300;
    double again = 1e300;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<CompileBench>();
        const auto start = std::chrono::steady_clock::now();
        if (!bench->compileAll()) state.SkipWithError("compile failed");
        first = std::min(first, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The first compile, timed above while the library's clock is paused, and the second use
        // the same methods and runtime. This bump is the one change between them, so the ratio
        // compares like with like.
        ++bench->runtime.generation;
        state.ResumeTiming();
        const auto restart = std::chrono::steady_clock::now();
        if (!bench->compileAll()) state.SkipWithError("recompile failed");
        again = std::min(again, std::chrono::duration<double>(std::chrono::steady_clock::now() - restart).count());
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["x_first_compile"] = again / first;
}
BENCHMARK(BM_RecompileAfterGenerationBump)->Unit(benchmark::kMillisecond)->Iterations(qm::bench::rounds(20));

// 2,000 scripts of about 4 KB each, the nameID somewhere in the middle.
const std::vector<std::string>& entityScripts()
{
    static const std::vector<std::string> scripts = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 2000; ++i) {
            std::string text;
            int k = i;
            while (text.size() < 2000) text += classScript(k++);
            text += "/* the id */ nameID = " + std::to_string(1000 + i) + ";\n";
            while (text.size() < 4096) text += classScript(k++);
            out.push_back(std::move(text));
        }
        return out;
    }();
    return scripts;
}

size_t countLines(const std::vector<std::string>& texts)
{
    size_t lines = 0;
    for (const std::string& text : texts) {
        const char* at = text.data();
        const char* const end = at + text.size();
        // After a line break at the very end the remaining length is 0, memchr finds nothing and
        // the loop ends. "a\nb\n" counts 2, and a last line without a break is not counted.
        while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
            ++lines;
            at = static_cast<const char*>(found) + 1;
        }
    }
    return lines;
}

void BM_LineScan(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(countLines(entityScripts()));
}
BENCHMARK(BM_LineScan)->Unit(benchmark::kMillisecond);

void BM_NameIdScan(benchmark::State& state)
{
    // Fetched before the reference is timed, so that building the scripts does not count as
    // scanning them.
    const std::vector<std::string>& scripts = entityScripts();
    const double reference = secondsOf([&] { benchmark::DoNotOptimize(countLines(scripts)); }, 10);
    double best = 1e300;
    size_t bytes = 0;
    for (const std::string& text : scripts) bytes += text.size();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        size_t found = 0;
        for (const std::string& text : scripts) found += qm::classic::scanNameId(text).has_value() ? 1 : 0;
        // Each script has an id, so the count must reach 2,000; a scan that gave up early would
        // otherwise look fast.
        if (found != scripts.size()) state.SkipWithError("an id was missed");
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["x_memchr_line_scan"] = best / reference;
}
BENCHMARK(BM_NameIdScan)->Unit(benchmark::kMillisecond);

void BM_ClassicFib27(benchmark::State& state)
{
    const std::string_view source = "function fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
                                    "function run() { return fib(27); }\n";
    qm::Runtime runtime;
    // The context is the address of the local source, which lives as long as the runtime's use of
    // it here. The cast drops const for the untyped pointer; the resolver just reads through it
    // and gives the same text for any name.
    runtime.nameResolver.context = const_cast<std::string_view*>(&source);
    runtime.nameResolver.resolve = [](void* context, std::string_view) { return *static_cast<std::string_view*>(context); };
    (void)qm::classic::install(runtime);
    qm::Class* cls = runtime.classicClass("fib.s").valueOr(nullptr);
    if (!cls) {
        state.SkipWithError("the class failed");
        return;
    }
    qm::Object* object = qm::Object::make(runtime.worldArena(), "fib", cls).valueOr(nullptr);
    // Interned once ahead of the timing, so that the measured call starts with a ready name id.
    const qm::names::NameId run = *qm::names::intern("run");
    qm::bench::timeBesideLua(state,
                             "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                             "function run() return fib(27) end\n",
                             635621, [&] {
                                 const qm::CallResult result = runtime.callMethod(*object, run, "run", {});
                                 // The error is looked at before the value. With fib(0) = 0 and
                                 // fib(1) = 1, fib(27) is 196418, so a wrong result counts as a
                                 // failure.
                                 return result.error == qm::Error::None && result.value.asInt() == 196418;
                             });
}
BENCHMARK(BM_ClassicFib27)->Unit(benchmark::kMillisecond);

} // namespace
