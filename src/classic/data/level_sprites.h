// The frame count of a level's sprite, read from the first bytes of
// "levels/<level>/sprites/<name>.spr" through a provider's asset store.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/store/safe_path.h"

#include <cstdint>
#include <string_view>

namespace qm::classic {

// 0 when the sprite is missing or no sprite file.
uint32_t levelSpriteFrameCount(AssetStore& store, const SafePath& level, std::string_view name);

} // namespace qm::classic
