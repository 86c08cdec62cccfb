// The level view's records kept in the play state: the battle grid's edge
// list, the hovered fighter and its walk field, the arrows, the click marker,
// an area's open action list and the debug pictures of the walk maps.
#pragma once

#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::level {

// One side of a free battle cell, revealed from level 0 up to 16.
struct GridEdge {
    int32_t level = 0;
    uint8_t column = 0;
    uint8_t row = 0;
    uint8_t side = 0;  // 1 top, 2 right, 3 bottom, 4 left
};

struct GridEdges {
    std::vector<GridEdge> edges;
    std::vector<uint8_t> cells;  // the grid's cell bytes the list was built for
    uint32_t columns = 0;        // and its width
    bool built = false;
    uint64_t tick = 0;           // the World tick the reveal was last advanced to
};

struct HoverState {
    uint8_t active = 0;
    uint16_t fighter = 0;
    uint64_t startTick = 0;
    uint64_t ticks = 0;  // since the start
};

struct HoverWalkField {
    std::vector<float> values;  // columns × rows, -1 unreachable
    uint16_t fighter = 0;
    uint8_t valid = 0;
};

// A texture loaded once: `tried` stays set after a failed load.
struct OnceTexture {
    std::optional<platform::Texture> texture;
    uint8_t tried = 0;
};

struct ClickMarker {
    uint64_t startTick = 0;
    std::array<float, 3> point{};
    uint8_t colour = 0;  // bit 0: the green marker
    uint8_t present = 0;
};

struct ActionList {
    std::vector<std::string> items;
    float x = 0.0f;  // level picture point of the list
    float y = 0.0f;
    uint8_t present = 0;
};

struct ViewRecord {
    uint8_t showWalkGrid = 0;
    GridEdges gridEdges;
    HoverState hover;
    HoverWalkField hoverWalkField;
    uint8_t attackMode = 0;
    uint8_t itemTargetMode = 0;
    uint8_t pointerCaptured = 0;
    OnceTexture turnArrow;
    OnceTexture hintArrow;
    ClickMarker clickMarker;
    ActionList actionList;
    uint8_t walkMapPicture = 0;  // 1..4 shows slot (value - 1) & 3
    std::array<std::optional<platform::Texture>, 4> walkMapTextures;
    uint8_t showPathsAndAreas = 0;
};

} // namespace qm::level
