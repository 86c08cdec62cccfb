/*
 * Bakes glyphs with stb_truetype into one coverage bitmap and lays out text from the metrics kept
 * beside it. A font id and size lead to a slot through slotOf, and a code point to a record in
 * that slot through glyphIndexOf; measuring, drawing and baking share this numbering, so kRanges,
 * kFamilySizes and the baker's kPlans have to change together. Glyph records are in atlas pixels
 * while callers work in logical units, and scale_ converts between the two.
 */
#include "launcher/text/font_atlas.h"

#include "launcher/text/face_check.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::launcher::text {

namespace {

struct CodeRange {
    char32_t first;
    int count;
    int start; // glyph index of `first`
};

// Each start is the sum of the counts before it, as in 191 + 96 = 287, and the last range ends at
// 318 + 6 = 324, which is kGlyphsPerSlot. ASCII has to stay first: kAsciiGlyphs and kQuestionGlyph
// (0x3F - 0x20 = 31) depend on it.
constexpr CodeRange kRanges[] = {
    {0x0020, 95, 0},   // printable ASCII
    {0x00A0, 96, 95},  // Latin-1 supplement
    {0x0400, 96, 191}, // Cyrillic
    {0x2010, 24, 287}, // dashes, quotes, bullet, ellipsis
    {0x2190, 6, 311},  // arrows
    {0x2212, 1, 317},  // minus sign
    {0x2260, 6, 318},  // not equal to ... greater-than or equal to
};
constexpr int kAsciiGlyphs = 95;

struct FamilySizes {
    int count;
    float sizes[6];
};

// Sizes rise within a family, which makes the smaller one win a tie in slotOf. A size's position
// here is part of its slot number, so kPlans must list it under the same one.
constexpr FamilySizes kFamilySizes[kFamilyCount] = {
    {4, {10, 11, 12, 13}},
    {6, {9, 10, 12, 14, 15, 19}},
    {1, {32}},
    {1, {96}},
};

int familyOf(uint16_t fontId) { return std::min<int>(fontId, kFamilyCount - 1); }

// The code point of a glyph index (the inverse of glyphIndexOf on the ranges).
char32_t codePointOf(int glyph)
{
    for (const CodeRange& range : kRanges)
        if (glyph >= range.start && glyph < range.start + range.count)
            return range.first + static_cast<char32_t>(glyph - range.start);
    return U'?';
}

} // namespace

int glyphIndexOf(char32_t codePoint, int family)
{
    int glyph = kQuestionGlyph;
    if (codePoint >= 0x20 && codePoint < 0x7F) {
        glyph = static_cast<int>(codePoint - 0x20);
    } else {
        for (const CodeRange& range : kRanges) {
            if (codePoint >= range.first && codePoint < range.first + static_cast<char32_t>(range.count)) {
                glyph = range.start + static_cast<int>(codePoint - range.first);
                break;
            }
        }
    }
    // The last family has only ASCII baked. The ellipsis U+2026 is glyph 287 + 22 = 309 elsewhere
    // but 31 here.
    if (family >= kFamilyCount - 1 && glyph >= kAsciiGlyphs) glyph = kQuestionGlyph;
    return glyph;
}

int slotOf(uint16_t fontId, float fontSize)
{
    const int family = familyOf(fontId);
    const FamilySizes& sizes = kFamilySizes[family];
    // The strict comparison keeps the earlier size on a tie: family 1 at size 11 is as near to 10
    // as to 12, stays with 10 at index 1, and gives slot 6 + 1 = 7.
    int best = 0;
    for (int i = 1; i < sizes.count; ++i)
        if (std::fabs(sizes.sizes[i] - fontSize) < std::fabs(sizes.sizes[best] - fontSize)) best = i;
    return family * 6 + best;
}

// As a float, 4096 / 1280 is slightly above 3.2, and times 1280 it would round up to 4097 without
// the small subtraction.
int atlasSideFor(float fontScale)
{
    // Less a hair, so that a scale made from a side (4096 / 1280) gives it back.
    return static_cast<int>(std::ceil(static_cast<double>(fontScale) * kAtlasUnitSide - 1e-3));
}

