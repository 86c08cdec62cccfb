// The debug layers that "show" and "hide" switch, by name; sorted by length
// with an index of the first name of each length, like the command table.
#pragma once

#include "console/shell.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::console {

enum class Layer : uint8_t { Walk, Walk2, Cells, Areas, Objects, Hud, Depth, Shadows };

// The layer the name names, compared exactly.
std::optional<Layer> findLayer(std::string_view name);
// Layers that may change while no level is loaded.
constexpr bool layerWithoutLevel(Layer layer) { return layer >= Layer::Hud; }

// "walk on, walk2 off, ...": what the layers show now.
std::string layerListLine(const DebugLayers& layers, bool levelLoaded);
// Switches one layer on or off where the level allows it.
void switchLayer(Shell& shell, Layer layer, bool on);

} // namespace qm::console
