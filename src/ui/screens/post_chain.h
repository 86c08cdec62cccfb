// The post-processing chain over the level picture drawn so far: the
// target read back, the steps applied on the processor, and the result
// drawn back over the whole target through one kept streaming texture.
// Also which chain a level takes.
#pragma once

#include "core/catalogue/battle_starts.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/rows/row_types.h"

#include <optional>
#include <span>
#include <string_view>

namespace qm::ui {

// The chain of the level (names compared ASCII case-insensitively): its own
// row; else the row named by the start entry of that level; else the first
// row without a name; else none. An empty name skips the first two.
const rows::PostChainRow* choosePostChain(std::span<const rows::PostChainRow> rows, std::string_view level,
                                          std::span<const core::BattleStart> starts);

// A failed read-back leaves the picture as it was; a texture that cannot
// be made skips the drawing. The slot keeps the texture while the target
// keeps its size.
void applyPostChain(platform::Renderer& renderer, std::optional<platform::Texture>& slot,
                    std::span<const rows::PostStep> steps);

} // namespace qm::ui
