// The catalogue with its texts on 10,000 entity blocks and 5,000 UiText rows
// beside parsing the same sources (goal: at most 1x); the Windows-1251
// conversion of Cyrillic text beside glibc's iconv (goal: at most 1x; ASCII
// comes back without an allocation); folding 1,000 modules with 100 level
// keys in 5 pieces beside registering the folded list with the checker
// (goal: at most 1x; single pieces copy no array).
#include "core/catalogue/block_merge.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/cp1251.h"
#include "fixtures/counting_resource.h"
#include "platform/log.h"
#include "script/checker/checker.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <chrono>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// ---- catalogue

constexpr int kEntityBlocks = 10000;
constexpr int kTextRows = 5000;
// Each source gets 500 entity blocks and 250 text rows.
constexpr int kCatalogueSources = 20;

// Built on the first call and kept for the whole run, so references to the texts stay valid for
// the trees parsed from them.
const std::vector<std::string>& catalogueSources()
{
    static const std::vector<std::string> sources = [] {
        std::vector<std::string> out(kCatalogueSources);
        for (int i = 0; i < kEntityBlocks; ++i) {
            std::string& text = out[static_cast<size_t>(i % kCatalogueSources)];
            const std::string n = std::to_string(i);
            const char* kind = i % 3 == 0 ? "item" : (i % 3 == 1 ? "weapon" : "fighter");
            // Block 4 goes to source 4 as weapon e4 in module m4. Names repeat on purpose of the
            // moduli: source 0 receives i = 0, 20, 40, 60, 80 and so on, so it opens only m0, m20,
            // m40, m10 and m30, again and again, and each module name turns up in two sources.
            text += "module m" + std::to_string(i % 50) + " { " + kind + " e" + n + " { name = \"\u041f\u0440\u0435\u0434\u043c\u0435\u0442 " + n +
                    "\"; examine = \"\u041e\u043f\u0438\u0441\u0430\u043d\u0438\u0435\"; weight = " + n + "; } }\n";
        }
        // The rows follow the entity blocks in every source, with the distinct ids 2000 to 6999.
        for (int i = 0; i < kTextRows; ++i)
            out[static_cast<size_t>(i % kCatalogueSources)] +=
                "UiText(id = " + std::to_string(2000 + i) + ", text = \"\u0422\u0435\u043a\u0441\u0442 " + std::to_string(i) + "\");\n";
        return out;
    }();
    return sources;
}

// Holds the parsed trees for the build benchmark. The module list only points into the arena, so
// both live in one object.
struct ParsedCatalogue {
    ParsedCatalogue()
    {
        int index = 0;
        for (const std::string& text : catalogueSources()) {
            qm::ParseDiagnostic diagnostic;
            const std::string name = "s" + std::to_string(index++) + ".qms";
            modules.modules.push_back(*qm::parseModule(arena, text, name, diagnostic));
        }
        // The list is filled here directly, so the flag has to be set by hand too.
        modules.loaded = true;
    }
    std::pmr::monotonic_buffer_resource arena;
    qm::core::ModuleList modules;
};

ParsedCatalogue& parsedCatalogue()
{
    // Shared by every call of the benchmark, so parsing stays outside the build's measured time.
    static ParsedCatalogue parsed;
    return parsed;
}

double parseCatalogueSeconds()
{
    // Measured once, as the mean of five rounds, then reused. Each round has its own arena, so
    // growing and releasing the tree memory counts as part of parsing.
    static const double seconds = [] {
        constexpr int kRounds = 5;
        const auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round) {
            std::pmr::monotonic_buffer_resource arena;
            for (const std::string& text : catalogueSources()) {
                qm::ParseDiagnostic diagnostic;
                benchmark::DoNotOptimize(qm::parseModule(arena, text, "s.qms", diagnostic).ok());
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
    }();
    return seconds;
}

void BM_ParseCatalogueSources(benchmark::State& state)
{
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource arena;
        for (const std::string& text : catalogueSources()) {
            qm::ParseDiagnostic diagnostic;
            benchmark::DoNotOptimize(qm::parseModule(arena, text, "s.qms", diagnostic).ok());
        }
    }
}
BENCHMARK(BM_ParseCatalogueSources)->Unit(benchmark::kMillisecond);

