// The renderer's loader of single 3df textures by name ("textures/" + name),
// made with linear scaling: the 3D menu's pictures and the texture fonts' pages.
#pragma once

#include "loaders/store/asset_store.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <optional>
#include <string_view>

namespace qm::textures {

// None for a name past the 96-byte path buffer, a missing or broken file, or
// an SDL failure (logged).
std::optional<platform::Texture> load(platform::Renderer& renderer, AssetStore& store, std::string_view name);

} // namespace qm::textures
