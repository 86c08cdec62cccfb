// Text lines of the menus' texture fonts and of the picture sheets whose
// glyphs are cut from a set's second image (the stats panel's and the HUD's
// numbers), both centred on x.
#pragma once

#include "loaders/graphics/font_metrics.h"
#include "loaders/textures/texture_font.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::ui {

// The rectangle the menu text gives a glyph of cell size w × h whose pen
// stands at penX: each glyph grows about its own place by the scale, three
// quarters of it above the reference y.
platform::FRect menuGlyphRect(float penX, float referenceY, float w, float h, float scale);

// A–Z drawn with the lower-case cells; the pages (those that exist) keep the
// colour and blend mode afterwards. The pen advances by the cell's width less
// 6 (unscaled), by the font's blank advance for a byte without a glyph.
// Gives the pen after the last glyph; Sdl, logged, when a draw fails.
Result<float> drawMenuText(TextureFont& font, platform::Renderer& renderer, std::string_view text,
                           std::array<uint8_t, 3> colour, platform::BlendMode blend, float centreX,
                           float referenceY, float scale);

// The present cells (no case folding) of image 1 of the set, each at
// (pen, y + cell y − its row's top) at the cell's size, the pen advancing by
// the advance + 1; centred on centreX. Nothing for an empty text or a set
// of fewer than two images.
Status drawSheetText(TextureSet& set, platform::Renderer& renderer, const GlyphMetrics& cells,
                     std::string_view text, float centreX, float y);

} // namespace qm::ui
