// What the event handler reads and asks of the program around it: the window
// and its presentation, the notice, the videos and the interface sounds
// (`InputHost`), and the level in play with its World and battle
// (`GamePlay`). The application fills both; tests use doubles.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::ui {

class InputHost {
public:
    virtual ~InputHost() = default;
    virtual uint64_t ticksMs() = 0;
    // Where the 640 × 480 frame sits in the logical presentation.
    virtual platform::FPoint margins() const { return {}; }
    virtual void setFullscreen(bool) {}
    // The logical presentation and the target's scale mode for a scaling mode.
    virtual void applyScaling(uint8_t) {}
    virtual void setTextInput(bool) {}
    virtual void showNotice(std::string_view /*text*/, uint64_t /*ms*/) {}
    // An interface sound played at once: "menu_open", "keyboard" or "click".
    virtual void playSound(std::string_view) {}
    virtual bool videoPlaying() const { return false; }
    // Ends the playing video with the queue cleared.
    virtual void finishVideo() {}
    virtual void captureSaveThumbnail() {}
};

// The battle phases the input tells apart.
inline constexpr uint8_t kPhaseCounter = 3;

class GamePlay {
public:
    virtual ~GamePlay() = default;

    virtual bool inPlay() const { return false; }
    virtual void resetIdle() {}
    // Script, hook and panel failures stop the level's clock; the window stays.
    virtual void stopClock() {}
    // The level background's size; (0, 0) without one.
    virtual platform::FPoint pictureSize() const { return {}; }
    // The level's zoom times the background's enlargement.
    virtual float levelZoom() const { return 1.0f; }
    virtual void setCameraFollow(bool) {}
    virtual void setGameSpeed(uint32_t) {}
    virtual void toggleDeveloperPause() {}

    virtual bool battleRunning() const { return false; }
    virtual uint8_t battlePhase() const { return 0; }
    virtual bool hasBattleGrid() const { return false; }
    virtual void restartGridFade() {}
    virtual bool scriptletRunning() const { return false; }
    virtual bool dialogShown() const { return false; }
    // A world dialog line waits for the player.
    virtual bool dialogWaiting() const { return false; }
    virtual void advanceDialog() {}
    // Skips the running scriptlet when it may be skipped and is not already; true when it did.
    virtual bool skipScriptlet() { return false; }
    // Either of the world's dialog flags is set.
    virtual bool worldDialogFlag() const { return false; }
    virtual void clearGameOver() {}
    // Queues an interface sound in the World's sound queue: the UiSounds
    // field's sound, or `builtIn` where no field names one.
    virtual void queueUiSound(std::string_view /*field*/, std::string_view /*builtIn*/) {}

    // The game keys.
    virtual Status endHeroTurn() { return success(); }
    virtual Status selectPartyMember(uint32_t /*position*/) { return success(); }
    virtual Status defend() { return success(); }
    virtual Status nextWeapon() { return success(); }
    virtual void refreshSelectedRanges() {}

    // The developer keys.
    virtual void switchToKeptLevel() {}
    virtual Status placeHeroesRow() { return success(); }
    virtual void impulseActiveAnims() {}
    virtual void cycleWalkOverlay() {}
    virtual void toggleObjectsOverlay() {}
    virtual void toggleAreasOverlay() {}

    // The HUD buttons under a point and whether one is enabled.
    virtual std::optional<uint8_t> buttonAt(platform::FPoint) const { return std::nullopt; }
    virtual bool buttonEnabled(uint8_t) const { return false; }

    // Clicks reaching the world, at a world-picture point.
    virtual Status giveHeldItem(platform::FPoint) { return success(); }
    // True when the push started.
    virtual Result<bool> push(platform::FPoint) { return false; }
    virtual Status leftClick(platform::FPoint) { return success(); }
    virtual Status rightClickBattle(platform::FPoint) { return success(); }
    virtual Status rightClickWorld(platform::FPoint) { return success(); }
};

} // namespace qm::ui
