/*
 * Enlarges pictures by a whole factor while smoothing diagonal edges, and caches the result as
 * textures. Each source pixel becomes an N × N block: its four corners are judged against nearby
 * pixels by one rule set turned in quarter steps, and precomputed weights say how far each
 * sub-pixel blends toward a neighbour's colour. The texture function drives this for one frame of
 * a set, using the factor held in a file-wide variable, and falls back to the plain texture
 * whenever no enlargement is available.
 */
#include "level/view/upscale.h"

#include "loaders/textures/texture_from_rgba.h"
#include "platform/checked.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace qm::upscale {
namespace {

// Shared by every caller of texture(); at its starting value of 1 the plain textures are handed
// out.
uint32_t currentFactor = 1;

// Two pixels are alike below this distance.
constexpr float kEqualBelow = 15.0f;

// One source pixel as the rules compare and blend it. A fully transparent
// pixel is all zero, so transparency is one more colour.
struct PixelRecord {
    // Serves exact equality tests and unchanged copies, while the two float forms serve blending
    // and distance.
    uint32_t c = 0;                      // RGBA as stored, 0 when alpha is 0
    std::array<float, 4> premultiplied{};  // r·a, g·a, b·a, a
    std::array<float, 4> yuva{};           // Y·a, U·a, V·a, a
};

PixelRecord makeRecord(const uint8_t* rgba)
{
    PixelRecord record;
    // Hidden colour under zero alpha is discarded here, so two fully transparent pixels compare
    // equal whatever RGB they carry.
    if (rgba[3] == 0) return record;
    std::memcpy(&record.c, rgba, 4);
    const float r = rgba[0] / 255.0f;
    const float g = rgba[1] / 255.0f;
    const float b = rgba[2] / 255.0f;
    const float a = rgba[3] / 255.0f;
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float u = 0.564f * (b - y);
    const float v = 0.713f * (r - y);
    record.premultiplied = {r * a, g * a, b * a, a};
    record.yuva = {y * a, u * a, v * a, a};
    return record;
}

// Opaque black has yuva {0, 0, 0, 1} and opaque white {1, 0, 0, 1}, which makes them 48 apart;
// opaque black and a transparent pixel are also 48 apart, through alpha. Between opaque greys,
// kEqualBelow therefore allows a brightness difference of just under 15/48, about 0.31.
float distance(const PixelRecord& p, const PixelRecord& q)
{
    return 48.0f * std::fabs(p.yuva[0] - q.yuva[0]) + 7.0f * std::fabs(p.yuva[1] - q.yuva[1]) +
           6.0f * std::fabs(p.yuva[2] - q.yuva[2]) + 48.0f * std::fabs(p.yuva[3] - q.yuva[3]);
}

// The rules that hold for one corner, as bits of a weight table index.
enum RuleBit : uint8_t { kInner45 = 1, kEdge45 = 2, kEdge30 = 4, kEdge60 = 8 };

struct Corner {
    uint8_t rules = 0;
    const PixelRecord* toward = nullptr;  // the colour the corner blends toward
};

// The neighbourhood offset (dx, dy), drawn for the bottom-right corner,
// turned for corner k: 1 top-right, 2 top-left, 3 bottom-left.
struct Offset {
    int dx;
    int dy;
};

// With y growing downwards, each step is a quarter turn anticlockwise. For corner 1, kF (1, 0)
// becomes (0, -1), the pixel above, and kH (0, 1) becomes (1, 0), the pixel to the right.
constexpr Offset rotate(Offset o, int corner)
{
    switch (corner) {
    case 1: return {o.dy, -o.dx};
    case 2: return {-o.dx, -o.dy};
    case 3: return {-o.dy, o.dx};
    default: return o;
    }
}

// The neighbours the rules read, by name.
enum Neighbour : uint8_t { kB, kC, kD, kF, kG, kH, kI, kF4, kI4, kH5, kI5, kNeighbours };

// Indexed by Neighbour, so the order must match the enum. No offset may exceed kBorder in either
// direction, or reads near the edge would leave the records.
constexpr std::array<Offset, kNeighbours> kDrawn{{
    {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2},
}};

// The records with a border of two clamped copies around the picture, so
// that every neighbour is a fixed step away from its pixel.
class Neighbourhood {
public:
    static constexpr int kBorder = 2;

