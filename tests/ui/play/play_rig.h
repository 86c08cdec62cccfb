// A World for the click and picking tests: heroes of the party, areas with
// their outlines and lying items placed at level picture points under the
// fixed view, and a walk map of 8-pixel cells.
#pragma once

#include "core/battle_scene.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/play/play_state.h"
#include "loaders/levels/areas_file.h"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::testing {

class PlayRig {
public:
    BattleScene scene;
    World& world = scene.world;

    using Vars = std::initializer_list<std::pair<std::string_view, Value>>;

    // A walk map of columns × rows cells, walkable where `walkable(x, y)`.
    template <class Walkable>
    void walkMap(uint32_t columns, uint32_t rows, Walkable walkable)
    {
        WalkMap map{std::vector<WalkCell>(size_t{columns} * rows), columns, rows};
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x) map.cells[size_t{y} * columns + x].flags = walkable(x, y) ? 1 : 0;
        world.geometry.walk = std::move(map);
    }

    // Puts the object where the fixed view shows it at the picture point.
    void standAt(Object& object, float x, float y)
    {
        const WorldPoint at = projection::unproject(world.camera, x, y, 0.0f);
        objectVars::setPosition(object, at.x, at.y, 0.0f);
    }

    Object* hero(std::string_view name, float x, float y, Vars vars = {})
    {
        Object* object = scene.harness.make(name, HostKind::Actor, nullptr, [](ClassRecord& record) {
            record.heroFlags = 1;
        });
        for (std::string_view coordinate : {"x", "y", "z", "angle"}) scene.setVar(*object, coordinate, Value::ofFloat(0.0f));
        scene.setVar(*object, "outside_party", Value::ofInt(0));
        for (const auto& [variable, value] : vars) scene.setVar(*object, variable, value);
        object->host->actor.placed = 1;
        standAt(*object, x, y);
        return object;
    }

    // An area object and its outline, a polygon of picture points.
    Object* area(std::string_view name, std::initializer_list<std::pair<float, float>> outline, Vars vars = {})
    {
        Object* object = scene.harness.make(name, HostKind::Area);
        scene.setVar(*object, "areaname", Value::ofString(name));
        scene.setVar(*object, "classic_id", Value::ofInt(1));
        for (const auto& [variable, value] : vars) scene.setVar(*object, variable, value);
        LevelArea level;
        level.name = std::string(name);
        for (const auto& [x, y] : outline) level.points.push_back({x, y, 0.0f});
        level.controlPoint = {outline.begin()->first, outline.begin()->second};
        level.outline = levelFiles::areaOutline(level.points);
        world.geometry.areas.push_back(std::move(level));
        return object;
    }

    Object* item(std::string_view name, float x, float y, Vars vars = {})
    {
        Object* object = scene.harness.make(name, HostKind::Item);
        for (std::string_view coordinate : {"x", "y", "z"}) scene.setVar(*object, coordinate, Value::ofFloat(0.0f));
        scene.setVar(*object, "place", Value::ofInt(0));
        scene.setVar(*object, "classic_id", Value::ofInt(5));
        scene.setVar(*object, "mesh", Value::ofString("box"));
        for (const auto& [variable, value] : vars) scene.setVar(*object, variable, value);
        standAt(*object, x, y);
        return object;
    }

    static bool walking(const Object& actor) { return actor.host->actor.pathLength > actor.host->actor.pathIndex; }
};

} // namespace qm::testing
