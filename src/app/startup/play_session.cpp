/*
 * Drives the running World and its play state for the frame loop, mostly by checking pointers and
 * handing the call to the level functions. The host's current World and the slot's play state can
 * be missing independently: queries then give an empty, zero or false answer, while entering and
 * ticking report NoWorld. Requests that the game leaves in the World's fields, such as videos,
 * credits or a level switch, are read and cleared here. A play state points at its World, which
 * sets the order of every teardown.
 */
#include "app/startup/play_session.h"

#include "core/creation/level_change.h"
#include "core/world/battle_level.h"
#include "level/flow/back_level.h"
#include "level/flow/idle_chatter.h"
#include "level/flow/level_switch.h"
#include "level/play/camera_step.h"
#include "level/play/level_music.h"
#include "level/sound/level_sounds.h"
#include "rules/lookups/rules_state.h"
#include "level/sim/world_tick.h"
#include "level/view/presentation.h"
#include "ui/panels/experience_panel.h"

namespace qm::app {

PlaySession::PlaySession(WorldHost& host, level::PlaySlot& slot, level::EnterContext enterParts)
    : host_(host), slot_(slot), enterParts_(enterParts)
{
    // Set on the session's own copy of the parts. The world is left to enter(), since the host's
    // current World can change between entries.
    enterParts_.slot = &slot_;
}

Status PlaySession::enter(bool reuse)
{
    if (host_.current == nullptr) return Error::NoWorld;
    enterParts_.world = host_.current;
    return level::enter(enterParts_, reuse);
}

// Flag and state are tested together, so the methods below may dereference slot_.state once this
// holds.
bool PlaySession::inPlay() const { return slot_.inPlay && slot_.state != nullptr; }

level::PlayState* PlaySession::playState() { return inPlay() ? slot_.state.get() : nullptr; }

// A reference cannot be empty, so idleClock_ stands in while no level is in play; what a caller
// changes in it then does not reach a level's clock.
level::PlayClock& PlaySession::playClock() { return inPlay() ? slot_.state->clock : idleClock_; }

uint64_t PlaySession::tickCount() const { return host_.current != nullptr ? host_.current->tickCounter : 0; }

Status PlaySession::tick()
{
    if (host_.current == nullptr) return Error::NoWorld;
    return level::tick(*host_.current);
}

void PlaySession::cameraStep()
{
    // Scroll, zoom and camera are borrowed through the entry's parts and may be none; the view
    // below needs all three.
    if (!inPlay() || slot_.state->world == nullptr || enterParts_.scroll == nullptr || enterParts_.zoom == nullptr ||
        enterParts_.camera == nullptr)
        return;
    level::CameraInputs inputs;
    if (cameraSources_.pointer != nullptr) inputs.pointer = *cameraSources_.pointer;
    inputs.keys = cameraSources_.keys;
    inputs.marginX = present::marginX();
    inputs.marginY = present::marginY();
    inputs.backgroundScale = present::backgroundScale();
    // The HUD record keeps no hidden flag yet: present means shown.
    inputs.hudShown = cameraSources_.hud != nullptr && *cameraSources_.hud != nullptr;
    const level::CameraView view{enterParts_.scroll, enterParts_.zoom, enterParts_.camera};
    level::cameraStep(*slot_.state->world, *slot_.state, view, inputs);
}

void PlaySession::showExperienceGains()
{
    // The sources hold the address of the application's slot, not the runtime itself, so both
    // levels are tested. A runtime made or dropped after setCameraSources is therefore seen at the
    // next call.
    ui::UiRuntime* runtime = cameraSources_.interface != nullptr ? *cameraSources_.interface : nullptr;
    if (runtime == nullptr || !inPlay() || slot_.state->world == nullptr) return;
    if (ui::HudFlags* hud = cameraSources_.hud != nullptr ? *cameraSources_.hud : nullptr)
        ui::followStatsPanel(*runtime, *hud);
    // Refilled at each call, because level::showExperienceGains gets just the World and this
    // record. Without an audio record it reads as no music playing and an empty name.
    experience_.panelShowsAmount = ui::showsExperienceAmount(*runtime);
    const std::optional<level::LevelAudio>& audio = slot_.state->audio;
    experience_.musicPlaying = audio.has_value() && audio->musicVoice.has_value();
    experience_.currentMusic = audio.has_value() ? audio->currentMusic : std::string();
    level::showExperienceGains(*slot_.state->world, experience_);
}

bool PlaySession::scriptletRunning() const
{
    return host_.current != nullptr && host_.current->play.scriptlet.active != 0;
}

level::BattleView PlaySession::battle() const
{
    level::BattleView view;
    if (host_.current == nullptr) return view;
    // A scene's game over counts whether a battle runs or not.
    const ScreenState& screen = host_.current->play.screen;
    view.gameOver = screen.gameOver != 0;
    view.gameOverTicks = screen.gameOverTicks;
    view.on = host_.current->battle.active != 0;
    // Outside a battle the phase and its ticks keep the view's defaults, whatever the World's
    // battle record still holds.
    if (!view.on) return view;
    view.phase = static_cast<uint8_t>(host_.current->battle.phase);
    view.ticksInPhase = host_.current->battle.endTicks;
    return view;
}

bool PlaySession::safeKeypadShown() const { return host_.current != nullptr && host_.current->openSafe != nullptr; }

std::vector<level::VideoRequest> PlaySession::takeRequestedVideos()
{
    // The interface gives no room for an error: the copies are small.
    std::vector<level::VideoRequest> taken;
    if (host_.current == nullptr) return taken;
    auto& videos = host_.current->sound.videos;
    taken.reserve(videos.size());
    // Each name becomes a string of its own, so the result stays valid after the World's list is
    // cleared or the World is gone.
    for (const VideoRequest& video : videos)
        taken.push_back({std::string(video.name), video.x, video.y, video.doubleHeight != 0, false});
    // Cleared after the copying, so a request is handed over once.
    videos.clear();
    return taken;
}

bool PlaySession::creditsRequested() const
{
    return host_.current != nullptr && host_.current->play.screen.endOfGame != 0;
}

void PlaySession::clearCreditsRequest()
{
    if (host_.current != nullptr) host_.current->play.screen.endOfGame = 0;
}

void PlaySession::appendSoundRequest(std::string_view sound)
{
    if (host_.current == nullptr) return;
    World& world = *host_.current;
    // Out of memory drops the request: a lost sound, never a stopped game.
    (void)catchOutOfMemory([&] {
        // The request holds a mere view of the name. Its bytes go into the World's arena first, so
        // the caller's string may end right after this call.
        auto* bytes = static_cast<char*>(world.stringArena.allocate(sound.size(), 1));
        std::copy(sound.begin(), sound.end(), bytes);
        world.sound.sounds.push_back(SoundRequest{.name = std::string_view(bytes, sound.size())});
        return success();
    });
}

Status PlaySession::updateSounds(float scrollX, float scrollY)
{
    // A level without an audio record counts as success, so a run without sound goes on.
    if (!inPlay() || !slot_.state->audio || host_.current == nullptr) return success();
    return level::updateSounds(*slot_.state->audio, *host_.current, scrollX, scrollY);
}

void PlaySession::stopLevelSounds()
{
    if (!inPlay()) return;
    level::PlayState& state = *slot_.state;
    // Stopping comes before the reset, since stopSounds works on the record that is dropped next.
    if (state.audio) level::stopSounds(*state.audio);
    state.audio.reset();
    if (host_.current == nullptr) return;
    World& world = *host_.current;
    // The audio record is gone, but these requests live in the World; left in place, they would
    // still be waiting when restoreLevelSounds makes a new record.
    world.sound.music.clear();
    world.play.musicFade = 0;
    world.play.levelMusicResume = 0;
}

void PlaySession::restoreLevelSounds(bool resumeMusic)
{
    if (!inPlay()) return;
    level::PlayState& state = *slot_.state;
    // The context stays in the play state when stopLevelSounds drops the record, and a new record
    // is made from it. Without a context there is nothing to make one from.
    if (state.audioContext == nullptr) return;
    // A record that is still there is kept, so a call without a stop before it makes no second
    // one.
    if (!state.audio) state.audio.emplace(level::makeLevelAudio(*state.audioContext));
    if (!resumeMusic || host_.current == nullptr) return;
    const World& world = *host_.current;
    // A music that does not start leaves the level silent, as at its entry.
    (void)level::playMusic(*state.audio, world.rules.style().districtMusicRows, world.levelName, world.battleMusic);
}

Status PlaySession::idleChatter(uint32_t ticks)
{
    if (host_.current == nullptr || enterParts_.idleChatter == nullptr) return success();
    return level::idleChatter(*host_.current, *enterParts_.idleChatter, ticks);
}

void PlaySession::takeDefaultTarget() { level::takeReturnRequest(host_); }

std::string PlaySession::pendingSwitch() const
{
    // Returned as a copy, so a caller can clear the request and still use the name.
    return host_.current != nullptr ? std::string(host_.current->switchTarget) : std::string();
}

void PlaySession::clearPendingSwitch()
{
    if (host_.current != nullptr) host_.current->switchTarget.clear();
}

bool PlaySession::backLevel() { return level::backLevel(host_); }

bool PlaySession::switchToKeptLevel() { return level::switchToKeptLevel(host_); }

bool PlaySession::usesTransition(std::string_view name) const
{
    return host_.current != nullptr && world::usesTransition(*host_.current, name);
}

bool PlaySession::currentLevelIsCombat() const
{
    return host_.current != nullptr && battleLevel::isCombatLevel(*host_.current);
}

Status PlaySession::switchTo(std::string_view name) { return level::switchTo(host_, enterParts_, name); }

void PlaySession::unloadGame()
{
    // Play states first: they point at their Worlds.
    slot_.inPlay = false;
    slot_.state.reset();
    // The kept states point at Worlds too, so they must be gone before deinit; closeLevel leaves
    // them alone.
    slot_.kept.clear();
    world::deinit(host_);
}

Status PlaySession::openLevel(std::string_view levelName)
{
    closeLevel();
    // The old level is already closed here, so a failure leaves no level in play and no way back
    // to the earlier one.
    if (const Result<World*> made = world::restart(host_, levelName, {}, nullptr); !made) return made.error();
    const Status entered = enter(false);
    // A World that could not be entered is dropped again, rather than left behind without a play
    // state. The entry's error is held in entered and returned after the clean-up.
    if (!entered.ok()) closeLevel();
    return entered;
}

void PlaySession::closeLevel()
{
    // The play state points at its World: it goes first.
    slot_.inPlay = false;
    slot_.state.reset();
    world::dropWorld(host_);
}

} // namespace qm::app
