// The level's turn until the world simulation brings its own: the world clock
// and the play rules run over the level session's calls.
#pragma once

#include "level/play/level_session.h"
#include "level/play/level_turn.h"

namespace qm::app {

class StandInTurn final : public level::LevelTurn {
public:
    explicit StandInTurn(level::LevelSession& level) : level_(level) {}
    level::TurnRequests run(const level::TurnInput& input) override;

private:
    void screenRequests(const level::TurnInput& input, level::TurnRequests& out);
    void levelSwitch(const level::TurnInput& input, level::TurnRequests& out);
    void afterTicks(const level::TurnInput& input, level::TurnRequests& out);

    level::LevelSession& level_;
};

} // namespace qm::app
