// The level's turn of the frame loop over the level session: the world
// clock's steps; the won and lost battle screens and the way back from a won
// battle; the credits that end the game; the level switch, at once or after
// the battle transition; and, with no switch pending, the idle chatter, the
// camera's steps and the level's sounds. A failed tick, switch or idle
// chatter stops the game with one log line.
#pragma once

#include "level/play/level_session.h"
#include "level/play/level_turn.h"

namespace qm::level {

class PlayTurn final : public LevelTurn {
public:
    explicit PlayTurn(LevelSession& level) : level_(level) {}
    TurnRequests run(const TurnInput& input) override;

private:
    void screenRequests(const TurnInput& input, TurnRequests& out);
    void levelSwitch(const TurnInput& input, TurnRequests& out);
    void afterTicks(const TurnInput& input, TurnRequests& out);

    LevelSession& level_;
};

} // namespace qm::level
