// The App's answer to what the level view asks of the effects: the effects
// pass over the level layers. The floating combat texts wait for the
// interface's fonts: until then there are none to draw them with.
#pragma once

#include "fx/draw/effects_pass.h"
#include "level/play/view_seams.h"

namespace qm::app {

class ViewEffectsPass final : public level::ViewEffects {
public:
    Status drawEffects(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll) override;
    bool hasTextFonts() const override { return false; }
    Status drawCombatTexts(level::PlayState&, platform::Renderer&, platform::FPoint) override { return success(); }

    const effects::EffectsPass& pass() const { return pass_; }

private:
    effects::EffectsPass pass_;
};

} // namespace qm::app
