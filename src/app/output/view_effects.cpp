#include "app/output/view_effects.h"

namespace qm::app {

Status ViewEffectsPass::drawEffects(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    return pass_.draw(state, renderer, scroll);
}

} // namespace qm::app