    // Needs a picture of at least one pixel each way, since the clamps below require an upper
    // bound of 0 or more.
    explicit Neighbourhood(const RgbaImage& image)
        : width_(static_cast<int>(image.width)), stride_(static_cast<ptrdiff_t>(image.width) + 2 * kBorder)
    {
        const int height = static_cast<int>(image.height);
        records_.resize(static_cast<size_t>(stride_) * static_cast<size_t>(height + 2 * kBorder));
        for (int y = -kBorder; y < height + kBorder; ++y) {
            const int sy = std::clamp(y, 0, height - 1);
            const uint8_t* row = image.pixels.data() + static_cast<size_t>(sy) * image.width * 4;
            PixelRecord* out = &records_[static_cast<size_t>(y + kBorder) * static_cast<size_t>(stride_)];
            for (int x = -kBorder; x < width_ + kBorder; ++x)
                out[x + kBorder] = makeRecord(row + static_cast<size_t>(std::clamp(x, 0, width_ - 1)) * 4);
        }
        // Turning each offset into one pointer step here spares the per-pixel code any bounds
        // checks. In a picture 10 wide the stride is 14, so kI5 (1, 2) at corner 0 is a step of
        // 29.
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < kNeighbours; ++n) {
                const Offset turned = rotate(kDrawn[n], k);
                steps_[k][n] = turned.dy * stride_ + turned.dx;
            }
    }

    // The pointer aims into records_, so it is valid only as long as this object lives.
    const PixelRecord* pixel(uint32_t x, uint32_t y) const
    {
        return &records_[(static_cast<size_t>(y) + kBorder) * static_cast<size_t>(stride_) + x + kBorder];
    }
    const PixelRecord& at(const PixelRecord* e, int corner, Neighbour n) const { return e[steps_[corner][n]]; }

private:
    int width_;
    ptrdiff_t stride_;
    std::vector<PixelRecord> records_;
    std::array<std::array<ptrdiff_t, kNeighbours>, 4> steps_{};
};

Corner decideCorner(const Neighbourhood& around, const PixelRecord* centre, int k)
{
    const auto at = [&](Neighbour n) -> const PixelRecord& { return around.at(centre, k, n); };
    const PixelRecord& e = *centre;
    const PixelRecord& f = at(kF);
    const PixelRecord& h = at(kH);
    Corner corner;
    // A corner can blend only if the centre differs from both pixels beside it. Otherwise the
    // corner returns with no rules and a null toward, so callers must look at rules before
    // following the pointer.
    const bool level0 = e.c != f.c && e.c != h.c;
    if (!level0) return corner;
    const PixelRecord& b = at(kB);
    const PixelRecord& c = at(kC);
    const PixelRecord& d = at(kD);
    const PixelRecord& g = at(kG);
    const PixelRecord& i = at(kI);
    const PixelRecord& f4 = at(kF4);
    const PixelRecord& i4 = at(kI4);
    const PixelRecord& h5 = at(kH5);
    const PixelRecord& i5 = at(kI5);

    const float dEC = distance(e, c);
    const float dEG = distance(e, g);
    const float dHF = distance(h, f);
    const float dHD = distance(h, d);
    const float dHI5 = distance(h, i5);
    const float dFI4 = distance(f, i4);
    const float dFB = distance(f, b);
    const float dEI = distance(e, i);
    // Two weighted sums compare the diagonals: wd1 grows with colour changes along the line
    // through H and F, wd2 with changes along the line through E and I. If E, B, C, D and G are
    // opaque black and the other neighbours white, wd1 is 0 and wd2 is 48 + 48 + 4 · 48 = 288, so
    // an edge cuts the corner.
    const float wd1 = dEC + dEG + distance(i, h5) + distance(i, f4) + 4.0f * dHF;
    const float wd2 = dHD + dHI5 + dFI4 + dFB + 4.0f * dEI;

    const bool level1 = (dFB >= kEqualBelow && dHD >= kEqualBelow) ||
                        (dEI < kEqualBelow && dFI4 >= kEqualBelow && dHI5 >= kEqualBelow) || dEG < kEqualBelow ||
                        dEC < kEqualBelow;
    // A tie is enough for the weaker inner rule, but the full 45° rule needs a strict win and
    // level1, so kEdge45 never appears without kInner45.
    const bool edri = wd1 <= wd2;
    const bool edr = wd1 < wd2 && level1;
    const float dFG = distance(f, g);
    const float dHC = distance(h, c);
    // The shallow and steep rules refine an edge already found by edr. Each needs one cross
    // distance to be at most half the other; when both distances are 0, both can hold together.
    const bool edrLeft = edr && 2.0f * dFG <= dHC && e.c != g.c && d.c != g.c;
    const bool edrUp = edr && dFG >= 2.0f * dHC && e.c != c.c && b.c != c.c;

    corner.rules = static_cast<uint8_t>((edri ? kInner45 : 0) | (edr ? kEdge45 : 0) | (edrLeft ? kEdge30 : 0) |
                                        (edrUp ? kEdge60 : 0));
    // Blends toward whichever side neighbour is closer in colour to the centre; equal distances
    // choose F.
    corner.toward = distance(e, h) < distance(e, f) ? &h : &f;
    return corner;
}

