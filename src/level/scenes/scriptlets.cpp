/*
 * Starts scripted scenes and plays them one step at a time. A start finds the World that is to
 * play the scene, takes the commands from its cache or loader and fills play.scriptlet; each later
 * step serves the current wait, then runs commands until one sets a new wait. When the commands
 * are used up and no wait is left, the scene is cleared, the actors get their closing actions and
 * the next pending or queued scene begins. All of this state lives in the World, so the functions
 * here keep none of their own.
 */
#include "level/scenes/scriptlets.h"

#include "classic/scenes/scene_executor.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "loaders/levels/game_data.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qm::scene {
namespace {

inline constexpr std::string_view kDialogScene = "dialog";
inline constexpr float kPanoramaSlide = 2.0f;
inline constexpr size_t kShortestStartedName = 3;

// A scene requested from a function that runs for another level's World
// plays in the World that called it. Two Worlds calling each other stop the
// walk at the first World seen twice.
World& startingWorld(World& world)
{
    std::unordered_set<const World*> seen{&world};
    World* target = &world;
    while (target->callingWorld != nullptr && seen.insert(target->callingWorld).second) target = target->callingWorld;
    return *target;
}

// A name waits at most once, compared without regard to case. The queue holds views, so the text
// is first copied to the World's string arena.
Status queueBehindDialog(World& world, std::string_view name)
{
    std::pmr::vector<std::string_view>& queue = world.scene.scriptletQueue;
    const bool queued = std::any_of(queue.begin(), queue.end(),
                                    [&](std::string_view other) { return text::equalsIgnoreCase(other, name); });
    if (queued) return success();
    QM_TRY_ASSIGN(const std::string_view copy, arena::copyText(world.stringArena, name));
    queue.push_back(copy);
    return success();
}

// The result points into the cache. Entries marked missing are cached like the others, so the
// loader is not asked again for a name it has already reported as missing.
Result<const CachedScriptlet*> cachedScriptlet(World& world, std::string_view name)
{
    auto& cache = world.play.cache;
    if (const auto found = cache.find(name); found != cache.end()) return &found->second;
    if (!world.play.loader) return Error::NotFound;
    QM_TRY_ASSIGN(CachedScriptlet loaded, world.play.loader(name));
    QM_TRY_ASSIGN(const std::string_view key, arena::copyText(world.stringArena, name));
    return &cache.emplace(key, std::move(loaded)).first->second;
}


// Moves the object by at most waitSpeed per call, up or down. From height 10 to 12.5 at speed 1 it
// goes to 11, then 12, and the third call sets 12.5 exactly and ends the wait.
bool heightMoveDone(Scriptlet& scriptlet)
{
    Object& object = *scriptlet.waitObject;
    const objectVars::Position at = objectVars::position(object);
    const float distance = scriptlet.waitHeight - at.z;
    if (std::fabs(distance) > scriptlet.waitSpeed) {
        objectVars::setPosition(object, at.x, at.y, at.z + std::copysign(scriptlet.waitSpeed, distance));
        return false;
    }
    objectVars::setPosition(object, at.x, at.y, scriptlet.waitHeight);
    return true;
}

// Scenes that wait for an actor whose animation would repeat for ever make
// it stop repeating.
void endAnimationRepeats(World& world, const Scriptlet& scriptlet, Object& actor)
{
    for (const rows::RepeatTrimRow& row : world.rules.current().rows<rows::RepeatTrimRow>())
        if (text::equalsIgnoreCase(row.scene, scriptlet.name) && text::equalsIgnoreCase(row.actor, actor.name))
            world.sceneServices.actors->endRepeats(world, actor, row.anim);
}

// Whether the running scene's wait has ended on this tick.
bool waitEnds(World& world, Scriptlet& scriptlet)
{
    // Actor, Animation and Height waits use waitObject unchecked, so whatever sets such a wait
    // must set the object too. Several cases advance their state, so this may run only once per
    // tick.
    switch (static_cast<SceneWait>(scriptlet.waitKind)) {
    case SceneWait::None: return true;
    case SceneWait::Actor: {
        Object& object = *scriptlet.waitObject;
        // Done again on each tick of the wait, so repeats queued after the wait began can be cut
        // as well.
        endAnimationRepeats(world, scriptlet, object);
        if (object.enabled == 0) return true;
        // An object without a host has nothing to finish.
        return object.host == nullptr || (object.host->deleted & 1) != 0 || isIdle(object.host->actor);
    }
    case SceneWait::DialogLine:
        if (world.play.dialog.lineShowing != 0) return false;
        world.play.dialog.line = {};
        return true;
    case SceneWait::Animation: {
        const Object& object = *scriptlet.waitObject;
        if (object.enabled == 0) return true;
        const int32_t state = varInt<"state">(object);
        const bool moving = object.host && object.host->scriptedMove.active != 0;
        // States 1 and 3 hold the scene, and so does a move begun by animMove, whatever the state.
        return state != 1 && state != 3 && !moving;
    }
    // Time does not end this wait, and runCommands leaves it in place during a skip, so it has to
    // be cleared from elsewhere.
    case SceneWait::Hold: return false;
    case SceneWait::Panorama: {
        ScreenState& screen = world.play.screen;
        screen.panoramaOffset -= kPanoramaSlide;
        // The slide ends below zero, not at it: from 4 the offset goes to 2, then 0, which still
        // waits, and -2 ends it. The offset then returns to full height.
        if (!(screen.panoramaOffset < 0.0f)) return false;
        screen.panorama = 0;
        screen.panoramaOffset = core::panoramaHeight(world.rules.tunables());
        return true;
    }
    case SceneWait::Height: return heightMoveDone(scriptlet);
    case SceneWait::Ticks:
    default:
        // A count of 2 holds the scene for two ticks and lets it go on in the third. Unknown wait
        // kinds are counted the same way.
        if (scriptlet.waitTicks == 0) return true;
        --scriptlet.waitTicks;
        return false;
    }
}

Status runCommands(World& world)
{
    Scriptlet& scriptlet = world.play.scriptlet;
    while (scriptlet.nextCommand < scriptlet.commands.size() && scriptlet.waitKind == 0) {
        const ScriptletCommand& command = scriptlet.commands[scriptlet.nextCommand];
        // Advanced before the command runs, so a command that fails or sets a wait is not run a
        // second time.
        ++scriptlet.nextCommand;
        QM_TRY(classic::runCommand(world, scriptlet, command));
        // A skip drops each new wait at once, so the remaining commands run in this same loop
        // unless a Hold stops them.
        if (scriptlet.skipRequested != 0 && scriptlet.waitKind != static_cast<uint8_t>(SceneWait::Hold))
            scriptlet.clearWait();
    }
    return success();
}

// A failed start is only warned about, so it does not fail the step that ended the previous scene.
// Names under three characters are ignored.
void startByName(World& world, std::string_view name)
{
    if (name.size() < kShortestStartedName) return;
    if (const Status started = startScriptlet(world, name); !started.ok()) warnScriptlet(name, started.error());
}

Status endScene(World& world)
{
    ScenePlay& play = world.play;
    // Cleared first, so that a start further down finds no active scene here that would make it
    // queue or ignore the name.
    play.scriptlet = {};
    play.camera.follow = 1;
    for (Object* object : world.runtime.objects) {
        if (object->host == nullptr || object->host->kind != HostKind::Actor || (object->host->deleted & 1) != 0)
            continue;
        QM_TRY(world.sceneServices.actors->appendSceneEndActions(world, *object));
    }
    play.camera.zoomReset = 1;
    if (play.sceneMusic != 0) {
        play.sceneMusic = 0;
        play.levelMusicResume = 1;
    }
    // At most one successor is taken: the pending scriptlet, else the pending name, else the front
    // of the queue. The others stay for the end of a later scene.
    if (play.pendingPresent != 0) {
        play.scriptlet = play.pendingScriptlet;
        play.scriptlet.active = 1;
        play.pendingScriptlet = {};
        play.pendingPresent = 0;
    } else if (!play.pendingName.empty()) {
        const std::string_view name = play.pendingName;
        play.pendingName = {};
        startByName(world, name);
    } else if (!world.scene.scriptletQueue.empty()) {
        // The view stays valid after the erase because its text lives in the string arena.
        const std::string_view name = world.scene.scriptletQueue.front();
        world.scene.scriptletQueue.erase(world.scene.scriptletQueue.begin());
        startByName(world, name);
    }
    return success();
}

} // namespace

