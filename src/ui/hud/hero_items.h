// The current hero's two HUD elements: the hand slot at the left of the bar
// (the item in hand with its recharge or ammunition mark and number) and the
// quick list above it (four backpack rows with a scroll thumb). The caller
// looks the hero's items up; these draw what it found.
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/ui_resources.h"
#include "ui/text/label_cache.h"
#include "ui/text/text_layer.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm::ui::hud {

// What the hand slot shows besides the item's icon.
enum class Readiness : uint8_t {
    None,        // no ammunition and no recharge
    Recharging,  // turns until it can fire again: the number
    Ready,       // a recharging weapon that can fire
    Ammunition,  // the rounds the hero carries of its class: the number
};

struct HandSlot {
    bool hasItem = false;
    TextureSet* icon = nullptr;  // the item's icon set; none or empty: no icon
    Readiness readiness = Readiness::None;
    int64_t number = 0;
    bool usable = true;
    bool bareHands = false;  // no item, in a battle, without the "NoHands" mark
};

// The HUD set's marks: 1 bare hands, 43 unusable, 44 ammunition, 45
// recharging, 46 ready. Numbers are cached labels centred at (109, 460) in
// (210, 210, 192). Errors: the pictures' and the labels'; when the icon
// fails, the unusable mark is still drawn first.
Status drawHandSlot(const HandSlot& hand, TextureSet& hudSet, platform::Renderer& renderer, LabelCache labels,
                    const LabelFont& font);

struct QuickListEntry {
    TextureSet* icon = nullptr;  // drawn with at least 2 images
    bool usable = true;
    int32_t count = 1;
    bool ammunition = false;  // kind 10: its count shows even when 1
};

struct QuickListFrame {
    TextureSet& listSet;  // 0 the list, 1 the scroll thumb
    TextureSet& hudSet;   // 43 the unusable mark
    TextLayer* layer = nullptr;
    const BitmapFont* countFont = nullptr;
    std::span<const QuickListEntry> entries;
};

// Nothing unless the list is open and its set has images. The scroll is
// clamped to the entries (the caller keeps it with the hero too). Errors:
// the pictures', the layer's upload, Sdl (logged) when its copy fails.
Status drawQuickList(QuickListState& list, platform::Renderer& renderer, const QuickListFrame& frame);

} // namespace qm::ui::hud
