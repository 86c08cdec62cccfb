/*
 * Builds a texture font in two passes over one shared layout. Each pass places its glyphs first
 * and loads a page texture only if that worked, and the layout is finished after both.
 */
#include "loaders/textures/texture_font.h"

#include "loaders/graphics/font_names.h"
#include "loaders/textures/textures_load.h"

#include <string>

namespace qm {
namespace {

constexpr size_t kNameCapacity = 64;

// False when the pass's metrics are missing or broken: the pass then has no page either.
bool placePass(TextureFontLayout& layout, AssetStore& store, std::string_view name, uint8_t page)
{
    const std::optional<std::string> path = fonts::variantPath(name, kNameCapacity);
    if (!path) return false;
    const auto bytes = store.readFile(*path);
    if (!bytes) return false;
    const auto metrics = fonts::parseMetrics(*bytes);
    if (!metrics) return false;
    fonts::placeGlyphs(layout, *metrics, page);
    return true;
}

std::optional<platform::Texture> loadPage(platform::Renderer& renderer, AssetStore& store, std::string_view name)
{
    const std::string file = std::string(name).append(".3df");
    // The limit includes the extension, so a name may have up to 60 bytes.
    if (file.size() > kNameCapacity) return std::nullopt;
    return textures::load(renderer, store, file);
}

} // namespace

const platform::Texture* TextureFont::page(uint8_t index) const
{
    // The redirect comes before the presence check, so page 1 also answers null when page 0's
    // texture did not load.
    if (index == 1 && secondPageIsFirst) index = 0;
    if (index > 1 || !pages[index]) return nullptr;
    return &*pages[index];
}

namespace fonts {

TextureFont loadTextureFont(platform::Renderer& renderer, AssetStore& store, std::string_view baseName,
                            std::string_view variantName)
{
    TextureFont font;
    if (placePass(font.layout, store, baseName, 0)) font.pages[0] = loadPage(renderer, store, baseName);
    if (placePass(font.layout, store, variantName, 1)) {
        // Equal names still place the glyphs again for page 1; only the texture is shared, which
        // saves loading the same file twice.
        if (variantName == baseName)
            font.secondPageIsFirst = true;
        else
            font.pages[1] = loadPage(renderer, store, variantName);
    }
    finishLayout(font.layout);
    return font;
}

} // namespace fonts
} // namespace qm
