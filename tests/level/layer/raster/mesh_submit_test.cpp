/*
 * The mesh call addTriangles must give the same result as one addTriangle call for each triangle.
 * Each test builds a random mesh, submits it both ways to two targets of equal size, and compares
 * them. With deferring set, the triangles end up in a queue of items, which is compared item by
 * item; without it they are drawn at once, and colour and depth are compared. The last test lets
 * the queue run out of memory part-way.
 */
#include "level/layer/raster/layer_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <vector>

namespace qm::layer {
namespace {

// Hands out memory until `allowed` calls have been made, then refuses.
class QueueAllocator final : public BufferAllocator {
public:
    int allowed = 1 << 30;
    // The count drops with each call, also below 0, so once a call is refused all later ones are
    // refused as well.
    void* allocate(size_t bytes) noexcept override { return allowed-- > 0 ? ::operator new(bytes, std::nothrow) : nullptr; }
    void release(void* memory, size_t) noexcept override { ::operator delete(memory); }
};

// A mesh of random corners over and around a 64 × 48 target: some far off
// it, some not finite, some triangles without area or with a corner past the
// list, more than one screening chunk of them.
struct RandomMesh {
    std::vector<ScreenVertex> points;
    std::vector<TexCoord> uv;
    std::vector<VertexColour> colours;
    std::vector<std::array<uint32_t, 3>> triangles;

    // The seed alone decides the mesh, so a failing case can be repeated from its number.
    explicit RandomMesh(uint32_t seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> along(-20.0f, 84.0f), unit(0.0f, 1.0f);
        constexpr float kOdd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), 3e38f, -3e38f, -0.25f, 63.5f, 0.0f, -0.0f};
        for (uint32_t v = 0; v < 300; ++v) {
            ScreenVertex p{along(random), along(random) * 0.75f, unit(random)};
            const uint32_t pick = random() % 40;
            // Nine picks in 40 put an odd value into one coordinate: pick 0 sets x to infinity,
            // pick 1 sets y to minus infinity, pick 2 sets z to not-a-number.
            if (pick < 9) (pick % 3 == 0 ? p.x : pick % 3 == 1 ? p.y : p.z) = kOdd[pick];
            // Another nine snap the corner to a whole y and to a whole or half x, so that edges
            // run exactly along pixel borders or centres, where rounding decides who owns a pixel.
            if (pick >= 9 && pick < 18) p = {std::floor(p.x) + (pick % 2 ? 0.0f : 0.5f), std::floor(p.y), p.z};
            points.push_back(p);
            uv.push_back({unit(random), unit(random)});
            colours.push_back({unit(random), unit(random), unit(random)});
        }
        for (uint32_t t = 0; t < 700; ++t) {
            std::array<uint32_t, 3> tri{static_cast<uint32_t>(random() % 300), static_cast<uint32_t>(random() % 300),
                                        static_cast<uint32_t>(random() % 300)};
            // The first such index is 300, exactly one past the last point, which is where a wrong
            // bounds check would slip.
            if (t % 37 == 0) tri[t % 3] = 300 + t;  // past the list
            if (t % 41 == 0) tri[1] = tri[0];       // no area
            triangles.push_back(tri);
        }
    }
    // The lists point into this object's vectors, so the mesh must outlive each use of them.
    CornerLists lists() const { return {points.data(), uv.data(), colours.data()}; }
};

// The one-call-a-triangle submission the mesh call stands for.
Status submitEach(LayerTarget& target, const Texels& texture, const TriangleStyle& style, const RandomMesh& mesh,
                  bool cull)
{
    for (const auto& tri : mesh.triangles) {
        // This check comes before any point is read. A triangle with a bad index is skipped and
        // does not fail the submission.
        if (tri[0] >= mesh.points.size() || tri[1] >= mesh.points.size() || tri[2] >= mesh.points.size()) continue;
        const ScreenVertex &a = mesh.points[tri[0]], &b = mesh.points[tri[1]], &c = mesh.points[tri[2]];
        // The value is twice the signed area: (0, 0), (1, 0), (0, 1) gives 1 and is culled, while
        // the reverse order gives -1 and stays. A triangle without area gives 0 and is kept, and
        // so is one whose result is not a number, since that comparison is false.
        if (cull && (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0f) continue;
        QM_TRY(target.addTriangle(texture, style, mesh.lists(), tri));
    }
    return success();
}

// Compares two queues in order, since the order of the items is part of the result. The rectangles
// can be left out for a submission that failed.
void expectSameItems(const LayerTarget& got, const LayerTarget& want, bool sameRects = true)
{
    ASSERT_EQ(got.itemCount, want.itemCount);
    for (uint64_t i = 0; i < got.itemCount; ++i) {
        const RasterItem &a = got.items[i], &b = want.items[i];
        EXPECT_EQ(a.texture.pixels, b.texture.pixels) << i;
        EXPECT_EQ(a.texture.width, b.texture.width) << i;
        // The bytes are compared because corners may be not-a-number, which never equals itself,
        // and because 0 and -0 would otherwise pass as equal.
        EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), sizeof a.vertices)) << i;
        EXPECT_EQ(0, std::memcmp(a.uv.data(), b.uv.data(), sizeof a.uv)) << i;
        EXPECT_EQ(0, std::memcmp(a.colours.data(), b.colours.data(), sizeof a.colours)) << i;
        EXPECT_EQ(a.style.opacity, b.style.opacity) << i;
        EXPECT_EQ(a.style.layer, b.style.layer) << i;
        // A queued item has its texture level already settled, so the list of levels must not
        // travel with it.
        EXPECT_TRUE(a.style.mips.empty()) << i;
    }
    if (!sameRects) return;
    EXPECT_EQ(got.rects, want.rects);
    EXPECT_EQ(got.rectCount, want.rectCount);
    EXPECT_EQ(got.additiveUsed, want.additiveUsed);
    EXPECT_EQ(got.screenUsed, want.screenUsed);
}

