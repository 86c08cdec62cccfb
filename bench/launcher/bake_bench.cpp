// Baking the launcher's glyph atlas at font scales 1, 2 and 4 beside
// stb_truetype's own packer filling a bare bitmap with the same slots, one
// range a call, as a plain use of the library would: the time as a ratio,
// and the most memory held at once beside the coverage square.
#include "launcher/text/faces.h"
#include "launcher/text/font_atlas.h"

#include "bench_rounds.h"
#include "fixtures/counting_resource.h"

#include <benchmark/benchmark.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <chrono>
#include <vector>

namespace {

using namespace qm::launcher::text;

struct Range {
    int first;
    int count;
};
constexpr Range kRanges[] = {{0x20, 95}, {0xA0, 96}, {0x400, 96}, {0x2010, 24}, {0x2190, 6}, {0x2212, 1}, {0x2260, 6}};

struct Slot {
    int face;
    float size;
    int ranges;
};
constexpr Slot kSlots[] = {{0, 10, 7}, {0, 11, 7}, {0, 12, 7}, {0, 13, 7}, {1, 9, 7},  {1, 10, 7},
                           {1, 12, 7}, {1, 14, 7}, {1, 15, 7}, {1, 19, 7}, {2, 32, 7}, {2, 96, 1}};

// The reference: the same slots packed range by range into a side × side bitmap.
bool packReference(float scale)
{
    const Faces faces = embeddedFaces();
    const unsigned char* data[3] = {faces.regular.data(), faces.bold.data(), faces.display.data()};
    const int side = atlasSideFor(scale);
    std::vector<unsigned char> bitmap(static_cast<size_t>(side) * static_cast<size_t>(side));
    std::vector<stbtt_packedchar> chars(kGlyphsPerSlot);
    stbtt_pack_context context;
    if (!stbtt_PackBegin(&context, bitmap.data(), side, side, 0, 1, nullptr)) return false;
    stbtt_PackSetOversampling(&context, 1, 1);
    bool ok = true;
    for (const Slot& slot : kSlots) {
        for (int range = 0; range < slot.ranges; ++range) {
            ok = stbtt_PackFontRange(&context, data[slot.face], 0, slot.size * scale, kRanges[range].first,
                                     kRanges[range].count, chars.data()) &&
                 ok;
        }
    }
    stbtt_PackEnd(&context);
    benchmark::DoNotOptimize(bitmap.data());
    return ok;
}

void BM_PackReference(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    for (auto _ : state)
        if (!packReference(scale)) state.SkipWithError("stbtt_PackFontRange failed");
}
BENCHMARK(BM_PackReference)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_BakeAtlas(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    const int side = atlasSideFor(scale);
    const double reference = qm::bench::secondsPerRound([&] { packReference(scale); }, 3);
    const Faces faces = embeddedFaces();
    size_t peak = 0;
    int rows = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        qm::fixtures::CountingResource counting;
        auto atlas = FontAtlas::bake(faces, scale, side, &counting);
        if (!atlas.ok()) {
            state.SkipWithError("bake failed");
            break;
        }
        // The atlas record itself (glyph slots and metrics) comes from the heap.
        peak = counting.peak + sizeof(FontAtlas);
        rows = (*atlas)->height();
        benchmark::DoNotOptimize((*atlas)->coverage().data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_pack"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    state.counters["x_square_memory"] = static_cast<double>(peak) / (static_cast<double>(side) * side);
    state.counters["rows_in_use"] = rows;
}
BENCHMARK(BM_BakeAtlas)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
