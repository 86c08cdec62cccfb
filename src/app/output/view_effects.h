// The App's answer to what the level view asks of the effects: the effects
// pass over the level layers, and the floating combat texts drawn with the
// interface font while the interface record holds one.
#pragma once

#include "fx/draw/effects_pass.h"
#include "level/play/view_seams.h"
#include "ui/state/ui_resources.h"

namespace qm::app {

class ViewEffectsPass final : public level::ViewEffects {
public:
    Status drawEffects(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) override;
    bool hasTextFonts() const override;
    Status drawCombatTexts(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) override;

    const effects::EffectsPass& pass() const { return pass_; }

    // The App's interface record slot; none or empty: no texts are drawn.
    ui::UiResources* const* resources = nullptr;

private:
    effects::EffectsPass pass_;
};

} // namespace qm::app
