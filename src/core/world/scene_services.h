// What scene commands, the scriptlet step and the natives ask of the
// subsystems that act on scenes, actors, dialogs and walk areas. Each of
// those subsystems fills its interface; until one does, the World uses the
// stand-in, which changes nothing and answers success (dialog lines: none,
// NotFound).
#pragma once

#include "core/world/scene_play.h"
#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

struct Object;
struct World;

// A scene command's argument as the commands read it: a number, or a text
// that lives as long as the command (or the World's hero names).
struct SceneArg {
    float number = 0.0f;
    std::string_view text;
    bool isNumber = false;
};

// Filled by the scriptlets of the world simulation.
class ScriptletService {
public:
    virtual ~ScriptletService() = default;
    // Starts, queues or ignores the level's scriptlet `name`; the name is
    // copied where it must be kept. NotFound without a scriptlet reader, the
    // reader's errors, OutOfMemory.
    virtual Status start(World& world, std::string_view name) = 0;
};

// Filled by the dialogs of the world simulation.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Starts the dialog `id` as the "dialog" scene, parks it while the
    // battle may not show it, or does nothing (a dialog that cannot be read,
    // another scene running). Both texts are copied where they must be
    // kept. OutOfMemory.
    virtual Status start(World& world, std::string_view name, std::string_view id) = 0;
    // The lines of the level's dialog `id`, owned by the World.
    virtual Result<std::span<const DialogLine>> lines(World& world, std::string_view id) = 0;
    // Breaks the text into the box's lines, with the World's dialog widths when it has them.
    virtual void layout(World& world, DialogText& text, std::string_view line) = 0;
    virtual void timeLines(DialogText& text, uint32_t length, float seconds) = 0;
};

// Filled by the actor and object scene commands and the actor action queue.
class ActorService {
public:
    virtual ~ActorService() = default;
    // One of the commands that act on an actor or object, by its classic name.
    virtual Status runCommand(World& world, Scriptlet& scriptlet, std::string_view name,
                              std::span<const SceneArg> args) = 0;
    // When the actor's current animation is `animation` (ASCII case
    // ignored): no repeats left, and each queued play of it plays once.
    virtual void endRepeats(World& world, Object& actor, std::string_view animation) = 0;
    // The three actions every actor gets when a scene ends: pick an idle,
    // drop the walk-animation override, release the hold at the end.
    virtual Status appendSceneEndActions(World& world, Object& actor) = 0;
};

// Filled by the walk-area changes of the world simulation.
class WalkAreaService {
public:
    virtual ~WalkAreaService() = default;
    virtual Status setAreaWalkable(World& world, std::string_view area, bool allowed, int32_t grid) = 0;
    // The placed heroes inside the named path stand on the battle walk map
    // when `floor` is 1, else on the level walk map.
    virtual Status testFloorChange(World& world, std::string_view path, int32_t floor) = 0;
};

struct SceneServices {
    DialogService* dialogs;
    ActorService* actors;
    WalkAreaService* walkAreas;
    ScriptletService* scriptlets;

    // The stand-ins.
    static SceneServices none();
};

// The warning "dialog <name>: <error name>".
void warnDialog(std::string_view name, Error error);

} // namespace qm
