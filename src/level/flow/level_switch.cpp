/*
 * Carries a level switch from the World change to the first calls in the new level. switchTo has
 * the host change Worlds, takes the old play state out of the slot, keeps or frees it, and enters
 * the new level. Until the entry succeeds, a failure goes through returnToLeftLevel; after that,
 * finishInNewLevel reports errors but does not undo the switch. The slot and the host both refer
 * to Worlds, so play states whose World is gone must be dropped along the way.
 */
#include "level/flow/level_switch.h"

#include "core/creation/level_change.h"
#include "core/objects/call_by_name.h"
#include "core/world/world.h"
#include "level/play/level_audio.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"

#include <algorithm>
#include <memory>
#include <string>

namespace qm::level {
namespace {

// Keeps the play state left under its level name, silent and with the
// view's scroll, replacing a kept one of that name.
void keepPlayState(PlaySlot& slot, std::unique_ptr<PlayState> state, const std::string& level,
                   platform::FPoint scroll)
{
    if (state->audio) stopSounds(*state->audio);
    state->audio.reset();
    if (state->world) state->world->sound.music.clear();
    state->savedScrollX = scroll.x;
    state->savedScrollY = scroll.y;
    state->savedScroll = 1;
    slot.kept[level] = std::move(state);
}

// A World counts as held when it is current, kept or rebuilt; dropOrphans frees play states by
// this answer, so a further place that holds Worlds would have to be added here.
bool hostHolds(const WorldHost& host, const World* world)
{
    if (world == nullptr) return false;
    if (host.current == world) return true;
    const auto holds = [world](const auto& entry) { return entry.second == world; };
    return std::any_of(host.keptWorlds.begin(), host.keptWorlds.end(), holds) ||
           std::any_of(host.rebuiltWorlds.begin(), host.rebuiltWorlds.end(), holds);
}

// Play states whose World the host let go of are freed.
void dropOrphans(const WorldHost& host, PlaySlot& slot)
{
    // A play state only points at its World, so it must not outlive it.
    if (slot.state && !hostHolds(host, slot.state->world)) {
        slot.state.reset();
        slot.inPlay = false;
    }
    std::erase_if(slot.kept, [&](const auto& entry) { return !entry.second || !hostHolds(host, entry.second->world); });
}

// The entry failed after the change: the World left comes back with its
// play state, or, gone with its battle level, nothing stays in play.
void returnToLeftLevel(WorldHost& host, EnterContext& enter, const ChangeResult& change)
{
    PlaySlot& slot = *enter.slot;
    // The new level's play state goes before its World does, because it points into it.
    slot.state.reset();
    slot.inPlay = false;
    world::dropWorld(host);
    const auto kept = slot.kept.find(change.oldLevel);
    if (change.freeOldPlayState || kept == slot.kept.end() || !kept->second) return;
    // The host's kept Worlds are looked up by the lower-case name, the slot's play states by the
    // name as given.
    const auto left = host.keptWorlds.find(text::toLower(change.oldLevel));
    // A play state is only put back together with the very World it belongs to; an entry of the
    // same name for another World does not match.
    if (left == host.keptWorlds.end() || left->second != kept->second->world) return;
    host.current = left->second;
    // Erased only after its World became current, since erasing ends the iterator `left`.
    host.keptWorlds.erase(left);
    slot.state = std::move(kept->second);
    slot.kept.erase(kept);
    slot.inPlay = true;
    if (enter.scroll) *enter.scroll = {slot.state->savedScrollX, slot.state->savedScrollY};
    // The scroll has been handed back, so the saved one is marked as used.
    slot.state->savedScroll = 0;
}

// Needs a current level, which the caller checks. The level object's "AfterBattle" is called first
// and the hook second, both with the name of the level left; an error in the first skips the
// second.
Status afterBattle(World& world, std::string_view left)
{
    Object* const level = world.currentLevel;
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.stringArena, left));
    Value args[] = {Value::ofString(name)};
    QM_TRY(world::callByName(world.runtime, *level, "AfterBattle", args).error);
    return world.runtime.callEvent(*level, traits::hookMethod<"Level.OnAfterBattle">(), args).error;
}

