// The console's battle moves against the small battle World: put and its
// footprints, win and lose, explode, states and the aim flag.
#include "console_rig.h"

#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ConsoleRig;
using Lines = std::vector<std::string>;

// Checks the commands that move, kill or mark fighters, on a battle that the rig's constructor has
// already started. Each test types its rows first and then reads the occupancy grid, the fighters
// or the pending action, because a printed "ok" does not prove that the World was updated to
// match.
class MovesRig : public ConsoleRig {
public:
    MovesRig() { startBattle(); }

    // The grid is stored row by row, eight tiles wide: tile 5,1 is cell 1 * 8 + 5 = 13. A cell
    // holds a fighter's index or kNoFighter.
    uint16_t at(int x, int y) const { return world.battle.occupancy[size_t(y) * 8 + size_t(x)]; }

    void rows(std::initializer_list<std::pair<std::string_view, Lines>> table)
    {
        for (const auto& [line, lines] : table) EXPECT_EQ(printed(line), lines) << line;
    }
};

TEST(ConsoleBattleMoves, PutMovesWholeSquaresOntoFreeTiles)
{
    MovesRig rig;
    rig.scene.actor("bystander");
    // A fighter's own tiles do not block it, so the repeated put of the rat is ok. The ogre covers
    // two by two tiles from its own: at 5,3 it also holds 6,4, which stops the rat, and at 7,2 it
    // would need column 8, past the edge.
    rig.rows({
        {"put rat 2 2", {"rat -> 2,2: ok"}},
        {"put rat 2 2", {"rat -> 2,2: ok"}},
        {"put rat 6 4", {"rat -> 6,4: occupied"}},
        {"put ogre 5 2", {"ogre -> 5,2: ok"}},
        {"put ogre 7 2", {"ogre -> 7,2: occupied"}},
        {"put bystander 0 0", {"bystander -> 0,0: occupied"}},
        {"put nobody 1 1", {"usage: put <fighter> x y"}},
        {"put rat x 1", {"usage: put <fighter> x y"}},
    });
    EXPECT_EQ(rig.named("rat").tile, (std::array<int32_t, 2>{2, 2}));
    // Old tiles must be freed as well as new ones taken. The rat (index 2) left 5,1; the ogre
    // (index 3), now at 5,2, reaches 6,3 and no longer holds 5,4.
    EXPECT_EQ(rig.at(5, 1), kNoFighter);
    EXPECT_EQ(rig.at(2, 2), 2);
    EXPECT_EQ(rig.at(6, 3), 3);
    EXPECT_EQ(rig.at(5, 4), kNoFighter);
}

TEST(ConsoleBattleMoves, WinRemovesOneLeaverAndKillsEveryEnemy)
{
    MovesRig rig;
    rig.rows({{"win", {"enemies killed"}}});
    for (std::string_view name : {"rat", "ogre", "deserter"}) EXPECT_EQ(rig.named(name).removed, 1) << name;
    // The removed flag is the same for a killed enemy and one that leaves; hp 0 shows that the rat
    // was killed.
    EXPECT_EQ(varInt<"hp">(*rig.named("rat").object), 0);
    EXPECT_EQ(rig.named("traveller").removed, 0);
    EXPECT_EQ(rig.named("barrel").removed, 0);
}

TEST(ConsoleBattleMoves, LoseMarksTheHeroesWithoutHooks)
{
    MovesRig rig;
    rig.rows({{"lose", {"heroes killed"}}});
    for (std::string_view name : {"traveller", "ranger"}) {
        EXPECT_EQ(rig.named(name).removed, 1) << name;
        EXPECT_EQ(varInt<"hp">(*rig.named(name).object), 0);
        EXPECT_EQ(rig.named(name).object->host->deathMark, 1);
    }
    EXPECT_EQ(rig.named("rat").removed, 0);
}

TEST(ConsoleBattleMoves, ExplodeStateAndAim)
{
    MovesRig rig;
    rig.scene.actor("bystander");
    rig.rows({
        {"explode nobody", {"no object"}},
        {"explode bystander", {"not a fighter"}},
        {"explode rat", {"not explosive"}},
        {"state nobody sleep", {"usage: state <fighter> sleep|freeze|gas|burn"}},
        {"state rat nap", {"usage: state <fighter> sleep|freeze|gas|burn"}},
        {"state bystander burn", {"not a fighter"}},
        {"aim", {"aim on"}},
        {"aim", {"aim off"}},
        {"push x", {"usage: push x y"}},
    });
    BattleAction& action = rig.world.battle.action;
    // Planted before the explosion, so that the 0 read afterwards shows the action was cleared and
    // had not merely been zero from the start.
    action.fighter = 771;
    rig.rows({{"explode barrel", {"barrel explodes"}}});
    EXPECT_EQ(rig.named("barrel").removed, 1);
    EXPECT_EQ(action.kind, BattleActionKind::None);
    EXPECT_EQ(action.fighter, 0) << "no pending action is left behind";
    EXPECT_EQ(action.weapon, nullptr);
}

} // namespace
} // namespace qm::console