// The weight of each corner at each sub-pixel for every set of rules:
// weights[(corner · 16 + rules) · N² + j · N + i].
std::vector<float> weightTable(uint32_t n)
{
    // Each rule is a line a·y + b·x = c across a unit pixel, with one entry per corner. For the
    // bottom-right corner the 45° line is x + y = 1.5, cutting from (1, 0.5) to (0.5, 1); the
    // shallow line runs from (0, 1) to (1, 0.5) and the steep one from (1, 0) to (0.5, 1).
    constexpr std::array<float, 4> ao{1, -1, -1, 1}, bo{1, 1, -1, -1}, co{1.5f, 0.5f, -0.5f, 0.5f};
    constexpr std::array<float, 4> ax{1, -1, -1, 1}, bx{0.5f, 2, -0.5f, -2}, cx{1, 1, -0.5f, 0};
    constexpr std::array<float, 4> ay{1, -1, -1, 1}, by{2, 0.5f, -2, -0.5f}, cy{2, 0, -1, 0.5f};
    constexpr std::array<float, 4> leftScale{0.5f, 1, 0.5f, 1}, upScale{1, 0.5f, 1, 0.5f};
    const auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const float delta = 1.0f / static_cast<float>(n);
    const size_t area = size_t{n} * n;
    std::vector<float> weights(4 * 16 * area);
    for (int k = 0; k < 4; ++k) {
        const float deltaLeft = leftScale[k] * delta;
        const float deltaUp = upScale[k] * delta;
        for (uint32_t j = 0; j < n; ++j) {
            for (uint32_t i = 0; i < n; ++i) {
                const float px = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
                const float py = (static_cast<float>(j) + 0.5f) / static_cast<float>(n);
                const float fx = ao[k] * py + bo[k] * px;
                const float fxLeft = ax[k] * py + bx[k] * px;
                const float fxUp = ay[k] * py + by[k] * px;
                // Each weight ramps from 0 to 1 across the line, which softens the edge. At n = 2
                // the bottom-right sub-pixel has its centre at (0.75, 0.75), so fx is 1.5 and
                // delta 0.5: edge45 comes to 0.5, inner45 to 0.25, and edge30 and edge60 to 0.75
                // each.
                const float inner45 = clamp01((fx + delta - co[k] - 0.25f) / (2.0f * delta));
                const float edge45 = clamp01((fx + delta - co[k]) / (2.0f * delta));
                const float edge30 = clamp01((fxLeft + deltaLeft - cx[k]) / (2.0f * deltaLeft));
                const float edge60 = clamp01((fxUp + deltaUp - cy[k]) / (2.0f * deltaUp));
                // Where several rules hold the strongest weight wins; rule set 0 keeps weight 0 at
                // every sub-pixel.
                for (uint8_t rules = 0; rules < 16; ++rules) {
                    float w = 0.0f;
                    if (rules & kInner45) w = std::max(w, inner45);
                    if (rules & kEdge45) w = std::max(w, edge45);
                    if (rules & kEdge30) w = std::max(w, edge30);
                    if (rules & kEdge60) w = std::max(w, edge60);
                    weights[(static_cast<size_t>(k) * 16 + rules) * area + j * n + i] = w;
                }
            }
        }
    }
    return weights;
}

