// The credits screen: the credits text scrolling up over its background
// picture one pixel a tick (34 pixels of line pitch in 35 ticks), drawn
// into the menu's frame-sized canvas and shown through one texture; the
// page closes itself once the last line has gone.
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "loaders/texts/credits_lines.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "rules/tunables/tunables_lookup.h"
#include "ui/assets/game_assets.h"
#include "ui/text/glyph_raster.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm::ui {

// The scroll at a time in ticks: t, its 35-tick blocks b, the ticks o into
// the block, and the first line of the block's window (b - 15).
struct CreditsScroll {
    int64_t ticks = 0;
    int64_t block = 0;
    int64_t into = 0;
    int64_t first = 0;
};
CreditsScroll creditsScroll(uint64_t scrollMs);

// The time the credits have run: the paused offset plus now - start, with
// a clock behind the start counted as no time at all.
uint64_t creditsScrollMs(uint64_t startMs, uint64_t offsetMs, uint64_t nowMs);

// Where line `row` stands at that scroll.
int64_t creditsLineY(size_t row, const CreditsScroll& scroll);

struct CreditsColours {
    TextColour title{104, 168, 136};
    TextColour normal{112, 136, 88};
};
CreditsColours readCreditsColours(tunables::Lookup& table);

// Clears the canvas and draws every line that stands between y -40 and 480,
// centred on x 320 in its font (an index above 9 takes font 9). True once
// the last line has scrolled out.
bool paintCreditsLines(PixelView canvas, std::span<const classic::CreditsLine> lines,
                       std::span<const BitmapFont, 10> fonts, const CreditsColours& colours,
                       const CreditsScroll& scroll);

// Draws the screen; the menu goes back to the page the credits came from
// once they have run out. Errors: Sdl, logged.
Status drawCreditsScreen(platform::Renderer& renderer, GameAssets& assets, MenuState& menu,
                         const CreditsColours& colours, uint64_t nowMs);

} // namespace qm::ui
