// Arbitrary walk maps, paths files and targets through the walk planner and
// 300 movement steps of one actor. The input: the target and the actor's
// point on the background picture (four 32-bit floats, any bits), a byte
// that picks the second walk grid, a 32-bit length of the walk map's bytes,
// the walk map, then the paths file. Planning may only fail for memory.
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/actors/walking.h"
#include "loaders/levels/paths_file.h"
#include "loaders/levels/walk_map.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <span>
#include <string_view>

namespace {

float takeFloat(std::span<const uint8_t>& bytes)
{
    float value = 0.0f;
    if (bytes.size() >= 4) {
        std::memcpy(&value, bytes.data(), 4);
        bytes = bytes.subspan(4);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    const float targetX = takeFloat(bytes);
    const float targetY = takeFloat(bytes);
    const float actorX = takeFloat(bytes);
    const float actorY = takeFloat(bytes);
    uint8_t second = 0;
    if (!bytes.empty()) {
        second = bytes[0];
        bytes = bytes.subspan(1);
    }
    uint32_t walkLength = 0;
    if (bytes.size() >= 4) {
        std::memcpy(&walkLength, bytes.data(), 4);
        bytes = bytes.subspan(4);
    }
    walkLength = static_cast<uint32_t>(std::min<size_t>(walkLength, bytes.size()));
    const std::span<const uint8_t> walkBytes = bytes.first(walkLength);
    const std::string_view pathsText(reinterpret_cast<const char*>(bytes.data() + walkLength), bytes.size() - walkLength);

    qm::rules::RulesState rules;
    qm::World world(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
    if (auto grid = qm::levelFiles::readWalkMap(walkBytes)) {
        if (second & 1)
            world.geometry.walk2 = std::move(*grid);
        else
            world.geometry.walk = std::move(*grid);
    }
    if (auto paths = qm::levelFiles::parsePaths(pathsText)) world.geometry.paths = std::move(*paths);

    auto cls = world.runtime.makeClass("walker", nullptr);
    if (!cls) std::abort();
    for (const std::string_view name : {"x", "y", "z", "angle"})
        if (!(*cls)->declarations.push(world.runtime.worldArena(), qm::ClassDeclaration{name, qm::TypeKind::Float}))
            std::abort();
    qm::ClassRecord record;
    record.initForExtension("");
    record.kind = qm::HostKind::Actor;
    record.actor.walk.secondGrid = second & 2 ? 1 : 0;
    auto actor = qm::world::createObject(world, "walker", *cls, record);
    if (!actor) std::abort();
    const qm::WorldPoint start = qm::projection::unproject(world.camera, actorX, actorY, 0.0f);
    qm::objectVars::setPosition(**actor, start.x, start.y, start.z);

    if (!qm::level::walking::planWalk(world, **actor, targetX, targetY)) std::abort();
    for (int tick = 0; tick < 300; ++tick) {
        if (!qm::level::walking::step(world, **actor)) std::abort();
        qm::level::path::ClassFileName name;
        if (!qm::level::path::takeNodeEventClass(world, **actor, name)) std::abort();
    }
    return 0;
}
