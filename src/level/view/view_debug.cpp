/*
 * Draws plain rectangles, lines and debug text over the level, turning level picture points into
 * frame points by subtracting the scroll. `actionRowAt` goes the other way for the pointer, and
 * `drawActionList` uses it to pick the highlighted row, so both must keep the same row geometry.
 * Paths and areas share `framePoints`, `drawMark` and `drawLabel`, which use whatever draw colour
 * the caller has set.
 */
#include "level/view/view_debug.h"

#include "core/world/world.h"
#include "level/view/view_sdl.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace qm::view {
namespace {

// The row colours are partly see-through, so they need the blend mode that `drawActionList` sets.
constexpr platform::Colour kRowColour{20, 18, 14, 220};
constexpr platform::Colour kHoveredRowColour{90, 70, 30, 230};
constexpr platform::Colour kItemTextColour{255, 220, 150, 255};
constexpr platform::Colour kPathColour{80, 220, 255, 255};
constexpr platform::Colour kAreaColour{255, 200, 40, 255};
// `fitted` keeps one byte less than a capacity: 31 bytes of an action's text and 127 of a label. A
// capacity must be at least 1, as 0 would wrap in the subtraction.
constexpr size_t kItemTextCapacity = 32;
constexpr size_t kLabelCapacity = 128;
constexpr size_t kPathPointsDrawn = 64;
// One less than for paths, because the outline gets its first point again at the end: 63 + 1 = 64.
constexpr size_t kAreaPointsDrawn = 63;
constexpr float kCellPixels = 8.0f;

// A text as its fixed buffer holds it: at most capacity - 1 bytes.
std::string_view fitted(std::string_view text, size_t capacity) { return text.substr(0, capacity - 1); }

// A 5 × 5 square centred on the point.
Status drawMark(platform::Renderer& renderer, float x, float y)
{
    return renderer.fillRect({x - 2.0f, y - 2.0f, 5.0f, 5.0f});
}

Status drawLabel(platform::Renderer& renderer, float x, float y, std::string_view name)
{
    return renderer.debugText(x, y, fitted(name, kLabelCapacity));
}

// The x and y of the first `limit` points, moved by -scroll.
template <class Point>
void framePoints(const std::vector<Point>& points, size_t limit, platform::FPoint scroll,
                 std::vector<platform::FPoint>& out)
{
    // The output is emptied first, so one vector can serve all paths or areas and keep its
    // storage.
    out.clear();
    const size_t count = std::min(points.size(), limit);
    for (size_t i = 0; i < count; ++i) out.push_back({points[i][0] - scroll.x, points[i][1] - scroll.y});
}

Status drawPaths(const std::vector<LevelPath>& paths, platform::Renderer& renderer, platform::FPoint scroll)
{
    std::vector<platform::FPoint> line;
    for (const LevelPath& path : paths) {
        framePoints(path.points, kPathPointsDrawn, scroll, line);
        QM_TRY(renderer.drawLines(line));
        for (const platform::FPoint& point : line) QM_TRY(drawMark(renderer, point.x, point.y));
        // The label hangs on the first point, so a path without points gets none.
        if (!line.empty()) QM_TRY(drawLabel(renderer, line[0].x + 4.0f, line[0].y - 10.0f, path.name));
    }
    return success();
}

Status drawAreas(const std::vector<LevelArea>& areas, platform::Renderer& renderer, platform::FPoint scroll)
{
    std::vector<platform::FPoint> outline;
    for (const LevelArea& area : areas) {
        framePoints(area.points, kAreaPointsDrawn, scroll, outline);
        // Repeating the first point closes the outline. An area without points still gets its mark
        // and name, which go by the control point.
        if (!outline.empty()) outline.push_back(outline.front());
        QM_TRY(renderer.drawLines(outline));
        const float x = area.controlPoint[0] - scroll.x;
        const float y = area.controlPoint[1] - scroll.y;
        QM_TRY(drawMark(renderer, x, y));
        QM_TRY(drawLabel(renderer, x + 2.0f, y + 2.0f, area.name));
    }
    return success();
}

} // namespace

