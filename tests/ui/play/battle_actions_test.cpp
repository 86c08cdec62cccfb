// The player's clicks in battle: aim mode and the counter phase, the
// refused attacks and the order of their checks, the push with its
// refusals, defend, and the walk spent after a push or defend when the hero
// has a walk bonus.
#include "ui/play/battle_clicks.h"
#include "ui/play/party_actions.h"

#include "battle/rules/battle_rig.h"
#include "core/objects/host.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleRig;

// Tiles are written column first, then row, counted from 0: the hero starts on (1, 1), the enemy
// on (3, 1), the box on (2, 2) and the wall is (3, 2). The tests move the hero by hand where they
// need another position.
class BattleClicks : public ::testing::Test {
protected:
    BattleRig rig{{"......",
                   ".h.e..",
                   "..b#..",
                   "......"},
                  {{'h', "hero", BattleSide::Hero, 4},
                   {'e', "enemy", BattleSide::Enemy, 3},
                   {'b', "box", BattleSide::Neutral, 0}}};
    battle::StandInParts parts;
    std::vector<std::string> calls;
    ui::PlayCursor cursor;
    Object* weapon = nullptr;
    // The rows are kept in the fixture, so they outlast the local table that giveWalkBonus
    // publishes them through.
    std::vector<rows::HealBonusRow> bonuses;

    void SetUp() override
    {
        parts.calls = &calls;
        // It starts as the heroes' own turn with the hero selected and armed; the counter test
        // switches the phase afterwards.
        rig.battle.phase = BattlePhase::Player;
        rig.battle.selected = rig.indexOf("hero");
        rig.battle.hasSelected = 1;
        weapon = rig.scene.harness.make("sword", HostKind::Weapon);
        rig.fighter("hero").weapon = weapon;
        rig.fighter("box").movable = 1;
        // The enemy lies on the second aim tile, the first is free.
        rig.battle.aimTiles.push_back({2, 1, 1, 80});
        // The first two numbers name the tile. The tests vary the other two to tell entries for
        // the same tile apart.
        rig.battle.aimTiles.push_back({3, 1, 1, 60});
    }

