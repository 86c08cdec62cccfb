#include "launcher/text/font_atlas.h"

namespace qm::launcher::text {

int glyphIndexOf(char32_t, int) { return kQuestionGlyph; }
int slotOf(uint16_t, float) { return 0; }
float fontScaleFor(float, int) { return 1.0f; }
int atlasSideFor(float) { return 1280; }

FontAtlas::FontAtlas(float scale, int side, std::pmr::memory_resource* memory)
    : scale_(scale), side_(side), coverage_(memory)
{
}
FontAtlas::~FontAtlas() = default;

Result<std::unique_ptr<FontAtlas>> FontAtlas::bake(const Faces&, float, int, std::pmr::memory_resource*)
{
    return Error::FontInit;
}
Result<std::unique_ptr<FontAtlas>> FontAtlas::bakeFor(const Faces&, float, int, std::pmr::memory_resource*)
{
    return Error::FontInit;
}
layout::Dimensions FontAtlas::measure(std::string_view, const layout::TextConfig&) const { return {}; }
void FontAtlas::forEachGlyph(std::string_view, const layout::TextConfig&, layout::Vec2,
                             FunctionRef<void(const GlyphQuad&)>) const
{
}

} // namespace qm::launcher::text
