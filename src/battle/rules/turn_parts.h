// The steps of the battle that the turn cycle calls but other parts of the
// battle system own: the strike roll and the strike, the turn-start sweep,
// the enemies' turn, counter-attacks, the attack and push steps, the morph
// of a scripted transformation and the scan for new fighters. Until those
// parts fill it, `StandInParts` stands in and answers as the simplest battle
// would.
#pragma once

#include "core/world/battle_state.h"
#include "core/world/tick_services.h"
#include "platform/result.h"
#include "rules/rows/row_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {
struct World;
}

namespace qm::battle {

class TurnParts {
public:
    virtual ~TurnParts() = default;
    virtual Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                                          const AttackTile& aim) = 0;
    virtual Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                          const StrikeTarget& target, StrikeRoll* roll, bool secondShot) = 0;
    // One step of the turn-start sweep while it runs.
    virtual Status sweepStep(BattleState& battle, World& world) = 0;
    // side 1: the enemies act; side 0: the AI plays the heroes.
    virtual Status enemyTurn(BattleState& battle, World& world, uint8_t side) = 0;
    // Whether a counter-attack was started.
    virtual Result<bool> counterAttacks(BattleState& battle, World& world) = 0;
    virtual Status counterStrike(BattleState& battle, World& world) = 0;
    virtual Status attackStep(BattleState& battle, World& world) = 0;
    virtual Status pushStep(BattleState& battle, World& world) = 0;
    virtual Status morphObject(World& world, Object& object, const rows::TransformRow& row) = 0;
    // Takes new fighters into the battle; how many were added.
    virtual Result<uint32_t> scanFighters(BattleState& battle, World& world) = 0;
};

// Notes each call by name ("rollStrike", "attack", "sweepStep", ...) in
// `calls` when it is given, and answers: a roll of the aim's percentage that does not miss; a strike that
// changes nothing; the turn-start sweep itself (its bombs and balls strike
// through `attack`); an enemies' turn that ends at once;
// no counter-attack, and a counter-strike without a target; an attack that
// strikes once and settles; a push that settles; no morph; no new fighters.
class StandInParts : public TurnParts {
public:
    std::vector<std::string>* calls = nullptr;

    Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                                  const AttackTile& aim) override;
    Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                  StrikeRoll* roll, bool secondShot) override;
    Status sweepStep(BattleState& battle, World& world) override;
    Status enemyTurn(BattleState& battle, World& world, uint8_t side) override;
    Result<bool> counterAttacks(BattleState& battle, World& world) override;
    Status counterStrike(BattleState& battle, World& world) override;
    Status attackStep(BattleState& battle, World& world) override;
    Status pushStep(BattleState& battle, World& world) override;
    Status morphObject(World& world, Object& object, const rows::TransformRow& row) override;
    Result<uint32_t> scanFighters(BattleState& battle, World& world) override;

protected:
    void note(std::string_view call);
};

} // namespace qm::battle