float fontScaleFor(float density, int maxTextureSide)
{
    // Written so that a density of 0, a negative one or NaN gives 1.
    float scale = density > 1.0f ? std::min(density, kMaxFontScale) : 1.0f;
    // A limit of 0 or less counts as no limit.
    if (maxTextureSide > 0 && atlasSideFor(scale) > maxTextureSide) {
        // May go below 1: a limit of 1024 gives 0.8. The loop then steps down one float at a time
        // in case rounding still leaves the side too large.
        scale = static_cast<float>(maxTextureSide) / kAtlasUnitSide;
        while (scale > 0.0f && atlasSideFor(scale) > maxTextureSide) scale = std::nextafter(scale, 0.0f);
    }
    return scale;
}

// Packs every slot's glyphs into one bitmap that holds only the rows in use:
// all rectangles are gathered and packed first, so the rows are known before
// the bitmap is taken and the glyphs are drawn into it.
struct AtlasBaker {
    // Frees the packer's own memory on every way out, an exception's too.
    struct PackEnd {
        stbtt_pack_context& context;
        ~PackEnd() { stbtt_PackEnd(&context); }
    };

    struct SlotPlan {
        int slot;
        int face; // 0 regular, 1 bold, 2 display
        float size;
    };

    // Slot is family × 6 + size index, as slotOf computes it. Families 2 and 3 share the display
    // face. The slots left out are never baked, and slotOf never returns them.
    static constexpr SlotPlan kPlans[] = {
        {0, 0, 10}, {1, 0, 11}, {2, 0, 12}, {3, 0, 13},
        {6, 1, 9}, {7, 1, 10}, {8, 1, 12}, {9, 1, 14}, {10, 1, 15}, {11, 1, 19},
        {12, 2, 32}, {18, 2, 96},
    };

    struct SlotWork {
        stbtt_pack_range range{};
        size_t firstCodePoint = 0; // into codePoints
        size_t firstRect = 0;      // into rects and packed
        int count = 0;
    };

