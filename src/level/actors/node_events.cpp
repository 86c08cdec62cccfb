#include "level/actors/node_events.h"

#include "core/classes/block_values.h"
#include "core/classes/class_loading.h"
#include "core/classes/world_objects.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/schema/block_lookup.h"
#include "level/actors/walking.h"
#include "loaders/levels/game_data.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace qm::level::nodeEvents {
namespace {

// The path block of the data level: its child block of kind "path" named
// like the link (ASCII case ignored), made into an object of class
// "qm:path"; a script fault while filling it is a warning.
Result<Object*> blockPathObject(World& world, std::string_view levelKey, std::string_view linkName)
{
    const Checker* checker = blocks::checkerOf(world.runtime);
    const std::optional<core::BlockRef> level = checker ? blocks::findExactKey(*checker, levelKey) : std::nullopt;
    if (!level) return nullptr;
    for (const Block& child : level->block->children) {
        if (child.kind != "path" || !text::equalsIgnoreCase(child.name, linkName)) continue;
        Runtime& runtime = world.runtime;
        QM_TRY_ASSIGN(Class* const cls, runtime.makeClass("qm:path", nullptr));
        QM_TRY_ASSIGN(const std::string_view name, arena::concat(runtime.worldArena(), {world.levelName, "::", child.name}));
        ClassRecord record;
        record.initForExtension("");
        QM_TRY_ASSIGN(Object* const object, world::createObject(world, name, cls, record));
        const Error filled = world::applyBlockValues(world, *object, *level->decl, child, world::BlockSource::Modules);
        QM_TRY(world::warnScriptFault(runtime, *object, filled));
        return object;
    }
    return nullptr;
}

// The class file of a classic level: made when the level lists it; one that
// does not build is warned about once and gives none.
Result<Object*> classicPathObject(World& world, std::string_view classFile)
{
    const std::span<const std::string_view> entries =
        world.provider ? world.provider->levelEntryNames() : std::span<const std::string_view>();
    const auto listed = std::find_if(entries.begin(), entries.end(), [&](std::string_view entry) {
        return text::equalsIgnoreCase(entry, classFile);
    });
    if (listed == entries.end()) return nullptr;
    Result<Class*> cls = world.runtime.classicClass(*listed);
    if (!cls) {
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        QM_TRY(world::warnClass(world, classFile, cls.error()));
        return nullptr;
    }
    const std::string_view name = classFile.substr(0, classFile.size() - 4);  // less ".pth"
    return world::createObjectOfKind(world, name, *cls, ".pth");
}

// The link's path object, made on first use; none when the level has no
// block or class file for it.
Result<Object*> pathObject(World& world, uint16_t link, std::string_view classFile)
{
    std::pmr::vector<Object*>& objects = world.pathLinkObjects;
    if (objects.size() < world.geometry.paths.size()) {
        QM_TRY(catchOutOfMemory([&]() -> Status {
            objects.resize(world.geometry.paths.size(), nullptr);
            return success();
        }));
    }
    if (objects[link]) return objects[link];
    const std::string_view levelKey = world.provider ? world.provider->levelBlockKey() : std::string_view();
    QM_TRY_ASSIGN(objects[link], levelKey.empty()
                                     ? classicPathObject(world, classFile)
                                     : blockPathObject(world, levelKey, world.geometry.paths[link].name));
    return objects[link];
}

} // namespace

Status raise(World& world, Object& actor)
{
    const PathMarker event = actor.host->actor.walk.nodeEvent;
    path::ClassFileName file;
    QM_TRY_ASSIGN(const std::optional<std::string_view> classFile, path::takeNodeEventClass(world, actor, file));
    if (!classFile) return success();
    QM_TRY_ASSIGN(Object* const target, pathObject(world, event.link, *classFile));
    if (!target) return success();

    Runtime& runtime = world.runtime;
    world.walk.currentNodeEvent = {&actor, event.link, event.trackPoint, event.forward, event.spare, 1};
    const std::array<Value, 2> response = {Value::ofInt(event.trackPoint), Value::ofInt(event.forward)};
    Error error = world::callByName(runtime, *target, "NodeResponse", response).error;
    if (error == Error::None) {
        std::array<Value, 3> onNode = {Value::ofInt(event.trackPoint), Value::ofInt(event.forward), actor.asValue()};
        error = runtime.callEvent(*target, traits::hookMethod<"Path.OnNode">(), onNode).error;
    }
    world.walk.currentNodeEvent = {};
    return error;
}

} // namespace qm::level::nodeEvents
