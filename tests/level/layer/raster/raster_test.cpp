/*
 * Checks that the rasteriser gives the same bytes however its work is shared out, and the right
 * pixels for triangles with known answers. The comparison tests submit a textured cube to a
 * target, run the bands over it, copy the buffers into a frame and compare that with a reference
 * frame. The remaining tests submit single triangles and check pixels, rectangles or queued items,
 * or run pool passes and shadow jobs directly. A target is usable between create and deinit, both
 * given the heap allocator. Whether it defers has to be set before triangles are submitted,
 * because that decides if they are queued or drawn at once.
 */
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace qm::layer {
namespace {

// An 8 by 8 RGBA texture in which neighbouring texels differ, so a sample taken from the wrong
// place shows up in the result. The factors keep each channel within a byte: x * 30 peaks at 210,
// (x ^ y) * 20 at 140, and alpha runs from 128 to 198, so it is neither fully clear nor fully
// opaque.
struct Checker {
    std::vector<uint8_t> pixels;
    uint32_t side = 8;
    Checker()
    {
        pixels.resize(side * side * 4);
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                uint8_t* p = &pixels[(y * side + x) * 4];
                p[0] = static_cast<uint8_t>(x * 30);
                p[1] = static_cast<uint8_t>(y * 30);
                p[2] = static_cast<uint8_t>((x ^ y) * 20);
                p[3] = static_cast<uint8_t>(128 + x * 10);
            }
    }
    // Returns a view into the vector, not a copy, so the Checker has to outlive every use of it,
    // including deferred triangles that are drawn later.
    Texels texels() const { return {pixels.data(), side, side}; }
};

// The model step's stand-in: a cube turned and projected by the test, its
// faces submitted as textured triangles, with a translucent face and glows.
void submitCube(LayerTarget& target, const Texels& texture, float angle)
{
    // Lengths are multiplied by the scale, so the cube covers the same share of the frame at each
    // scale.
    const float s = static_cast<float>(target.scale);
    const float cx = static_cast<float>(target.width) * 0.5f, cy = static_cast<float>(target.height) * 0.5f;
    const float size = 30.0f * s;
    float corners[8][3];
    for (int i = 0; i < 8; ++i) {
        // The bits of the corner number choose the signs: corner 5 is binary 101, which gives x =
        // 1, y = -1, z = 1.
        const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f, z = (i & 4) ? 1.0f : -1.0f;
        const float c = std::cos(angle), sn = std::sin(angle);
        const float rx = x * c - z * sn, rz = x * sn + z * c;
        const float ry = y * 0.9f - rz * 0.3f, rz2 = y * 0.3f + rz * 0.9f;
        corners[i][0] = cx + rx * size;
        corners[i][1] = cy + ry * size;
        // At the angle 0.6 used here the depths lie between about 98.4 and 101.6. The background
        // values in drawCube are picked around that range, so changing this base changes what is
        // hidden.
        corners[i][2] = 100.0f + rz2;
    }
    // Each row walks round the rim of its face, so the triangles (0, 1, 2) and (0, 2, 3) taken
    // from it share a diagonal and cover the quad without overlap.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        TriangleStyle style;
        // Most faces get a setting of their own: 1 wraps, 2 shimmers, 3 is desaturated, 4 is
        // translucent and 5 uses the texture's alpha. One cube thus sends several pixel paths
        // through each way of drawing.
        style.textureAlpha = f == 5;
        style.opacity = f == 4 ? 0.6f : 1.0f;
        style.mode = f == 3 ? TextureMode::Desaturate : f == 2 ? TextureMode::Shimmer : TextureMode::Plain;
        style.modeParameter = 0.5f;
        style.wrap = f == 1;
        const auto v = [&](int i) {
            return ScreenVertex{corners[faces[f][i]][0], corners[faces[f][i]][1], corners[faces[f][i]][2]};
        };
        // The 1.2 is above full light on purpose, so bright texels can go past 255 and have to be
        // clamped.
        const std::array<VertexColour, 3> lit{{{1.0f, 0.9f, 0.8f}, {0.5f, 0.6f, 0.7f}, {1.2f, 1.0f, 0.4f}}};
        // The u of 1.5 runs past the texture's edge, which makes the wrapping face and the
        // clamping ones sample differently. A failed assertion returns from submitCube only; the
        // caller carries on.
        ASSERT_TRUE(target.addTriangle(texture, style, {v(0), v(1), v(2)}, {{{0, 0}, {1.5f, 0}, {1.5f, 1}}}, lit).ok());
        ASSERT_TRUE(target.addTriangle(texture, style, {v(0), v(2), v(3)}, {{{0, 0}, {1.5f, 1}, {0, 1}}}, lit).ok());
    }
    TriangleStyle glow;
    glow.layer = LayerBuffer::Additive;
    const std::array<VertexColour, 3> dim{{{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}}};
    // Depth 50 is in front of the cube and of every finite background value drawCube sets.
    ASSERT_TRUE(target.addTriangle({}, glow, {{{cx - 40 * s, cy, 50}, {cx + 40 * s, cy - 10 * s, 50}, {cx, cy + 40 * s, 50}}},
                                   {}, dim).ok());
    glow.layer = LayerBuffer::Screen;
    glow.mode = TextureMode::Dissolve;
    glow.modeParameter = 0.5f;
    ASSERT_TRUE(target.addTriangle({}, glow, {{{cx - 20 * s, cy - 30 * s, 50}, {cx + 50 * s, cy, 50}, {cx, cy + 20 * s, 50}}},
                                   {}, dim).ok());
}