Status startScriptlet(World& world, std::string_view name)
{
    World& target = startingWorld(world);
    return catchOutOfMemory([&]() -> Status {
        Scriptlet& running = target.play.scriptlet;
        if (running.active != 0) {
            // Tested before the same-name check, so even a request for the dialog scene itself is
            // queued while it plays. Any other running scene is replaced at once by a different
            // name.
            if (running.name == kDialogScene) return queueBehindDialog(target, name);
            if (text::equalsIgnoreCase(running.name, name)) return success();
        }
        QM_TRY_ASSIGN(const CachedScriptlet* entry, cachedScriptlet(target, name));
        // Checked before the running scene is cleared, so a missing name does not interrupt it.
        if (entry->missing) return success();
        // The name is taken from the cache key, as the caller's text may not last as long as the
        // scene.
        const auto key = target.play.cache.find(name)->first;
        running = {};
        running.active = 1;
        running.name = key;
        running.commands = entry->file.commands;
        running.points = entry->file.points;
        return success();
    });
}

Status step(World& world)
{
    Scriptlet& scriptlet = world.play.scriptlet;
    if (scriptlet.active != 1) return success();
    return catchOutOfMemory([&]() -> Status {
        if (scriptlet.waitKind != 0) {
            if (!waitEnds(world, scriptlet)) return success();
            scriptlet.clearWait();
        }
        QM_TRY(runCommands(world));
        // The last command may have set a wait, and the scene ends only when that is over too.
        if (scriptlet.nextCommand >= scriptlet.commands.size() && scriptlet.waitKind == 0) return endScene(world);
        return success();
    });
}

void warnScriptlet(std::string_view name, Error error)
{
    log::warn(text::cat("scriptlet ", name, ": ", errorName(error)));
}

ScriptletLoader providerLoader(GameData& data)
{
    // The loader keeps a reference, so the data must outlive it.
    return [&data](std::string_view name) -> Result<CachedScriptlet> {
        Result<ScriptletFile> file = data.readScriptlets(name);
        if (!file.ok()) {
            if (file.error() == Error::NotFound) return CachedScriptlet{{}, true};
            return file.error();
        }
        if (file->disabled) return CachedScriptlet{{}, true};
        return CachedScriptlet{std::move(*file), false};
    };
}

} // namespace qm::scene
