// The command table against the fixture writer's arena: one row per command
// form, the line typed and the exact lines it printed, run in order on one
// World, then the state the rows left.
#include "arena_rig.h"

#include "core/objects/object_vars.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ArenaRig;
using Lines = std::vector<std::string>;
using Tile = std::array<int32_t, 2>;

// Runs typed command lines through an ArenaRig and compares what each one prints with an exact
// list of lines. Each test builds its own rig, so nothing carries over between tests. Within a
// test the rows share one World and depend on their order: a later row sees the fighters moved,
// the flags toggled and the items created by earlier ones. After the first two tables, assertions
// read the World and the arena directly, for effects that the printed text does not show.
struct ArenaRow {
    std::string_view line;
    Lines lines;
};

// Uses EXPECT, not ASSERT, so a wrong row is reported with its typed line and the rest still run.
// Because they run on the same World, one broken command can make later rows fail too; look at the
// first failure first.
void runArenaRows(ArenaRig& rig, std::initializer_list<ArenaRow> rows)
{
    for (const ArenaRow& row : rows) EXPECT_EQ(rig.printed(row.line), row.lines) << row.line;
}

// Only name, side, tile and hp vary. The rest is fixed text for a fighter nothing has touched yet,
// so it fits the opening `fighters` row but not one placed after a hit, a state or an attack.
std::string fighterLine(std::string_view name, std::string_view side, std::string_view tile, int hp)
{
    return std::string(name) + " " + std::string(side) + " tile " + std::string(tile) + " bg 0,0 id 100 hp " +
           std::to_string(hp) +
           " rage 0 sleep 0 burn 0 gas 0 frozen 0 weapon - recharge 0 acted false stance 0 detached false";
}

TEST(ConsoleArenaTable, BattleRows)
{
    ArenaRig rig;
    // Order matters here. `launch 3 1 1` answers "no hero" until `hero traveller` has selected
    // one, and `aim` and `auto` are each sent twice so that they end switched off. The second
    // `spawn imp.ftr 2 4` fails because the first imp stands there. `hitfx -3` shows the id as an
    // unsigned 32-bit number: 4294967296 - 3 = 4294967293.
    runArenaRows(rig, {
        {"fighters", {"phase player pending none over 0 tick 0", fighterLine("traveller", "hero", "1,1", 30),
                      fighterLine("ranger", "hero", "1,3", 25), fighterLine("rat", "enemy", "5,1", 1),
                      fighterLine("ogre", "enemy", "5,3", 40), fighterLine("barrel", "neutral", "3,5", 5),
                      fighterLine("deserter", "enemy", "7,0", 10)}},
        {"popups", {"popups 0"}},
        {"targets", {}},
        {"plan rat", {"rat: score -300, weapon -, path 5,1"}},
        {"fire 2 2", {"fire at 2,2 for 3"}},
        {"gas 2 2 9", {"gas at 2,2 for 9"}},
        {"put ogre 7 4", {"ogre -> 7,4: occupied"}},
        {"put ogre 5 4", {"ogre -> 5,4: ok"}},
        {"state rat SLEEP", {"rat: SLEEP"}},
        {"explode rat", {"not explosive"}},
        {"explode barrel", {"barrel explodes"}},
        {"aim", {"aim on"}},
        {"aim", {"aim off"}},
        {"auto", {"auto heroes on"}},
        {"auto", {"auto heroes off"}},
        {"tile 9 9", {"click tile 9,9"}},
        {"push 4 4", {"cannot push"}},
        {"launch 3 1 1", {"no hero"}},
        {"hitfx 3 1 1 rat", {"hit fx 3"}},
        {"hero traveller", {"selected traveller"}},
        {"launch 3 1 1", {"projectile 0"}},
        {"hitfx -3 1 1", {"hit fx 4294967293"}},
        {"attack traveller pistol nobody", {"no target nobody"}},
        {"put traveller 3 1", {"traveller -> 3,1: ok"}},
        {"attack traveller pistol", {"traveller attacks with pistol"}},
        {"spawn /etc/x.ftr 1 1", {"cannot spawn /etc/x.ftr at 1,1"}},
        {"spawn imp.ftr 2 4", {"imp -> 2,4"}},
        {"spawn imp.ftr 2 4", {"cannot spawn imp.ftr at 2,4"}},
        {"defend ranger", {"defend ranger"}},
        {"win", {"enemies killed"}},
        {"lose", {"heroes killed"}},
    });
    BattleState& battle = rig.world.battle;
    // The maps are stored row by row, eight tiles to a row, so tile 2,2 is cell 2 * 8 + 2 = 18.
    // `fire 2 2` gave no turns and got 3; the gas row asked for 9.
    EXPECT_EQ(battle.fireMap[2 * 8 + 2], 3);
    EXPECT_EQ(battle.gasMap[2 * 8 + 2], 9);
    EXPECT_EQ(rig.named("ogre").tile, (Tile{5, 4}));
    // named() falls back to the first fighter when no name matches, and that is the hero
    // traveller. The tile is therefore what shows that the imp exists; the side alone would also
    // hold for the fallback.
    EXPECT_EQ(rig.named("imp").tile, (Tile{2, 4})) << "spawned on the hero side";
    EXPECT_EQ(rig.named("imp").side, BattleSide::Hero);
    // Pins only that the sleep was applied, not how many turns it lasts.
    EXPECT_EQ(rig.named("rat").sleepTurns > 0, true);
    // The barrel is neutral, so its removal comes from `explode`, not from `win` or `lose`.
    EXPECT_EQ(rig.named("barrel").removed, 1);
    EXPECT_EQ(battle.action.fighter, 0) << "explode leaves no pending action behind";
    // A row had put the traveller on 3,1. The attack named no target and moved him back to 1,1,
    // four tiles from the rat on 5,1.
    EXPECT_EQ(rig.named("traveller").tile, (Tile{1, 1})) << "the farthest tile the pistol reaches the rat from";
    // After the attack rows the pistol is at place 11; the `items` row of the next test, where
    // nobody attacks, lists it at place 1.
    EXPECT_EQ(varInt<"place">(*rig.world.runtime.findObject("pistol")), 11);
    EXPECT_EQ(rig.named("deserter").removed, 1) << "the one that leaves";
    EXPECT_EQ(varInt<"hp">(*rig.named("deserter").object), 10) << "leaves unharmed";
    // The rat and the ogre fall to `win`, the two heroes to `lose`, so this loop covers both
    // commands.
    for (std::string_view name : {"rat", "ogre", "traveller", "ranger"}) EXPECT_EQ(rig.named(name).removed, 1) << name;
}

