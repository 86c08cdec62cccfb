/*
 * Draws the card from a ready view, top to bottom: hp text, bar, name, then the icon grid. One
 * left edge, worked out from the measured name before anything is drawn, serves all the parts, so
 * they shift together near the frame's right side. The first failing step ends the drawing, and
 * what was drawn before it stays.
 */
#include "ui/hud/fighter_card.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/hud/card_layout.h"
#include "ui/hud/hud_numbers.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/picture_drawing.h"

#include <algorithm>

namespace qm::ui::hud {
namespace {

constexpr TextColour kCardHpColour{188, 206, 168};
constexpr TextColour kCardNameColour{255, 255, 255};
constexpr int32_t kCardBarLength = 60;
constexpr size_t kFirstGradeImage = 9;

Status drawCardBar(const FighterCardView& fighter, TextureSet& cardSet, platform::Renderer& renderer, float x,
                   float y)
{
    QM_TRY(drawFrame(cardSet, renderer, 0, x, y));
    if (cardSet.sizes.size() < 2) return success();
    const TextureSize size = cardSet.sizes[1];
    // With hp 15 of 40 the fill is trunc(0.375 × 60) = 22 pixels, never wider than the image.
    const int32_t fill = barFill(fighter.hp, fighter.maxHp, kCardBarLength, static_cast<int32_t>(size.width));
    if (fill <= 0) return success();
    // Source and target have the same size, so a low bar is the fill image cut short, not
    // squeezed.
    const platform::FRect from{0.0f, 0.0f, static_cast<float>(fill), static_cast<float>(size.height)};
    const platform::FRect to{x + 1.0f, y, static_cast<float>(fill), static_cast<float>(size.height)};
    if (renderer.copy(cardSet.textures[1], &from, &to).ok()) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

Status drawFighterCard(const FighterCardView& fighter, TextureSet& cardSet, platform::Renderer& renderer,
                       LabelCache labels, const CardFonts& fonts, platform::FPoint pointer)
{
    // This one test covers the fixed indices below: the highest grade image is 9 + 2 = 11, the
    // highest status image 7 + 1 = 8.
    if (cardSet.frameCount() < kCardImages) return success();
    const float nameWidth =
        fonts.label.font != nullptr ? static_cast<float>(textWidth(*fonts.label.font, fighter.name)) : 0.0f;
    const float x = cardLeft(pointer.x, cardWidth(nameWidth));
    const float y = pointer.y;
    QM_TRY(drawCachedText(labels, renderer, fonts.hp, hpText(fighter.hp, fighter.maxHp, true), kCardHpColour,
                          {x + 2.0f, y, false, true}));
    QM_TRY(drawCardBar(fighter, cardSet, renderer, x, y + 12.0f));
    QM_TRY(drawCachedText(labels, renderer, fonts.label, fighter.name, kCardNameColour, {x, y + 20.0f, false, true}));
    const platform::FPoint icons{x, y + 35.0f};
    if (fighter.grade) {
        const auto grade = static_cast<size_t>(std::clamp(*fighter.grade, 0, 2));
        QM_TRY(drawFrame(cardSet, renderer, kFirstGradeImage + grade, icons.x, icons.y));
    }
    // Slot 0 stays reserved even without a grade. Shown statuses close up: 2 and 5 alone take
    // slots 1 and 2, with images 3 and 6.
    uint32_t slot = 1;
    for (uint32_t status = 1; status <= kCardStatuses; ++status) {
        if (!fighter.statuses[status]) continue;
        const platform::FPoint at = statusIconAt(icons, slot++);
        QM_TRY(drawFrame(cardSet, renderer, status + 1, at.x, at.y));
    }
    return success();
}

} // namespace qm::ui::hud