    static Result<std::unique_ptr<FontAtlas>> bake(const Faces& faces, float fontScale, int side,
                                                   std::pmr::memory_resource* memory)
    {
        // The negated comparison also catches NaN. The side is limited because glyph boxes store
        // their atlas coordinates in 16 bits.
        if (!(fontScale > 0.0f) || !std::isfinite(fontScale) || side < 2 ||
            side > std::numeric_limits<uint16_t>::max())
            return Error::BadArgs;
        const std::span<const uint8_t> faceBytes[3] = {faces.regular, faces.bold, faces.display};
        // stb_truetype keeps pointers into the face bytes, so these must stay alive until the bake
        // ends. The finished atlas no longer needs them.
        stbtt_fontinfo infos[3];
        for (int face = 0; face < 3; ++face) {
            if (!faceLooksWhole(faceBytes[face]) || !stbtt_InitFont(&infos[face], faceBytes[face].data(), 0))
                return Error::FontInit;
        }

        // The constructor is private and open to this friend only, which rules out make_unique.
        std::unique_ptr<FontAtlas> atlas(new FontAtlas(fontScale, side, memory));
        std::pmr::vector<int> codePoints(memory);
        codePoints.reserve(std::size(kPlans) * kGlyphsPerSlot);
        SlotWork work[std::size(kPlans)];
        for (size_t plan = 0; plan < std::size(kPlans); ++plan) {
            const SlotPlan& slot = kPlans[plan];
            SlotWork& slotWork = work[plan];
            slotWork.firstCodePoint = codePoints.size();
            const int glyphs = slot.slot == 18 ? kAsciiGlyphs : kGlyphsPerSlot;
            for (int glyph = 0; glyph < glyphs; ++glyph) {
                // '?' is kept even if the face lacks it, because fillSlot needs its record for the
                // others.
                const char32_t codePoint = codePointOf(glyph);
                // A code point the face lacks takes '?' and is not baked.
                if (glyph == kQuestionGlyph || stbtt_FindGlyphIndex(&infos[slot.face], static_cast<int>(codePoint)) != 0)
                    codePoints.push_back(static_cast<int>(codePoint));
            }
            slotWork.count = static_cast<int>(codePoints.size() - slotWork.firstCodePoint);
        }

        // Sized once and not resized after this, since the ranges and the packer hold pointers
        // into these vectors.
        std::pmr::vector<stbtt_packedchar> packed(codePoints.size(), memory);
        std::pmr::vector<stbrp_rect> rects(codePoints.size(), memory);
        stbtt_pack_context context;
        // The packer starts without a bitmap, as the height is not known yet. The stride must
        // equal the row width that coverage_ gets later.
        if (!stbtt_PackBegin(&context, nullptr, side, side, side, 1, nullptr)) return Error::FontPack;
        // Made only after PackBegin has succeeded, so PackEnd does not run on a context that was
        // never set up.
        const PackEnd packEnd{context};
        stbtt_PackSetOversampling(&context, 1, 1);
        size_t rectCount = 0;
        for (size_t plan = 0; plan < std::size(kPlans); ++plan) {
            SlotWork& slotWork = work[plan];
            slotWork.firstRect = rectCount;
            // The height in atlas pixels: size 12 at font scale 2 is baked at 24.
            slotWork.range.font_size = kPlans[plan].size * fontScale;
            slotWork.range.array_of_unicode_codepoints = codePoints.data() + slotWork.firstCodePoint;
            slotWork.range.num_chars = slotWork.count;
            slotWork.range.chardata_for_range = packed.data() + rectCount;
            rectCount += static_cast<size_t>(stbtt_PackFontRangesGatherRects(
                &context, &infos[kPlans[plan].face], &slotWork.range, 1, rects.data() + rectCount));
        }
        // All slots are packed in one call, so that large and small glyphs share the same space.
        stbtt_PackFontRangesPackRects(&context, rects.data(), static_cast<int>(rectCount));
        int rows = 0;
        for (size_t i = 0; i < rectCount; ++i) {
            if (!rects[i].was_packed) return Error::FontAtlasFull;
            rows = std::max(rows, rects[i].y + rects[i].h);
        }
        rows = std::min(rows, side);

        atlas->rows_ = rows;
        // Has to come after packing and before rendering. The resize also zeroes the bitmap, which
        // leaves the gaps between glyphs empty.
        atlas->coverage_.resize(static_cast<size_t>(rows) * static_cast<size_t>(side));
        context.pixels = atlas->coverage_.data();
        for (size_t plan = 0; plan < std::size(kPlans); ++plan) {
            SlotWork& slotWork = work[plan];
            // Besides the pixels, this writes the glyph records into `packed`, which fillSlot
            // reads next.
            stbtt_PackFontRangesRenderIntoRects(&context, &infos[kPlans[plan].face], &slotWork.range, 1,
                                                rects.data() + slotWork.firstRect);
        }

        for (size_t plan = 0; plan < std::size(kPlans); ++plan)
            fillSlot(*atlas, kPlans[plan], infos[kPlans[plan].face], work[plan], codePoints);
        return atlas;
    }

    static void fillSlot(FontAtlas& atlas, const SlotPlan& plan, const stbtt_fontinfo& info, const SlotWork& work,
                         const std::pmr::vector<int>& codePoints)
    {
        FontSlot& slot = atlas.slots_[static_cast<size_t>(plan.slot)];
        auto toGlyph = [](const stbtt_packedchar& c) {
            return PackedGlyph{c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2};
        };
        const int family = plan.slot / 6;
        const stbtt_packedchar* chars = work.range.chardata_for_range;
        const int* points = codePoints.data() + work.firstCodePoint;
        // '?' first: the glyphs a face lacks take its record.
        for (int i = 0; i < work.count; ++i)
            if (points[i] == '?') slot.glyphs.fill(toGlyph(chars[i]));
        // Must follow the fill, which would otherwise overwrite these records with '?'.
        for (int i = 0; i < work.count; ++i)
            slot.glyphs[static_cast<size_t>(glyphIndexOf(static_cast<char32_t>(points[i]), family))] = toGlyph(chars[i]);

        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        const float pixelScale = stbtt_ScaleForPixelHeight(&info, plan.size * atlas.scale_);
        // The descent is negative in font units, so subtracting it adds the part below the
        // baseline. Dividing by the scale brings the pixel height back to logical units.
        slot.lineHeight = static_cast<float>(ascent - descent + lineGap) * pixelScale / atlas.scale_;
        slot.ascent = static_cast<float>(ascent) * pixelScale / atlas.scale_;
        slot.baked = true;
    }
};

