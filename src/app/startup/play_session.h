// The application's level session: the World host's running World and the
// play state slot, as the frame loop drives them: the clock, the tick, the
// camera step, the World's request lists, the level's sounds, the level
// switch and the idle chatter.
#pragma once

#include "core/creation/world_host.h"
#include "level/play/level_enter.h"
#include "level/play/level_session.h"
#include "level/play/play_state.h"
#include "level/sim/world_tick.h"
#include "platform/sdl/draw_types.h"

namespace qm::platform {
class HeldKeys;
}

namespace qm::ui {
struct HudFlags;
struct UiRuntime;
}

namespace qm::app {

// What the camera step reads of the application beside the entry's parts;
// each is borrowed and may be none.
struct CameraSources {
    const platform::FPoint* pointer = nullptr;  // the view's pointer; none: the frame's centre
    const platform::HeldKeys* keys = nullptr;   // none: no key is held
    ui::HudFlags* const* hud = nullptr;         // the App's HUD record slot; none or empty: no HUD bar
    // The interface runtime's slot, whose stats panel shows experience gains;
    // none or empty: no gain is shown.
    ui::UiRuntime* const* interface = nullptr;
};

class PlaySession final : public level::LevelSession {
public:
    // `enterParts` names what an entry reads and writes of the application;
    // its world and slot are set here. Everything is borrowed.
    PlaySession(WorldHost& host, level::PlaySlot& slot, level::EnterContext enterParts);

    // The run's World host: the game actions save, load and restart through it.
    WorldHost& host() { return host_; }

    // Makes the play state of the host's current World current (see level::enter).
    // Errors: NoWorld without a current World, and level::enter's.
    Status enter(bool reuse);

    bool inPlay() const override;
    level::PlayState* playState() override;
    level::PlayClock& playClock() override;
    const void* worldIdentity() const override { return host_.current; }
    uint64_t tickCount() const override;
    // NoWorld without a current World; else the World's tick.
    Status tick() override;
    // One camera step of the level in play over the entry's scroll, zoom and
    // camera; nothing while no level is in play.
    void cameraStep() override;
    void setCameraSources(const CameraSources& sources) { cameraSources_ = sources; }
    // The World's idle chatter over the entry's idle counter.
    Status idleChatter(uint32_t ticks) override;
    // The frame's sounds of the level in play (level::updateSounds); nothing
    // without a level in play or its audio record.
    Status updateSounds(float scrollX, float scrollY) override;
    // With the interface runtime and a level in play: the stats panel opens
    // for the next member with pending experience (level::showExperienceGains),
    // and the HUD record follows the panel.
    void showExperienceGains() override;

    bool scriptletRunning() const override;
    level::BattleView battle() const override;
    bool safeKeypadShown() const override;

    std::vector<level::VideoRequest> takeRequestedVideos() override;
    bool creditsRequested() const override;
    void clearCreditsRequest() override;
    // The name is copied into the World's strings; without a World nothing is asked.
    void appendSoundRequest(std::string_view sound) override;
    // Stops the level's looping sounds and music, drops its audio record and
    // the World's music requests (stop, resume and queued tracks).
    void stopLevelSounds() override;
    // Makes the audio record again when it was dropped, and with `resumeMusic`
    // starts the level's music.
    void restoreLevelSounds(bool resumeMusic) override;

    // A scene's request to go back names the level left last.
    void takeDefaultTarget() override;
    std::string pendingSwitch() const override;
    void clearPendingSwitch() override;
    bool backLevel() override;
    bool switchToKeptLevel() override;
    bool usesTransition(std::string_view level) const override;
    bool currentLevelIsCombat() const override;
    // level::switchTo over the host and the entry's parts.
    Status switchTo(std::string_view level) override;

    // Frees the play state in play and every kept one, then every World.
    void unloadGame() override;
    Status openLevel(std::string_view levelName) override;
    void closeLevel() override;

private:
    WorldHost& host_;
    level::PlaySlot& slot_;
    level::EnterContext enterParts_;
    level::PlayClock idleClock_;  // read while no level is in play
    CameraSources cameraSources_;
    level::ExperienceDisplay experience_;
};

} // namespace qm::app