// An owned copy of what a target holds after drawing, so it can be compared once the target is
// gone.
struct Frame {
    std::vector<uint32_t> colour, additive, screen;
    std::vector<float> depth;
    std::array<PixelRect, kRectCount> rects;
    bool operator==(const Frame& other) const
    {
        // Depth is compared by its bytes because half of it is NaN, and NaN never equals itself as
        // a float. The depth lengths are not compared, so both frames must come from targets of
        // the same size.
        return colour == other.colour && additive == other.additive && screen == other.screen && rects == other.rects &&
               std::memcmp(depth.data(), other.depth.data(), depth.size() * 4) == 0;
    }
};

// Draws the cube into a fresh target with its own thread pool and returns copies of the buffers.
// The checks on creation are EXPECT, not ASSERT, since a function that returns a value can't use
// ASSERT.
Frame drawCube(uint32_t scale, unsigned workers, bool deferring, bool withoutScratch = false,
               ScratchMapper* mapper = nullptr)
{
    Checker checker;
    ThreadPool threads(workers);
    const RasterPool pool(&threads);
    LayerTarget target;
    EXPECT_TRUE(target.create(scale, 160, 120, heapAllocator()).ok());
    // Half the frame has background depth behind the cube, the rest is NaN
    // so the low-resolution keys apply at scale 2 and up.
    for (uint64_t i = 0; i < target.depth.count; ++i)
        target.depth.data[i] = (i % target.width) < target.width / 2 ? 1000.0f : std::numeric_limits<float>::quiet_NaN();
    // Every seventh low-resolution key is 99.5, inside the cube's depth range, so it can hide some
    // parts of the cube and not others. The 500 lies behind all of it.
    for (uint64_t i = 0; i < target.lowDepthStore.count; ++i) target.lowDepthStore.data[i] = (i % 7) == 0 ? 99.5f : 500.0f;
    // A third of the overlay starts lit, so that opaque faces have something to clear and the
    // translucent one something to dim.
    for (uint64_t i = 0; i < target.additive.count; ++i) target.additive.data[i] = (i % 3) == 0 ? 0x80402010u : 0u;
    target.deferring = deferring;
    submitCube(target, checker.texels(), 0.6f);
    // This also runs when the triangles were drawn at once, so both ways go through the same steps
    // before the buffers are copied.
    runBands(pool, target, withoutScratch, mapper);
    // The copies have to be made before deinit gives the buffers back.
    Frame frame{{target.colour.data, target.colour.data + target.colour.count},
                {target.additive.data, target.additive.data + target.additive.count},
                {target.screen.data, target.screen.data + target.screen.count},
                {target.depth.data, target.depth.data + target.depth.count},
                target.rects};
    target.deinit(heapAllocator());
    return frame;
}

