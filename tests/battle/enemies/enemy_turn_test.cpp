// The AI's side of a turn: the order the fighters act in, who sits the turn
// out, walking and striking as the plan says, double strikes, an extra
// action, and the lines the battle log gets.
#include "enemy_rig.h"

#include "core/battle/classic_marks.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::EnemyRig;
using testing::plannedMove;

// Must equal the `class` of w_claw and w_fang in kProject: publishZones gives its row this number,
// and the weapons find their zone by it.
constexpr int32_t kClawZoneClass = 7;
// A single offset of 0, 0 means that the zone covers the aim tile alone, so the display test below
// can expect exactly one tile in the attack list.
constexpr rows::ZoneOffset kClawZoneCentre[] = {{0, 0}};
constexpr rows::PatternStep kClawReach[] = {{1, 0, rows::PatternStep::Start, 0, 100}};

// The priorities of a fighter's components are added up, so f_wrap, with Huge and One, comes to
// 2147483647 + 1, which wraps to -2147483648. Ends counts finished moves in `calmness`, so the
// fighters that carry it declare that variable. The weapons declare an empty `owner` to have a
// slot that ownedWeapon can fill.
constexpr std::string_view kProject = R"(
component Five for fighter { fn TurnPriority(side) { if (side == "enemy") { return 5; } return 0; } }
component Huge for fighter { fn TurnPriority(side) { return 2147483647; } }
component One for fighter { fn TurnPriority(side) { return 1; } }
component Floaty for fighter { fn TurnPriority(side) { return 2.9; } }
component Texty for fighter { fn TurnPriority(side) { return " 3 "; } }
component Listy for fighter { fn TurnPriority(side) { return [9]; } }
component Ends for fighter { fn OnMoveEnd() { calmness += 1; } }
component Again for fighter { fn ExtraAction() { return true; } }
struct Awake { any wakeful = nil; }
component Wakeful for fighter { fn AiProfile() { return Awake(wakeful: true); } }
fighter f_zero { walk_range = 3; calmness = 0; }
fighter f_five { walk_range = 3; attach Five(); }
fighter f_wrap { walk_range = 3; attach Huge(); attach One(); }
fighter f_one { walk_range = 3; attach One(); }
fighter f_float { walk_range = 3; attach Floaty(); }
fighter f_text { walk_range = 3; attach Texty(); }
fighter f_list { walk_range = 3; attach Listy(); }
fighter f_ends { walk_range = 3; calmness = 0; attach Ends(); }
fighter f_passive { walk_range = 3; calmness = 0; ai_mode = 2; attach Ends(); }
fighter f_again { walk_range = 4; attach Again(); }
fighter f_hero { walk_range = 3; }
fighter f_wakeful { walk_range = 3; attach Wakeful(); }
weapon w_claw { class = 7; classic_id = 1; owner = ""; }
weapon w_fang { class = 7; classic_id = 2; owner = ""; }
)";

// The weapons' class reaches the next tile to the right with a one-tile zone.
void publishZones(EnemyRig& rig, std::vector<rows::PatternRow>& patterns)
{
    // The row goes into the caller's vector and not into a local one, because a row table is a
    // pointer and a count. The vector has to stay alive and unchanged for as long as the battle
    // reads the zones.
    rows::PatternRow zone;
    zone.classicId = kClawZoneClass;
    zone.effects[0] = kClawZoneCentre;
    zone.rays = kClawReach;
    patterns.push_back(zone);
    rows::RowTables tables;
    tables.set<rows::PatternRow>(patterns);
    // A failed ASSERT returns from this helper only. The test that called it records the failure
    // and carries on without the zones.
    ASSERT_TRUE(rig.world.rules.publishLookup(tables).ok());
}

