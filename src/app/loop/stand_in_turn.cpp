/*
 * Runs one turn of the level in a fixed order: world clock, battle outcome, credits, level switch,
 * then the work that follows the ticks. Requests to the caller are gathered in one TurnRequests.
 * Credits and a level switch end the pass early, so camera steps, idle chatter and sound updates
 * are left out of that turn.
 */
#include "app/loop/stand_in_turn.h"

#include "app/loop/world_clock.h"
#include "platform/log.h"

#include <algorithm>
#include <string>

namespace qm::app {
namespace {

constexpr uint32_t kMaxCameraSteps = 30;
constexpr uint64_t kLostScreenTicks = 89;
constexpr uint64_t kWonReturnTicks = 240;

std::string stopLine(std::string_view prefix, Error error) { return std::string(prefix) + std::string(errorName(error)); }

} // namespace

level::TurnRequests StandInTurn::run(const level::TurnInput& input)
{
    level::TurnRequests out;
    if (!input.transitionActive) (void)advanceWorldClock(level_.playClock(), input.clock, level_);
    screenRequests(input, out);

    // The request stays pending while a scriptlet runs. It is then cleared even without a menu, in
    // which case the pass ends but no credits open.
    if (level_.creditsRequested() && !level_.scriptletRunning()) {
        level_.clearCreditsRequest();
        if (input.menuPresent) {
            out.unloadGame = true;
            out.openCredits = true;
        }
        out.passEnds = true;
        return out;
    }

    // A stopped clock holds back a pending switch, yet afterTicks still runs.
    if (!level_.playClock().stopped) {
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

void StandInTurn::screenRequests(const level::TurnInput& input, level::TurnRequests& out)
{
    const level::BattleView battle = level_.battle();
    const bool lost = (battle.on && battle.phase == level::kBattleLost && battle.ticksInPhase > kLostScreenTicks) ||
                      (battle.gameOver && battle.gameOverTicks > kLostScreenTicks);
    out.keepScreen = lost;
    if (battle.on && battle.phase == level::kBattleWon && battle.ticksInPhase > kWonReturnTicks &&
        (!input.hudPresent || input.experienceCloseRequested)) {
        // backLevel stands first so that it is called without a HUD too; with the operands
        // swapped, the short circuit would skip it.
        if (level_.backLevel() && input.hudPresent) out.experienceCloseUsed = true;
    }
}

void StandInTurn::levelSwitch(const level::TurnInput& input, level::TurnRequests& out)
{
    // A copy, because the name is still needed for switchTo after clearPendingSwitch.
    const std::string target = level_.pendingSwitch();
    if (!input.transitionActive && !input.headless && level_.usesTransition(target) &&
        !level_.currentLevelIsCombat()) {
        // The pending name is left in place, so a later pass with the transition active finds it
        // again and makes the switch below.
        out.transition = level::TransitionRequest::Start;
        level_.appendSoundRequest(input.transitionSound);
        return;
    }
    out.transition = level::TransitionRequest::Reset;
    level_.clearPendingSwitch();
    const Status switched = level_.switchTo(target);
    if (!switched) {
        log::error(stopLine("level switch failed, game stopped: ", switched.error()));
        if (level_.inPlay()) level_.playClock().stopped = true;
    }
}

void StandInTurn::afterTicks(const level::TurnInput& input, level::TurnRequests& out)
{
    const uint64_t count = level_.tickCount();
    const uint64_t last = input.lastTickCount;
    // With last 100 and count 145 the 45 new ticks are capped to 30. A count below last gives 0,
    // where the unsigned difference would wrap.
    const uint32_t ticks = count > last ? static_cast<uint32_t>(std::min<uint64_t>(count - last, kMaxCameraSteps)) : 0;
    if (input.playMode) {
        const Status chatter = level_.idleChatter(ticks);
        if (!chatter) {
            log::error(stopLine("sound: idle chatter failed, game stopped: ", chatter.error()));
            level_.playClock().stopped = true;
        }
    }
    // Reports the full count, 145 in that example and not 130, so the steps over the cap are not
    // carried forward.
    out.tickCount = count;
    for (uint32_t i = 0; i < ticks; ++i) level_.cameraStep();
    const Status sounds = level_.updateSounds(input.scrollX, input.scrollY);
    if (!sounds) log::warn(stopLine("sound: ", sounds.error()));
}

} // namespace qm::app
