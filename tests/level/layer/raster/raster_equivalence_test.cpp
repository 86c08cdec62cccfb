// The band, mask and shadow jobs against plain per-pixel loops on random
// scenes: every byte of every buffer, the counts and the group corners equal.
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_lanes.h"
#include "level/layer/raster/raster_pool.h"
#include "platform/thread_pool.h"

#include "plain_raster.h"
#include "shadow_triangles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace qm::layer {
namespace {

using Random = std::mt19937;

// Every draw advances the one seeded generator, so a scene depends on all the draws before it.
// Adding, removing or reordering a draw changes every later scene of that test.
float uniform(Random& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

bool chance(Random& random, double p) { return std::bernoulli_distribution(p)(random); }

// Mostly ordinary values, now and then one that tests the edges of the arithmetic.
float oddOr(Random& random, float usual)
{
    if (!chance(random, 0.03)) return usual;
    // Chosen to break shortcuts: NaN and infinities fail or flip comparisons, 1e30 overflows to
    // infinity once two such values are multiplied, and 3e9 is finite but too large for a signed
    // 32-bit integer.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 0.0f, -0.0f, 1e30f, -1e30f, 1e-30f, 3e9f};
    return odd[random() % std::size(odd)];
}

// Owns the bytes of a small texture. The value from texels() points into the vector, so the
// picture must outlive its use and must not be resized meanwhile.
struct Picture {
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    Texels texels() const { return {pixels.data(), width, height}; }
};

Picture randomPicture(Random& random)
{
    Picture picture;
    // Sides of 1 to 9 texels make the border common, and a side of 1 makes both filter neighbours
    // the same texel.
    picture.width = 1 + random() % 9;
    picture.height = 1 + random() % 9;
    picture.pixels.resize(picture.width * picture.height * 4);
    for (uint8_t& byte : picture.pixels) byte = static_cast<uint8_t>(random());
    return picture;
}

// The arguments of one addTriangle call, kept so that an identical list can be submitted again for
// each way of drawing.
struct Submission {
    bool textured = false;
    TriangleStyle style;
    std::array<ScreenVertex, 3> vertices;
    std::array<TexCoord, 3> uv;
    std::array<VertexColour, 3> colours;
};

// A vertex near the target, on a pixel centre or edge now and then so that
// edge functions come out exactly zero.
float coordinate(Random& random, float size)
{
    // Reaches a fifth of the size past either side, so for a width of 20 values run from -4 to 24
    // and clipping is exercised at all borders.
    const float value = uniform(random, -0.2f * size, 1.2f * size);
    if (chance(random, 0.2)) return std::floor(value) + (chance(random, 0.5) ? 0.5f : 0.0f);
    return oddOr(random, value);
}

// Draws a whole random triangle. Common settings are favoured so that enough pixels get drawn, and
// each option still turns up beside the others over many scenes.
Submission randomSubmission(Random& random, const LayerTarget& target)
{
    Submission s;
    s.textured = chance(random, 0.8);
    TriangleStyle& style = s.style;
    const uint32_t kind = random() % 10;
    // One in ten goes to each effect buffer, the rest to Main.
    style.layer = kind == 0 ? LayerBuffer::Additive : kind == 1 ? LayerBuffer::Screen : LayerBuffer::Main;
    // Drawn independently of the layer, so it also lands on Main items, where it must make no
    // difference.
    style.screenBlend = chance(random, 0.1);
    // Values below 0 and above 1 are included on purpose, as drawing has to clamp them.
    style.opacity = chance(random, 0.7) ? 1.0f : oddOr(random, uniform(random, -0.2f, 1.2f));
    style.textureAlpha = chance(random, 0.15);
    style.uvScale = chance(random, 0.7) ? 1.0f : oddOr(random, uniform(random, -3.0f, 3.0f));
    style.uOffset = chance(random, 0.7) ? 0.0f : oddOr(random, uniform(random, -2.0f, 2.0f));
    style.vOffset = chance(random, 0.7) ? 0.0f : oddOr(random, uniform(random, -2.0f, 2.0f));
    style.depthBias = chance(random, 0.7) ? 0.0f : oddOr(random, uniform(random, -0.1f, 0.1f));
    style.modeParameter = oddOr(random, uniform(random, -0.5f, 1.5f));
    style.writeDepth = chance(random, 0.8);
    style.wrap = chance(random, 0.3);
    // Mode 0 comes up about seven times in ten: 0.6 directly and a quarter of the remaining 0.4.
    style.mode = static_cast<TextureMode>(chance(random, 0.6) ? 0 : random() % 4);

    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    const uint32_t shape = random() % 4;
    // All three corners are drawn first whatever the shape. Shapes 2 and 3 keep them as large
    // loose triangles; shapes 0 and 1 replace x and y below and keep the depths.
    for (ScreenVertex& v : s.vertices) v = {coordinate(random, w), coordinate(random, h), oddOr(random, uniform(random, 0.0f, 20.0f))};
    if (shape == 0) {
        // Small, as a model's triangles are.
        const float x = uniform(random, -4.0f, w), y = uniform(random, -4.0f, h), size = uniform(random, 0.3f, 12.0f);
        s.vertices[0] = {x, y, s.vertices[0].z};
        s.vertices[1] = {x + size * uniform(random, -1.0f, 1.0f), y + size * uniform(random, -1.0f, 1.0f), s.vertices[1].z};
        s.vertices[2] = {x + size * uniform(random, -1.0f, 1.0f), y + size * uniform(random, -1.0f, 1.0f), s.vertices[2].z};
    } else if (shape == 1) {
        // A sliver: the third vertex close to the line through the others.
        const float t = uniform(random, -0.5f, 1.5f);
        // With t between -0.5 and 1.5 the third corner may fall beyond either end of the side. The
        // small offset leaves an area near zero of either sign, where rounding in the edge
        // functions matters most.
        s.vertices[2].x = s.vertices[0].x + (s.vertices[1].x - s.vertices[0].x) * t + uniform(random, -0.05f, 0.05f);
        s.vertices[2].y = s.vertices[0].y + (s.vertices[1].y - s.vertices[0].y) * t + uniform(random, -0.05f, 0.05f);
    }
    for (TexCoord& t : s.uv) t = {oddOr(random, uniform(random, -0.5f, 1.5f)), oddOr(random, uniform(random, -0.5f, 1.5f))};
    for (VertexColour& c : s.colours)
        c = {oddOr(random, uniform(random, 0.0f, 1.5f)), oddOr(random, uniform(random, 0.0f, 1.5f)),
             oddOr(random, uniform(random, 0.0f, 1.5f))};
    return s;
}

// Many small opaque triangles of one style over a few textures, as a model's
// mesh gives: its pixels' neighbours in the band resolve mostly show other
// triangles drawn alike, so they are shaded together.
std::vector<Submission> modelSubmissions(Random& random, const LayerTarget& target)
{
    Submission first = randomSubmission(random, target);
    TriangleStyle style = first.style;
    // These three settings together make every triangle opaque, whatever the random style held.
    style.layer = LayerBuffer::Main;
    style.opacity = 1.0f;
    style.textureAlpha = false;
    if (style.mode == TextureMode::Shimmer) style.mode = TextureMode::Plain;
    const bool textured = chance(random, 0.9);
    std::vector<Submission> submissions(40 + random() % 60);
    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    for (Submission& s : submissions) {
        // Supplies fresh depths, texture coordinates and vertex colours. The style and the corner
        // positions are then overwritten, so the mesh shares one style while its triangles differ
        // in all else.
        s = randomSubmission(random, target);
        s.style = style;
        s.textured = textured;
        const float x = uniform(random, -2.0f, w), y = uniform(random, -2.0f, h), size = uniform(random, 2.0f, 14.0f);
        s.vertices[0] = {x, y, s.vertices[0].z};
        s.vertices[1] = {x + size * uniform(random, -1.0f, 1.0f), y + size * uniform(random, -1.0f, 1.0f), s.vertices[1].z};
        s.vertices[2] = {x + size * uniform(random, -1.0f, 1.0f), y + size * uniform(random, -1.0f, 1.0f), s.vertices[2].z};
        const uint32_t shape = random() % 4;
        if (shape == 0) {
            // Seen edge-on: the third corner close to the line through the others.
            const float t = uniform(random, -0.5f, 1.5f);
            // A tighter offset than for mixed scenes, as the triangles themselves are smaller.
            s.vertices[2].x = s.vertices[0].x + (s.vertices[1].x - s.vertices[0].x) * t + uniform(random, -0.02f, 0.02f);
            s.vertices[2].y = s.vertices[0].y + (s.vertices[1].y - s.vertices[0].y) * t + uniform(random, -0.02f, 0.02f);
        } else if (shape == 1) {
            // Corners on pixel centres and edges, so that edge values come out exactly zero.
            for (ScreenVertex& v : s.vertices) {
                // Depth is left alone, so only the coverage decision is pushed onto its limits.
                v.x = std::floor(v.x) + (chance(random, 0.5) ? 0.5f : 0.0f);
                v.y = std::floor(v.y) + (chance(random, 0.5) ? 0.5f : 0.0f);
            }
        }
    }
    return submissions;
}

// A snapshot of a target's pixel buffers. One is taken before anything is drawn and put back ahead
// of each way, so that all ways start from identical contents; others hold results to compare.
// Snapshots are tied to the target's size: restoring copies as many elements as were saved and
// does not check the target.
struct Buffers {
    std::vector<uint32_t> colour, additive, screen;
    std::vector<float> depth, low;

    void from(const LayerTarget& t)
    {
        colour.assign(t.colour.data, t.colour.data + t.colour.count);
        additive.assign(t.additive.data, t.additive.data + t.additive.count);
        screen.assign(t.screen.data, t.screen.data + t.screen.count);
        depth.assign(t.depth.data, t.depth.data + t.depth.count);
        // The low depth is saved because drawing reads it wherever the full depth is NaN. It is
        // restored with the rest but is not part of sameAs.
        low.assign(t.lowDepthStore.data, t.lowDepthStore.data + t.lowDepthStore.count);
    }
    void into(LayerTarget& t) const
    {
        std::memcpy(t.colour.data, colour.data(), colour.size() * 4);
        std::memcpy(t.additive.data, additive.data(), additive.size() * 4);
        std::memcpy(t.screen.data, screen.data(), screen.size() * 4);
        std::memcpy(t.depth.data, depth.data(), depth.size() * 4);
        // An empty vector may give a null pointer, which memcpy does not accept even for zero
        // bytes.
        if (!low.empty()) std::memcpy(t.lowDepthStore.data, low.data(), low.size() * 4);
    }
    // Bytes, so that NaN keys compare by their bits.
    bool sameAs(const Buffers& o) const
    {
        return colour == o.colour && additive == o.additive && screen == o.screen &&
               std::memcmp(depth.data(), o.depth.data(), depth.size() * 4) == 0;
    }
};

// Random starting contents: stored keys with NaN holes, overlay pixels with
// and without alpha, translucent colour.
void fillRandom(LayerTarget& t, Random& random)
{
    // The NaN entries send those pixels to the low depth, or to a depth test with nothing stored.
    for (uint64_t i = 0; i < t.depth.count; ++i)
        t.depth.data[i] = chance(random, 0.3) ? std::numeric_limits<float>::quiet_NaN() : oddOr(random, uniform(random, 0.0f, 25.0f));
    for (uint64_t i = 0; i < t.lowDepthStore.count; ++i) t.lowDepthStore.data[i] = uniform(random, 0.0f, 25.0f);
    // Half the pixels are wholly zero, so blending meets empty destinations as often as arbitrary
    // ones.
    const auto pixel = [&] { return chance(random, 0.5) ? 0u : static_cast<uint32_t>(random()); };
    for (uint64_t i = 0; i < t.colour.count; ++i) t.colour.data[i] = pixel();
    for (uint64_t i = 0; i < t.additive.count; ++i) t.additive.data[i] = pixel();
    for (uint64_t i = 0; i < t.screen.count; ++i) t.screen.data[i] = pixel();
}

// Draws the same list of triangles into the same target in several ways and compares the buffers
// with those of the plain loops. The ways differ in worker count, lane width, scratch memory, the
// item index and whether items are queued at all. None of these may show in the result, since each
// is a matter of speed.
TEST(RasterEquivalence, BandJobAndDirectDrawingGiveThePlainLoopsBytes)
{
    Random random(20261217);
    std::vector<Picture> pictures;
    for (int i = 0; i < 4; ++i) pictures.push_back(randomPicture(random));
    ThreadPool threads(3);
    const RasterPool shared(&threads);
    const RasterPool alone(nullptr);
    for (int scene = 0; scene < 300; ++scene) {
        SCOPED_TRACE(scene);
        const uint32_t scale = 1 + random() % 4;
        LayerTarget target;
        ASSERT_TRUE(target.create(scale, 4 + random() % 30, 4 + random() % 24, heapAllocator()).ok());
        fillRandom(target, random);
        // Taken before the first submission, as every way begins by going back to it.
        Buffers start;
        start.from(target);

        // Every fourth scene is a model's mesh, the others a mixture of everything.
        std::vector<Submission> submissions;
        if (scene % 4 == 3) {
            submissions = modelSubmissions(random, target);
        } else {
            submissions.resize(1 + random() % 24);
            for (Submission& s : submissions) s = randomSubmission(random, target);
        }
        const auto submit = [&](bool deferring) {
            // True queues the triangles for a later pass; false has them drawn as they are added.
            target.deferring = deferring;
            // Drops the previous way's queue, which would otherwise be drawn again along with the
            // new one.
            target.itemCount = 0;
            for (const Submission& s : submissions) {
                // The picture follows from the submission's position, so the same triangle has the
                // same texture in every way. With 4 pictures, submission 6 uses picture 2.
                const Picture& picture = pictures[static_cast<size_t>(&s - submissions.data()) % pictures.size()];
                ASSERT_TRUE(target.addTriangle(s.textured ? picture.texels() : Texels{}, s.style, s.vertices, s.uv, s.colours).ok());
            }
        };

        // The reference: every queued item drawn by the plain loops in queue order.
        submit(true);
        // The plain loops take the items as the target queued them, so both sides work from the
        // same prepared data. No restore is needed first: queueing leaves the buffers at their
        // starting contents.
        const std::vector<RasterItem> items(target.items, target.items + target.itemCount);
        for (const RasterItem& item : items) plain::drawTriangle(target, item);
        Buffers want;
        want.from(target);

        struct Way {
            const char* name;
            const RasterPool* pool;
            bool deferring;
            bool withoutScratch;
            bool withoutIndex;  // every band looks at every item, as when the index cannot grow
            bool fourLanes = false;  // no eight-lane steps even where the processor has them
        };
        // One pool has no threads behind it and the other has 3 workers, so a fault that comes
        // from bands running side by side can be told from one in the arithmetic.
        for (const Way& way : {Way{"band job", &alone, true, false, false}, Way{"band job, 3 workers", &shared, true, false, false},
                               Way{"band job, four lanes", &alone, true, false, false, true},
                               Way{"band job without scratch", &alone, true, true, false},
                               Way{"band job without index", &shared, true, false, true},
                               Way{"drawn at once", &alone, false, false, false}}) {
            SCOPED_TRACE(way.name);
            // This switch outlives the way that sets it, so it is set for each one and turned on
            // again after the last.
            allowWideLanes(!way.fourLanes);
            start.into(target);
            submit(way.deferring);
            if (way.withoutIndex) {
                // The job is filled in by hand, without the step in runBands that would prepare an
                // index for it.
                BandJob job;
                job.target = &target;
                job.items = target.items;
                job.itemCount = target.itemCount;
                // Rounds up so that a last, partly filled band is included. If a band had 16 rows,
                // 33 rows would give (33 + 15) / 16 = 3 bands. Widening first keeps the sum from
                // wrapping.
                job.bandCount = (uint64_t{target.height} + kBandRows - 1) / kBandRows;
                way.pool->runPass(bandJob, &job);
            } else {
                runBands(*way.pool, target, way.withoutScratch);
            }
            Buffers got;
            got.from(target);
            // EXPECT rather than ASSERT, so the remaining ways still run and the trace shows which
            // of them differ.
            EXPECT_TRUE(got.sameAs(want));
        }
        allowWideLanes(true);
        target.deinit(heapAllocator());
    }
}

// Compares the mask from the job with the one from plain::shadowMask for the same triangles. A
// single target serves every scene, because the mask is cleared before each run and nothing else
// in it is compared.
TEST(RasterEquivalence, ShadowMaskJobGivesThePlainLoopsMask)
{
    Random random(5121);
    ThreadPool threads(3);
    const RasterPool pool(&threads);
    LayerTarget target;
    ASSERT_TRUE(target.create(1, 16, 16, heapAllocator()).ok());
    std::vector<uint8_t> want(target.mask.count);
    FrameArena arena(heapAllocator());
    for (int scene = 0; scene < 72; ++scene) {
        SCOPED_TRACE(scene);
        // Every sixth scene as many small triangles as a frame's shadows hold.
        std::vector<ShadowTriangle> triangles(scene % 6 == 5 ? 0 : 1 + random() % 40);
        if (scene % 6 == 5) triangles = smallShadowTriangles(random, 1500);
        for (ShadowTriangle& t : triangles) {
            // The mesh scenes already have their triangles and must not be overwritten. This also
            // narrows the snapping to texel centres below: scene 5 satisfies scene % 3 == 2 too
            // but leaves here, so scenes 2, 8, 14 and so on are the ones snapped.
            if (scene % 6 == 5) break;
            // Runs past both ends of the 0 to 511 range that the plain loops clamp to, so some
            // triangles are cut by the border or miss the mask altogether.
            const float x = uniform(random, -40.0f, 560.0f), y = uniform(random, -40.0f, 560.0f);
            const float size = chance(random, 0.5) ? uniform(random, 0.2f, 8.0f) : uniform(random, 8.0f, 300.0f);
            for (size_t i = 0; i < 6; i += 2) {
                // A corner may come out NaN or infinite, and the job then has to skip the whole
                // triangle as the plain loops do.
                t.points[i] = oddOr(random, x + size * uniform(random, -1.0f, 1.0f));
                t.points[i + 1] = oddOr(random, y + size * uniform(random, -1.0f, 1.0f));
                if (chance(random, 0.2)) t.points[i] = std::floor(t.points[i]) + 0.5f;
                // Every third scene with its corners on texel centres, so
                // that many centres lie exactly on an edge.
                if (scene % 3 == 2)
                    for (size_t k = i; k < i + 2; ++k) t.points[k] = std::floor(t.points[k]) + 0.5f;
            }
        }
        target.shadowTris = triangles;
        std::memset(target.mask.data, 0, target.mask.count);
        plain::shadowMask(target);
        std::memcpy(want.data(), target.mask.data, want.size());
        // With and without the triangles sorted into strips, with eight lanes
        // where the processor has them and with four.
        for (const bool sorted : {false, true})
            for (const bool wide : {false, true}) {
                allowWideLanes(wide);
                // Covered texels are set and uncovered ones left alone, so without clearing, the
                // previous run's ones would hide a texel this run missed.
                std::memset(target.mask.data, 0, target.mask.count);
                ShadowMaskJob job;
                job.target = &target;
                // Gives back the space of the previous run's strips before the next sort. The job
                // that used them has finished by then.
                arena.reset();
                if (sorted) {
                    // Has to succeed: an unsorted job would take the path already tested and prove
                    // nothing about the sorted one.
                    ASSERT_TRUE(sortIntoStrips(job, arena));
                }
                pool.runPass(shadowMaskJob, &job);
                // On failure the two printed digits are sorted and wide, so 10 means sorted with
                // four lanes.
                EXPECT_EQ(std::memcmp(want.data(), target.mask.data, want.size()), 0) << sorted << wide;
            }
        allowWideLanes(true);
    }
    target.shadowTris = {};
    target.deinit(heapAllocator());
}

// Everything a shadow run leaves behind, as plain values that can be compared member by member.
// The job's own counters are atomics, which cannot be copied or compared as a whole.
struct ShadowOutcome {
    std::vector<uint32_t> colour;
    uint32_t tested = 0;
    uint32_t hiddenLow = 0;
    std::array<uint64_t, 256> corners{};
    bool operator==(const ShadowOutcome&) const = default;
};

// To be called once every strip is done, since the counts and corners are loaded one after another
// and would not belong together during a run.
ShadowOutcome outcomeOf(const LayerTarget& target, const ShadowJob& job)
{
    ShadowOutcome outcome;
    outcome.colour.assign(target.colour.data, target.colour.data + target.colour.count);
    outcome.tested = job.tested.load();
    outcome.hiddenLow = job.hiddenLow.load();
    for (size_t g = 0; g < 64; ++g) {
        // Four entries per group, groups numbered row by row. Group row 2, column 3 is group 19
        // and fills entries 76 to 79.
        outcome.corners[g * 4] = job.groupMinX[g].load();
        outcome.corners[g * 4 + 1] = job.groupMinY[g].load();
        outcome.corners[g * 4 + 2] = job.groupMaxX[g].load();
        outcome.corners[g * 4 + 3] = job.groupMaxY[g].load();
    }
    return outcome;
}

// Runs the shadow job at three lane widths on several threads and compares pixels, counts and
// corners with one run of the plain loops. Counts and corners are gathered from strips that finish
// in any order, so they must come out the same however the threads share the work.
TEST(RasterEquivalence, ShadowJobGivesThePlainLoopsPixelsCountsAndCorners)
{
    Random random(4096);
    ThreadPool threads(3);
    const RasterPool pool(&threads);
    for (int scene = 0; scene < 120; ++scene) {
        SCOPED_TRACE(scene);
        const uint32_t scale = 1 + random() % 4;
        LayerTarget target;
        // Now and then fewer than eight cells a side.
        uint32_t w = chance(random, 0.2) ? 1 + random() % 8 : 8 + random() % 50;
        uint32_t h = chance(random, 0.2) ? 1 + random() % 8 : 8 + random() % 40;
        // Every tenth scene a few rows as wide as a level, where a cell spans
        // more than one column; every tenth wider than the job keeps blended
        // count rows for.
        if (scene % 10 == 4) {
            w = 200 + random() % 500;
            h = 1 + random() % 12;
        }
        if (scene % 10 == 9) {
            // The added 1 makes up for the rounding in the division. At scale 3, 4096 / 3 is 1365,
            // and 1366 cells of 3 pixels are 4098 wide, just over the limit.
            w = 4096 / scale + 1 + random() % 100;
            h = 1 + random() % 6;
        }
        ASSERT_TRUE(target.create(scale, w, h, heapAllocator()).ok());
        fillRandom(target, random);
        // Every third scene with its colour in runs of empty or of opaque
        // pixels, as a layer with figures drawn on it is.
        if (scene % 3 == 1)
            for (uint64_t i = 0; i < target.colour.count;) {
                const bool empty = chance(random, 0.5);
                // The inner loop advances the outer loop's own i, which is why the outer one has
                // no step. Runs are 8 to 31 pixels long. The bit set in each filled pixel keeps
                // its alpha from being zero, so the whole run takes the darkening path and not the
                // one for empty pixels.
                for (const uint64_t end = std::min<uint64_t>(target.colour.count, i + 8 + random() % 24); i < end; ++i)
                    target.colour.data[i] = empty ? 0u : static_cast<uint32_t>(random()) | 0x01000000u;
            }
        target.scrollX = uniform(random, -50.0f, 300.0f);
        target.scrollY = uniform(random, -50.0f, 300.0f);
        target.debugShadow = chance(random, 0.3);
        // Now and then a table whose last cells are clamped together, as at the map's edge.
        if (chance(random, 0.2))
            for (uint64_t i = target.columns.count * 3 / 4; i < target.columns.count; ++i)
                target.columns.data[i].c1 = target.columns.data[i].c0;
        // About two groups in five are inactive and have to be passed over without touching
        // pixels, counts or corners. Some active ones have a NaN or infinite height.
        for (ShadowGroup& g : target.shadowGroups) g = {oddOr(random, uniform(random, -20.0f, 20.0f)), static_cast<uint8_t>(chance(random, 0.6))};
        std::vector<uint8_t> counts(256 * 256);
        // Patches of shadow over an empty map, or counts everywhere; every
        // fourth scene's shadows overlap, so that whole runs of pixels take
        // the whole strength.
        const bool everywhere = chance(random, 0.3);
        // Counts reach 16 or 4. A quarter of the count times the strength is the shadow's opacity,
        // so at strength 1 a count of 4 is already full and 16 is cut back from 4 to 1.
        const uint32_t countsBelow = scene % 4 == 2 ? 17 : 5;
        for (size_t i = 0; i < counts.size(); ++i) {
            // Patches are 16 by 16 blocks on every third diagonal. Entry 5000 is row 19, column
            // 136, so blocks 1 and 8; their sum 9 divides by 3 and the entry gets a count.
            const bool patch = everywhere || ((i / 256) / 16 + (i % 256) / 16) % 3 == 0;
            counts[i] = static_cast<uint8_t>(patch ? random() % countsBelow : 0);
        }

        ShadowJob job;
        // Comes before the camera, strength and bias are set, the same order as in the loop
        // further down.
        job.reset(target, counts.data());
        job.camera.on = chance(random, 0.5);
        job.camera.forwardHeight = uniform(random, -1.0f, 1.0f);
        job.camera.rightHeight = uniform(random, -1.0f, 1.0f);
        job.camera.upHeight = chance(random, 0.1) ? 0.0f : uniform(random, -1.0f, 1.0f);
        job.camera.focalX = uniform(random, 100.0f, 900.0f);
        job.camera.focalY = uniform(random, 100.0f, 900.0f);
        job.camera.centreX = uniform(random, 0.0f, 640.0f);
        job.camera.centreY = uniform(random, 0.0f, 480.0f);
        job.camera.worldScale = uniform(random, 0.5f, 3.0f);
        job.camera.eyeHeight = uniform(random, -50.0f, 50.0f);
        // With all three rates zero, every view ray counts as level and the floor lies at infinity
        // over the whole picture.
        if (chance(random, 0.1)) job.camera.forwardHeight = job.camera.rightHeight = job.camera.upHeight = 0.0f;
        job.strength = oddOr(random, uniform(random, 0.0f, 2.0f));
        job.bias = oddOr(random, uniform(random, -2.0f, 2.0f));

        // The plain run changes no buffer of the target but colour, so this is all that has to be
        // restored for the others.
        const std::vector<uint32_t> startColour(target.colour.data, target.colour.data + target.colour.count);
        // Called directly on this thread, it claims every strip itself and returns when none is
        // left.
        plain::shadow(job);
        const ShadowOutcome want = outcomeOf(target, job);
        // With sixteen or eight lanes where the processor has them, and four.
        for (const int lanes : {16, 8, 4}) {
            // For 16 both switches are on, for 8 the first alone, for 4 neither.
            allowWideLanes(lanes > 4);
            allowSixteenLanes(lanes > 8);
            std::memcpy(target.colour.data, startColour.data(), startColour.size() * 4);
            // Kept aside across the reset and put back after it, so each run has the same inputs
            // as the plain one. The reset itself is needed because the last run used up the strips
            // and filled the counts and corners.
            const ShadowCamera camera = job.camera;
            const float strength = job.strength, bias = job.bias;
            job.reset(target, counts.data());
            job.camera = camera;
            job.strength = strength;
            job.bias = bias;
            pool.runPass(shadowJob, &job);
            EXPECT_TRUE(outcomeOf(target, job) == want) << lanes;
        }
        allowWideLanes(true);
        allowSixteenLanes(true);
        target.deinit(heapAllocator());
    }
}

// Checks the lane code's own floor against the library on chosen limits and many random values.
// Results are compared by their bits, so that -0.0 must stay -0.0; for NaN it is enough that the
// result is NaN.
TEST(RasterEquivalence, FloorWithoutTheLibraryIsStdFloorBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // From 8388608, which is 2 to the 23rd, floats have no fractional part, and 8388607.5 is the
    // last one that does. 2147483648 and -2147483904 are the first floats outside the signed
    // 32-bit range on either side, where a floor made by converting to an integer and back would
    // go wrong.
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.999999f, -0.999999f, 8388607.5f, -8388607.5f,
                                 8388608.0f, -8388608.0f, 8388609.0f, 1e30f, -1e30f, inf, -inf, nan,
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(), -std::numeric_limits<float>::max(), 2147483648.0f,
                                 -2147483904.0f};
    Random random(77);
    // Random bit patterns reach every exponent, including denormals and NaNs, but most are far too
    // large or too small to have an interesting fraction. The next loop adds ordinary values for
    // that.
    for (int i = 0; i < 200000; ++i) values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    for (int i = 0; i < 200000; ++i) values.push_back(uniform(random, -1e4f, 1e4f));
    for (const float value : values) {
        const float got = lanes::floorOf(value), want = std::floor(value);
        if (std::isnan(want)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want)) << value;
    }
}

} // namespace
} // namespace qm::layer
