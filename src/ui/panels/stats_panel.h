// The stats panel that slides in from the right edge: a hero's portrait,
// name, level, special skill and seven rows of values with their bars, and
// while a level-up is distributed the arrows, the amounts, the points left
// and the accept button. Drawn over the play view and the inventory screen,
// each with its own slide.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/panel_slides.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/textures/texture_set.h"
#include "ui/state/ui_resources.h"
#include "ui/text/text_layer.h"

#include <array>
#include <optional>
#include <string>

namespace qm {
struct World;
}

namespace qm::ui {

// A float in its shortest decimal form ("45", "3.5"); "(float)" for one
// that has none (not a number, infinite).
std::string shortestFloat(float value);

// The text of a stats row: its label, a blank and the value, then "/" and
// the maximum (rows 0, 1, 2, 6) or "%" (rows 3 to 5); while distributing,
// rows 1 and 3 to 6 add " +" and the amount. None past 96 bytes.
std::optional<std::string> statsRowText(size_t row, std::string_view label, float value, float maximum,
                                        bool distributing, int32_t amount);

// The bar's fill in pixels: v / m of 154, at most `fillWidth`; 0 when m is not above 0.
int32_t statsBarFill(float value, float maximum, int32_t fillWidth);

// One stats row as the panel shows it.
struct StatsRow {
    std::string_view label;
    float value = 0.0f;
    float maximum = 0.0f;
};

// What the panel shows of its hero.
struct StatsPanelView {
    std::string_view name;
    std::string level;        // the level line
    std::string specialSkill; // empty: none; else two lines split at the line break
    std::array<StatsRow, kStatsRows> rows{};
    std::string_view acceptLabel;
};

// What the panel is drawn with; any but the panel set may be missing.
struct StatsPanelLook {
    TextureSet& panel;                 // at least 19 images
    const TextureSet* portrait = nullptr;
    TextLayer* layer = nullptr;
    const BitmapFont* labelFont = nullptr;
    const BitmapFont* titleFont = nullptr;
    TextureSet* sheet = nullptr;       // the remaining points' glyphs
    const GlyphMetrics* sheetCells = nullptr;
};

// The panel at the slide's place. Errors: Sdl (logged), the layer upload's.
Status drawStatsPanelPicture(platform::Renderer& renderer, const StatsPanelLook& look, const StatsPanelView& view,
                             const BattleMenuSlide& slide);

// Moves the slide for the ticks since it last moved, then draws the panel
// while it is shown. Nothing without the interface textures, the stats set
// of 19 images or a hero that is an actor. Errors: Sdl (logged), and the
// text layer's upload.
Status drawStatsPanel(UiResources& resources, platform::Renderer& renderer, World& world,
                      const core::TextMap* texts, BattleMenuSlide& slide);

} // namespace qm::ui
