// The commands against the small battle World: one row per command form,
// the line typed and the exact lines printed, then the state it changed.
#include "console_rig.h"

#include "core/objects/object_vars.h"
#include "core/snapshots/level_snapshot.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ConsoleRig;
using Lines = std::vector<std::string>;

// Types commands into a ConsoleRig and checks the exact lines they print, then the World fields
// behind them. The rig starts outside a battle, which the first test relies on; tests that need
// fighters call startBattle themselves. Rows of one test share a World, so a refused command is
// often followed by a row or an assertion showing that the earlier value survived.
struct Row {
    std::string_view line;
    Lines lines;
};

// A failing row does not stop the table, so later rows still run, on whatever state the failed one
// left.
void runRows(ConsoleRig& rig, std::initializer_list<Row> rows)
{
    for (const Row& row : rows) EXPECT_EQ(rig.run(row.line), row.lines) << row.line;
}

TEST(ConsoleCommands, BattleGuardsOutsideABattle)
{
    ConsoleRig rig;
    // Two wordings are pinned: `fighters`, `plan` and `fire` say "not in a battle", while
    // `targets` and `auto` say "no battle". `map` works without a battle and just leaves out the
    // battle line.
    runRows(rig, {
                     {"fighters", {"not in a battle"}},
                     {"plan rat", {"not in a battle"}},
                     {"fire 1 1", {"not in a battle"}},
                     {"targets", {"no battle"}},
                     {"auto", {"no battle"}},
                     {"map", {"level arena, tick 0"}},
                 });
}

TEST(ConsoleCommands, BattleReportsAndHazards)
{
    ConsoleRig rig;
    rig.startBattle();
    const Lines fighters = rig.printed("fighters");
    // One header line and six fighters make seven. This must be fatal, because the checks below
    // index into the list up to entry 4.
    ASSERT_EQ(fighters.size(), 7u);
    EXPECT_EQ(fighters[0], "phase player pending none over 0 tick 0");
    // The first 26 characters end right after "bg", so the background position stays out of the
    // comparison. The ogre's line is likewise checked in two pieces, before and after that
    // position.
    EXPECT_EQ(fighters[1].substr(0, 26), "traveller hero tile 1,1 bg");
    EXPECT_NE(fighters[4].find("ogre enemy tile 5,3"), std::string::npos);
    EXPECT_NE(fighters[4].find(" id 100 hp 40 rage 0 sleep 0 burn 0 gas 0 frozen 0 weapon - recharge 0 acted false"),
              std::string::npos)
        << fighters[4];
    // Without turns fire gets 3 and gas 1, while an explicit 0 is kept. 256 does not fit a byte,
    // so that row falls back to 3. The command word is echoed as typed, hence "GAS", and `gas`
    // alone prints the usage text of `fire`. A tile outside the grid, 40,40, still gets the normal
    // answer.
    runRows(rig, {
                     {"fire 2 2", {"fire at 2,2 for 3"}},
                     {"GAS 3 2", {"GAS at 3,2 for 1"}},
                     {"fire 4 4 0", {"fire at 4,4 for 0"}},
                     {"fire 4 5 256", {"fire at 4,5 for 3"}},
                     {"fire 40 40", {"fire at 40,40 for 3"}},
                     {"gas", {"usage: fire <x> <y> [turns]"}},
                     {"targets", {}},
                     {"auto", {"auto heroes on"}},
                     {"auto", {"auto heroes off"}},
                     {"popups", {"popups 0"}},
                     {"plan", {"usage: plan <fighter>"}},
                     {"map", {"level arena, tick 0", "battle: phase player, turn 2"}},
                 });
    const BattleState& battle = rig.world.battle;
    EXPECT_EQ(battle.fireMap[2 * 8 + 2], 3);
    EXPECT_EQ(battle.gasMap[2 * 8 + 3], 1);
    EXPECT_EQ(battle.fireMap[4 * 8 + 4], 0);
    // Tile 4,5 is cell 5 * 8 + 4 = 44; x and y are easy to swap here, and 4,4 next to it holds 0.
    EXPECT_EQ(battle.fireMap[5 * 8 + 4], 3);
}

TEST(ConsoleCommands, GetAndSetByTag)
{
    ConsoleRig rig;
    // One variable of each type, since the type already stored decides how `set` reads its text.
    Object* warden = rig.scene.actor("Warden", {{"mood", Value::ofInt(3)},
                                                {"speed", Value::ofFloat(0.25f)},
                                                {"title", Value::ofString("old")},
                                                {"awake", Value::ofBool(true)}});
    ASSERT_NE(warden, nullptr);
    // Object and variable names match in either case; the reply shows the object's own spelling
    // but the variable as typed, hence Warden.MOOD. The `get` after the refused 1.5 proves that 12
    // was kept. A string takes the rest of the line, inner and trailing blanks included, and
    // becomes empty when nothing follows. A bare `set` is answered like an unknown object.
    runRows(rig, {
                     {"get warden mood", {"Warden.mood = 3"}},
                     {"get WARDEN MOOD", {"Warden.MOOD = 3"}},
                     {"set warden mood 12", {"Warden.mood = 12"}},
                     {"set warden mood 1.5", {"integer expected"}},
                     {"get warden mood", {"Warden.mood = 12"}},
                     {"SET warden mood -1_000", {"Warden.mood = -1000"}},
                     {"get warden speed", {"Warden.speed = 0.25"}},
                     {"set warden speed 3", {"Warden.speed = 3"}},
                     {"set warden speed inf", {"number expected"}},
                     {"set warden title two  words ", {"Warden.title = \"two  words \""}},
                     {"set warden title", {"Warden.title = \"\""}},
                     {"set warden awake 0", {"cannot set a bool"}},
                     {"get warden nothing_here", {"no variable nothing_here"}},
                     {"get nobody mood", {"no object"}},
                     {"get warden", {"usage: get <object> <var>"}},
                     {"set", {"no object"}},
                 });
    EXPECT_EQ(objectVars::varByName(*warden, "mood")->value.asInt(), -1000);
}

