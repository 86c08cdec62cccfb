/*
 * Runs one turn of the frame loop in a fixed order: clock, battle screens, credits, level switch,
 * and last the work that follows the ticks. Credits or a pending switch end the pass early, so
 * chatter, camera and sounds are left out of that turn. What the caller has to do is returned in
 * TurnRequests, while changes to the level go through the session.
 */
#include "level/flow/play_turn.h"

#include "level/flow/world_steps.h"
#include "platform/log.h"
#include "platform/text.h"

#include <algorithm>

namespace qm::level {
namespace {

constexpr uint32_t kMaxCameraSteps = 30;
constexpr uint64_t kLostScreenTicks = 89;
constexpr uint64_t kWonReturnTicks = 240;

} // namespace

TurnRequests PlayTurn::run(const TurnInput& input)
{
    TurnRequests out;
    if (!input.transitionActive) (void)advanceWorldClock(level_.playClock(), input.clock, level_);
    screenRequests(input, out);

    // Credits wait until a running scriptlet is over. Without a menu the request is still cleared
    // and the pass still ends, but nothing is unloaded.
    if (level_.creditsRequested() && !level_.scriptletRunning()) {
        level_.clearCreditsRequest();
        if (input.menuPresent) {
            out.unloadGame = true;
            out.openCredits = true;
        }
        out.passEnds = true;
        return out;
    }

    if (!level_.playClock().stopped) {
        // Comes before the check because it may set the switch tested next.
        level_.takeDefaultTarget();
        if (!level_.pendingSwitch().empty()) {
            levelSwitch(input, out);
            out.passEnds = true;
            return out;
        }
    }
    afterTicks(input, out);
    return out;
}

// The limits are exclusive: a lost battle keeps its screen from tick 90, a won one may return from
// tick 241, and with a HUD only once closing the experience screen is asked for.
void PlayTurn::screenRequests(const TurnInput& input, TurnRequests& out)
{
    const BattleView battle = level_.battle();
    const bool lost = (battle.on && battle.phase == kBattleLost && battle.ticksInPhase > kLostScreenTicks) ||
                      (battle.gameOver && battle.gameOverTicks > kLostScreenTicks);
    out.keepScreen = lost;
    if (battle.on && battle.phase == kBattleWon && battle.ticksInPhase > kWonReturnTicks &&
        (!input.hudPresent || input.experienceCloseRequested)) {
        // The close request is reported as used only when a way back was set.
        if (level_.backLevel() && input.hudPresent) out.experienceCloseUsed = true;
    }
}

void PlayTurn::levelSwitch(const TurnInput& input, TurnRequests& out)
{
    // Copied, because the pending switch is cleared before the name is used.
    const std::string target = level_.pendingSwitch();
    // This branch leaves the switch pending; a later turn with the transition active comes back
    // here and carries it out.
    if (!input.transitionActive && !input.headless && level_.usesTransition(target) &&
        !level_.currentLevelIsCombat()) {
        out.transition = TransitionRequest::Start;
        level_.appendSoundRequest(input.transitionSound);
        return;
    }
    out.transition = TransitionRequest::Reset;
    // Cleared before switching, so a failed switch is not tried again every turn.
    level_.clearPendingSwitch();
    const Status switched = level_.switchTo(target);
    if (switched) return;
    log::error(text::cat("level switch failed, game stopped: ", errorName(switched.error())));
    // With the World left gone, nothing of the game is left to stop.
    if (level_.inPlay()) level_.playClock().stopped = true;
    else out.unloadGame = true;
}

void PlayTurn::afterTicks(const TurnInput& input, TurnRequests& out)
{
    const uint64_t count = level_.tickCount();
    const uint64_t last = input.lastTickCount;
    // With count 150 and last 100, 50 ticks passed but only 30 are used for chatter and camera,
    // while 150 is reported back. A count behind the last gives 0.
    const uint32_t ticks = count > last ? static_cast<uint32_t>(std::min<uint64_t>(count - last, kMaxCameraSteps)) : 0;
    if (input.playMode) {
        const Status chatter = level_.idleChatter(ticks);
        if (!chatter) {
            log::error(text::cat("idle chatter failed, game stopped: ", errorName(chatter.error())));
            level_.playClock().stopped = true;
        }
    }
    out.tickCount = count;
    for (uint32_t i = 0; i < ticks; ++i) level_.cameraStep();
    const Status sounds = level_.updateSounds(input.scrollX, input.scrollY);
    if (!sounds) log::warn(text::cat("sound: ", errorName(sounds.error())));
}

} // namespace qm::level
