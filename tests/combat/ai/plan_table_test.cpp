// Whole plans of hand-built battles: each case draws a battle, plans one
// fighter and compares the whole result (path, strike step, weapon, aim
// tile, zone, percentage, score and nearest distance).
#include "combat/ai/ai_rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::AsciiBattleSpec;
using fixtures::AsciiZone;
using testing::AiRig;
using testing::kClaw;
using testing::kLeftJab;
using testing::kRightGun;


// The factors behind the expected scores: a weapon of 20 plus the fighter's own 5 hits for 25,
// which counts 25 × 10 = 250. In free mode a step to the nearest opponent is worth 100, taken off
// when the plan has no strike and added when it has one.
constexpr std::string_view kWeights =
    "ai_attack_weight = 10; ai_threat_weight = 2; ai_opponent_distance_weight = 100; ai_guard_distance_weight = 50;";

struct PlanCase {
    std::string name;
    AsciiBattleSpec spec;
    // Runs on the finished rig, before the plan, for state the drawing does not set; null when
    // there is none.
    std::function<void(AiRig&)> setUp;
    std::string expected;
    // Index in battle.fighters, so 0 is the fighter listed first in the spec.
    uint16_t mover = 0;
};

// The additions come last, so a variable set again there wins over the shared weight, as the
// 300-damage case needs for its distance weight of 0.
std::string weights(std::string_view more = {}) { return std::string(kWeights) + " " + std::string(more); }

