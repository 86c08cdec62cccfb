// The battle system's side of the world tick: its step and attack, over the
// turn parts that the rest of the battle fills, with the run's battle log
// drained at every tick's end.
#pragma once

#include "core/battle/battle_log.h"
#include "battle/rules/turn_parts.h"
#include "core/world/battle_teardown.h"
#include "core/world/tick_services.h"

namespace qm::battle {

class Steps final : public BattleSteps {
public:
    // `parts` and `log` (none: no log) are borrowed and outlive the Steps.
    Steps(TurnParts& parts, battleLog::BufferedLog* log) : parts_(&parts), log_(log) {}

    Status tick(BattleState& battle, World& world) override;
    Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                  StrikeRoll* roll, bool secondShot) override;
    Status selectAiComponents(World& world, Object& fighter) override;

private:
    TurnParts* parts_;
    battleLog::BufferedLog* log_;
};

// Lets go of a World's active battle when the World is reset.
class Teardown final : public BattleTeardown {
public:
    void deinit(BattleState& battle) override;
};

} // namespace qm::battle