FontAtlas::FontAtlas(float scale, int side, std::pmr::memory_resource* memory)
    : scale_(scale), side_(side), coverage_(memory)
{
}

FontAtlas::~FontAtlas() = default;

Result<std::unique_ptr<FontAtlas>> FontAtlas::bake(const Faces& faces, float fontScale, int side,
                                                   std::pmr::memory_resource* memory)
{
    // The vectors throw when memory runs out; the wrapper turns that into an error result.
    return catchOutOfMemory([&] { return AtlasBaker::bake(faces, fontScale, side, memory); });
}

Result<std::unique_ptr<FontAtlas>> FontAtlas::bakeFor(const Faces& faces, float density, int maxTextureSide,
                                                      std::pmr::memory_resource* memory)
{
    const float scale = fontScaleFor(density, maxTextureSide);
    return bake(faces, scale, atlasSideFor(scale), memory);
}

layout::Dimensions FontAtlas::measure(std::string_view text, const layout::TextConfig& config) const
{
    const int family = familyOf(config.fontId);
    const FontSlot& slot = slots_[static_cast<size_t>(slotOf(config.fontId, config.fontSize))];
    float advance = 0.0f;
    const size_t count = layout::forEachPiece(text, [&](char32_t codePoint) {
        advance += slot.glyphs[static_cast<size_t>(glyphIndexOf(codePoint, family))].xAdvance;
    });
    // Spacing goes between pieces only, so four pieces get three gaps. An empty text measures 0
    // wide but still a full line high.
    const float spacing = count > 1 ? config.letterSpacing * static_cast<float>(count - 1) : 0.0f;
    return {advance / scale_ + spacing, slot.lineHeight};
}

void FontAtlas::forEachGlyph(std::string_view text, const layout::TextConfig& config, layout::Vec2 origin,
                             FunctionRef<void(const GlyphQuad&)> visit) const
{
    const int family = familyOf(config.fontId);
    const FontSlot& slot = slots_[static_cast<size_t>(slotOf(config.fontId, config.fontSize))];
    // Whole atlas pixels: a spacing of 1 at scale 1.5 becomes 2.
    const float spacing = std::round(scale_ * config.letterSpacing);
    float penX = origin.x * scale_;
    // The origin is the top of the line; the ascent moves the pen down to the baseline, from which
    // glyph offsets are measured.
    const float penY = (origin.y + slot.ascent) * scale_;
    layout::forEachPiece(text, [&](char32_t codePoint) {
        const PackedGlyph& glyph = slot.glyphs[static_cast<size_t>(glyphIndexOf(codePoint, family))];
        const float width = static_cast<float>(glyph.x1 - glyph.x0);
        const float height = static_cast<float>(glyph.y1 - glyph.y0);
        // A space has no pixels and is not visited, but the pen still moves on below.
        if (width > 0.0f && height > 0.0f) {
            // Snaps the glyph to whole atlas pixels to keep it sharp: pen 10.3 with offset 0.4
            // lands on 11. The pen keeps its fraction, so rounding errors do not add up along the
            // line.
            const float x = std::floor(penX + glyph.xOffset + 0.5f);
            const float y = std::floor(penY + glyph.yOffset + 0.5f);
            visit({{static_cast<float>(glyph.x0), static_cast<float>(glyph.y0), width, height},
                   {x / scale_, y / scale_, width / scale_, height / scale_}});
        }
        penX += glyph.xAdvance + spacing;
    });
}

} // namespace qm::launcher::text