void BM_CatalogueBuild(benchmark::State& state)
{
    qm::log::setLevel(0);
    ParsedCatalogue& parsed = parsedCatalogue();
    qm::rules::RulesState rules;
    double spent = 0;
    for (auto _ : state) {
        // A new catalogue for each iteration, so no build starts from the entries of the one
        // before. Its construction and destruction fall outside the manual clock but inside the
        // time the library reports, so x_parse covers build alone.
        qm::core::Catalogue catalogue;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(catalogue.build(parsed.modules, "ru", rules).ok());
        spent += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["x_parse"] = spent / static_cast<double>(state.iterations()) / parseCatalogueSeconds();
}
BENCHMARK(BM_CatalogueBuild)->Unit(benchmark::kMillisecond);

// ---- Windows-1251

const std::string& cyrillicText()
{
    // Whole sentences are appended until the size reaches 16384 bytes, so the text ends slightly
    // above that and never in the middle of a two-byte letter.
    static const std::string text = [] {
        std::string out;
        while (out.size() < 16384) out += "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a, \u0434\u0430 \u0432\u044b\u043f\u0435\u0439 \u0447\u0430\u044e. ";
        return out;
    }();
    return text;
}

// One whole conversion by glibc.
void convertWithIconv(iconv_t cd, const std::string& text, std::string& out)
{
    // iconv takes a non-const input pointer but does not write to the text. It advances both
    // pointers and lowers both counts, which is why all four are set afresh for each conversion.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    // A call with null buffers puts the descriptor back in its initial state, so a reused
    // descriptor carries nothing over from the previous round.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &to, &outLeft));
}

double iconvSeconds()
{
    static const double seconds = [] {
        const std::string& text = cyrillicText();
        // An output as long as the input is enough: a Cyrillic letter shrinks from two bytes to
        // one and ASCII stays at one.
        std::string out(text.size(), '\0');
        iconv_t cd = iconv_open("CP1251", "UTF-8");
        constexpr int kRounds = 200;
        // Opening the descriptor and sizing the output happen before the clock starts, so only the
        // conversions are averaged.
        const auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round) convertWithIconv(cd, text, out);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
        iconv_close(cd);
        return spent;
    }();
    return seconds;
}

void BM_IconvCp1251(benchmark::State& state)
{
    const std::string& text = cyrillicText();
    std::string out(text.size(), '\0');
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    for (auto _ : state) convertWithIconv(cd, text, out);
    iconv_close(cd);
    // The throughput counts UTF-8 input bytes, as in the benchmark of our own conversion, so the
    // two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IconvCp1251);

void BM_Utf8ToCp1251(benchmark::State& state)
{
    const std::string& text = cyrillicText();
    std::vector<char> buffer(text.size() * 2);
    double spent = 0;
    for (auto _ : state) {
        // Each iteration starts again at the front of the same buffer, which keeps heap calls out
        // of the measurement. The null upstream makes a request beyond the buffer throw instead of
        // quietly going to the heap.
        std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size(), std::pmr::null_memory_resource());
        const auto start = Clock::now();
        benchmark::DoNotOptimize(qm::core::utf8ToCp1251(arena, text).ok());
        spent += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["x_iconv"] = spent / static_cast<double>(state.iterations()) / iconvSeconds();
}
BENCHMARK(BM_Utf8ToCp1251);

void BM_Utf8ToCp1251Ascii(benchmark::State& state)
{
    const std::string text(16384, 'a');
    qm::fixtures::CountingResource counting;
    size_t copies = 0;
    for (auto _ : state) {
        const qm::Result<std::string_view> out = qm::core::utf8ToCp1251(counting, text);
        // A result that still points at the input's own bytes was not copied, so the counter stays
        // 0 as long as ASCII is passed through.
        copies += out->data() != text.data();
        benchmark::DoNotOptimize(out);
    }
    // The resource outlives the loop, so memory taken in any iteration and not given back adds up
    // here.
    state.counters["bytes_allocated"] = static_cast<double>(counting.outstanding);
    state.counters["copies"] = static_cast<double>(copies);
}
BENCHMARK(BM_Utf8ToCp1251Ascii);

// ---- level pieces

constexpr int kModules = 1000;
constexpr int kKeys = 100;
// 100 keys times 5 pieces makes 500, so the shared pieces fit in the first half of the modules.
constexpr int kPieces = 5;

// Module i holds one level of its own; the first 500 also hold one piece of
// one of the 100 shared levels (each shared level in 5 pieces).
std::vector<std::string> pieceSources(bool shared)
{
    std::vector<std::string> out;
    for (int i = 0; i < kModules; ++i) {
        std::string text = "level own" + std::to_string(i) + " { music = \"m\"; light = 1; }\n";
        // Module 237 adds a piece of shared37 with the field f2. The other pieces of that level
        // sit in modules 37, 137, 337 and 437, each with a different field, so the pieces do not
        // repeat one another's fields.
        if (shared && i < kKeys * kPieces)
            text += "level shared" + std::to_string(i % kKeys) + " { f" + std::to_string(i / kKeys) + " = 1; }\n";
        out.push_back(std::move(text));
    }
    return out;
}

// Collecting may replace a module's declaration list, so the lists as parsed are kept beside the
// modules, at the same index, and can be put back.
struct ParsedPieces {
    std::pmr::monotonic_buffer_resource arena;
    std::vector<std::string> texts;
    std::vector<qm::Module*> modules;
    std::vector<qm::List<qm::Decl>> original;

    // All texts are in place before the first parse, so no string moves while the modules are
    // being made.
    explicit ParsedPieces(bool shared) : texts(pieceSources(shared))
    {
        for (size_t i = 0; i < texts.size(); ++i) {
            qm::ParseDiagnostic diagnostic;
            modules.push_back(*qm::parseModule(arena, texts[i], "p" + std::to_string(i) + ".qms", diagnostic));
            original.push_back(modules.back()->decls);
        }
    }
    // Needed before each repeated collect. Otherwise the fold would start from an already folded
    // list, whose array may belong to an arena that is gone. Only the list headers are assigned,
    // so this is cheap.
    void restore()
    {
        for (size_t i = 0; i < modules.size(); ++i) modules[i]->decls = original[i];
    }
};

double registerSeconds()
{
    static const double seconds = [] {
        ParsedPieces parsed(true);
        // Folded lists may lie in this arena, so it has to live as long as the checker reads the
        // modules.
        std::pmr::monotonic_buffer_resource arena;
        benchmark::DoNotOptimize(qm::levels::collect(arena, parsed.modules).ok());
        qm::Checker checker;
        checker.modules = parsed.modules;
        // The scratch arena is new in every round, so its allocations and release are part of the
        // registering time.
        auto once = [&] {
            std::pmr::monotonic_buffer_resource scratch;
            qm::Diagnostic diagnostic;
            benchmark::DoNotOptimize(qm::checker::registerModules(checker, scratch, diagnostic));
        };
        // One untimed round first, so costs of the very first registration stay out of the mean.
        once();
        constexpr int kRounds = 500;
        const auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round) once();
        return std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
    }();
    return seconds;
}