TEST(RasterPool, EveryWorkerCountGivesTheSameBytes)
{
    for (uint32_t scale = 1; scale <= 4; ++scale) {
        // The reference is drawn with no workers, so the calling thread does all the work and no
        // timing between threads can affect it.
        const Frame reference = drawCube(scale, 0, true);
        EXPECT_FALSE(reference.rects[0].empty());
        // Blank frames would all compare equal, so the reference must show a real picture first.
        // The bound grows with the square of the scale, as the cube's area does: 100 pixels at
        // scale 1, 1600 at scale 4.
        size_t drawn = 0;
        for (uint32_t pixel : reference.colour) drawn += pixel != 0;
        EXPECT_GT(drawn, 100u * scale * scale);
        for (unsigned workers : {1u, 3u, 7u}) EXPECT_TRUE(drawCube(scale, workers, true) == reference) << scale << "/" << workers;
        EXPECT_TRUE(drawCube(scale, 3, true, true) == reference) << "without scratch, scale " << scale;
        EXPECT_TRUE(drawCube(scale, 0, false) == reference) << "drawn at once, scale " << scale;
    }
}

// Refuses every mapping, or only the second of a scratch's two; counts them.
class RefusingMapper final : public ScratchMapper {
public:
    explicit RefusingMapper(bool refuseAll) : refuseAll_(refuseAll) {}
    // Both counters are atomic because worker threads may call the mapper at the same time. The
    // first also counts refused requests, the second only mappings granted and not yet given back.
    std::atomic<int> asked{0};
    std::atomic<int> live{0};
    void* map(size_t bytes) noexcept override
    {
        asked.fetch_add(1);
        // Each attempt of a thread asks twice: its item indices, then its weights.
        thread_local uint64_t calls = 0;
        // The counter belongs to the thread and is shared by all mappers used on it, so its parity
        // has to survive from one run to the next. With refuseAll set, the short circuit leaves it
        // alone, so a refused first request can't shift the pairs of a later run: odd calls are
        // granted, even ones refused.
        if (refuseAll_ || ++calls % 2 == 0) return nullptr;
        ++live;
        return systemScratchMapper().map(bytes);
    }
    void unmap(void* memory, size_t bytes) noexcept override
    {
        --live;
        systemScratchMapper().unmap(memory, bytes);
    }

private:
    bool refuseAll_;
};

TEST(RasterPool, AThreadWhoseScratchIsRefusedDrawsDirectly)
{
    for (const bool refuseAll : {true, false}) {
        for (const unsigned workers : {0u, 3u}) {
            SCOPED_TRACE(std::string(refuseAll ? "every mapping" : "the second mapping") + ", workers " +
                         std::to_string(workers));
            const Frame reference = drawCube(2, workers, true);
            RefusingMapper mapper(refuseAll);
            EXPECT_TRUE(drawCube(2, workers, true, false, &mapper) == reference);
            // If the mapper were never asked, the equal frames above would prove nothing about
            // refusal.
            EXPECT_GT(mapper.asked.load(), 0);
            EXPECT_EQ(mapper.live.load(), 0);  // a half-made scratch is given back
        }
    }
}

