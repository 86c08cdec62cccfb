// The console's strikes and clicks against the small battle World: tile
// clicks, projectiles and hit effects at tiles, medicine from the selected
// hero, and attacks made as a hero's turn from the farthest tile in reach.
#include "console_rig.h"

#include "core/objects/object_vars.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ConsoleRig;
using Lines = std::vector<std::string>;
using Tile = std::array<int32_t, 2>;

// Drives the commands that strike, click and heal, then checks the battle state behind the printed
// answer. StrikeRig starts the small battle and publishes one attack zone for weapon class 7; a
// test adds the gun, the ration or the level grid it needs. Positions matter throughout: the
// fighters stand where startBattle() put them until "put", "attack" or "medicine" moves one. An
// attack also leaves an action running, so a test clears battle.action before it orders the next.
constexpr int32_t kGunClass = 7;
// A shot along the row to the right, up to four tiles, ending at the first fighter.
constexpr rows::PatternStep kRightRay[] = {{1, 0, rows::PatternStep::Start, 0, 100},
                                           {2, 0, rows::PatternStep::Continue, 0, 100},
                                           {3, 0, rows::PatternStep::Continue, 0, 100},
                                           {4, 0, rows::PatternStep::Continue, 0, 100}};

// Leaves the selected hero empty and adds no level grid, so the refusals for both can be tested
// before a test supplies them.
class StrikeRig : public ConsoleRig {
public:
    rows::PatternRow gunZone;
    // The table is given a span over gunZone, so both are members and not locals of the
    // constructor.
    rows::RowTables tables;

    StrikeRig()
    {
        startBattle();
        // A weapon finds its zone by comparing its "class" variable with this number.
        gunZone.classicId = kGunClass;
        gunZone.rays = kRightRay;
        tables.set(std::span<const rows::PatternRow>(&gunZone, 1));
        // An ASSERT cannot stand here, since it returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(world.rules.publishLookup(tables).ok());
    }


    Object* gun(std::string_view name, std::string_view owner)
    {
        Object* object = scene.harness.make(name, HostKind::Weapon);
        scene.setVar(*object, "owner", Value::ofString(owner));
        scene.setVar(*object, "class", Value::ofInt(kGunClass));
        // Place 1 means carried but not in hand; an attack changes it to 11.
        scene.setVar(*object, "place", Value::ofInt(1));
        return object;
    }

    Object* ration(std::string_view name)
    {
        // "hp" is what one use gives back, 10 points, and "count" allows three uses.
        return scene.actor(name, {{"kind", Value::ofInt(20)}, {"count", Value::ofInt(3)}, {"hp", Value::ofInt(10)}});
    }

    // A level grid under the battle: launches and hit effects need one.
    void addLevelGrid()
    {
        LevelGrid grid;
        // The same 8 × 6 as the battle, so a tile has the same coordinates in both.
        grid.width = 8;
        grid.height = 6;
        grid.cells.assign(48, 0);
        grid.xSize = grid.ySize = 100.0f;
        world.geometry.grid = grid;
    }

    void rows(std::initializer_list<std::pair<std::string_view, Lines>> table)
    {
        for (const auto& [line, lines] : table) EXPECT_EQ(printed(line), lines) << line;
    }
};

TEST(ConsoleStrikes, TileClicksAndTheirGuards)
{
    StrikeRig rig;
    // Tile 20,20 lies outside the grid and is still reported as a click; the command checks its
    // numbers, not the range.
    rig.rows({
        {"tile 1", {"usage: tile x y"}},
        {"tile 1 x", {"usage: tile x y"}},
        {"tile 20 20", {"click tile 20,20"}},
        {"tile 1 3", {"click tile 1,3"}},
    });
    EXPECT_EQ(rig.world.selectedHero, "ranger") << "a click on a hero selects it";
    rig.world.battle.active = 0;
    rig.rows({{"tile 1 1", {"no battle"}}});
}

TEST(ConsoleStrikes, LaunchAndHitEffectsNeedAGridAndAHero)
{
    StrikeRig rig;
    // The battle is on here, yet the answer is "no battle", because these two commands look for
    // the level grid.
    rig.rows({{"launch 3 1 1", {"no battle"}}, {"hitfx 3 1 1", {"no battle"}}});
    rig.addLevelGrid();
    rig.world.battle.active = 0;  // a grid is enough outside a battle
    // "hitfx" falls back to the selected hero when no attacker is named, and none is selected yet.
    // A named attacker may be an enemy such as the rat. The weapon number is read as unsigned, so
    // -1 prints as 4294967295.
    rig.rows({
        {"launch 3 1", {"usage: launch <weaponID> x y"}},
        {"hitfx 3 x 1", {"usage: hitfx <weaponID> x y [attacker]"}},
        {"launch 3 1 1", {"no hero"}},
        {"hitfx 3 1 1", {"no hero"}},
        {"hitfx 3 1 1 nobody", {"no object"}},
        {"hitfx -1 1 1 rat", {"hit fx 4294967295"}},
    });
    rig.world.selectedHero.assign("traveller");
    rig.rows({
        {"launch 3 2 2", {"projectile 0"}},
        {"hitfx 12 2 2", {"hit fx 12"}},
    });
}