using Colour4 = std::array<float, 4>;

// Linear blend on premultiplied colours, so a transparent pixel lowers alpha without bleeding its
// black into the colour.
Colour4 toward(const Colour4& from, const Colour4& to, float w)
{
    return {from[0] + w * (to[0] - from[0]), from[1] + w * (to[1] - from[1]), from[2] + w * (to[2] - from[2]),
            from[3] + w * (to[3] - from[3])};
}

float spread(const Colour4& a, const Colour4& b)
{
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) + std::fabs(a[3] - b[3]);
}

// Pairs of corners blend in turn; the pair that moves further from the
// centre colour wins, a tie going to the second pair.
Colour4 blendCorners(const Colour4& e, const std::array<const Colour4*, 4>& colours, const std::array<float, 4>& w)
{
    // Corners 0 and 1 form the first pair, 2 and 3 the second. The second weight of a pair counts
    // twice: with w[0] = 0 and w[1] = 0.5, the result moves a quarter of the way from e to
    // colours[1].
    const Colour4 t0 = toward(e, *colours[0], w[0]);
    const Colour4 res1 = toward(t0, toward(e, *colours[1], w[1]), w[1]);
    const Colour4 t2 = toward(e, *colours[2], w[2]);
    const Colour4 res2 = toward(t2, toward(e, *colours[3], w[3]), w[3]);
    return spread(e, res1) <= spread(e, res2) ? res2 : res1;
}

uint32_t toPixel(const Colour4& colour)
{
    const float a = colour[3];
    // Alpha that would round to 0 becomes the all-zero pixel, which also keeps the divisions below
    // away from zero; the negated test catches NaN too.
    if (!(a > 0.5f / 255.0f)) return 0;
    // Nearest, halves up: the float sum is exact in double, so this is lround.
    const auto channel = [](float v) {
        return static_cast<uint32_t>(static_cast<double>(std::clamp(v, 0.0f, 1.0f) * 255.0f) + 0.5);
    };
    return rgba::pack(channel(colour[0] / a), channel(colour[1] / a), channel(colour[2] / a), channel(a));
}

} // namespace

uint32_t factor() { return currentFactor; }
void setFactor(uint32_t value) { currentFactor = value; }

Result<RgbaImage> xbr(const RgbaImage& image, uint32_t n)
{
    if (n == 0) n = 1;
    const auto outWidth = checked::mul(image.width, n);
    const auto outHeight = checked::mul(image.height, n);
    if (!outWidth || !outHeight) return Error::OutOfMemory;
    // Neighbourhood reads rows by width and height alone, so the buffer must match them exactly;
    // the 64-bit product keeps the comparison from wrapping at 32 bits.
    if (image.pixels.size() != uint64_t{image.width} * image.height * 4) return Error::OutOfMemory;
    // Every output pixel is written below.
    QM_TRY_ASSIGN(RgbaImage out, RgbaImage::forOverwrite(*outWidth, *outHeight));
    // An empty picture has to leave before Neighbourhood is built, as there is no pixel to clamp
    // to.
    if (image.width == 0 || image.height == 0) return out;
    return catchOutOfMemory([&]() -> Result<RgbaImage> {
        const Neighbourhood around(image);
        const std::vector<float> weights = weightTable(n);
        const size_t area = size_t{n} * n;
        uint8_t* target = out.pixels.data();
        const size_t outStride = size_t{*outWidth} * 4;

        for (uint32_t y = 0; y < image.height; ++y) {
            for (uint32_t x = 0; x < image.width; ++x) {
                const PixelRecord* centre = around.pixel(x, y);
                const PixelRecord& e = *centre;
                std::array<Corner, 4> corners;
                bool anyRule = false;
                for (int k = 0; k < 4; ++k) {
                    corners[k] = decideCorner(around, centre, k);
                    anyRule = anyRule || corners[k].rules != 0;
                }
                uint8_t* block = target + size_t{y} * n * outStride + size_t{x} * n * 4;
                // Flat areas end here: the whole block is the centre colour, and no blending is
                // done.
                if (!anyRule) {
                    for (uint32_t j = 0; j < n; ++j) rgba::fill(block + j * outStride, e.c, n);
                    continue;
                }
                std::array<const Colour4*, 4> colours;
                std::array<const float*, 4> cornerWeights;
                for (int k = 0; k < 4; ++k) {
                    // A corner without rules may have a null toward, so it points at the centre
                    // colour instead; its weights are all 0 in any case.
                    colours[k] = corners[k].rules != 0 ? &corners[k].toward->premultiplied : &e.premultiplied;
                    cornerWeights[k] = weights.data() + (static_cast<size_t>(k) * 16 + corners[k].rules) * area;
                }
                for (uint32_t j = 0; j < n; ++j) {
                    for (uint32_t i = 0; i < n; ++i) {
                        const size_t sub = size_t{j} * n + i;
                        const std::array<float, 4> w{cornerWeights[0][sub], cornerWeights[1][sub],
                                                     cornerWeights[2][sub], cornerWeights[3][sub]};
                        // With no weight at all the stored pixel is copied as it is, avoiding a
                        // round trip through premultiplied floats.
                        const uint32_t pixel = (w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0)
                                                   ? e.c
                                                   : toPixel(blendCorners(e.premultiplied, colours, w));
                        rgba::store(block + j * outStride + size_t{i} * 4, pixel);
                    }
                }
            }
        }
        // out belongs to the enclosing function and is captured by reference, so without the
        // explicit move the pixels would be copied.
        return std::move(out);
    });
}

