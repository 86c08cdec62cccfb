// The memory the level layer is drawn into (`LayerTarget`): the main colour
// buffer with its depth keys, the additive and screen effect buffers, the
// shadow mask and lookup tables, the dirty rectangles, and the triangle
// rasteriser that fills them. Plain data, owned through `deinit`; not
// thread-safe except as the raster jobs use it (each job writes only its rows).
#pragma once

#include "level/layer/raster/buffer_allocator.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm {
struct RgbaImage;
}

namespace qm::layer {

// {minX, minY, maxX, maxY} in render pixels, the maxima exclusive. Empty when
// a minimum is not below its maximum; the reset value is all ones over zero.
struct PixelRect {
    uint32_t minX = 0xFFFFFFFFu;
    uint32_t minY = 0xFFFFFFFFu;
    uint32_t maxX = 0;
    uint32_t maxY = 0;

    bool empty() const { return minX >= maxX || minY >= maxY; }
    void widen(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        minX = x0 < minX ? x0 : minX;
        minY = y0 < minY ? y0 : minY;
        maxX = x1 > maxX ? x1 : maxX;
        maxY = y1 > maxY ? y1 : maxY;
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline constexpr size_t kRectCount = 66;
inline constexpr size_t kBatchRects = 64;    // rects[1..64]
inline constexpr size_t kEffectRect = 65;    // what the additive and screen buffers took
inline constexpr uint32_t kMaskSide = 512;   // the shadow coverage mask
inline constexpr uint32_t kShadowCells = 256;  // the shadow count map's side

// Pixels R, G, B, A in memory, rows of width pixels; absent without pixels.
struct Texels {
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;

    bool present() const { return pixels != nullptr && width > 0 && height > 0; }
    static Texels of(const RgbaImage& image);
};

enum class LayerBuffer : uint8_t { Main, Additive, Screen };

enum class TextureMode : uint8_t { Plain = 0, Dissolve = 1, Shimmer = 2, Desaturate = 3 };

// How one triangle is drawn.
struct TriangleStyle {
    // Main draws into the colour buffer; Additive and Screen into that effect
    // layer (Screen also when `screenBlend` is set with a layer).
    LayerBuffer layer = LayerBuffer::Main;
    std::span<const Texels> mips;  // the reduced levels, level 0 first; none for most textures
    float opacity = 1.0f;
    float uvScale = 1.0f;
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float depthBias = 0.0f;  // relative to the depth's magnitude
    float modeParameter = 0.0f;
    bool writeDepth = true;
    bool wrap = false;
    bool textureAlpha = false;  // the texel's alpha scales the opacity (the blended path)
    bool screenBlend = false;
    TextureMode mode = TextureMode::Plain;
};

struct ScreenVertex {
    float x = 0.0f;  // target pixels
    float y = 0.0f;
    float z = 0.0f;  // the depth key: smaller is nearer
};

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

struct VertexColour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
};

// Per-vertex lists a triangle's corners are picked from by index.
struct CornerLists {
    const ScreenVertex* points = nullptr;
    const TexCoord* uv = nullptr;
    const VertexColour* colours = nullptr;
};

// One triangle as submitted, the texture level already chosen.
struct RasterItem {
    Texels texture;
    TriangleStyle style;  // its mip list empty
    std::array<ScreenVertex, 3> vertices;
    std::array<TexCoord, 3> uv;
    std::array<VertexColour, 3> colours;
};

// One entry of the per-column or per-row table: the logical coordinate, and
// the two neighbouring cells of the 256-cell shadow grid with the blend between them.
struct GridEntry {
    float base = 0.0f;
    float frac = 0.0f;
    uint32_t c0 = 0;
    uint32_t c1 = 0;
};

struct ShadowTriangle {
    std::array<float, 6> points{};  // x0, y0, x1, y1, x2, y2 in mask texels
};

struct ShadowGroup {
    float floorHeight = 0.0f;
    uint8_t active = 0;
};

struct LayerLight {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float radius = 0.0f;
};

// What the cached background depth was computed from.
struct BackgroundDepthKey {
    const void* image = nullptr;
    uint64_t imageLength = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<float, 3> parameters{};
    uint8_t mode = 0;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    uint8_t valid = 0;
};

template <class T>
struct Buffer {
    T* data = nullptr;
    uint64_t count = 0;
    std::span<T> span() const { return {data, static_cast<size_t>(count)}; }
};

struct LayerTarget {
    Buffer<uint32_t> colour;  // width × height pixels
    uint32_t width = 0;       // render pixels: scale × logical width
    uint32_t height = 0;
    Buffer<float> depth;      // NaN: the low-resolution depth applies (scale ≥ 2)
    const float* lowDepth = nullptr;  // logical size, the background's depth keys
    uint32_t lowStride = 0;
    uint32_t lowFactor = 1;
    bool hasLowDepth = false;

