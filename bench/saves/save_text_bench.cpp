// Reading and printing a large save (10 levels of 2,000 objects with 20
// variables each, about 11 MB), each beside its plain reference: for
// reading, splitting the bytes into words with memchr and copying each word
// into an arena; for printing, std::to_chars of its numbers and copying its
// texts. The ratio to the reference is the counter x_reference (goal: 2).
#include "bench_rounds.h"
#include "saves/save_text.h"
#include "script/values/arena.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>

namespace {

using namespace qm;

#ifdef QM_BENCH_ONCE
// One level of 50 objects still covers all four value types, because the type depends on the
// variable's index and not on the object's.
constexpr uint32_t kLevels = 1;
constexpr uint32_t kObjects = 50;
#else
constexpr uint32_t kLevels = 10;
constexpr uint32_t kObjects = 2000;
#endif
constexpr uint32_t kVariables = 20;

// Copies the text into the snapshot's own memory, so the returned view stays valid after the
// caller's temporary std::string is gone. A view of the argument itself would dangle at the end of
// the calling statement.
std::string_view kept(LevelSnapshot& snapshot, const std::string& text)
{
    return *arena::copyText(snapshot.memory(), text);
}

// The snapshot is built on the first call and shared by later ones. Callers that time work on it
// must fetch it before their loop, or the first round would include building it.
const LevelSnapshot& bigSnapshot()
{
    static LevelSnapshot snapshot = [] {
        LevelSnapshot made = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
        made.current = "L00";
        made.hero = "Anna";
        for (uint32_t l = 0; l < kLevels; ++l) {
            LevelRecord level;
            // Two digits keep the names equally long: level 7 becomes L07. Level 0 becomes L00,
            // the name set as current above.
            level.name = kept(made, "L" + std::to_string(l / 10) + std::to_string(l % 10));
            for (uint32_t o = 0; o < kObjects; ++o) {
                ObjectRecord object;
                object.name = kept(made, "object_" + std::to_string(o));
                object.className = kept(made, "classes/object_class_" + std::to_string(o % 40) + ".s");
                object.kind = static_cast<uint8_t>(o % 9);
                object.enabled = true;
                object.levelPoints = static_cast<int32_t>(o);
                for (uint32_t v = 0; v < kVariables; ++v) {
                    Value value;
                    // The types take turns, so 20 variables give five of each. Object 3, variable
                    // 4 is the int 3 * 131 + 4 = 397.
                    switch (v % 4) {
                    case 0: value = Value::ofInt(static_cast<int32_t>(o * 131 + v)); break;
                    case 1: value = Value::ofFloat(static_cast<float>(o) * 0.37f + static_cast<float>(v)); break;
                    case 2: value = Value::ofString(kept(made, "text of " + std::to_string(o))); break;
                    // Here v is 3, 7, 11, 15 or 19, so the sum is even just when o is odd: the
                    // five bools of one object are all equal.
                    default: value = Value::ofBool((o + v) % 2 == 0); break;
                    }
                    (void)snapshot::append(made.memory(), object.variables,
                                           VarEntry{kept(made, "variable_" + std::to_string(v)), value});
                }
                (void)snapshot::append(made.memory(), level.objects, object);
            }
            (void)snapshot::append(made.memory(), made.levels, level);
        }
        return made;
    }();
    return snapshot;
}

// The printed form of the shared snapshot, made once. It is both the input for reading and the
// byte count for the throughput of both benchmarks. A failed print leaves it empty.
const std::string& bigText()
{
    static const std::string text = saves::saveText(bigSnapshot()).valueOr("");
    return text;
}

// The words of the text, each copied into an arena.
size_t splitWords(const std::string& text)
{
    // The arena frees its copies together on return, so the reference pays for allocation but not
    // for freeing word by word.
    std::pmr::monotonic_buffer_resource arena;
    size_t words = 0;
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    while (position < end) {
        const char* const lineEnd = static_cast<const char*>(std::memchr(position, '\n', static_cast<size_t>(end - position)));
        // A last line without a newline runs to the end of the text.
        const char* const stop = lineEnd ? lineEnd : end;
        // Two spaces in a row give an empty word, which is counted too: "a  b" makes three. An
        // empty line gives none, and neither does a single space at a line's end.
        while (position < stop) {
            const char* const space = static_cast<const char*>(std::memchr(position, ' ', static_cast<size_t>(stop - position)));
            const char* const wordEnd = space ? space : stop;
            (void)arena::copyText(arena, std::string_view(position, static_cast<size_t>(wordEnd - position)));
            ++words;
            position = wordEnd + (space ? 1 : 0);
        }
        // Steps over the newline. Without one, this lands one past end, which also stops the outer
        // loop.
        position = stop + 1;
    }
    return words;
}

// The numbers of the snapshot through std::to_chars and its texts copied.
size_t plainPrint(const LevelSnapshot& snapshot)
{
    std::string out;
    // The shortest form of an integer or float fits easily in 64 characters, so the error from
    // to_chars can be ignored.
    char digits[64];
    const auto number = [&](auto value) {
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        (void)error;
        out.append(digits, end);
    };
    for (const LevelRecord& level : snapshot.levels) {
        out += level.name;
        for (const ObjectRecord& object : level.objects) {
            // Names, numbers and texts are joined without separators or quotes, and kind and
            // enabled are left out, so this does less work than a readable save needs.
            out += object.name;
            out += object.className;
            number(object.levelPoints);
            for (const VarEntry& entry : object.variables) {
                out += entry.name;
                if (entry.value.isInt()) number(entry.value.asInt());
                if (entry.value.isFloat()) number(entry.value.asFloat());
                if (entry.value.isString()) out += entry.value.asString();
                if (entry.value.isBool()) out += entry.value.asBool() ? '1' : '0';
            }
        }
    }
    return out.size();
}

// The body timed by the benchmark loop; its ratio to the reference from the
// least time of each over interleaved rounds, so that other work on a shared
// machine falls on both alike.
template <class Body, class Reference>
void measure(benchmark::State& state, Body body, Reference reference)
{
    qm::bench::keepFreedMemory();
    for (auto _ : state) body();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bigText().size()));
    const qm::bench::RoundMinima minima = qm::bench::interleavedMinima(body, reference, 1, 10);
    state.counters["reference_ms"] = minima.reference * 1e3;
    state.counters["x_reference"] = minima.ratio();
}

void BM_ReadSave(benchmark::State& state)
{
    const std::string& text = bigText();
    measure(
        state,
        [&] {
            // The snapshot is local to the call, so the time includes freeing it as well as
            // reading.
            Result<LevelSnapshot> read = saves::readSnapshot(text, *std::pmr::new_delete_resource());
            if (!read) state.SkipWithError("the save does not read");
            benchmark::DoNotOptimize(read);
        },
        [&] { benchmark::DoNotOptimize(splitWords(text)); });
}

void BM_PrintSave(benchmark::State& state)
{
    const LevelSnapshot& snapshot = bigSnapshot();
    measure(
        state,
        [&] {
            Result<std::string> text = saves::saveText(snapshot);
            if (!text) state.SkipWithError("the save does not print");
            benchmark::DoNotOptimize(text);
        },
        [&] { benchmark::DoNotOptimize(plainPrint(snapshot)); });
}

BENCHMARK(BM_ReadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintSave)->Unit(benchmark::kMillisecond);

} // namespace