TEST(MeshSubmit, QueuesWhatOneCallATriangleQueues)
{
    // Two texture levels, so that each triangle picks its own.
    std::vector<uint8_t> big(16 * 16 * 4, 200), small(8 * 8 * 4, 100);
    const std::array<Texels, 2> levels{Texels{big.data(), 16, 16}, Texels{small.data(), 8, 8}};
    struct Case {
        uint32_t seed;
        bool cull;
        bool textured;
        LayerBuffer layer;
        // The count is preset on both targets before they are filled, so the batch has to carry on
        // from a partly used list just as single calls do.
        uint64_t rectCount;  // batch rectangles already in use
    };
    const Case cases[] = {
        {1, true, true, LayerBuffer::Main, 0},     {2, false, true, LayerBuffer::Main, 3},
        {3, true, false, LayerBuffer::Main, 64},   {4, true, true, LayerBuffer::Additive, 0},
        {5, false, false, LayerBuffer::Screen, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const RandomMesh mesh(c.seed);
        TriangleStyle style;
        style.layer = c.layer;
        style.opacity = 0.75f;
        // The texture passed in is the first level. Which level an item really got shows in the
        // pixel pointer and width compared above.
        if (c.textured) style.mips = levels;
        const Texels texture = c.textured ? levels[0] : Texels{};
        LayerTarget each, batch;
        QueueAllocator allocator;
        ASSERT_TRUE(each.create(1, 64, 48, allocator).ok());
        ASSERT_TRUE(batch.create(1, 64, 48, allocator).ok());
        for (LayerTarget* target : {&each, &batch}) {
            target->deferring = true;
            target->rectCount = c.rectCount;
        }
        ASSERT_TRUE(submitEach(each, texture, style, mesh, c.cull).ok());
        ASSERT_TRUE(batch.addTriangles(texture, style, mesh.lists(), mesh.triangles, mesh.points.size(), c.cull).ok());
        // Without this, two empty queues would pass as equal.
        EXPECT_GT(batch.itemCount, 100u);
        expectSameItems(batch, each);
        each.deinit(allocator);
        batch.deinit(allocator);
    }
}

TEST(MeshSubmit, DrawsWhatOneCallATriangleDrawsWhenNotDeferring)
{
    const RandomMesh mesh(7);
    LayerTarget each, batch;
    ASSERT_TRUE(each.create(1, 64, 48, heapAllocator()).ok());
    ASSERT_TRUE(batch.create(1, 64, 48, heapAllocator()).ok());
    const TriangleStyle style;
    ASSERT_TRUE(submitEach(each, {}, style, mesh, true).ok());
    ASSERT_TRUE(batch.addTriangles({}, style, mesh.lists(), mesh.triangles, mesh.points.size(), true).ok());
    // Nothing may stay queued when the target is not deferring; the triangles have to be in the
    // pixels by now.
    EXPECT_EQ(batch.itemCount, 0u);
    EXPECT_EQ(0, std::memcmp(batch.colour.data, each.colour.data, batch.colour.count * 4));
    EXPECT_EQ(0, std::memcmp(batch.depth.data, each.depth.data, batch.depth.count * 4));
    EXPECT_EQ(batch.rects, each.rects);
    each.deinit(heapAllocator());
    batch.deinit(heapAllocator());
}

// A queue that cannot grow ends the submission with OutOfMemory, the
// triangles that found room queued as one call each would queue them (the
// rectangles of a frame that failed are not drawn).
TEST(MeshSubmit, AFullQueueKeepsWhatFitted)
{
    const RandomMesh mesh(9);
    for (const int growths : {0, 1, 3}) {
        SCOPED_TRACE(growths);
        LayerTarget each, batch;
        ASSERT_TRUE(each.create(1, 64, 48, heapAllocator()).ok());
        ASSERT_TRUE(batch.create(1, 64, 48, heapAllocator()).ok());
        // Each target gets its own allocator, because the allowance is used up call by call and a
        // shared one would let the first submission starve the second.
        QueueAllocator eachQueue, batchQueue;
        eachQueue.allowed = batchQueue.allowed = growths;
        // The limit is set after create and only for the items, so the target's other buffers are
        // not affected by it.
        each.itemsAllocator = &eachQueue;
        batch.itemsAllocator = &batchQueue;
        each.deferring = batch.deferring = true;
        EXPECT_EQ(submitEach(each, {}, {}, mesh, false).error(), Error::OutOfMemory);
        EXPECT_EQ(batch.addTriangles({}, {}, mesh.lists(), mesh.triangles, mesh.points.size(), false).error(),
                  Error::OutOfMemory);
        // The item counts must match too, so both ways have to stop at the same triangle.
        expectSameItems(batch, each, false);
        each.deinit(heapAllocator());
        batch.deinit(heapAllocator());
    }
}

} // namespace
} // namespace qm::layer
