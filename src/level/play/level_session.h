// What the frame loop and the start-up drive of the level in play: the play
// state's clock, the running World, the camera and the level switch. The
// world simulation implements it here; until then no level is ever in play.
#pragma once

#include "level/play/play_clock.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::level {

class PlayState;

// A cutscene a scene asked for. The request owns its name: the World that
// asked for it may be freed before the video plays.
struct VideoRequest {
    std::string name;
    int32_t x = 0; // -1000 centres the picture across the 640-pixel frame
    int32_t y = 0;
    bool doubleHeight = false;
    bool resume = false; // restart the level's music when the queue has run out
};

// The battle and game-over phases the loop turns into screen requests.
struct BattleView {
    bool on = false;
    uint8_t phase = 0; // 4 won, 5 lost
    uint64_t ticksInPhase = 0;  // since the battle was won or lost
    bool gameOver = false;
    uint64_t gameOverTicks = 0;
};

inline constexpr uint8_t kBattleWon = 4;
inline constexpr uint8_t kBattleLost = 5;

class LevelSession {
public:
    virtual ~LevelSession() = default;

    // A level is loaded (the play state's in-play flag).
    virtual bool inPlay() const = 0;
    virtual PlayClock& playClock() = 0;
    // The loaded level's play state; none while nothing is in play.
    virtual PlayState* playState() { return nullptr; }

    // The running World, compared by identity for the static-frame test.
    virtual const void* worldIdentity() const = 0;
    virtual uint64_t tickCount() const = 0;
    // One world step of 1/30 s; raises the tick count.
    virtual Status tick() = 0;
    virtual void cameraStep() = 0;
    virtual Status idleChatter(uint32_t ticks) = 0;
    virtual Status updateSounds(float scrollX, float scrollY) = 0;
    virtual void showExperienceGains() = 0;

    virtual bool scriptletRunning() const = 0;
    virtual BattleView battle() const = 0;
    virtual bool safeKeypadShown() const = 0;

    // The videos a scene asked for; the World's list is empty afterwards.
    virtual std::vector<VideoRequest> takeRequestedVideos() = 0;
    virtual bool creditsRequested() const = 0;
    virtual void clearCreditsRequest() = 0;
    virtual void appendSoundRequest(std::string_view sound) = 0;
    // While a cutscene plays over the level: its looping sounds and music requests stop.
    virtual void stopLevelSounds() = 0;
    // After the cutscene sequence: the level's sounds come back, and its music with resume.
    virtual void restoreLevelSounds(bool resumeMusic) = 0;

    // The level switch: the pending name, with the default target taken first
    // when the World's default-target flag is set (the flag is cleared).
    virtual void takeDefaultTarget() = 0;
    virtual std::string pendingSwitch() const = 0;
    virtual void clearPendingSwitch() = 0;
    virtual bool backLevel() = 0;
    // The level the party left last becomes the pending switch; false
    // without a World or such a level.
    virtual bool switchToKeptLevel() { return false; }
    virtual bool usesTransition(std::string_view level) const = 0;
    virtual bool currentLevelIsCombat() const = 0;
    virtual Status switchTo(std::string_view level) = 0;

    // Ends the running game; the application goes on without a level.
    virtual void unloadGame() = 0;

    // Makes a fresh World of the level and loads it as the level in play.
    // Errors: the World's creation and the level loading's; after any of
    // them nothing is in play and no World is left.
    virtual Status openLevel(std::string_view) { return Error::NoWorld; }
    // Frees the level in play and its World; nothing without one.
    virtual void closeLevel() {}
};

} // namespace qm::level
