// The frames of an effect sprite as pictures in memory, for the layer's
// rasteriser: loaded once per level and kept in the play state by name.
#pragma once

#include "loaders/graphics/rgba_image.h"

#include <string_view>
#include <vector>

namespace qm {

class ModelCache;

namespace level {

class PlayState;

// The loaded frames of the sprite (ASCII case-insensitive name), in frame
// order, missing frames left out; none for a name of 0 or over 64 bytes, an
// unknown sprite, or when memory runs out. Without a texture source the list
// is kept empty.
const std::vector<RgbaImage>* effectFrames(PlayState& play, ModelCache& models, std::string_view name);

} // namespace level
} // namespace qm
