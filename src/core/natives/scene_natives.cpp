/*
 * Lets scripts start scriptlets and dialogs, queue videos and switch what the screen shows. Each
 * call hands answerInWorld a body that gets the World and returns a Status. Starts go through the
 * World's scene services, while the fade, the signature picture, the bars and the interface are
 * plain writes to its play state. Only setAddonScriptlet may act on another World, the one at the
 * end of the chain of calling Worlds.
 */
#include "core/natives/scene_natives.h"

#include "core/natives/native_args.h"
#include "core/world/deferred_calls.h"
#include "core/world/world.h"
#include "loaders/store/safe_path.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/values/arena.h"

#include <span>
#include <unordered_set>

namespace qm::natives::scenes {
namespace {

using Args = std::span<const Value>;

// The argument values setMode knows. None of them turns the bars on; that takes the panorama call.
constexpr int32_t kInterfaceOff = 2;
constexpr int32_t kPanoramaOff = 1;
constexpr int32_t kInterfaceOn = 0;
// Both names have 11 characters, and selectMode turns away other lengths by comparing with the
// first alone; a mode name of another length would need that test changed.
constexpr std::string_view kSafeBoxMode = "gui_safebox";
constexpr std::string_view kStagingMode = "gui_staging";

// A scriptlet that does not start is the script's concern only as a
// warning; running out of memory still ends the call.
Status startOrWarn(World& world, std::string_view name)
{
    const Status started = world.sceneServices.scriptlets->start(world, name);
    if (started.ok() || started.error() == Error::OutOfMemory) return started;
    log::warn(text::cat("scriptlet ", name, ": ", errorName(started.error())));
    return success();
}

// The World a function run for another level's World calls back into; two
// Worlds calling each other end the walk at the first World seen twice.
World& callingEnd(World& world)
{
    // The start is in the set from the outset: if A's calling World is B and B's is A, the walk
    // from A moves to B, finds A already seen and returns B. A World without a calling World is
    // its own end.
    std::unordered_set<const World*> seen{&world};
    World* end = &world;
    while (end->callingWorld && seen.insert(end->callingWorld).second) end = end->callingWorld;
    return *end;
}

} // namespace

void startScriptlet(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) { return startOrWarn(world, textArg(args, 0)); });
}

void setAddonScriptlet(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        return catchOutOfMemory([&]() -> Status {
            World& target = callingEnd(world);
            const std::string_view name = textArg(args, 0);
            // With no scriptlet active the name starts at once; otherwise it waits in pendingName,
            // where a later call replaces it and an empty name removes it.
            if (target.play.scriptlet.active == 0) return startOrWarn(target, name);
            if (name.empty()) {
                target.play.pendingName = {};
                return success();
            }
            // The copy belongs in the target's arena, not this World's, because the target keeps
            // the name.
            QM_TRY_ASSIGN(target.play.pendingName, arena::copyText(target.stringArena, name));
            return success();
        });
    });
}

void dialog(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) {
        const std::string_view name = textArg(args, 0);
        // One name fills both parameters: dialog(x) does the same as dialogInit(x, x).
        return world.sceneServices.dialogs->start(world, name, name);
    });
}

void dialogInit(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) {
        return world.sceneServices.dialogs->start(world, textArg(args, 0), textArg(args, 1));
    });
}

void fadeIn(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        // Has to come before the screen is touched: any answer other than ActNow leaves the fade
        // alone.
        QM_TRY_ASSIGN(const Deferral deferral, deferIfSwitching(world.deferredCalls, world.switchTarget, runtime,
                                                                DeferredKind::FadeIn, args));
        if (deferral != Deferral::ActNow) return success();
        // Both ends are set, so the fade restarts from 1 even if one is already part of the way.
        world.play.screen.fadeLevel = 1.0f;
        world.play.screen.fadeTarget = 0.0f;
        return success();
    });
}

void playVideo(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        const std::string_view name = textArg(args, 0);
        // The player opens the name as a file: one that could leave the data
        // folder plays nothing.
        if (!isSafePath(name)) {
            log::warn(text::cat("video ", name, ": ", errorName(Error::NotFound)));
            return success();
        }
        const auto integer = [&](size_t index) { return index < args.size() ? args[index].toInt() : 0; };
        // The request outlives the call, so it gets its own copy of the name; if copying fails,
        // the list is unchanged.
        QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(world.stringArena, name));
        return catchOutOfMemory([&]() -> Status {
            world.sound.videos.push_back(
                VideoRequest{kept, integer(1), integer(2), static_cast<uint8_t>(integer(3) != 0 ? 1 : 0), 0});
            return success();
        });
    });
}

void signature(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        ScreenState& screen = world.play.screen;
        // A missing argument becomes -1 and so hides the picture, as any negative number does; 0
        // is a valid picture.
        const int32_t picture = args.empty() ? -1 : args[0].toInt();
        if (picture < 0) {
            screen.signature = 0;
            screen.signatureId = 0;
            screen.signatureStartTick = 0;
            return success();
        }
        screen.signature = 1;
        screen.signatureId = static_cast<uint32_t>(picture);
        // Asking for the picture already shown restarts its count from the current tick.
        screen.signatureStartTick = world.tickCounter;
        return success();
    });
}

void panorama(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        if (args.empty()) return success();
        ScreenState& screen = world.play.screen;
        // Turning the bars off leaves panoramaOffset at its last value.
        screen.panorama = args[0].toInt() != 0 ? 1 : 0;
        // The bars come in at their full height, as the scene command shows them.
        if (screen.panorama != 0) screen.panoramaOffset = core::panoramaHeight(world.rules.tunables());
        return success();
    });
}

void setMode(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        // panorama converts its argument to an int, but here anything that is not already one is
        // ignored.
        if (args.empty() || !args[0].isInt()) return success();
        ScreenState& screen = world.play.screen;
        switch (args[0].asInt()) {
        case kInterfaceOff: screen.cutscene = 1; break;
        case kPanoramaOff: screen.panorama = 0; break;
        // Giving the interface back also asks the camera to centre on the hero; taking it away
        // does not touch the camera.
        case kInterfaceOn:
            screen.cutscene = 0;
            world.play.camera.centreOnHero = 1;
            break;
        default: break;
        }
        return success();
    });
}

void selectMode(NativeResult& result, void* context, Runtime&, Object* caller, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    answerInWorld(result, context, [&](World& world) -> Status {
        const std::string_view mode = textArg(args, 0);
        if (mode.size() != kSafeBoxMode.size()) return success();
        if (text::equalsIgnoreCase(mode, kSafeBoxMode)) {
            // The calling object itself is recorded, so a call without one stores null.
            world.openSafe = caller;
        } else if (text::equalsIgnoreCase(mode, kStagingMode) && world.battle.active == 1) {
            // Every staging entry is set at once; outside an active battle the mode name changes
            // nothing.
            world.battle.staging.fill(1);
        }
        return success();
    });
}

} // namespace qm::natives::scenes
