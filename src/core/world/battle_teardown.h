// What a World's reset asks of the battle system: to let go of a battle that
// is still active before the World's memory goes. The battle system fills it;
// without it the reset frees the battle with the rest of the World.
#pragma once

namespace qm {

struct BattleState;

class BattleTeardown {
public:
    virtual ~BattleTeardown() = default;
    // Frees every list and map of the battle and leaves it inactive.
    virtual void deinit(BattleState& battle) = 0;
};

} // namespace qm
