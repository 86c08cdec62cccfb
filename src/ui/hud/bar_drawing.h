// The HUD bar along the bottom of the frame: its background, the side
// frames in wide margins, each party member's portrait with its hp bar and
// numbers, the battle's turn number and the pressed button; and the
// once-a-tick update that slides the shutters and notices when the current
// hero becomes able (or unable) to act.
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/rows/row_types.h"
#include "ui/hud/shutters.h"
#include "ui/state/ui_resources.h"
#include "ui/text/text_layer.h"

#include <optional>
#include <span>

namespace qm::ui::hud {

// The sound the bar asks for when the hero's ability to act changes.
enum class ActSound : uint8_t { Open, Close };

// Once per world tick count (nothing when `tick` is the one seen last): the
// shutters slide by the ticks passed (at most 30), and a change of the
// hero's ability to act since the last update gives its sound (none the
// first time).
std::optional<ActSound> updateBar(HudBarState& bar, uint64_t tick, bool heroCanAct,
                                  std::span<const rows::PanelPlaceRow> rows, const ButtonEnabled& enabled);

// One party member in one of its rows (type 16 + its place in the party).
struct PartySlot {
    rows::PanelRect rect;           // y relative to the bar
    TextureSet* portrait = nullptr;  // used with at least 3 images
    bool exhausted = false;
    bool current = false;
    int32_t hp = 0;
    int32_t maxHp = 0;
};

// What the bar is drawn with; any picture may be missing.
struct BarFrame {
    TextureSet& hudSet;
    TextLayer* layer = nullptr;          // the 640 × 68 HUD layer
    const BitmapFont* labelFont = nullptr;
    const platform::Texture* sideFrame = nullptr;
    platform::FPoint margins;
    std::span<const PartySlot> party;
    std::optional<int32_t> battleTurn;   // in a battle
    TextureSet* atlas = nullptr;         // the HUD's number sheet
    const GlyphMetrics* atlasCells = nullptr;
    std::span<const rows::PanelPlaceRow> rows;
};

// Sdl (logged) when a render or viewport call fails; errors of the picture
// drawing and the layer's upload otherwise.
Status drawBar(const HudBarState& bar, platform::Renderer& renderer, const BarFrame& frame);

// The hp numbers' text pixels at the layer's point for a slot: hp, "/",
// max(max_hp, 1), centred 21 pixels right of the slot's left (by the label
// font's width), 50 below its top; shadow one pixel right in (10, 10, 10)
// under the text in (210, 210, 192). Gives the text's ink before its shadow.
InkExtent drawHpNumbers(const BitmapFont& font, PixelView layer, const PartySlot& slot);

} // namespace qm::ui::hud