// A pass's shares loop on its counter: every item runs once whichever way
// the pass shares, and a share that starts once the work is gone is
// skipped. Shares that each wait for all the others all run, one per thread.
TEST(RasterPool, SharesTakeEveryItemOnceAndEachThreadJoinsAWakingPass)
{
    struct Job {
        std::atomic<uint32_t> next{0};
        std::atomic<uint32_t> entries{0};
        std::atomic<uint32_t> hits[64]{};
    };
    const auto entry = [](void* record) {
        auto& job = *static_cast<Job*>(record);
        job.entries.fetch_add(1);
        // fetch_add hands out each index to one share only. A share stops at its first index of 64
        // or more, so the counter ends above 64, which does no harm because nothing reads it as a
        // total.
        for (uint32_t i = job.next.fetch_add(1); i < 64; i = job.next.fetch_add(1)) job.hits[i].fetch_add(1);
    };
    for (const auto sharing : {RasterPool::Sharing::WakeWorkers, RasterPool::Sharing::CallerFirst})
        for (unsigned workers : {0u, 1u, 3u, 7u}) {
            ThreadPool threads(workers);
            const RasterPool pool(&threads);
            EXPECT_EQ(pool.workers(), workers);
            for (int round = 0; round < 50; ++round) {
                // A new job each round, since the counter is never set back. It lives on this
                // stack and is read straight after the pass, so runPass may return only when no
                // share can still touch it.
                Job job;
                pool.runPass(entry, &job, sharing);
                for (const auto& hit : job.hits) ASSERT_EQ(hit.load(), 1u) << workers << " " << round;
                ASSERT_GE(job.entries.load(), 1u);
                // The caller can take a share as well as the workers: with 3 workers up to 4
                // shares enter, and fewer if the items run out first.
                ASSERT_LE(job.entries.load(), workers + 1);
            }
            struct Meeting {
                std::atomic<uint32_t> arrived{0};
                uint32_t threads = 0;
            } meeting;
            meeting.threads = workers + 1;
            // Each share holds its thread until all have arrived, so one thread can't take two
            // shares while the others are waited for. The sharing argument is left out, so the
            // default applies in both turns of the outer loop.
            pool.runPass(
                [](void* record) {
                    auto& m = *static_cast<Meeting*>(record);
                    m.arrived.fetch_add(1);
                    // The limit lets a pass with missing shares end and fail the count below
                    // instead of hanging.
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (m.arrived.load() < m.threads && std::chrono::steady_clock::now() < giveUp)
                        std::this_thread::yield();
                },
                &meeting);
            EXPECT_EQ(meeting.arrived.load(), workers + 1);
        }
    std::atomic<int> alone{0};
    // Without a thread pool the caller runs the entry itself, exactly once.
    RasterPool(nullptr).runPass([](void* job) { static_cast<std::atomic<int>*>(job)->fetch_add(1); }, &alone);
    EXPECT_EQ(alone.load(), 1);
}

