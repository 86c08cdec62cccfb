/*
 * Delivers an actor's reached path point to the script object of its link. The pending event is
 * taken first, then the link's object is found or built in a World list indexed by link, and two
 * script calls run on it in turn. Without a class file name or an object, the event ends quietly
 * with success.
 */
#include "level/sim/node_events.h"

#include "core/classes/class_loading.h"
#include "core/classes/world_objects.h"
#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "level/sim/walking.h"
#include "script/runtime/hook_families.h"

#include <array>
#include <optional>

namespace qm::level::nodeEvents {
namespace {

// These three errors count as an ordinary absence, so pathObject warns only about others.
bool missingFile(Error error)
{
    return error == Error::FileNotFound || error == Error::NotFound || error == Error::ScriptNotFound;
}

// The link's path object, made from "<link>.pth" on first use; none when
// the class file is missing or does not build.
Result<Object*> pathObject(World& world, uint16_t link, std::string_view classFile)
{
    std::pmr::vector<Object*>& objects = world.pathLinkObjects;
    if (objects.size() < world.geometry.paths.size()) {
        QM_TRY(catchOutOfMemory([&]() -> Status {
            objects.resize(world.geometry.paths.size(), nullptr);
            return success();
        }));
    }
    // Needs link below the number of paths, since the list was grown only that far.
    if (objects[link]) return objects[link];
    Result<Class*> cls = world.runtime.classicClass(classFile);
    if (!cls) {
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        if (!missingFile(cls.error())) QM_TRY(world::warnClass(world, classFile, cls.error()));
        // The slot stays null, so the link's next event asks for the class again.
        return nullptr;
    }
    const std::string_view name = classFile.substr(0, classFile.size() - 4);  // less ".pth"
    QM_TRY_ASSIGN(objects[link], world::createObjectOfKind(world, name, *cls, ".pth"));
    return objects[link];
}

} // namespace

Status raise(World& world, Object& actor)
{
    // Copied before the take below, because the link, track point and direction are still needed
    // afterwards.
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
    // A failed "NodeResponse" skips Path.OnNode, and its error is the one returned.
    if (error == Error::None) {
        std::array<Value, 3> onNode = {Value::ofInt(event.trackPoint), Value::ofInt(event.forward), actor.asValue()};
        error = runtime.callEvent(*target, traits::hookMethod<"Path.OnNode">(), onNode).error;
    }
    // Also reached when a hook failed, as the error is held until here; returning early would
    // leave the World pointing at this actor.
    world.walk.currentNodeEvent = {};
    return error;
}

} // namespace qm::level::nodeEvents