TEST(ConsoleCommands, WorldCommands)
{
    ConsoleRig rig;
    rig.scene.actor("patrol");
    // A second `level` replaces the pending one, and the refused ../L01 leaves L04 pending, as
    // `map` shows. Zero ticks is a valid wait, a negative count is not. Click coordinates are
    // rounded to the nearest whole number: 320.7 becomes 321 and 239.2 becomes 239.
    runRows(rig, {
                     {"level", {"level arena", "usage: level <name>"}},
                     {"level L03", {"going to L03"}},
                     {"level L04", {"going to L04"}},
                     {"level ../L01", {"error: NotFound"}},
                     {"map", {"level arena, tick 0", "pending level L04"}},
                     {"wait 0", {"0 ticks"}},
                     {"wait -1", {"usage: wait <ticks>"}},
                     {"wait x", {"usage: wait <ticks>"}},
                     {"scene", {"usage: scene <name>"}},
                     {"scene a/../../b", {"error: NotFound"}},
                     {"playscene", {"usage: playscene <name>"}},
                     {"skipscene", {"cannot skip"}},
                     {"skip", {"no line"}},
                     {"click 320.7 239.2", {"click 321,239: ok"}},
                     {"click 1", {"usage: click <x> <y>"}},
                     {"click nan 2", {"usage: click <x> <y>"}},
                     {"fxstate nobody shock", {"no object"}},
                     {"fxstate patrol SHOCK", {"patrol: SHOCK"}},
                     {"fxstate patrol VANISH", {"usage: fxstate <object> shock|appear|vanish|alpha N"}},
                     {"fxstate patrol alpha 300", {"patrol: alpha"}},
                     {"immunities", {"all immunities revealed"}},
                     {"immunities", {"all immunities revealed"}},
                     {"call nobody f", {"no object"}},
                     {"call patrol", {"usage: call <obj> <func> [args...]"}},
                     {"call patrol nothing 5 abc", {"patrol.nothing: no such function"}},
                     {"morph patrol", {"usage: morph <object> <class.mtm> <mesh> [idle]"}},
                 });
    EXPECT_EQ(rig.world.switchTarget, "L04");
    Object* patrol = rig.world.runtime.findObject("patrol");
    EXPECT_EQ(patrol->host->actor.fadeMode, 1);
    // The 300 asked for ends as 255, the top of a byte, and not as 44, its low eight bits.
    EXPECT_EQ(patrol->host->actor.fadeAlpha, 255);
    // `immunities` ran twice above, so this also shows that a repeat leaves the cells set and does
    // not toggle them. 0x03FE has bits 1 to 9 set and bit 0 clear.
    for (uint32_t cell = 0; cell < kImmunityCells; ++cell)
        EXPECT_EQ(rig.world.sharedBattleBlock->rowFlags.rowCells[cell], 0x03FE);
    // `shock` prints its usual reply even when the actor is fading and nothing changes, so only
    // the fade mode, still 2 from `appear`, tells the two cases apart.
    runRows(rig, {{"fxstate patrol appear", {"patrol: appear"}}, {"fxstate patrol shock", {"patrol: shock"}}});
    EXPECT_EQ(patrol->host->actor.fadeMode, 2) << "a fading actor is not shocked";
}

TEST(ConsoleCommands, WhereTellsTileStateAndPick)
{
    ConsoleRig rig;
    rig.startBattle();
    const Lines where = rig.printed("where ogre");
    // Fatal, because the next lines read the first entry.
    ASSERT_EQ(where.size(), 1u);
    EXPECT_EQ(where[0].substr(0, 17), "ogre: tile 5,3 bg");
    EXPECT_NE(where[0].find(" enabled true placed false floor 0 state 0 anim '' pick false weapon ''"),
              std::string::npos)
        << where[0];
    rig.scene.actor("bystander");
    // The bystander is an actor but no fighter, so its line has no name and tile in front and
    // starts at the background position.
    EXPECT_EQ(rig.printed("where bystander")[0].substr(0, 3), "bg ");
    EXPECT_EQ(rig.run("where"), Lines{"no object"});
}

TEST(ConsoleCommands, GodmodeTogglesTheWorldsFlag)
{
    ConsoleRig rig;
    // The same command switches the flag both ways, so the World's field is read after each call.
    runRows(rig, {{"godmode", {"godmode on"}}});
    EXPECT_EQ(rig.world.console.godmode, 1);
    runRows(rig, {{"godmode", {"godmode off"}}});
    EXPECT_EQ(rig.world.console.godmode, 0);
}

} // namespace
} // namespace qm::console