Status resumeScene(World& world, const ChangeResult& change)
{
    ScenePlay& play = world.play;
    // A scene already active in the new level is set aside as pending and the slot emptied, so
    // that the check after the start tells about the held scene alone.
    if (play.scriptlet.active) {
        play.pendingScriptlet = play.scriptlet;
        play.pendingPresent = 1;
        play.scriptlet = Scriptlet{};
    }
    QM_TRY(world.sceneServices.scriptlets->start(world, change.scriptletName));
    if (!play.scriptlet.active) return success();
    // Starting alone does not restore progress; the scene goes on from the command it had reached.
    play.scriptlet.nextCommand = change.scriptletPosition;
    if (change.dialogName.empty()) return success();
    QM_TRY_ASSIGN(play.scriptlet.dialogName, arena::copyText(world.stringArena, change.dialogName));
    Result<std::span<const DialogLine>> lines = world.sceneServices.dialogs->lines(world, play.scriptlet.dialogName);
    // Only lack of memory ends the resume with an error. With other errors the scene stays active,
    // its dialog marked as not loaded and without lines.
    if (!lines) {
        if (lines.error() == Error::OutOfMemory) return lines.error();
        warnDialog(play.scriptlet.dialogName, lines.error());
        play.scriptlet.dialogLines = {};
        play.scriptlet.dialogLoaded = 0;
        return success();
    }
    play.scriptlet.dialogLines = *lines;
    play.scriptlet.dialogLoaded = 1;
    return success();
}

// The steps in the new level that run even after one fails; the first error.
Status finishInNewLevel(World& world, const ChangeResult& change)
{
    // If the held calls fail with one error and the after-battle events with another, the first is
    // returned, yet the scene is still resumed.
    Status first = success();
    const auto keep = [&first](const Status& status) {
        if (first.ok() && !status.ok()) first = status;
    };
    if (world.currentLevel)
        keep(natives::replayDeferred(world.deferredCalls, world.runtime, world.currentLevel, change.deferred));
    if (change.afterBattle && world.currentLevel) keep(catchOutOfMemory([&] { return afterBattle(world, change.oldLevel); }));
    if (change.resumeScriptlet) keep(catchOutOfMemory([&] { return resumeScene(world, change); }));
    return first;
}

} // namespace

Status switchTo(WorldHost& host, EnterContext& enter, std::string_view name)
{
    PlaySlot& slot = *enter.slot;
    const uint64_t tick = slot.inPlay && host.current ? host.current->tickCounter : 0;
    log::info(text::cat("level -> ", name, " (tick ", std::to_string(tick), ")"));
    if (!slot.inPlay) return Error::NoLevel;

    // When the change fails, the play state stays in the slot unless the host has already let its
    // World go.
    Result<ChangeResult> changed = world::changeLevel(host, name);
    if (!changed) {
        dropOrphans(host, slot);
        return changed.error();
    }
    ChangeResult& change = *changed;

    // From here the slot is empty, so each way out must either enter a level or go through
    // returnToLeftLevel.
    std::unique_ptr<PlayState> left = std::move(slot.state);
    slot.inPlay = false;
    if (change.freeOldPlayState) {
        left.reset();
    } else {
        const platform::FPoint scroll = enter.scroll ? *enter.scroll : platform::FPoint{};
        const Status kept = catchOutOfMemory([&] {
            keepPlayState(slot, std::move(left), change.oldLevel, scroll);
            return success();
        });
        if (!kept) {
            returnToLeftLevel(host, enter, change);
            return kept;
        }
    }
    // Kept play states of Worlds the change let go of go with them.
    dropOrphans(host, slot);

    enter.world = host.current;
    // No current World is treated like a failed entry, with NoWorld as the error.
    if (const Status entered = enter.world ? level::enter(enter, change.reuseKeptPlayState) : Error::NoWorld; !entered) {
        returnToLeftLevel(host, enter, change);
        return entered;
    }
    return finishInNewLevel(*host.current, change);
}

} // namespace qm::level