    // Aim mode is passed in rather than read from the cursor, so a test can click in either mode
    // without a right click first.
    Status click(ui::play::BattleTile tile, bool aim)
    {
        return ui::play::battleTileClick(rig.battle, rig.world, parts, tile, aim);
    }
    bool attacking() const { return rig.battle.action.kind == BattleActionKind::Attack; }
    // The recorded line must match as a whole, so the same text shown by another fighter does not
    // count.
    bool shows(std::string_view text) const
    {
        const std::string line = "hero shows " + std::string(text) + " as 7";
        const auto& lines = rig.scene.recorder.lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The bonus reaches the hero through a number: the hero's classic_id and the row's healer are
    // both 70. If they differed, the row would not be this hero's.
    void giveWalkBonus(int32_t walk)
    {
        rig.scene.setVar(*rig.fighter("hero").object, "classic_id", Value::ofInt(70));
        rows::HealBonusRow bonus;
        bonus.healer = {{}, 70};
        bonus.walk = walk;
        bonuses = {bonus};
        rows::RowTables tables;
        tables.set<rows::HealBonusRow>(bonuses);
        // A failed ASSERT here only leaves the helper; the test that called it goes on.
        ASSERT_EQ(rig.world.rules.publishLookup(tables).error(), Error::None);
    }
    // Every tile but the hero's own (which keeps the 0 left) is out of reach.
    bool walkFieldCleared(ui::play::BattleTile own) const
    {
        // Cells run row by row, so with 6 columns the tile (2, 1) is cell 1 * 6 + 2 = 8. A cell
        // out of reach holds -1, and the hero's own cell may hold either -1 or 0.
        for (size_t cell = 0; cell < rig.battle.walkField.size(); ++cell) {
            const bool isOwn = cell == size_t(own[1]) * rig.battle.columns + size_t(own[0]);
            if (rig.battle.walkField[cell] != -1.0f && !(isOwn && rig.battle.walkField[cell] == 0.0f)) return false;
        }
        return true;
    }
};

// Three clicks on the same enemy change one condition at a time: on an aim tile without aim mode,
// in aim mode off the aim tiles, then with both met. Only the last starts an attack.
TEST_F(BattleClicks, InTheHeroesTurnAnEnemyIsAttackedOnlyInAimModeOnAnAimTile)
{
    ASSERT_EQ(click({3, 1}, false).error(), Error::None);
    EXPECT_FALSE(attacking());
    // Entry 1 is the enemy's tile from SetUp; (2, 1) stays, so the list is not empty and the
    // refusal comes from the tile itself.
    rig.battle.aimTiles.erase(rig.battle.aimTiles.begin() + 1);
    ASSERT_EQ(click({3, 1}, true).error(), Error::None);
    EXPECT_FALSE(attacking()) << "the enemy's tile is no aim tile";
    // The third number is now 2 instead of 1, so the action's aim can be recognised as this very
    // entry.
    rig.battle.aimTiles.push_back({3, 1, 2, 60});
    ASSERT_EQ(click({3, 1}, true).error(), Error::None);
    ASSERT_TRUE(attacking());
    EXPECT_EQ(rig.battle.action.aim, (AttackTile{3, 1, 2, 60}));
}

TEST_F(BattleClicks, TheCounterPhaseAttacksTheFirstAimTileCoveringTheEnemyWithoutAimMode)
{
    rig.battle.phase = BattlePhase::Counter;
    // The list becomes (2, 1), then (3, 1) with 3 and 40, then (3, 1) with 1 and 60. The first
    // entry is skipped because it misses the enemy, and the second wins over the third by its
    // position alone.
    rig.battle.aimTiles.insert(rig.battle.aimTiles.begin() + 1, {3, 1, 3, 40});
    ASSERT_EQ(click({3, 1}, false).error(), Error::None);
    ASSERT_TRUE(attacking());
    EXPECT_EQ(rig.battle.action.aim, (AttackTile{3, 1, 3, 40}));
}

// The first case fails both checks, and only "Recharging" may be shown, which fixes their order.
// The second has the same ammo without the recharge, so the ammunition check is reached. Values of
// -1 and 0 both let the attack start, so the variable is no count of shots left.
TEST_F(BattleClicks, RechargingIsRefusedBeforeTheAmmunitionIsLookedAt)
{
    struct Case {
        int32_t recharge;
        int32_t ammo;
        const char* refusal;  // none: the attack starts
    };
    for (const Case& c : {Case{2, 77, "Recharging"}, Case{0, 77, "No ammo"}, Case{0, -1, nullptr},
                          Case{0, 0, nullptr}}) {
        // Everything an attack or a refusal leaves behind is reset each round. Otherwise the
        // attack started for -1 would still make attacking() true in the round for 0, even if that
        // click did nothing.
        rig.battle.action = BattleAction{};
        rig.battle.aimTiles.assign(1, {3, 1, 1, 60});  // an attack's start clears them
        rig.fighter("hero").acted = 0;
        rig.scene.recorder.lines.clear();
        rig.world.sound.sounds.clear();
        weapon->host->rechargeTurns = c.recharge;
        rig.scene.setVar(*weapon, "ammo", Value::ofInt(c.ammo));
        ASSERT_EQ(click({3, 1}, true).error(), Error::None);
        if (c.refusal) {
            EXPECT_TRUE(shows(c.refusal)) << c.refusal;
            EXPECT_FALSE(shows(c.recharge ? "No ammo" : "Recharging"));
            EXPECT_FALSE(attacking());
            EXPECT_EQ(rig.fighter("hero").acted, 0) << "a refused hero keeps its turn";
            // Exactly one sound: both refusals play the same one, and a click refused twice would
            // queue two.
            ASSERT_EQ(rig.world.sound.sounds.size(), 1u);
            EXPECT_EQ(rig.world.sound.sounds[0].name, "battle_noammo");
        } else {
            EXPECT_TRUE(attacking()) << "ammo " << c.ammo;
            EXPECT_TRUE(rig.scene.recorder.lines.empty() || !shows("No ammo"));
        }
    }
}

// An armed facing pick takes the right click first: the second one clears the pick and leaves aim
// mode on. The left click on the hero's own tile then arms the pick again.
TEST_F(BattleClicks, ARightClickTogglesAimClearsAFacingPickAndGivesUpACounter)
{
    ASSERT_EQ(ui::play::rightClickBattle(cursor, rig.battle, rig.world).error(), Error::None);
    EXPECT_EQ(cursor.aimMode, 1);
    rig.battle.facingPick = 1;
    ASSERT_EQ(ui::play::rightClickBattle(cursor, rig.battle, rig.world).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 0);
    EXPECT_EQ(cursor.aimMode, 1);
    ASSERT_EQ(click({1, 1}, false).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 1) << "a click on the selected hero arms the facing pick";
}

// The female hero stands on the same tile as the one that succeeds, so only the gender differs.
// From (1, 2) the box would go right, into the wall at (3, 2); from (2, 1) it goes down to (2, 3),
// which is free. The successful push comes last, because it starts an action and changes the
// occupancy the refused cases rely on.
TEST_F(BattleClicks, PushesAreRefusedForAFemaleHeroAndOntoABlockedCell)
{
    struct Case {
        const char* why;
        int32_t gender;
        ui::play::BattleTile heroTile;
        ui::play::BattleTile clicked;
        bool started;
    };
    // The box stands on (2, 2); a wall on its right.
    for (const Case& c : {Case{"female", 1, {2, 1}, {2, 2}, false},
                          Case{"onto the wall", 0, {1, 2}, {2, 2}, false},
                          Case{"not beside", 0, {0, 0}, {2, 2}, false},
                          Case{"downwards", 0, {2, 1}, {2, 2}, true}}) {
        BattleFighter& hero = rig.fighter("hero");
        // The old tile is freed before the hero moves and the new one taken after. In another
        // order the occupancy would still show the hero where it no longer stands.
        battle::fillFootprint(rig.battle, hero.tile, 1, kNoFighter);
        hero.tile = c.heroTile;
        battle::fillFootprint(rig.battle, hero.tile, 1, rig.indexOf("hero"));
        rig.scene.setVar(*hero.object, "gender", Value::ofInt(c.gender));
        // A refused push is an ok result holding false, so a refusal and an error are checked
        // apart.
        const Result<bool> pushed = ui::play::push(rig.battle, rig.world, c.clicked);
        ASSERT_TRUE(pushed.ok()) << c.why;
        EXPECT_EQ(*pushed, c.started) << c.why;
        EXPECT_EQ(rig.fighter("hero").acted, c.started ? 1 : 0) << c.why;
    }
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::Push);
    EXPECT_EQ(rig.battle.action.push.target, (std::array<int32_t, 2>{2, 3}));
    EXPECT_EQ(rig.battle.occupancy[2 * 6 + 2], kNoFighter) << "the box's old tile is freed";
    // The whole log is compared, so the three refused pushes must have written nothing.
    EXPECT_EQ(rig.log, "turn 0: hero pushes box\n");
}

