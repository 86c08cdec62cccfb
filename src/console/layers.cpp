/*
 * Finds debug layers by name and reads or changes the shell's settings for them. Lookup uses a
 * table sorted by name length and an index built and checked at compile time, so only names of the
 * right length are compared. switchLayer works on a copy of the settings and hands it back whole.
 */
#include "console/layers.h"

#include <span>

namespace qm::console {
namespace {

struct LayerName {
    std::string_view name;
    Layer layer;
};

// Sorted by length; the order within one length is free.
constexpr std::array<LayerName, 8> kLayerNames{{
    {"hud", Layer::Hud},
    {"walk", Layer::Walk},
    {"walk2", Layer::Walk2},
    {"cells", Layer::Cells},
    {"areas", Layer::Areas},
    {"depth", Layer::Depth},
    {"objects", Layer::Objects},
    {"shadows", Layer::Shadows},
}};

constexpr size_t kShortestLayer = 3;
constexpr size_t kLongestLayer = 7;

// The first table position for each length from 3 to 8, here 0, 1, 2, 6, 6, 8. The extra last
// entry closes the range of length 7, and length 6 gets the empty range 6 to 6.
constexpr std::array<uint8_t, kLongestLayer - kShortestLayer + 2> layerStarts()
{
    std::array<uint8_t, kLongestLayer - kShortestLayer + 2> index{};
    size_t position = 0;
    for (size_t length = kShortestLayer; length <= kLongestLayer + 1; ++length) {
        index[length - kShortestLayer] = static_cast<uint8_t>(position);
        while (position < kLayerNames.size() && kLayerNames[position].name.size() == length) ++position;
    }
    return index;
}

constexpr auto kLayerStarts = layerStarts();

constexpr bool layerTableHolds()
{
    for (size_t i = 1; i < kLayerNames.size(); ++i)
        if (kLayerNames[i - 1].name.size() > kLayerNames[i].name.size()) return false;
    return kLayerNames.front().name.size() >= kShortestLayer && kLayerNames.back().name.size() <= kLongestLayer &&
           kLayerStarts.back() == kLayerNames.size();
}
static_assert(layerTableHolds(), "layer names: 3 to 7 characters, sorted by length");

std::string_view onOff(bool on) { return on ? "on" : "off"; }

} // namespace

std::optional<Layer> findLayer(std::string_view name)
{
    // Keeps the slot inside the index; a shorter name would wrap below zero.
    if (name.size() < kShortestLayer || name.size() > kLongestLayer) return std::nullopt;
    const size_t slot = name.size() - kShortestLayer;
    for (size_t i = kLayerStarts[slot]; i < kLayerStarts[slot + 1]; ++i)
        if (kLayerNames[i].name == name) return kLayerNames[i].layer;
    return std::nullopt;
}

std::string layerListLine(const DebugLayers& layers, bool levelLoaded)
{
    // Without a level the first five layers read as off whatever their settings say.
    const bool level = levelLoaded;
    std::string line;
    line.reserve(256);
    line += "walk ";
    line += onOff(level && layers.walkMode == 1);
    line += ", walk2 ";
    line += onOff(level && layers.walkMode == 2);
    line += ", cells ";
    line += onOff(level && layers.cells);
    line += ", areas ";
    line += onOff(level && layers.areas);
    line += ", objects ";
    line += onOff(level && layers.objects);
    line += ", hud ";
    line += onOff(layers.hud);
    line += ", depth ";
    line += onOff(!layers.depthOff);
    line += ", shadows ";
    line += onOff(layers.shadows);
    return line;
}

void switchLayer(Shell& shell, Layer layer, bool on)
{
    DebugLayers layers = shell.layers();
    switch (layer) {
    case Layer::Walk:
    case Layer::Walk2: {
        const uint8_t mode = layer == Layer::Walk ? 1 : 2;
        // One field holds the walk mode, so showing `walk2` replaces `walk`. Without a map for the
        // mode the old one stays.
        if (on && shell.hasWalkMap(mode)) layers.walkMode = mode;
        // Hiding `walk` while `walk2` is shown changes nothing.
        if (!on && layers.walkMode == mode) layers.walkMode = 0;
        break;
    }
    // Without a battle grid even `show` leaves the cells off.
    case Layer::Cells: layers.cells = on && shell.hasBattleGrid(); break;
    case Layer::Areas: layers.areas = on; break;
    case Layer::Objects: layers.objects = on; break;
    case Layer::Hud: layers.hud = on; break;
    // Stored the other way round: on means depthOff is false.
    case Layer::Depth: layers.depthOff = !on; break;
    case Layer::Shadows: layers.shadows = on; break;
    }
    shell.setLayers(layers);
}

} // namespace qm::console
