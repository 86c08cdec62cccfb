// The launcher's glyph atlas: every face at every size the screens use,
// baked once into one coverage bitmap, with the metrics that measure text
// and place each glyph. SDL-free: the launcher uploads coverage() itself.
//
// A text's font id names a family (above 3 counts as 3) and its font size
// picks the family's nearest baked size, the smaller on a tie:
//   0 regular 10 11 12 13 | 1 bold 9 10 12 14 15 19 | 2 display 32 | 3 display 96 (ASCII only)
// A code point outside the baked ranges, one the face lacks, and each broken
// UTF-8 piece measure and draw as '?'.
#pragma once

#include "launcher/layout/geometry.h"
#include "launcher/layout/text_measure.h"
#include "launcher/text/faces.h"
#include "platform/function_ref.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>
#include <vector>

namespace qm::launcher::text {

inline constexpr int kSlotCount = 24;     // family × 6 + size index
inline constexpr int kGlyphsPerSlot = 324; // the code-point ranges below, in order
inline constexpr int kFamilyCount = 4;
inline constexpr float kAtlasUnitSide = 1280.0f; // atlas side at font scale 1
inline constexpr float kMaxFontScale = 4.0f;
inline constexpr int kQuestionGlyph = 31;

// A glyph's box in the atlas (pixels) and its placement, in atlas pixels.
struct PackedGlyph {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float xOffset = 0.0f, yOffset = 0.0f, xAdvance = 0.0f, xOffset2 = 0.0f, yOffset2 = 0.0f;
};

struct FontSlot {
    std::array<PackedGlyph, kGlyphsPerSlot> glyphs{};
    float lineHeight = 0.0f; // logical units
    float ascent = 0.0f;     // logical units
    bool baked = false;
};

// The glyph index within a slot for a code point ('?' for one outside the
// ranges, and in family 3 for one outside printable ASCII).
int glyphIndexOf(char32_t codePoint, int family);
// The slot a font id and size draw with.
int slotOf(uint16_t fontId, float fontSize);

// The font scale for a display of this pixel density: the density within
// 1 to 4, lowered until the atlas (side ceil(scale × 1280)) fits a texture
// of maxTextureSide.
float fontScaleFor(float density, int maxTextureSide);
int atlasSideFor(float fontScale);

// One glyph to draw: `source` in atlas pixels, `destination` in logical units.
struct GlyphQuad {
    layout::Box source;
    layout::Box destination;
};

class FontAtlas final : public layout::TextMeasure {
public:
    // Bakes the three faces at the font scale into an atlas `side` pixels
    // wide. Errors: FontInit (a face does not read), FontAtlasFull (a glyph
    // does not fit in side × side), FontPack, OutOfMemory.
    static Result<std::unique_ptr<FontAtlas>> bake(const Faces& faces, float fontScale, int side,
                                                   std::pmr::memory_resource* memory = std::pmr::get_default_resource());
    // bake() at fontScaleFor(density, maxTextureSide) and its side.
    static Result<std::unique_ptr<FontAtlas>> bakeFor(const Faces& faces, float density, int maxTextureSide,
                                                      std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    ~FontAtlas() override;

    float scale() const { return scale_; }
    // The bitmap holds only the rows in use: width() bytes a row, height() rows.
    int width() const { return side_; }
    int height() const { return rows_; }
    std::span<const uint8_t> coverage() const { return {coverage_.data(), coverage_.size()}; }
    const FontSlot& slot(int index) const { return slots_[static_cast<size_t>(index)]; }

    layout::Dimensions measure(std::string_view text, const layout::TextConfig& config) const override;

    // The glyphs of one line of text whose box starts at `origin`, in order.
    void forEachGlyph(std::string_view text, const layout::TextConfig& config, layout::Vec2 origin,
                      FunctionRef<void(const GlyphQuad&)> visit) const;

private:
    FontAtlas(float scale, int side, std::pmr::memory_resource* memory);

    float scale_;
    int side_;
    int rows_ = 0;
    std::pmr::vector<uint8_t> coverage_;
    std::array<FontSlot, kSlotCount> slots_{};
    friend struct AtlasBaker;
};

} // namespace qm::launcher::text