    // Triangles for the main layer queued while `deferring` (the band job draws them).
    RasterItem* items = nullptr;
    uint64_t itemCount = 0;
    uint64_t itemCapacity = 0;
    BufferAllocator* itemsAllocator = nullptr;  // owns `items`; the pass's frame allocator
    bool deferring = false;
    // Queue slots sharedFrom .. sharedItems − 1 were read by workers in the
    // last band pass and not written since: they are written with streaming
    // stores, which do not first take back the lines those threads read.
    uint64_t sharedFrom = 0;
    uint64_t sharedItems = 0;
    // The band job's index of the queue: for band b, the items that may reach
    // it are bandItems[bandStarts[b] .. bandStarts[b + 1] − 1], in queue
    // order. Grown through `bandAllocator`, kept from frame to frame.
    uint32_t* bandItems = nullptr;
    uint64_t bandItemsCapacity = 0;
    uint32_t* bandStarts = nullptr;
    uint64_t bandStartsCapacity = 0;
    // The bands that hold items, those with the most first: the order the
    // band job hands them out in, so that the light bands fill in at the end.
    uint32_t* bandOrder = nullptr;
    uint64_t bandOrderCount = 0;
    uint64_t bandOrderCapacity = 0;
    // Each queued item's first and last band, worked out once while counting,
    // and each chunk of the queue's count of items in each band.
    uint32_t* bandSpans = nullptr;
    uint64_t bandSpansCapacity = 0;
    uint32_t* bandChunkCounts = nullptr;
    uint64_t bandChunkCountsCapacity = 0;
    BufferAllocator* bandAllocator = nullptr;

    uint64_t rectCount = 0;  // batch rectangles in use in rects[1..64]
    uint32_t* overlay = nullptr;  // the additive buffer, which opaque models clear and translucent ones dim
    std::array<PixelRect, kRectCount> rects{};

    const void* textureSource = nullptr;  // the play state's texture cache
    std::span<const LayerLight> lights;
    std::array<float, 3> ambient{};
    std::array<float, 3> directional{};

    Buffer<uint8_t> mask;  // 512 × 512 shadow coverage
    std::span<const ShadowTriangle> shadowTris;

    Buffer<uint32_t> additive;
    Buffer<uint32_t> screen;
    Buffer<float> lowDepthStore;  // owns `lowDepth`
    Buffer<float> bgDepthCache;   // logical size
    BackgroundDepthKey bgDepthKey;
    Buffer<GridEntry> columns;  // one per render column
    Buffer<GridEntry> rows;     // one per render row
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    std::array<ShadowGroup, 64> shadowGroups{};
    float boundsMin[2] = {0.0f, 0.0f};
    float boundsMax[2] = {0.0f, 0.0f};
    uint32_t scale = 1;
    uint32_t shadowTested = 0;
    uint32_t shadowHidden = 0;

    bool debugShadow = false;
    bool additiveUsed = false;
    bool screenUsed = false;
    bool cleared = false;
    bool created = false;

    // Builds every buffer for scale s and logical size w × h (see the .cpp for
    // the order); OutOfMemory when a size overflows or an allocation fails,
    // and then nothing is left allocated and the target stays empty.
    Status create(uint32_t scale, uint32_t width, uint32_t height, BufferAllocator& allocator);
    // Frees every buffer the target owns (each only when its count is not
    // zero; the items through their own allocator) and leaves it empty.
    void deinit(BufferAllocator& allocator);

    // Submits one triangle: clipped to the target, dirty rectangles widened,
    // its texture level chosen; queued while deferring (main layer only) or
    // drawn at once. A triangle with a non-finite coordinate or key, a NaN
    // opacity or under 1e-6 of twice its area does nothing. OutOfMemory when
    // the queue cannot grow.
    Status addTriangle(const Texels& texture, const TriangleStyle& style, const std::array<ScreenVertex, 3>& vertices,
                       const std::array<TexCoord, 3>& uv, const std::array<VertexColour, 3>& colours);
    // addTriangle of the corners at the three indices of the lists (read in
    // place, as a mesh's vertices are).
    Status addTriangle(const Texels& texture, const TriangleStyle& style, const CornerLists& lists,
                       const std::array<uint32_t, 3>& corners);
    // addTriangle of each of a mesh's triangles in order, those with a
    // corner not below `vertexCount` left out, and with `cullBackFaces` those
    // whose screen corners turn clockwise (x right, y down) too. The same
    // items and rectangles as one call a triangle; OutOfMemory when the queue
    // cannot grow, the triangles before the one that found it full queued.
    Status addTriangles(const Texels& texture, const TriangleStyle& style, const CornerLists& lists,
                        std::span<const std::array<uint32_t, 3>> triangles, size_t vertexCount, bool cullBackFaces);
    // Rasterises the item into rows rowBegin..rowEnd − 1 (depth test, texel,
    // mode, then the opaque, blended or layer path).
    void drawTriangle(const RasterItem& item, uint32_t rowBegin, uint32_t rowEnd);

    // Dirty rectangles and flags back to a new frame's.
    void resetRects();
};

// The column (or row) table entry of render index i at scale s over logical size n.
GridEntry gridEntry(uint32_t index, uint32_t scale, uint32_t size);

} // namespace qm::layer