// Hit test in level picture coordinates. Left and top edges belong to a row, right and bottom ones
// do not. With the list at y = 100, a pointer at y = 130 gives floor(30 / 14) = row 2.
int32_t actionRowAt(const level::ActionList& list, platform::FPoint scroll, platform::FPoint pointer)
{
    const float x = pointer.x + scroll.x;
    const float y = pointer.y + scroll.y;
    if (x < list.x + 8.0f || x >= list.x + 8.0f + kActionRowWidth || y < list.y) return -1;
    const float row = std::floor((y - list.y) / kActionRowHeight);
    // Compared as floats before the cast, so a pointer far below the list is turned away before it
    // becomes an integer.
    return row < static_cast<float>(list.items.size()) ? static_cast<int32_t>(row) : -1;
}

Status drawActionList(const level::ActionList& list, platform::Renderer& renderer, platform::FPoint scroll,
                      platform::FPoint pointer)
{
    // With no row under the pointer this is -1, which equals no index, so no row is highlighted.
    const int32_t hovered = actionRowAt(list, scroll, pointer);
    QM_TRY(sdlChecked(renderer.setDrawBlendMode(platform::BlendMode::Blend)));
    for (size_t index = 0; index < list.items.size(); ++index) {
        const float x = list.x + 8.0f - scroll.x;
        const float y = list.y + kActionRowHeight * static_cast<float>(index) - scroll.y;
        const bool under = static_cast<int32_t>(index) == hovered;
        // Set anew for each row, as the text below changes the draw colour.
        QM_TRY(sdlChecked(renderer.setDrawColour(under ? kHoveredRowColour : kRowColour)));
        QM_TRY(sdlChecked(renderer.fillRect({x, y, kActionRowWidth, kActionRowHeight})));
        QM_TRY(sdlChecked(renderer.setDrawColour(kItemTextColour)));
        QM_TRY(sdlChecked(renderer.debugText(x + 4.0f, y + 3.0f, fitted(list.items[index], kItemTextCapacity))));
    }
    return success();
}

// Stretches the chosen walk map picture over the level at 8 pixels a cell, so a map 80 cells wide
// covers 640. For choices 1 to 4 it dereferences `state.world`, so the caller must have checked
// it.
Status drawWalkMapPicture(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    const uint8_t choice = state.view.walkMapPicture;
    if (choice < 1 || choice > 4) return success();
    // The early return has already limited the choice to 1 to 4, which gives the indices 0 to 3.
    const std::optional<platform::Texture>& picture = state.view.walkMapTextures[(choice - 1u) & 3u];
    const LevelGeometry& geometry = state.world->geometry;
    // Choice 1 takes its size from the first walk map, choices 2 to 4 from the second.
    const std::optional<WalkMap>& map = choice == 1 ? geometry.walk : geometry.walk2;
    if (!picture || !map) return success();
    const platform::FRect destination{-scroll.x, -scroll.y, kCellPixels * static_cast<float>(map->width),
                                      kCellPixels * static_cast<float>(map->height)};
    return sdlChecked(renderer.copy(*picture, nullptr, &destination));
}

Status drawPathsAndAreas(const World& world, platform::Renderer& renderer, platform::FPoint scroll)
{
    QM_TRY(sdlChecked(renderer.setDrawColour(kPathColour)));
    // `drawPaths` and `drawAreas` pass renderer results up as they are; they are checked once,
    // here. The colour has to be set before each call, as neither sets its own.
    QM_TRY(sdlChecked(drawPaths(world.geometry.paths, renderer, scroll)));
    QM_TRY(sdlChecked(renderer.setDrawColour(kAreaColour)));
    return sdlChecked(drawAreas(world.geometry.areas, renderer, scroll));
}

} // namespace qm::view
