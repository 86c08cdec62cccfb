// The large centred battle titles: the rising "Player Turn" and "Enemy Turn"
// banners when the side changes, "Victory" after a won battle, "Game Over"
// after a lost one or a scripted end; and the signature picture a scene
// turns on, fading in and out.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "rules/tunables/tunables_lookup.h"
#include "ui/state/ui_resources.h"
#include "ui/text/interface_text.h"

namespace qm {
struct World;
namespace core {
class TextMap;
}
}

namespace qm::ui::hud {

// What the titles read beside the world.
struct BannerSources {
    UiFont font;
    tunables::Lookup& tunables;       // the title colours and the banner's motion
    const core::TextMap* texts = nullptr;  // the classic texts by id, or none
    bool gameOverCaptured = false;    // the game-over screen has its picture already
    bool reportOpen = false;          // the battle report hides the victory title
};

// Draws at most one title for the frame, advancing the running banner by the
// world ticks since it last moved. Errors: those of the text drawing.
Status drawTurnBanner(BannerState& state, platform::Renderer& renderer, World& world, const BannerSources& sources);

// The signature picture at (0, 440) between 2 and 8 seconds after its start,
// fading in over the first second and out over the last. Sdl (logged).
Status drawLevelTitle(TextureSet& signatures, platform::Renderer& renderer, const World& world);

} // namespace qm::ui::hud