void BM_RegisterFoldedModules(benchmark::State& state)
{
    ParsedPieces parsed(true);
    std::pmr::monotonic_buffer_resource arena;
    benchmark::DoNotOptimize(qm::levels::collect(arena, parsed.modules).ok());
    qm::Checker checker;
    // Assigned after the fold, so the checker registers the folded declarations.
    checker.modules = parsed.modules;
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource scratch;
        qm::Diagnostic diagnostic;
        benchmark::DoNotOptimize(qm::checker::registerModules(checker, scratch, diagnostic));
    }
}
BENCHMARK(BM_RegisterFoldedModules)->Unit(benchmark::kMillisecond);

void BM_LevelsCollect(benchmark::State& state)
{
    ParsedPieces parsed(true);
    double spent = 0;
    for (auto _ : state) {
        parsed.restore();
        const auto start = Clock::now();
        {
            // The arena lives inside the timed block, so releasing it counts as well, as it does
            // in the registering reference.
            std::pmr::monotonic_buffer_resource arena;
            benchmark::DoNotOptimize(qm::levels::collect(arena, parsed.modules).ok());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // With manual time the library reports just this span, so the restore above is not charged
        // to the fold.
        state.SetIterationTime(seconds);
        spent += seconds;
    }
    state.counters["x_register"] = spent / static_cast<double>(state.iterations()) / registerSeconds();
}
BENCHMARK(BM_LevelsCollect)->UseManualTime()->Unit(benchmark::kMillisecond);

// Only single pieces: what the fold holds is keys and sites, no copied array
// (a copy would show as modules whose declaration list moved).
void BM_LevelsCollectSinglePieces(benchmark::State& state)
{
    ParsedPieces parsed(false);
    size_t moved = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        parsed.restore();
        qm::fixtures::CountingResource counting;
        {
            std::pmr::monotonic_buffer_resource arena(&counting);
            benchmark::DoNotOptimize(qm::levels::collect(arena, parsed.modules).ok());
            // Read while the arena is alive, since its destructor returns the blocks. The figure
            // counts whole blocks requested by the arena, so it can exceed what the fold itself
            // asked for.
            bytes = counting.outstanding;
        }
        // Only the array addresses are compared. The sum runs over all iterations, while the byte
        // count above is from the last one.
        for (size_t i = 0; i < parsed.modules.size(); ++i) moved += parsed.modules[i]->decls.items != parsed.original[i].items;
    }
    state.counters["decl_lists_copied"] = static_cast<double>(moved);
    state.counters["arena_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LevelsCollectSinglePieces)->Unit(benchmark::kMillisecond);

} // namespace