std::vector<PlanCase> planCases()
{
    std::vector<PlanCase> cases;
    {
        PlanCase c{"walls between the enemy and the hero", {}, nullptr, ""};
        c.spec.grid = {".......", ".#.#...", "a#.#..h", ".###...", "......."};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}, {"w_bite", "h_h", 2, 10, ""}};
        c.spec.zones = {kClaw};
        // A diagonal step costs 1.5, so this path costs 1 + 1.5 + 1 = 3.5 and one more step would
        // pass the range of 4. Another 3.5 is left to reach the hero's side, which makes the 7 of
        // foe; the score counts only the whole 3, giving -300.
        c.expected = "path 0,2 0,1 1,0 2,0; no strike; score -300; foe 7";
        cases.push_back(c);
    }
    {
        PlanCase c{"a two by two enemy walks round a pillar", {}, nullptr, ""};
        c.spec.grid = {"aa.....", "aa.#...", "...#..h", ".......", "......."};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        // Path tiles name the top left tile of the footprint. The walk uses 1.5 + 1 + 1.5 = 4, and
        // from 2,3 two more steps right would touch the hero, hence -200.
        c.expected = "path 0,0 1,1 1,2 2,3; no strike; score -200; foe 6";
        cases.push_back(c);
    }
    {
        PlanCase c{"guard mode walks back toward the guard tile", {}, nullptr, ""};
        c.spec.grid = {"......", "...a..", "......", ".....h"};
        c.spec.fighters = {{'a', "f_a", 1, weights("ai_mode = 3;")}, {'h', "h_h", 0, ""}};
        c.spec.zones = {kClaw};
        c.setUp = [](AiRig& rig) {
            rig.object(0).host->guardTile = {0, 0};
            rig.object(0).host->guarding = 1;
        };
        // Guard mode scores the distance to the guard tile and not to the hero. Tile 1,1 touches
        // 0,0 and counts as distance 0, while foe still tells the hero's distance from the start,
        // one diagonal step.
        c.expected = "path 3,1 2,0 1,1; no strike; score 0; foe 1.5";
        cases.push_back(c);
    }
    {
        PlanCase c{"an unreachable guard tile counts 100", {}, nullptr, ""};
        c.spec.grid = {".#....", "##.a..", "......", ".....h"};
        c.spec.fighters = {{'a', "f_a", 1, weights("ai_mode = 3;")}, {'h', "h_h", 0, ""}};
        c.spec.zones = {kClaw};
        c.setUp = [](AiRig& rig) {
            rig.object(0).host->guardTile = {0, 0};
            rig.object(0).host->guarding = 1;
        };
        // Walls on 1,0, 0,1 and 1,1 close the corner off, so the guard distance is 100 wherever
        // the enemy stands: -50 × 100 = -5000, and walking gains nothing.
        c.expected = "path 3,1; no strike; score -5000; foe 1.5";
        cases.push_back(c);
    }
    {
        PlanCase c{"a lock target draws the strike from a nearer hero", {}, nullptr, ""};
        c.spec.grid = {"h.a.g", "....."};
        c.spec.fighters = {{'a', "f_a", 1, weights("ai_mode = 1;")}, {'h', "h_h", 0, ""}, {'g', "h_g", 0, ""}};
        c.spec.weapons = {{"w_gun", "f_a", 1, 20, ""}, {"w_jab", "f_a", 3, 20, ""}};
        c.spec.zones = {kRightGun, kLeftJab};
        c.setUp = [](AiRig& rig) { rig.object(0).host->forcedTargetName = "H_G"; };
        // The name matches whatever its case. A locked hit counts 2500 × 10 = 25000, and the 300
        // are the three steps from 0,1 to the side of the locked hero; the other hero, right
        // beside 0,1, does not count.
        c.expected = "path 2,0 1,1 0,1; strike 0 w_gun at 4,0 zone 0 pct 100; score 25300; foe 1";
        cases.push_back(c);
    }
    {
        PlanCase c{"a forced name no fighter has leaves no opponents", {}, nullptr, ""};
        c.spec.grid = {"h.a.g", "....."};
        c.spec.fighters = {{'a', "f_a", 1, weights("ai_mode = 1;")}, {'h', "h_h", 0, ""}, {'g', "h_g", 0, ""}};
        c.spec.weapons = {{"w_gun", "f_a", 1, 20, ""}};
        c.spec.zones = {kRightGun};
        c.setUp = [](AiRig& rig) { rig.object(0).host->forcedTargetName = "nobody"; };
        // With no opponents the distance stays at 10000, worth 10000 × 100 = 1000000. The strike
        // is still made, but without the lock it adds the plain 250.
        c.expected = "path 2,0; strike 0 w_gun at 4,0 zone 0 pct 100; score 1000250; foe 10000";
        cases.push_back(c);
    }
    {
        PlanCase c{"a decoy draws the enemy and stops its strikes", {}, nullptr, ""};
        c.spec.grid = {"......", ".a.h..", "......"};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        c.setUp = [](AiRig& rig) { rig.battle.decoys.push_back(Decoy{nullptr, {5, 2}, 0, 0}); };
        // The path ends at 4,1, touching the decoy on 5,2, so the distance is 0. It passes 3,0,
        // right above the hero, and does not strike.
        c.expected = "path 1,1 2,0 3,0 4,1; no strike; score 0; foe 1";
        cases.push_back(c);
    }
    {
        PlanCase c{"step_away walks off after the strike", {}, nullptr, ""};
        c.spec.grid = {".....", ".ah..", "....."};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        // 250 for the hit and 100 for the one step that then lies between 0,0 and the hero's side.
        c.expected = "path 1,1 0,0; strike 0 w_claw at 2,1 zone 0 pct 100; score 350; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"without step_away it stays where it struck", {}, nullptr, ""};
        c.spec.grid = {".....", ".ah..", "....."};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        c.spec.rows = "AiProfile(class = 0, scoring = \"generic\", step_away = false);";
        c.expected = "path 1,1; strike 0 w_claw at 2,1 zone 0 pct 100; score 250; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"a negative budget scores nothing", {}, nullptr, ""};
        c.spec.grid = {".ah.."};
        c.spec.fighters = {{'a', "f_a", 1, weights()}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        // Having spent 4.5 of a range of 4, the fighter gets no tile scored, not even its own
        // beside the hero, and the score keeps its starting value, the lowest 32-bit integer.
        c.setUp = [](AiRig& rig) { rig.battle.fighters[0].walkSpent = 4.5f; };
        c.expected = "path; no strike; score -2147483648; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"an immobile enemy plans its own tile", {}, nullptr, ""};
        c.spec.grid = {"a..h."};
        c.spec.fighters = {{'a', "f_a", 1, weights("move_locked = 1;")}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_gun", "f_a", 1, 20, ""}};
        c.spec.zones = {kRightGun};
        // The hero stands at the gun's full reach of three tiles. The 450 is 250 for the hit and 2
        // × 100 for the distance.
        c.expected = "path 0,0; strike 0 w_gun at 3,0 zone 0 pct 100; score 450; foe 2";
        cases.push_back(c);
    }
    {
        PlanCase c{"no weights: 10, 2, 100, 100 and free mode", {}, nullptr, ""};
        c.spec.grid = {"......", "a....h", "......"};
        c.spec.fighters = {{'a', "f_a", 1, "ai_mode = 3;"}, {'h', "h_h", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}};
        c.spec.zones = {kClaw};
        c.setUp = [](AiRig& rig) {
            rig.object(0).host->guardTile = {0, 0};
            rig.object(0).host->guarding = 1;
        };
        // The guard tile and mode 3 are set but have no effect: the enemy walks its full range of
        // 4 away from 0,0, and the score is the bare 250 of the hit.
        c.expected = "path 0,1 1,1 2,1 3,1 4,1; strike 4 w_claw at 5,1 zone 0 pct 100; score 250; foe 4";
        cases.push_back(c);
    }
    {
        PlanCase c{"a wakeful sleeper strikes inside its cone only", {}, nullptr, ""};
        c.spec.grid = {"..h..", "..a.g", "....."};
        c.spec.fighters = {{'a', "f_a", 1, weights("angle = 0.0;")}, {'h', "h_h", 0, ""}, {'g', "h_g", 0, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}, {"w_gun", "f_a", 1, 20, ""}};
        c.spec.zones = {kClaw, kRightGun};
        c.spec.rows = "AiProfile(class = 0, scoring = \"sleepy\"); AiScoring(eval = \"sleepy\", occupant = generic, wakeful = true);";
        c.setUp = [](AiRig& rig) { rig.battle.fighters[0].sleepTurns = 2; };
        // The hero above is next to the sleeper and within the claw's reach, yet the strike goes
        // to the one on the right, where angle 0.0 points.
        c.expected = "path 2,1; strike 0 w_gun at 4,1 zone 0 pct 100; score 290; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"by health: the secondary weapon below half health", {}, nullptr, ""};
        c.spec.grid = {"..h..", "..a..", "....."};
        c.spec.fighters = {{'a', "f_a", 0, weights("hp = 14; move_locked = 1;")}, {'h', "f_h", 1, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}, {"w_spare", "f_a", 2, 7, "secondary = 1;"}};
        c.spec.zones = {kClaw};
        c.spec.rows = "AiProfile(class = 0, scoring = \"careful\"); AiScoring(eval = \"careful\", occupant = generic, keep = by_health);";
        // The spare hits for 7 + 5 = 12, which gives 120 although the claw would give 250.
        c.expected = "path 2,1; strike 0 w_spare at 2,0 zone 0 pct 100; score 120; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"by health: the primary weapon at half health", {}, nullptr, ""};
        c.spec.grid = {"..h..", "..a..", "....."};
        c.spec.fighters = {{'a', "f_a", 0, weights("hp = 15; move_locked = 1;")}, {'h', "f_h", 1, ""}};
        c.spec.weapons = {{"w_claw", "f_a", 2, 20, ""}, {"w_spare", "f_a", 2, 7, "secondary = 1;"}};
        c.spec.zones = {kClaw};
        c.spec.rows = "AiProfile(class = 0, scoring = \"careful\"); AiScoring(eval = \"careful\", occupant = generic, keep = by_health);";
        // Only hp differs from the case before, 15 instead of 14: exactly half still keeps the
        // primary weapon.
        c.expected = "path 2,1; strike 0 w_claw at 2,0 zone 0 pct 100; score 250; foe 0";
        cases.push_back(c);
    }
    {
        PlanCase c{"a 300-damage blow threatens 255", {}, nullptr, ""};
        c.spec.grid = {"a...", "...h"};
        c.spec.fighters = {{'a', "f_a", 1, weights("move_locked = 1; ai_opponent_distance_weight = 0;")},
                           {'h', "h_h", 0, "walk_range = 3;"}};
        c.spec.weapons = {{"w_big", "h_h", 2, 300, ""}};
        c.spec.zones = {kClaw};
        // The threat is capped at 255 before it is weighted: -2 × 255 = -510. With the distance
        // weight at 0, the foe distance of 2 costs nothing.
        c.expected = "path 0,0; no strike; score -510; foe 2";
        cases.push_back(c);
    }
    {
        PlanCase c{"an enemy keeps within 3 of the fighter it stays near", {}, nullptr, ""};
        c.spec.grid = {"n.....a...h", "..........."};
        c.spec.fighters = {{'a', "f_a", 1,
                            "ai_attack_weight = 10; ai_threat_weight = 2; ai_opponent_distance_weight = 100; "
                            "ai_guard_distance_weight = 500;"},
                           {'n', "f_n", 1, ""},
                           {'h', "h_h", 0, ""}};
        c.spec.rows = "AiProfile(class = 0, scoring = \"near\"); "
                      "AiScoring(eval = \"near\", occupant = generic, near = \"F_N\");";
        // Tile 4,0 is three steps from the side of the fighter it stays near, the most allowed
        // without a cost. What remains is the distance to the hero, five steps: -5 × 100 = -500.
        c.expected = "path 6,0 5,1 4,0; no strike; score -500; foe 3";
        cases.push_back(c);
    }
    return cases;
}

TEST(AiPlans, WholeResultsOfHandBuiltBattles)
{
    for (const PlanCase& c : planCases()) {
        AiRig rig(c.spec);
        if (c.setUp) c.setUp(rig);
        // Copied after setUp, so that only changes made by the plan itself can show as a
        // difference.
        const std::vector<uint16_t> before(rig.battle.occupancy.begin(), rig.battle.occupancy.end());
        const Result<ai::AiPlanResult> plan = rig.plan(c.mover);
        // Stops the whole table, since a failed plan has no value to describe; a wrong result
        // below lets the next cases run.
        ASSERT_TRUE(plan.ok()) << c.name << ": " << errorName(plan.error());
        EXPECT_EQ(AiRig::describe(*plan), c.expected) << c.name << "\n" << rig.log;
        // Whatever the planner writes into the occupancy while it searches must be put back before
        // it returns.
        EXPECT_EQ(std::vector<uint16_t>(rig.battle.occupancy.begin(), rig.battle.occupancy.end()), before) << c.name;
    }
}

} // namespace
} // namespace qm