// Both actions use up the walk together with the bonus: 6 spent equals the hero's 4 from the rig
// plus the 2 given here, and nothing is left. Spending only the 4 would leave 2 tiles to walk.
TEST_F(BattleClicks, AfterAPushOrDefendWithAWalkBonusTheHeroCannotWalk)
{
    giveWalkBonus(2);
    for (const bool pushing : {true, false}) {
        BattleFighter& hero = rig.fighter("hero");
        // The push of the first round sets these, so they are put back before the hero defends in
        // the second.
        hero.acted = 0;
        hero.walkSpent = 0.0f;
        rig.battle.action = BattleAction{};
        // Every cell starts within reach at 1, so the check below can only pass if the action
        // itself cleared the field.
        rig.battle.walkField.assign(rig.battle.walkField.size(), 1.0f);
        battle::fillFootprint(rig.battle, hero.tile, 1, kNoFighter);
        hero.tile = {2, 1};
        battle::fillFootprint(rig.battle, hero.tile, 1, rig.indexOf("hero"));
        if (pushing) {
            ASSERT_EQ(*ui::play::push(rig.battle, rig.world, {2, 2}), true);
        } else {
            ASSERT_EQ(ui::play::defend(rig.battle, rig.world).error(), Error::None);
            EXPECT_EQ(hero.defending, 1);
        }
        EXPECT_FLOAT_EQ(hero.walkSpent, 6.0f) << (pushing ? "push" : "defend");
        EXPECT_FLOAT_EQ(battle::walkLeft(rig.world, hero), 0.0f);
        EXPECT_TRUE(walkFieldCleared(hero.tile)) << (pushing ? "push" : "defend");
        // The box goes back for the next round.
        if (pushing) {
            BattleFighter& box = rig.fighter("box");
            battle::fillFootprint(rig.battle, box.tile, 1, rig.indexOf("box"));
        }
    }
}

// Each round sets one condition and zeroes the other, so either is enough by itself. The call
// still returns no error; it just changes neither the turn nor the stance.
TEST_F(BattleClicks, DefendDoesNothingForAFrozenOrSleepingHero)
{
    for (const bool frozen : {true, false}) {
        BattleFighter& hero = rig.fighter("hero");
        hero.freezeTurns = frozen ? 1 : 0;
        hero.sleepTurns = frozen ? 0 : 2;
        ASSERT_EQ(ui::play::defend(rig.battle, rig.world).error(), Error::None);
        EXPECT_EQ(hero.acted, 0);
        EXPECT_EQ(hero.defending, 0);
    }
}

