// Lexing and parsing of a generated 1 MB script source, beside a memchr scan
// that counts its line feeds: the least any reader of every byte must pay.
#include "script/front/lexer.h"
#include "script/front/parser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

// Components, functions, data blocks and rule rows, numbered so that no two
// chunks are the same text, until the source holds 1 MB.
std::string generateSource()
{
    std::string source;
    for (int i = 0; source.size() < (1u << 20); ++i) {
        const std::string n = std::to_string(i);
        source += "// chunk " + n + "\n";
        source += "component Brain" + n + " for fighter : Thinker {\n"
                  "    param int depth = 2 \"how far to look\";\n"
                  "    var float score;\n"
                  "    fn Think(target: Fighter, steps: list<int>, weight: float = 0.5) {\n"
                  "        var int count = 0;\n"
                  "        for (i in 0..depth) { count = count + i * 2 % 7; }\n"
                  "        if (target is Enemy && count >= 3) { score += weight * 1.5e1; }\n"
                  "        else { score = target.hp - steps[0]; }\n"
                  "        return Notify(who = self, value = target.Rank(1, bonus = \"x\\ty\"));\n"
                  "    }\n"
                  "}\n";
        source += "fighter \"scout_" + n + "\" : characters::base {\n"
                  "    hp = 12; kind = melee; tags = [1, 2, 3]; resist = {fire: 10, cold: -5};\n"
                  "    attach combat::Guard(radius = 3, target = @boss);\n"
                  "}\n";
        source += "Weapon(class = \"sword" + n + "\", damage = 4, range = 1.5, kind = melee);\n";
    }
    return source;
}

const std::string& source()
{
    static const std::string text = generateSource();
    return text;
}

size_t countLines(const std::string& text)
{
    size_t lines = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
        ++lines;
        at = static_cast<const char*>(found) + 1;
    }
    return lines;
}

// Seconds per newline scan of the source, measured once for the ratios.
double scanSeconds()
{
    static const double seconds = [] {
        constexpr int kRounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(countLines(source()));
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kRounds;
    }();
    return seconds;
}

void reportRatio(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source().size()));
    if (state.iterations() > 0 && scanSeconds() > 0.0)
        state.counters["x_newline_scan"] = spent.count() / static_cast<double>(state.iterations()) / scanSeconds();
}

void BM_NewlineScan(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(countLines(source()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source().size()));
}
BENCHMARK(BM_NewlineScan)->Unit(benchmark::kMillisecond);

void BM_Lex(benchmark::State& state)
{
    const std::string& text = source();
    scanSeconds();  // the reference is measured before the timed loop starts
    size_t tokens = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        qm::ParseDiagnostic diagnostic;
        qm::Lexer lexer{text};
        lexer.diagnostic = &diagnostic;
        tokens = 0;
        for (;;) {
            const qm::Result<qm::Token> token = lexer.next();
            if (!token) {
                state.SkipWithError("lexer failed");
                return;
            }
            if (token->kind == qm::TokenKind::EndOfFile) break;
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    reportRatio(state, start);
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_Lex)->Unit(benchmark::kMillisecond);

// Counts what the parse takes from its arena.
class ArenaTally : public std::pmr::memory_resource {
public:
    explicit ArenaTally(std::pmr::memory_resource& upstream) : upstream_(upstream) {}
    size_t bytes = 0;

private:
    void* do_allocate(size_t size, size_t alignment) override
    {
        bytes += size;
        return upstream_.allocate(size, alignment);
    }
    void do_deallocate(void* p, size_t size, size_t alignment) override { upstream_.deallocate(p, size, alignment); }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource& upstream_;
};

// The tree goes into one buffer that every round reuses, as a world's arena
// is reused, so the kernel's first-touch faults stay out of the measure.
void BM_Parse(benchmark::State& state)
{
    const std::string& text = source();
    scanSeconds();  // the reference is measured before the timed loop starts
    std::vector<std::byte> buffer(size_t{64} << 20);
    size_t arenaBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
        ArenaTally counted(arena);
        qm::ParseDiagnostic diagnostic;
        const qm::Result<qm::Module*> module = qm::parseModule(counted, text, "bench.qms", diagnostic);
        if (!module) {
            state.SkipWithError(std::string(diagnostic.message).c_str());
            return;
        }
        benchmark::DoNotOptimize(*module);
        arenaBytes = counted.bytes;
    }
    reportRatio(state, start);
    state.counters["arena_bytes"] = static_cast<double>(arenaBytes);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

} // namespace