TEST(ConsoleArenaTable, HeroAndWorldRows)
{
    ArenaRig rig;
    // The names dbg_1_ and dbg_2_ number the items given so far, so a successful `give` inserted
    // earlier would shift them. `give ../x.s` is tried twice: without a hero it stops at the hero
    // check, and with one it reaches the refusal of the class name itself.
    runArenaRows(rig, {
        {"give cw_pistol traveller", {"cw_pistol.s -> traveller (dbg_1_cw_pistol.s, counter 0)"}},
        {"give ration.s ranger 3", {"ration.s -> ranger (dbg_2_ration.s, counter 3)"}},
        {"give ../x.s", {"no hero "}},
        {"give ../x.s traveller", {"cannot create ../x.s"}},
        {"items traveller", {"pistol (cw_pistol.s) place 1 counter 0", "dbg_1_cw_pistol.s (cw_pistol.s) place 1 counter 0"}},
        {"heal ranger", {"ranger: hp 35"}},
        {"skills ranger", {"ranger: weapon 7 level 2 uses 11 (Pistol)"}},
        {"exp ranger 50", {"ranger: experience 50"}},
        {"levelup ranger 2", {"ranger: level 2, points 10"}},
        {"hero ranger", {"selected ranger"}},
        {"equip nothing", {"no such item"}},
        {"godmode", {"godmode on"}},
        {"get ogre title", {"ogre.title = \"\""}},
        {"set ogre title grim", {"ogre.title = \"grim\""}},
        {"set ogre mood 4", {"ogre.mood = 4"}},
        {"set ogre speed 0.5", {"ogre.speed = 0.5"}},
        {"set ogre speed nan", {"number expected"}},
        {"where barrel", {"barrel: tile 3,5 bg 0,0 enabled true placed false floor 0 state 0 anim '' pick false weapon ''"}},
        {"fxstate rat shock", {"rat: shock"}},
        {"call rat nothing", {"rat.nothing: no such function"}},
        {"level", {"level arena", "usage: level <name>"}},
        {"level ../L01", {"error: NotFound"}},
        {"scene a/../../b", {"error: NotFound"}},
        {"scene intro", {"scene intro"}},
        {"skip", {"no line"}},
        {"wait 2", {"2 ticks"}},
        {"morph rat shift.mtm mesh", {"rat morphs"}},
    });
    // Rows such as `level ../L01`, `scene a/../../b` and `give ../x.s` try to climb out of the
    // directory. They must be refused before the name is looked up, so no recorded request may
    // hold ".." or start with a slash.
    for (const std::string& asked : rig.arena.level.asked) {
        EXPECT_EQ(asked.find(".."), std::string::npos) << asked;
        EXPECT_NE(asked.front(), '/') << asked;
    }
}

// The view, scene and party commands on the same arena.
TEST(ConsoleArenaTable, ViewSceneAndPartyRows)
{
    ArenaRig rig;
    // `skipscene` succeeds because `playscene intro` runs just before it; with no scene it would
    // print "cannot skip". `show walk` changes one layer but prints them all, and `fast` without a
    // number means x8. `pick ration` finds nothing, since the ration was given in another test's
    // World.
    runArenaRows(rig, {
        {"map", {"level arena (battle), tick 0", "battle: phase player, turn 2"}},
        {"immunities", {"all immunities revealed"}},
        {"ammo", {"+30 rounds in 0 stacks"}},
        {"ammo 5 min", {"+5 rounds in 0 stacks"}},
        {"pick ration", {"no such item"}},
        {"show", {"walk off, walk2 off, cells off, areas off, objects off, hud on, depth on, shadows on"}},
        {"show walk", {"walk on, walk2 off, cells off, areas off, objects off, hud on, depth on, shadows on"}},
        {"impulse", {"impulse: all active animations"}},
        {"placeheroes", {"heroes placed"}},
        {"fast", {"world speed x8"}},
        {"fast 3", {"world speed x3"}},
        {"scale 150", {"model scale 150%"}},
        {"mute", {"sound off"}},
        {"playscene intro", {"scene intro (the level's own dropped)"}},
        {"skipscene", {"scene skipped"}},
        {"back", {"no previous location"}},
        {"clear", {}},
    });
}

} // namespace
} // namespace qm::console
