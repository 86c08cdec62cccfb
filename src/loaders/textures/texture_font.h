// The texture fonts of the 3D menu: glyph rectangles from a base metrics file
// and an optional language variant, each pass with its own 3df glyph page.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/graphics/font_metrics.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// Its pages must go before their renderer.
struct TextureFont {
    TextureFontLayout layout;
    std::array<std::optional<platform::Texture>, 2> pages;
    bool secondPageIsFirst = false;  // no variant: page 1 draws with page 0's texture

    // The texture of page 0 or 1, or null when that page has none.
    const platform::Texture* page(uint8_t index) const;
};

namespace fonts {

// Pass 0 with the base name, pass 1 with the variant name (the base name again
// when there is none): "fonts/" + name + ".fnt" places the glyphs of the pass,
// "textures/" + name + ".3df" is its page. A missing or broken file leaves that
// pass's glyphs or page unset.
TextureFont loadTextureFont(platform::Renderer& renderer, AssetStore& store, std::string_view baseName,
                            std::string_view variantName);

} // namespace fonts
} // namespace qm
