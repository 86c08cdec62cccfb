// The level's share of one pass of the frame loop: the world clock's steps
// and the rules that follow them (the battle's won and lost screens, the
// credits that end the game, the level switch and its transition sound, the
// camera and sound upkeep), returned as requests the loop carries out on the
// screens. The world simulation implements it here; until then the
// application runs its stand-in over the level session.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::level {

struct TurnInput {
    uint64_t clock = 0;            // the pass's clock in milliseconds
    uint64_t lastTickCount = 0;    // the World's tick count after the previous camera steps
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    bool transitionActive = false; // a level transition holds the world clock
    bool headless = false;         // no transition is shown
    bool playMode = false;         // idle chatter runs
    bool menuPresent = false;      // the credits page can open
    bool hudPresent = false;
    bool experienceCloseRequested = false;
    std::string_view transitionSound;
};

enum class TransitionRequest : uint8_t { Keep, Start, Reset };

struct TurnRequests {
    bool keepScreen = false;          // a lost battle or game over: the HUD keeps the screen when it can
    bool experienceCloseUsed = false; // the won battle went back to its level
    bool unloadGame = false;          // the game ended: the App unloads it first
    bool openCredits = false;         // the game ended: the menu opens on its credits page
    TransitionRequest transition = TransitionRequest::Keep;
    bool passEnds = false;            // the world changed hands: nothing else runs this pass
    std::optional<uint64_t> tickCount; // the camera caught up to this tick count
};

class LevelTurn {
public:
    virtual ~LevelTurn() = default;
    // Runs while a level is in play, after the loop's videos and panels let it.
    virtual TurnRequests run(const TurnInput& input) = 0;
};

} // namespace qm::level
