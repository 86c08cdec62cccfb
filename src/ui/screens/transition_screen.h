// The level transition screen: the last picture of the old level squeezed
// shut towards its middle line, 60 rows a frame, then the loading animation
// centred in the frame.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>
#include <optional>

namespace qm::ui {

// Where the captured picture stands at frame n of the transition in a
// target of W × H; none once it has closed.
std::optional<platform::FRect> transitionPictureRect(uint32_t frame, float width, float height);

// The loading animation's frame: from its first at transition frame 8.
size_t loadingFrame(uint32_t frame, size_t frameCount);

struct TransitionParts {
    const platform::Texture* picture = nullptr;
    uint32_t frame = 0;
    platform::FPoint margins;
    TextureSet* loading = nullptr; // none: no animation
};

// Errors: Sdl, logged.
Status drawTransitionScreen(platform::Renderer& renderer, const TransitionParts& parts);

} // namespace qm::ui