Object* ownedWeapon(EnemyRig& rig, std::string_view key, std::string_view name, std::string_view owner)
{
    // Makes the block under the given name and writes the fighter's name into its `owner`, which
    // ties the weapon to that fighter. If the block can't be made the result is null, and a weapon
    // without an `owner` slot comes back unchanged.
    Object* weapon = rig.blocks.made(key, name);
    if (VarSlot* slot = weapon ? getVar<"owner">(*weapon) : nullptr) slot->value = Value::ofString(owner);
    return weapon;
}

TEST(EnemyTurn, TheEnemiesActInTheOrderOfTheirPriorities)
{
    // The keys stand on A, B and C, so they become fighters 0, 1 and 2, and `order` lists those
    // indices as the planner was asked. No plans are queued: each fighter gets an empty plan, and
    // only the order of asking matters.
    struct Case {
        const char* name;
        std::string_view keys[3];
        std::vector<uint16_t> order;
    };
    // Higher sums act first and equal ones keep their list order. In the wrapping case the sums
    // are 0, -2147483648 and 5, which gives 2, 0, 1. In the next one 2.9 becomes 2, " 3 " becomes
    // 3 and One stays 1, which gives 1, 0, 2. The list [9] counts as 0 and so ties with f_zero,
    // ahead of which it stands.
    const Case cases[] = {
        {"0, 5, 5: the fives first, in list order", {"fighter f_zero", "fighter f_five", "fighter f_five"}, {1, 2, 0}},
        {"a sum past the largest int wraps to the smallest",
         {"fighter f_zero", "fighter f_wrap", "fighter f_five"},
         {2, 0, 1}},
        {"a float truncates, a string is parsed", {"fighter f_float", "fighter f_text", "fighter f_one"}, {1, 0, 2}},
        {"a list counts 0", {"fighter f_list", "fighter f_one", "fighter f_zero"}, {1, 0, 2}},
        {"all 0: list order", {"fighter f_zero", "fighter f_zero", "fighter f_zero"}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        EnemyRig rig{kProject, {"ABC.H"},
                     {{'A', c.keys[0]}, {'B', c.keys[1]}, {'C', c.keys[2]}, {'H', "fighter f_hero", BattleSide::Hero}}};
        rig.beginEnemyTurn();
        rig.ticksUntilTheTurnEnds();
        EXPECT_EQ(rig.planner.asked, c.order) << c.name;
        EXPECT_EQ(rig.battle.enemyTurn.position, 0u) << c.name;
        // The rig stops ticking as soon as the sweep runs, so this state is seen right where the
        // enemies' turn hands over.
        EXPECT_EQ(rig.battle.sweep.running, 1) << c.name << ": the heroes' sweep follows";
    }
}

TEST(EnemyTurn, APassiveEnemyNeverActsNorEndsAMove)
{
    // Both enemies carry Ends, so `calmness` tells whose move has ended. Only f_passive has
    // ai_mode 2, and it stands first in the list, so it would be asked first if it took part.
    EnemyRig rig{kProject, {"PE.H"},
                 {{'P', "fighter f_passive"}, {'E', "fighter f_ends"}, {'H', "fighter f_hero", BattleSide::Hero}}};
    // One plan is queued and it goes to whoever asks first. It starts on f_ends' own tile, 1, 0,
    // so f_ends ending on 2, 0 also shows that f_passive didn't use it up.
    rig.planner.plans = {plannedMove({{1, 0}, {2, 0}})};
    rig.beginEnemyTurn();
    rig.ticksUntilTheTurnEnds();
    EXPECT_EQ(rig.planner.asked, std::vector<uint16_t>{1});
    EXPECT_EQ(rig.fighter("f_passive").tile, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(varInt<"calmness">(*rig.fighter("f_passive").object), 0);
    EXPECT_EQ(varInt<"calmness">(*rig.fighter("f_ends").object), 1);
    EXPECT_EQ(rig.fighter("f_ends").tile, (std::array<int32_t, 2>{2, 0}));
}

TEST(EnemyTurn, WhoSitsTheTurnOut)
{
    // Each case describes fighter 0. `plans` says whether the planner is asked for it at all,
    // which is how the test tells acting from sitting out.
    struct Case {
        const char* name;
        std::string_view key;
        BattleSide side;
        uint8_t removed, lifted;
        int32_t sleep, freeze;
        bool plans;
    };
    // Sleep and freeze each keep an f_zero from planning. The same counts on f_wakeful don't,
    // because its AiProfile hook returns a profile with `wakeful` set.
    const Case cases[] = {
        {"an enemy", "fighter f_zero", BattleSide::Enemy, 0, 0, 0, 0, true},
        {"a civilian acts with the enemies", "fighter f_zero", BattleSide::Civilian, 0, 0, 0, 0, true},
        {"a neutral", "fighter f_zero", BattleSide::Neutral, 0, 0, 0, 0, false},
        {"a removed enemy", "fighter f_zero", BattleSide::Enemy, 1, 0, 0, 0, false},
        {"a lifted enemy", "fighter f_zero", BattleSide::Enemy, 0, 1, 0, 0, false},
        {"a sleeper", "fighter f_zero", BattleSide::Enemy, 0, 0, 2, 0, false},
        {"a frozen enemy", "fighter f_zero", BattleSide::Enemy, 0, 0, 0, 1, false},
        {"a wakeful sleeper", "fighter f_wakeful", BattleSide::Enemy, 0, 0, 2, 0, true},
        {"a wakeful frozen enemy", "fighter f_wakeful", BattleSide::Enemy, 0, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        EnemyRig rig{kProject, {"AE.H"},
                     {{'A', c.key, c.side}, {'E', "fighter f_zero"}, {'H', "fighter f_hero", BattleSide::Hero}}};
        BattleFighter& fighter = rig.battle.fighters[0];
        // The rig sets the side on the fighter only. The object's role bits are separate, so they
        // are brought into line here: the enemy role for an enemy, none for a civilian or a
        // neutral.
        fighter.object->roleBits = c.side == BattleSide::Enemy ? kRoleEnemy : 0;
        fighter.removed = c.removed;
        fighter.lifted = c.lifted;
        fighter.sleepTurns = c.sleep;
        fighter.freezeTurns = c.freeze;
        rig.beginEnemyTurn();
        rig.ticksUntilTheTurnEnds();
        // Fighter 1 is a plain enemy that acts in each case. It proves that the turn went on past
        // a fighter who sat out, and with equal priorities it comes after fighter 0.
        const std::vector<uint16_t> expected = c.plans ? std::vector<uint16_t>{0, 1} : std::vector<uint16_t>{1};
        EXPECT_EQ(rig.planner.asked, expected) << c.name;
    }
}

// What a plan makes the fighter do, in order: walks ("walk x,y", where it
// ends) and strikes, then the battle log.
TEST(EnemyTurn, TheFighterWalksAndStrikesAsItsPlanSays)
{
    // `strikeStep` is an index into `path`, whose entry 0 is the start tile; -1 means no strike.
    // `events` holds walks and strikes in one list, so their order is checked too.
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 2>> path;
        int64_t strikeStep;
        std::vector<std::string> events;
        std::string log;
    };
    // The rest of each first line comes from the plan and the fighter: the path length counts the
    // start tile, the score 7 and distance 2.5 are fixed in plannedMove, and "move 3" is f_zero's
    // walk_range.
    const std::string start = "  AI f_zero at 0,0: path ";
    // The final line names the tile the fighter strikes from, or the path's end if there is no
    // strike. With three tiles and strike step 1, the fighter walks to 1, 0, strikes, then walks
    // on to 2, 0, and the log still says 1,0.
    const Case cases[] = {
        {"a strike from the start tile walks nothing first", {{0, 0}}, 0, {"strike f_zero w_claw"},
         start + "1, strike yes, score 7, to foe 2.5, move 3\n  AI final f_zero: 0,0\n"},
        {"walk, then strike", {{0, 0}, {1, 0}, {2, 0}}, 2, {"walk 2,0", "strike f_zero w_claw"},
         start + "3, strike yes, score 7, to foe 2.5, move 3\n  AI final f_zero: 2,0\n"},
        {"a step away after the strike", {{0, 0}, {1, 0}, {2, 0}}, 1,
         {"walk 1,0", "strike f_zero w_claw", "walk 2,0"},
         start + "3, strike yes, score 7, to foe 2.5, move 3\n  AI final f_zero: 1,0\n"},
        {"striking first, walking after", {{0, 0}, {1, 0}}, 0, {"strike f_zero w_claw", "walk 1,0"},
         start + "2, strike yes, score 7, to foe 2.5, move 3\n  AI final f_zero: 0,0\n"},
        {"a walk without a strike goes to the path's end", {{0, 0}, {1, 0}, {2, 0}}, -1, {"walk 2,0"},
         start + "3, strike no, score 7, to foe 2.5, move 3\n  AI final f_zero: 2,0\n"},
    };
    for (const Case& c : cases) {
        EnemyRig rig{kProject, {"E....H"}, {{'E', "fighter f_zero"}, {'H', "fighter f_hero", BattleSide::Hero}}};
        std::vector<rows::PatternRow> patterns;
        publishZones(rig, patterns);
        Object* claw = ownedWeapon(rig, "weapon w_claw", "w_claw", "f_zero");
        rig.planner.plans = {plannedMove(c.path, c.strikeStep, claw, {5, 0})};
        std::vector<std::string> events;
        // NotingParts calls this after it has added the attack to its list, so back() is the
        // strike being made now. Copying it here places it among the walks.
        rig.parts.afterAttack = [&](BattleState&, uint16_t) { events.push_back(rig.parts.attacks.back()); };
        rig.beginEnemyTurn();
        bool walking = false;
        // Ticks are made one at a time and not through the rig's helper, since a walk can only be
        // noticed by looking at the action after each tick.
        for (int tick = 0; tick < 500 && !rig.battle.sweep.running; ++tick) {
            ASSERT_TRUE(battle::tick(rig.battle, rig.world, rig.parts, rig.texts).ok()) << c.name;
            const bool walks = rig.battle.action.kind == BattleActionKind::Walk;
            // Only the change from not walking to walking counts, so a walk of many ticks gives
            // one event. The fighter's tile is read at that first tick and is already the walk's
            // end: a walk from 0, 0 to 2, 0 is expected as "walk 2,0".
            if (walks && !walking) {
                const auto tile = rig.fighter("f_zero").tile;
                events.push_back("walk " + std::to_string(tile[0]) + "," + std::to_string(tile[1]));
            }
            walking = walks;
        }
        // Strikes were copied as "f_zero w_claw" and walks begin with "walk", so the prefix goes
        // to strikes alone.
        for (std::string& event : events)
            if (event.starts_with("f_zero")) event = "strike " + event;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(rig.log, c.log) << c.name;
    }
}

// Gives the fighter the double strike's mark with these weapon pairs.
void givePairs(EnemyRig& rig, BattleFighter& fighter, std::vector<std::array<int32_t, 2>> pairs)
{
    // Builds a list of two-number lists, so {{1, 2}} becomes [[1, 2]]. Both levels are taken from
    // the world's arena, which keeps them alive after this function returns.
    std::pmr::memory_resource& arena = rig.world.runtime.worldArena();
    // The extra element keeps the request above zero bytes when there are no pairs. The list's
    // length below is still pairs.size(), so the spare place isn't part of it.
    auto* items = static_cast<Value*>(arena.allocate(sizeof(Value) * (pairs.size() + 1)));
    for (size_t index = 0; index < pairs.size(); ++index) {
        auto* ids = static_cast<Value*>(arena.allocate(sizeof(Value) * 2));
        ids[0] = Value::ofInt(pairs[index][0]);
        ids[1] = Value::ofInt(pairs[index][1]);
        items[index] = Value::ofList(ids, 2);
    }
    // The attached component is itself the mark. A fighter given an empty list is therefore still
    // a double striker, which the "no pair" case relies on.
    Class* const cls = *core::markClass(rig.world, core::ClassicMark::Pairs);
    Object* const component = *Object::make(arena, cls->name, cls);
    ASSERT_TRUE(fighter.object->attach(arena, *component).ok());
    ASSERT_TRUE(component->putVar(arena, "pairs", VarSlot{Value::ofList(items, pairs.size()), TypeKind::Other}).ok());
}

TEST(EnemyTurn, ADoubleStrikerStrikesTwice)
{
    // `killedByTheFirst` removes the attacker during its first strike. `pairCount` is what the
    // fighter is expected to hold after the turn.
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 2>> pairs;
        bool killedByTheFirst;
        std::vector<std::string> attacks;
        uint8_t pairCount;
    };
    // The numbers in a pair are the weapons' classic_id: 1 is w_claw and 2 is w_fang. The plan
    // names w_fang, yet the pair [1, 2] strikes with w_claw first, so a pair takes the place of
    // the planned weapon.
    const Case cases[] = {
        {"no pair: the planned weapon twice", {}, false, {"f_zero w_fang", "f_zero w_fang"}, 0},
        {"the pair [1, 2]", {{1, 2}}, false, {"f_zero w_claw", "f_zero w_fang"}, 1},
        {"killed by the first strike's counter-attack", {}, true, {"f_zero w_fang"}, 0},
    };
    for (const Case& c : cases) {
        EnemyRig rig{kProject, {"EF..H"},
                     {{'E', "fighter f_zero"}, {'F', "fighter f_ends"}, {'H', "fighter f_hero", BattleSide::Hero}}};
        std::vector<rows::PatternRow> patterns;
        publishZones(rig, patterns);
        // The plan never names this weapon. It has to exist and belong to f_zero so that the pair
        // [1, 2] can find it.
        ownedWeapon(rig, "weapon w_claw", "w_claw", "f_zero");
        Object* fang = ownedWeapon(rig, "weapon w_fang", "w_fang", "f_zero");
        givePairs(rig, rig.fighter("f_zero"), c.pairs);
        rig.planner.plans = {plannedMove({{0, 0}}, 0, fang, {4, 0})};
        if (c.killedByTheFirst)
            rig.parts.afterAttack = [](BattleState& battle, uint16_t attacker) { battle.fighters[attacker].removed = 1; };
        rig.beginEnemyTurn();
        rig.ticksUntilTheTurnEnds();
        EXPECT_EQ(rig.parts.attacks, c.attacks) << c.name;
        EXPECT_EQ(rig.fighter("f_zero").pairCount, c.pairCount) << c.name;
        // The final line is written only for a fighter that is still in the battle after its
        // strikes, so the removed one must leave none.
        EXPECT_EQ(rig.log.find("AI final f_zero") != std::string::npos, !c.killedByTheFirst) << c.name << rig.log;
    }
}

TEST(EnemyTurn, AnExtraActionGivesOneMoreFullWalkAndNoThird)
{
    // ExtraAction returns true each time it is called, so the limit of one more action has to come
    // from the turn itself and not from the script.
    EnemyRig rig{kProject, {"A.....H"}, {{'A', "fighter f_again"}, {'H', "fighter f_hero", BattleSide::Hero}}};
    // Each plan starts where the one before ended. The third would lead to 4, 0; ending on 3, 0
    // after two requests shows that it stayed in the queue.
    rig.planner.plans = {plannedMove({{0, 0}, {1, 0}, {2, 0}}), plannedMove({{2, 0}, {3, 0}}),
                         plannedMove({{3, 0}, {4, 0}})};
    rig.beginEnemyTurn();
    rig.ticksUntilTheTurnEnds();
    EXPECT_EQ(rig.planner.asked, (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(rig.fighter("f_again").tile, (std::array<int32_t, 2>{3, 0}));
    EXPECT_EQ(rig.fighter("f_again").secondTurn, 0);
    // Both plan lines say "move 4", the whole walk_range, although the first walk already used two
    // steps. The final line comes once, after the second action.
    EXPECT_EQ(rig.log, "  AI f_again at 0,0: path 3, strike no, score 7, to foe 2.5, move 4\n"
                       "  AI f_again at 2,0: path 2, strike no, score 7, to foe 2.5, move 4\n"
                       "  AI final f_again: 3,0\n");
}

TEST(EnemyTurn, TheEnemysPlanIsShownBeforeItStrikes)
{
    // The plan walks one tile and then strikes, so the display goes through its three states in
    // turn: 0 for the walk field, 1 for the aim and 2 for the zone.
    EnemyRig rig{kProject, {"E..H"}, {{'E', "fighter f_zero"}, {'H', "fighter f_hero", BattleSide::Hero}}};
    std::vector<rows::PatternRow> patterns;
    publishZones(rig, patterns);
    Object* claw = ownedWeapon(rig, "weapon w_claw", "w_claw", "f_zero");
    rig.planner.plans = {plannedMove({{0, 0}, {1, 0}}, 1, claw, {3, 0})};
    rig.beginEnemyTurn();
    // A reference into the battle, so each check below reads the state as the latest tick left it.
    const EnemyTurn& turn = rig.battle.enemyTurn;
    ASSERT_TRUE(battle::tick(rig.battle, rig.world, rig.parts, rig.texts).ok());
    EXPECT_EQ(turn.actingRecorded, 1);
    EXPECT_EQ(turn.action, 0) << "its walk field while it walks";
    // The field holds the steps left on each tile. With a walk_range of 3, the fighter's own tile
    // has 3, and the tile two steps away has 3 - 2 = 1.
    EXPECT_FLOAT_EQ(rig.battle.aiWalkField[0], 3.0f);
    EXPECT_FLOAT_EQ(rig.battle.aiWalkField[2], 1.0f);
    int aimTicks = 0, zoneTicks = 0;
    // Ends with the tick in which the strike is noted. By then the display is already off, so that
    // tick is counted in neither sum.
    while (rig.parts.attacks.empty() && aimTicks + zoneTicks < 200) {
        ASSERT_TRUE(battle::tick(rig.battle, rig.world, rig.parts, rig.texts).ok());
        if (turn.actingRecorded && turn.action == 1) ++aimTicks;
        if (turn.actingRecorded && turn.action == 2) {
            ++zoneTicks;
            EXPECT_EQ(turn.target, (AttackTile{3, 0, 0, 100}));
            EXPECT_EQ(turn.weapon, claw);
            EXPECT_EQ(rig.battle.aiAttackList.size(), 1u) << "the zone's one aim tile";
        }
    }
    EXPECT_EQ(aimTicks, battle::kAimShowTicks);
    EXPECT_EQ(zoneTicks, battle::kStrikeShowTicks);
    EXPECT_EQ(turn.actingRecorded, 0) << "the display ends as it strikes";
    EXPECT_EQ(rig.battle.camera.targetPresent, 1) << "the camera heads for the strike";
    rig.ticksUntilTheTurnEnds();
    EXPECT_EQ(rig.battle.camera.targetPresent, 0) << "and no more once the turn is over";
    // The last target outlives the turn, unlike the camera's target, which is dropped when the
    // turn ends.
    EXPECT_EQ(turn.hasLastTarget, 1);
    EXPECT_EQ(turn.lastTarget, (std::array<int32_t, 2>{3, 0}));
}

} // namespace
} // namespace qm