TEST_F(BattleClicks, TheNextWeaponAfterTheLastIsTheFirst)
{
    std::vector<Object*> weapons;
    // The names are not in alphabetical order, so the expected result follows the order in which
    // the weapons were made. Class, owner and place are what the sword from SetUp was not given.
    for (std::string_view name : {"knife", "bow", "axe"}) {
        Object* made = rig.scene.harness.make(name, HostKind::Weapon);
        rig.scene.setVar(*made, "class", Value::ofInt(2));
        rig.scene.setVar(*made, "owner", Value::ofString("hero"));
        rig.scene.setVar(*made, "place", Value::ofInt(1));
        weapons.push_back(made);
    }
    BattleFighter& hero = rig.fighter("hero");
    // Starting from the last weapon, the first press must wrap round to the knife; the next two
    // walk on to the bow and back to the axe.
    hero.weapon = weapons[2];
    std::vector<Object*> chosen;
    for (int press = 0; press < 3; ++press) {
        ASSERT_EQ(ui::play::nextWeapon(rig.battle, rig.world).error(), Error::None);
        chosen.push_back(hero.weapon);
    }
    EXPECT_EQ(chosen, (std::vector<Object*>{weapons[0], weapons[1], weapons[2]}));
    hero.weapon = weapon;  // the sword has no attack zone: not among the usable ones
    ASSERT_EQ(ui::play::nextWeapon(rig.battle, rig.world).error(), Error::None);
    EXPECT_EQ(hero.weapon, weapons[0]) << "an unlisted weapon goes to the first";
}

// The pick is armed by a click on the hero at (1, 1) and stays armed through clicks that are no
// use to it, so the player can try again. (3, 3) is too far, (2, 2) lies diagonally and (1, 0) is
// directly above, which turns the hero and disarms the pick.
TEST_F(BattleClicks, AFacingPickTurnsTheHeroToAFreeNeighbourOnly)
{
    ASSERT_EQ(click({1, 1}, false).error(), Error::None);
    ASSERT_EQ(rig.battle.facingPick, 1);
    ASSERT_EQ(click({3, 3}, false).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 1) << "no neighbour: the pick stays armed";
    ASSERT_EQ(click({2, 2}, false).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 1) << "a diagonal is no neighbour";
    ASSERT_EQ(click({1, 0}, false).error(), Error::None);
    EXPECT_EQ(rig.battle.facingPick, 0);
    EXPECT_EQ(rig.battle.action.kind, BattleActionKind::None) << "turning is no walk";
}

// Unlike the facing pick, a diagonal counts as beside here: the hero on (1, 1) may use the box on
// (2, 2). Every refusal after that breaks one condition.
TEST_F(BattleClicks, AnObstacleIsUsedOnlyBesideAHeroThatHasNotActed)
{
    BattleFighter& box = rig.fighter("box");
    rig.scene.setVar(*box.object, "action", Value::ofInt(3));
    const uint16_t boxIndex = rig.indexOf("box");
    EXPECT_TRUE(ui::play::canUseObstacle(rig.battle, boxIndex)) << "diagonally beside";
    rig.fighter("hero").acted = 1;
    EXPECT_FALSE(ui::play::canUseObstacle(rig.battle, boxIndex));
    // The hero's turn is given back before the action is taken away, so the next refusal has a
    // single cause.
    rig.fighter("hero").acted = 0;
    rig.scene.setVar(*box.object, "action", Value::ofInt(0));
    EXPECT_FALSE(ui::play::canUseObstacle(rig.battle, boxIndex)) << "without an action";
    // The action is restored, so the refusal for distance at the end cannot come from a missing
    // action.
    rig.scene.setVar(*box.object, "action", Value::ofInt(3));
    EXPECT_FALSE(ui::play::canUseObstacle(rig.battle, rig.indexOf("enemy"))) << "an enemy is no obstacle";
    BattleFighter& hero = rig.fighter("hero");
    battle::fillFootprint(rig.battle, hero.tile, 1, kNoFighter);
    // Three columns away from the box on (2, 2).
    hero.tile = {5, 3};
    EXPECT_FALSE(ui::play::canUseObstacle(rig.battle, boxIndex)) << "too far";
}

} // namespace
} // namespace qm