// The test's own rasteriser: every pixel centre in double precision.
TEST(Raster, AgreesWithAPlainReferenceLoop)
{
    Checker checker;
    LayerTarget target;
    ASSERT_TRUE(target.create(1, 64, 48, heapAllocator()).ok());
    const std::array<ScreenVertex, 3> v{{{3.3f, 2.7f, 5}, {60.1f, 10.2f, 6}, {20.4f, 45.9f, 7}}};
    const std::array<TexCoord, 3> uv{{{0.1f, 0.2f}, {0.9f, 0.1f}, {0.4f, 0.95f}}};
    const std::array<VertexColour, 3> c{{{1, 1, 1}, {0.5f, 0.8f, 1}, {1, 0.2f, 0.6f}}};
    TriangleStyle style;
    ASSERT_TRUE(target.addTriangle(checker.texels(), style, v, uv, c).ok());
    // Twice the signed area of the triangle a, b, p; the sign tells on which side of the edge the
    // point lies.
    const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const double area = edge(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
    int compared = 0;
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Dividing by the signed area makes the three weights positive inside whichever way
            // the vertices turn, and makes them sum to one.
            const double w0 = edge(v[1].x, v[1].y, v[2].x, v[2].y, px, py) / area;
            const double w1 = edge(v[2].x, v[2].y, v[0].x, v[0].y, px, py) / area;
            const double w2 = edge(v[0].x, v[0].y, v[1].x, v[1].y, px, py) / area;
            const uint32_t got = target.colour.data[y * 64 + x];
            // An edge value divided by the edge's length is the distance to that edge. The longest
            // edge is about 57.3, so dividing by 60 never overstates it. Centres within about a
            // thousandth of a pixel are skipped, since rounding may put them on either side.
            const double nearest = std::min({w0, w1, w2}) * std::fabs(area) / 60.0;  // a bound on the distance
            if (std::fabs(nearest) < 1e-3) continue;
            const bool inside = w0 >= 0 && w1 >= 0 && w2 >= 0;
            // An opaque pixel has 255 in its top byte, so it is non-zero even where its colour is
            // black.
            ASSERT_EQ(got != 0, inside) << x << "," << y;
            if (!inside) continue;
            double u = w0 * uv[0].u + w1 * uv[1].u + w2 * uv[2].u, t = w0 * uv[0].v + w1 * uv[1].v + w2 * uv[2].v;
            // Texel centres sit at half steps, hence the 0.5. At v = 0.95, fy is 8 * 0.95 - 0.5 =
            // 7.1, so y0 is 7 and y1 is held at 7: the last row mixes with itself.
            const double fx = 8 * u - 0.5, fy = 8 * t - 0.5;
            const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, 7), y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, 7);
            const int x1 = std::min(x0 + 1, 7), y1 = std::min(y0 + 1, 7);
            const double ax = fx - std::floor(fx), ay = fy - std::floor(fy);
            const double light[3] = {w0 * c[0].r + w1 * c[1].r + w2 * c[2].r, w0 * c[0].g + w1 * c[1].g + w2 * c[2].g,
                                     w0 * c[0].b + w1 * c[1].b + w2 * c[2].b};
            for (int k = 0; k < 3; ++k) {
                const auto at = [&](int tx, int ty) { return double(checker.pixels[(ty * 8 + tx) * 4 + k]); };
                // The mixed texel is rounded to a whole number before the light is applied, and
                // the lit value is cut off, not rounded. The tolerance of 1 covers what single
                // precision changes in these steps.
                const double mixed = std::floor((at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) +
                                                (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay + 0.5);
                const double want = std::clamp(mixed * light[k], 0.0, 255.0);
                EXPECT_NEAR(double((got >> (8 * k)) & 255), std::trunc(want), 1.0) << x << "," << y << " ch " << k;
            }
            ++compared;
        }
    // The triangle covers about 1160 pixels, so this fails if the skips above ever drop most of
    // them.
    EXPECT_GT(compared, 500);
    target.deinit(heapAllocator());
}

struct EdgeCase {
    const char* name;
    std::function<void(LayerTarget&)> run;
};

