// The battle of a battle level as World creation sets it up: the battle
// state over the level's grid, its fighters and the grid's obstacle
// objects; and the music the battle plays.
#pragma once

#include "platform/result.h"

namespace qm {
struct World;
}

namespace qm::world {

// On a battle level with a battle grid: a fresh battle over the grid (the
// run's battle log kept), its fighters enlisted and turned to their foes,
// the grid's obstacle objects standing on free cells while the battle has
// room, every weapon's recharge cleared, and the battle made active.
// Nothing on other levels. Errors: those of the fighter set-up; the battle
// is then let go.
Status setUpBattle(World& world);

// The battle music of a battle level, none when the level has its own
// music (a level-music row or a stored "<level>.mp3"): the boss track for a
// level whose "boss" is not 0, else one word of the battle list drawn from
// the shared generator. Stored as the World's battle music.
void chooseBattleMusic(World& world);

} // namespace qm::world
