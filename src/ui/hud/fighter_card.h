// The fighter card that follows the pointer over an occupied tile in a
// battle: the fighter's hp as text and bar, its name, its grade icon and its
// status icons. The caller finds the fighter under the pointer and reads its
// rows; this draws what it found.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/text/label_cache.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::ui::hud {

inline constexpr size_t kCardImages = 12;
inline constexpr uint32_t kCardStatuses = 7;

struct FighterCardView {
    std::string_view name;  // the classic text of its id, else its object name
    int32_t hp = 0;
    int32_t maxHp = 0;
    std::optional<int32_t> grade;  // the row index of a non-hero whose row marks a grade
    std::array<bool, kCardStatuses + 1> statuses{};  // 1 to 7: shown
};

struct CardFonts {
    LabelFont label;  // the name, and the card's width
    LabelFont hp;     // the alternative label font when loaded, else the label font
};

// The card at pointer x + 40 (kept left of 638 by its width, at least 70),
// pointer y: the hp text, the hp bar (image 0, image 1's fill of 60), the
// name, then from 35 below the grade icon (9 to 11) and the status icons
// (2 to 8) three a row. Nothing with a set of fewer than 12 images.
// Errors: the labels' and the pictures'; Sdl (logged).
Status drawFighterCard(const FighterCardView& fighter, TextureSet& cardSet, platform::Renderer& renderer,
                       LabelCache labels, const CardFonts& fonts, platform::FPoint pointer);

} // namespace qm::ui::hud
