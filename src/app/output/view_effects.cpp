/*
 * Joins the level view to the effects pass and the floating combat texts. Without a font or a
 * world, drawing the texts succeeds and does nothing.
 */
#include "app/output/view_effects.h"

#include "level/play/play_state.h"
#include "ui/assets/interface_assets.h"
#include "ui/hud/floating_texts.h"
#include "ui/text/interface_text.h"

namespace qm::app {

Status ViewEffectsPass::drawEffects(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    return pass_.draw(state, renderer, scroll);
}

bool ViewEffectsPass::hasTextFonts() const
{
    const ui::UiResources* record = resources != nullptr ? *resources : nullptr;
    return record != nullptr && record->textures != nullptr && record->textures->msgPages[0].has_value();
}

Status ViewEffectsPass::drawCombatTexts(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    // The font check must come first: the next line follows the slot, the record and its textures
    // without testing them again.
    if (!hasTextFonts() || state.world == nullptr) return success();
    return ui::hud::drawCombatTexts(ui::uiFontOf(*(*resources)->textures), renderer, *state.world, scroll);
}

} // namespace qm::app