TEST(Raster, EdgeCases)
{
    // Relies on the default members of VertexColour, which the grey case below shows to be full
    // light.
    const std::array<VertexColour, 3> white{};
    const auto tri = [](float x0, float y0, float x1, float y1, float x2, float y2, float z = 1.0f) {
        return std::array<ScreenVertex, 3>{{{x0, y0, z}, {x1, y1, z}, {x2, y2, z}}};
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Nothing drawn means both that no pixel changed and that the colour rectangle did not grow.
    const auto untouched = [](const LayerTarget& t) {
        for (uint64_t i = 0; i < t.colour.count; ++i)
            if (t.colour.data[i] != 0) return false;
        return t.rects[0].empty();
    };
    const std::vector<EdgeCase> cases = {
        {"outside", [&](LayerTarget& t) {
             ASSERT_TRUE(t.addTriangle({}, {}, tri(-50, -50, -10, -50, -30, -10), {}, white).ok());
             ASSERT_TRUE(t.addTriangle({}, {}, tri(100, 10, 140, 10, 120, 30), {}, white).ok());
             EXPECT_TRUE(untouched(t));
         }},
        {"degenerate", [&](LayerTarget& t) {
             // The three points lie on one line, so the area is zero and can't be divided by.
             ASSERT_TRUE(t.addTriangle({}, {}, tri(1, 1, 10, 10, 20, 20), {}, white).ok());
             EXPECT_TRUE(untouched(t));
         }},
        {"non-finite", [&](LayerTarget& t) {
             ASSERT_TRUE(t.addTriangle({}, {}, tri(nan, 1, 10, 10, 2, 20), {}, white).ok());
             ASSERT_TRUE(t.addTriangle({}, {}, tri(1, 1, inf, 10, 2, 20), {}, white).ok());
             ASSERT_TRUE(t.addTriangle({}, {}, tri(1, 1, 30, 1, 2, 20, nan), {}, white).ok());
             EXPECT_TRUE(untouched(t));
         }},
        {"huge", [&](LayerTarget& t) {
             // Products of 1e30 overflow a float, and 3e9 is beyond a 32-bit integer. What is
             // drawn is left open; the calls must succeed and the rectangle must stay within the
             // target.
             ASSERT_TRUE(t.addTriangle({}, {}, tri(-1e30f, -1e30f, 1e30f, -1e30f, 0, 1e30f), {}, white).ok());
             ASSERT_TRUE(t.addTriangle({}, {}, tri(-3e9f, 5, 3e9f, 5, 0, 30), {}, white).ok());
             EXPECT_LE(t.rects[0].maxX, t.width);
         }},
        {"nan opacity", [&](LayerTarget& t) {
             TriangleStyle style;
             style.opacity = nan;
             ASSERT_TRUE(t.addTriangle({}, style, tri(0, 0, 30, 0, 0, 30), {}, white).ok());
             EXPECT_TRUE(untouched(t));
         }},
        {"grey without texture, nan depth accepts", [&](LayerTarget& t) {
             std::fill_n(t.depth.data, t.depth.count, nan);
             ASSERT_TRUE(t.addTriangle({}, {}, tri(0, 0, 30, 0, 0, 30, 1e9f), {}, white).ok());
             // Grey 200 under weights that sum to one within rounding.
             EXPECT_NEAR(static_cast<double>(t.colour.data[0] & 0xFF), 200.0, 1.0);
             EXPECT_EQ(t.colour.data[0] >> 24, 255u);
             // The rectangle follows the vertices, not the pixels covered, and its maximum is
             // exclusive: a vertex at 30 gives 31, though the centre at 30.5 is outside the
             // triangle.
             EXPECT_EQ(t.rects[0], (PixelRect{0, 0, 31, 31}));
             EXPECT_EQ(t.rectCount, 1u);
             EXPECT_EQ(t.rects[1], t.rects[0]);
         }},
        {"nearer background hides", [&](LayerTarget& t) {
             std::fill_n(t.depth.data, t.depth.count, 0.5f);
             ASSERT_TRUE(t.addTriangle({}, {}, tri(0, 0, 30, 0, 0, 30, 1.0f), {}, white).ok());
             EXPECT_EQ(t.colour.data[0], 0u);
         }},
        {"opaque clears the overlay, translucent dims it", [&](LayerTarget& t) {
             std::fill_n(t.additive.data, t.additive.count, 0xFF808080u);
             ASSERT_TRUE(t.addTriangle({}, {}, tri(0, 0, 10, 0, 0, 10), {}, white).ok());
             EXPECT_EQ(t.additive.data[0], 0u);
             TriangleStyle quarter;
             quarter.opacity = 0.25f;
             ASSERT_TRUE(t.addTriangle({}, quarter, tri(20, 20, 40, 20, 20, 40), {}, white).ok());
             // A quarter opacity leaves three quarters of the overlay: 128 * 0.75 = 96, or 0x60,
             // with the top byte unchanged. The colour's alpha is 0.25 * 255 = 63.75, cut to 63.
             EXPECT_EQ(t.additive.data[21 * t.width + 21], 0xFF606060u);
             EXPECT_EQ(t.colour.data[21 * t.width + 21] >> 24, 63u);
         }},
        {"dissolve 0 draws all, 1 none", [&](LayerTarget& t) {
             TriangleStyle style;
             style.mode = TextureMode::Dissolve;
             style.opacity = 0.5f;
             // The value that draws nothing has to go first, because the check needs a pixel that
             // is still zero.
             style.modeParameter = 1.0f;
             ASSERT_TRUE(t.addTriangle({}, style, tri(0, 0, 30, 0, 0, 30), {}, white).ok());
             EXPECT_EQ(t.colour.data[5 * t.width + 5], 0u);
             style.modeParameter = 0.0f;
             ASSERT_TRUE(t.addTriangle({}, style, tri(0, 0, 30, 0, 0, 30), {}, white).ok());
             for (uint32_t y = 0; y < 20; ++y)
                 for (uint32_t x = 0; x + y < 20; ++x) EXPECT_NE(t.colour.data[y * t.width + x], 0u);
         }},
        {"u of 0 mixes two columns, 1 without wrap the last alone", [&](LayerTarget& t) {
             const uint8_t px[8] = {0, 0, 0, 255, 200, 100, 50, 255};
             const Texels two{px, 2, 1};
             const std::array<TexCoord, 3> left{{{0, 0}, {0, 0}, {0, 0}}};
             ASSERT_TRUE(t.addTriangle(two, {}, tri(0, 0, 8, 0, 0, 8), left, white).ok());
             // At u = 0 the sample sits at 2 * 0 - 0.5 = -0.5, halfway between columns once the
             // first is clamped: half of 200, 100, 50 is 100, 50, 25. Red is the lowest byte, so
             // this reads 0xFF193264.
             EXPECT_EQ(t.colour.data[1], 0xFF193264u);
             const std::array<TexCoord, 3> right{{{1, 0}, {1, 0}, {1, 0}}};
             ASSERT_TRUE(t.addTriangle(two, {}, tri(20, 0, 28, 0, 20, 8), right, white).ok());
             // At u = 1 the sample sits at 1.5 and both columns clamp to the last, giving 200,
             // 100, 50 unmixed. With wrap, below, the first column is the neighbour again and the
             // half mix returns.
             EXPECT_EQ(t.colour.data[21], 0xFF3264C8u);
             TriangleStyle wrap;
             wrap.wrap = true;
             ASSERT_TRUE(t.addTriangle(two, wrap, tri(40, 0, 48, 0, 40, 8), right, white).ok());
             EXPECT_EQ(t.colour.data[41], 0xFF193264u);
         }},
        {"nan colour is 255, nan texture coordinate samples as 0", [&](LayerTarget& t) {
             // Both texels are equal, so the half mix at u = 0 still gives 10, 20, 30; only the
             // red made 255 by its NaN light differs.
             const uint8_t px[8] = {10, 20, 30, 255, 10, 20, 30, 255};
             const std::array<VertexColour, 3> bad{{{nan, 1, 1}, {nan, 1, 1}, {nan, 1, 1}}};
             const std::array<TexCoord, 3> nanUv{{{nan, 0}, {nan, 0}, {nan, 0}}};
             ASSERT_TRUE(t.addTriangle({px, 2, 1}, {}, tri(0, 0, 8, 0, 0, 8), nanUv, bad).ok());
             EXPECT_EQ(t.colour.data[1], 0xFF1E14FFu);
         }},
        {"additive and screen layers", [&](LayerTarget& t) {
             std::fill_n(t.screen.data, t.screen.count, 0xFF808080u);
             TriangleStyle glow;
             glow.layer = LayerBuffer::Additive;
             const std::array<VertexColour, 3> half{{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}};
             ASSERT_TRUE(t.addTriangle({}, glow, tri(0, 0, 10, 0, 0, 10), {}, half).ok());
             ASSERT_TRUE(t.addTriangle({}, glow, tri(0, 0, 10, 0, 0, 10), {}, half).ok());
             // Each glow adds 0.5 * 255 cut to 127, so two make 254, or 0xFE.
             EXPECT_EQ(t.additive.data[0], 0xFFFEFEFEu);
             glow.screenBlend = true;
             ASSERT_TRUE(t.addTriangle({}, glow, tri(0, 0, 10, 0, 0, 10), {}, half).ok());
             // Screen blending gives 128 + 127 - 128 * 127 / 255 = 191.25, cut to 0xBF. The layer
             // is still Additive here, so it is screenBlend that sends the triangle to the screen
             // buffer.
             EXPECT_EQ(t.screen.data[0], 0xFFBFBFBFu);
             EXPECT_TRUE(t.rects[0].empty());
             EXPECT_EQ(t.rects[kEffectRect], (PixelRect{0, 0, 11, 11}));
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayerTarget target;
        ASSERT_TRUE(target.create(1, 64, 48, heapAllocator()).ok());
        // A failed ASSERT inside a case returns from its lambda only, so the target is still
        // released and the next case starts with a new one.
        c.run(target);
        target.deinit(heapAllocator());
    }
}

TEST(Raster, MipLevelKeepsTheSquareOfTheScale)
{
    std::vector<uint8_t> big(64 * 64 * 4, 255), mid(32 * 32 * 4, 128), small(16 * 16 * 4, 7);
    const Texels mips[3] = {{big.data(), 64, 64}, {mid.data(), 32, 32}, {small.data(), 16, 16}};
    TriangleStyle style;
    style.mips = mips;
    const std::array<TexCoord, 3> uv{{{0, 0}, {1, 0}, {0, 1}}};
    // Twice the area 64 at scale 2 makes 256 against 4096 texels: level 2.
    LayerTarget target;
    ASSERT_TRUE(target.create(2, 32, 32, heapAllocator()).ok());
    // Deferring keeps the triangle in the item list, where the chosen level can be read without
    // drawing.
    target.deferring = true;
    ASSERT_TRUE(target.addTriangle(mips[0], style, {{{0, 0, 1}, {8, 0, 1}, {0, 8, 1}}}, uv, {}).ok());
    ASSERT_EQ(target.itemCount, 1u);
    // 4096 / 256 is 16, and each level quarters the texels, so two steps down lead to the 16-wide
    // texture. The item keeps that level alone and drops the list.
    EXPECT_EQ(target.items[0].texture.width, 16u);
    EXPECT_TRUE(target.items[0].style.mips.empty());
    target.deinit(heapAllocator());
}

TEST(ShadowJobs, MaskCoversTheTriangleAndShadowDarkens)
{
    LayerTarget target;
    ASSERT_TRUE(target.create(1, 64, 48, heapAllocator()).ok());
    // The long side of the first triangle runs along x + y = 110, so (20, 20) is inside, while
    // (90, 90) is outside it yet within its bounding box. The second has a NaN vertex and must
    // mark nothing, which is checked at its corner (5, 5).
    const ShadowTriangle tris[2] = {{{10, 10, 100, 10, 10, 100}}, {{NAN, 0, 5, 5, 0, 5}}};
    target.shadowTris = tris;
    ShadowMaskJob mask;
    mask.target = &target;
    ThreadPool threads(3);
    const RasterPool pool(&threads);
    pool.runPass(shadowMaskJob, &mask);
    EXPECT_EQ(target.mask.data[20 * 512 + 20], 1);
    EXPECT_EQ(target.mask.data[5 * 512 + 5], 0);
    EXPECT_EQ(target.mask.data[90 * 512 + 90], 0);

    std::vector<uint8_t> counts(256 * 256, 4);
    target.colour.data[0] = 0xFF808080u;
    // All groups are switched on by hand, so that every pixel is tested and the count below can be
    // the full 64 * 48 = 3072.
    for (ShadowGroup& g : target.shadowGroups) g.active = 1;
    ShadowJob job;
    job.reset(target, counts.data());
    pool.runPass(shadowJob, &job);
    EXPECT_EQ(target.colour.data[0], 0xFF000000u);
    // This pixel was never drawn and started as zero, yet full shadow still gives it an opaque
    // black.
    EXPECT_EQ(target.colour.data[1], 0xFF000000u);
    EXPECT_EQ(job.tested.load(), 64u * 48u);
    EXPECT_EQ(job.groupMinX[0].load(), 0u);
    // Group maxima are exclusive, so the last group ends at the target's width and height, not one
    // less.
    EXPECT_EQ(job.groupMaxX[63].load(), 64u);
    EXPECT_EQ(job.groupMaxY[63].load(), 48u);
    target.deinit(heapAllocator());
}

} // namespace
} // namespace qm::layer