Scaled texture(TextureSet& set, platform::Renderer& renderer, size_t frame)
{
    if (frame >= set.frameCount()) return {};
    platform::Texture& plain = set.textures[frame];
    const Scaled unscaled{&plain, 1.0f};
    const uint32_t n = currentFactor;
    // The factor is remembered per frame as a uint8_t with 0 meaning not tried; 256 would be
    // stored as 0, hence the limit of 255.
    if (!set.keepPixels || n < 2 || n > 255 || frame >= set.images.size()) return unscaled;
    try {
        // Both caches are grown to one entry per frame before being indexed; if memory runs out,
        // the plain texture is still usable.
        if (set.auxTextures.size() < set.frameCount()) set.auxTextures.resize(set.frameCount());
        if (set.auxFlags.size() < set.frameCount()) set.auxFlags.resize(set.frameCount(), 0);
    } catch (const std::bad_alloc&) {
        return unscaled;
    }
    std::optional<platform::Texture>& scaled = set.auxTextures[frame];
    // The factor is recorded before the attempt, so a picture that is too large or fails to
    // convert is not tried again on every draw. A changed factor drops the old enlargement and
    // starts over.
    if (set.auxFlags[frame] != n) {
        scaled.reset();
        set.auxFlags[frame] = static_cast<uint8_t>(n);
        const RgbaImage& image = set.images[frame];
        // The enlargement must fit one texture: asked before anything is allocated.
        const auto side = static_cast<uint32_t>(std::max(renderer.maxTextureSide(), 0));
        const auto width = checked::mul(image.width, n);
        const auto height = checked::mul(image.height, n);
        // A 2048 × 2048 picture at factor 2 gives exactly 2^24 pixels and passes the pixel limit;
        // one more source row would not.
        if (width && height && *width <= side && *height <= side &&
            uint64_t{*width} * *height <= kMaxEnlargedPixels) {
            if (auto pixels = xbr(image, n)) {
                if (auto made = texture::fromRgba(renderer, *pixels)) scaled = std::move(made).value();
            }
        }
    }
    if (!scaled) return unscaled;
    // Copied on every call, not just when the enlargement is made, because the plain texture's
    // colour, alpha and blend mode may have changed since the last draw.
    const platform::FColour mod = plain.colourMod();
    // Failing setters leave the enlargement drawn as it was made.
    static_cast<void>(scaled->setColourMod(mod.r, mod.g, mod.b));
    static_cast<void>(scaled->setAlphaMod(mod.a));
    static_cast<void>(scaled->setBlendMode(plain.blendMode()));
    return {&*scaled, static_cast<float>(n)};
}

} // namespace qm::upscale
