/*
 * Draws the battle's combat texts in one pass: a single placement view is made from the view
 * origin, and each text placed against it gets its position, scale, colour and alpha. A drawing
 * error ends the pass, leaving later texts undrawn.
 */
#include "ui/hud/floating_texts.h"

#include "core/world/world.h"
#include "fx/texts/combat_texts.h"

namespace qm::ui::hud {

Status drawCombatTexts(const UiFont& font, platform::Renderer& renderer, World& world, platform::FPoint viewOrigin)
{
    const combatText::PlacementView view = combatText::placementView(world, viewOrigin.x, viewOrigin.y);
    for (const TextEffect& text : world.battle.textEffects) {
        const std::optional<combatText::TextPlacement> placed = combatText::place(text, view);
        if (!placed) continue;
        QM_TRY(drawTextAlpha(font, renderer, placed->text, {placed->colour[0], placed->colour[1], placed->colour[2]},
                             {placed->x, placed->y, placed->scale}, placed->alpha));
    }
    return success();
}

} // namespace qm::ui::hud
