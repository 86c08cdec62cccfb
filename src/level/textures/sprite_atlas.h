// A sprite's frames side by side in one picture, so that quads of different
// frames share one texture and the renderer draws them without switching
// textures. Each frame keeps a one-pixel ring copied from its own edge: a
// filtered read at the frame's border then sees what it sees at a texture's
// clamped edge, and the picture drawn is the same as from the frame alone.
#pragma once

#include "loaders/graphics/rgba_image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm {

// Where a frame lies in the atlas, in texture coordinates: the frame's
// (u, v) maps to (u0 + u × width, v0 + v × height).
struct AtlasCell {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

struct SpriteAtlas {
    RgbaImage picture;
    std::vector<AtlasCell> cells;  // one per frame, in frame order
};

// The frames packed in rows no wider and no taller than `maxSide` pixels;
// none when a frame is empty, when they do not fit, or when memory runs out.
std::optional<SpriteAtlas> packSpriteAtlas(std::span<const RgbaImage> frames, uint32_t maxSide);

} // namespace qm