TEST(ConsoleStrikes, MedicineBringsTheGiverBesideTheTarget)
{
    StrikeRig rig;
    Object* ration = rig.ration("ration");
    rig.rows({
        {"medicine ration", {"usage: medicine <item> <hero>"}},
        {"medicine nothing ranger", {"usage: medicine <item> <hero>"}},
        {"medicine ration ranger", {"no selected hero"}},
    });
    rig.world.selectedHero.assign("traveller");
    // Set to another phase on purpose, so the later check for Player shows that the command
    // changed it.
    rig.world.battle.phase = BattlePhase::Appear;
    rig.rows({{"medicine ration ranger", {"ration -> ranger: hp 25 -> 35, rage 0, sleep 0, gas 0, acted false"}}});
    // The giver stood at 1,1 and the target at 1,3, too far apart, so the command moved him.
    EXPECT_EQ(rig.named("traveller").tile, (Tile{2, 3})) << "to the right of the target first";
    // The turn is charged to the giver; the "acted false" in the printed line is about the target.
    EXPECT_EQ(rig.named("traveller").acted, 1);
    EXPECT_EQ(rig.world.battle.phase, BattlePhase::Player);
    EXPECT_EQ(varInt<"count">(*ration), 2);

    // Beside the target already: nobody moves.
    rig.rows({{"medicine ration ranger", {"ration -> ranger: hp 35 -> 45, rage 0, sleep 0, gas 0, acted false"}}});
    // He has already acted, and the command still works a second time.
    EXPECT_EQ(rig.named("traveller").tile, (Tile{2, 3}));

    // Every square beside the target taken: not used.
    rig.rows({{"put traveller 0 0", {"traveller -> 0,0: ok"}}, {"put rat 2 3", {"rat -> 2,3: ok"}}});
    int walls = 0;
    // The rat already holds 2,3, so these three walls fill the remaining sides of the ranger at
    // 1,3. The counter gives each wall its own object name.
    for (const Tile tile : {Tile{0, 3}, Tile{1, 4}, Tile{1, 2}})
        rig.scene.fighter(*rig.scene.actor("wall" + std::to_string(walls++)), BattleSide::Neutral, tile[0], tile[1]);
    rig.rows({{"medicine ration ranger", {"cannot use (none, player)"}}});
    EXPECT_EQ(rig.named("traveller").tile, (Tile{0, 0}));
    // Two uses took the count from 3 to 1; the refused one took nothing and did not move the giver
    // either.
    EXPECT_EQ(varInt<"count">(*ration), 1);
}

TEST(ConsoleStrikes, MedicineOutsideABattleClearsTheChosenItem)
{
    StrikeRig rig;
    rig.world.battle.active = 0;
    Object* ration = rig.ration("ration");
    rig.world.selectedHero.assign("traveller");
    // Set beforehand, so the check below can tell a cleared cursor from one that was empty all
    // along.
    rig.shell.playCursor.useItem = ration;
    // Outside a battle the line reports health alone, without rage, sleep, gas or the turn.
    rig.rows({{"medicine ration ranger", {"ration -> ranger: hp 25 -> 35"}}});
    EXPECT_EQ(rig.shell.playCursor.useItem, nullptr);
    EXPECT_EQ(varInt<"count">(*ration), 2);
}

TEST(ConsoleStrikes, AttacksFromTheFarthestTileInReach)
{
    StrikeRig rig;
    Object* gun = rig.gun("gun", "traveller");
    // Starts in the enemy's phase to show that the command makes it the player's turn.
    rig.world.battle.phase = BattlePhase::Enemy;
    rig.rows({
        {"attack traveller", {"usage: attack <hero> <weapon> [target]"}},
        {"attack nobody gun", {"usage: attack <hero> <weapon> [target]"}},
        {"attack traveller gun nobody", {"no target nobody"}},
        {"attack traveller ../x", {"cannot create ../x.s"}},
        {"put traveller 3 1", {"traveller -> 3,1: ok"}},
        {"attack traveller gun", {"traveller attacks with gun"}},
    });
    BattleState& battle = rig.world.battle;
    // The hero was put at 3,1, two tiles from the rat at 5,1. The longest step of the ray is 4, so
    // he is moved back to column 5 - 4 = 1.
    EXPECT_EQ(rig.named("traveller").tile, (Tile{1, 1})) << "four tiles from the rat, the nearest enemy";
    EXPECT_EQ(rig.named("traveller").weapon, gun);
    EXPECT_EQ(varInt<"place">(*gun), 11) << "in hand";
    EXPECT_EQ(battle.phase, BattlePhase::Player);
    EXPECT_EQ(battle.selected, 0);
    EXPECT_EQ(rig.world.selectedHero, "traveller");
    // The move updates the occupancy as well: cell 9 holds the hero's index 0 and his old cell 11
    // is free again.
    EXPECT_EQ(battle.occupancy[1 * 8 + 1], 0);
    EXPECT_EQ(battle.occupancy[1 * 8 + 3], kNoFighter);
    rig.rows({{"attack ranger gun rat", {"cannot attack"}}});  // an action runs

    // Clears the running action; otherwise the next attack is refused like the one above.
    battle.action = BattleAction{};
    // "here" keeps the hero on his tile. From 1,3 the ogre at 5,3 is exactly four tiles to the
    // right, so the shot reaches.
    rig.rows({
        {"attack ranger gun ogre here", {"ranger attacks with gun"}},
        {"put ranger 1 2", {"ranger -> 1,2: ok"}},
    });
    battle.action = BattleAction{};
    // From 1,2 the ray runs along row 2 and misses the rat in row 1. Without "here" the hero may
    // move, and the barrel at 3,5 is reached from column 0, since four tiles away would be column
    // -1.
    rig.rows({
        {"attack ranger gun rat here", {"cannot attack"}},
        {"attack ranger gun barrel", {"ranger attacks with gun"}},
    });
    EXPECT_EQ(rig.named("ranger").tile, (Tile{0, 5})) << "the barrel is three tiles right of it";
    battle.action = BattleAction{};
    // No published row has class 99, so the search for a tile has no zone to work with.
    rig.scene.setVar(*gun, "class", Value::ofInt(99));
    rig.rows({{"attack ranger gun rat", {"cannot attack"}}});  // no attack zone
}

} // namespace
} // namespace qm::console
