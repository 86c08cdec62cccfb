// What the title menu and credits screens make and keep while they run: their
// textures and buffers, and the state they start from. Empty at start-up.
#pragma once

#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::ui {

// Its textures must go before their renderer.
struct MenuRuntime {
    std::array<std::optional<platform::Texture>, 8> sceneTextures; // the menu model's materials
    std::optional<platform::Texture> overlayTexture;
    std::array<std::vector<uint8_t>, 15> buffers;
    std::array<std::optional<platform::Texture>, 31> textTextures;
    std::array<float, 2> pointer{-1.0f, -1.0f}; // no position seen yet
    float scale = 1.0f;
    bool needsLayout = true;
    // The menu model's materials are loaded once, on the first frame that
    // shows the model; its animation counts from that frame's pass clock.
    bool modelShown = false;
    uint64_t modelStartMs = 0;
};

} // namespace qm::ui
