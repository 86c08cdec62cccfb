// The edge cases of a tile's score: a strike worth 0 or less is never
// taken, the earlier weapon wins a tie, the shorter path wins a tie,
// heroes_only costs 100 for every other occupant, and a target that cannot
// be struck counts nothing for a hero planner only.
#include "combat/ai/ai_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::AsciiBattleSpec;
using testing::AiRig;
using testing::kClaw;

// Hits the tile to the right and the one beyond it.
const fixtures::AsciiZone kWideBlast{5, "rocket_launcher", "1,0,s,0,100", "0,0 1,0", "", ""};

struct ScoringCase {
    std::string name;
    std::vector<std::string> grid;
    std::vector<fixtures::AsciiFighter> fighters;
    std::vector<fixtures::AsciiWeapon> weapons;
    std::string rows;
    std::string expected;
};

TEST(AiTileScoring, EdgeCases)
{
    const std::string still = "move_locked = 1; ";
    const std::vector<ScoringCase> cases = {
        {"a strike worth nothing is not taken",
         {".ah.."},
         {{'a', "f_a", 1, still}, {'h', "h_h", 0, ""}},
         {{"w_claw", "f_a", 2, 20, ""}},
         "AiProfile(class = 0, scoring = \"blind\"); AiScoring(eval = \"blind\", occupant = none);",
         "path 1,0; no strike; score 0; foe 0"},
        {"the earlier of two equal weapons",
         {".ah.."},
         {{'a', "f_a", 1, still}, {'h', "h_h", 0, ""}},
         {{"w_one", "f_a", 2, 20, ""}, {"w_two", "f_a", 2, 20, ""}},
         "",
         "path 1,0; strike 0 w_one at 2,0 zone 0 pct 100; score 250; foe 0"},
        {"the shorter of equal paths",
         {"a....", "....."},
         {{'a', "f_a", 1, ""}},
         {},
         "",
         "path 0,0; no strike; score -1000000; foe 10000"},
        {"heroes_only: an ally in the blast costs 100",
         {"ahb.."},
         {{'a', "f_a", 1, still}, {'h', "h_h", 0, ""}, {'b', "f_b", 1, ""}},
         {{"w_blast", "f_a", 5, 20, ""}},
         "AiProfile(class = 0, scoring = \"hunt\"); AiScoring(eval = \"hunt\", occupant = heroes_only);",
         "path 0,0; no strike; score 0; foe 0"},
        {"heroes_only: a hero alone is worth 10",
         {"ah..."},
         {{'a', "f_a", 1, still}, {'h', "h_h", 0, ""}},
         {{"w_blast", "f_a", 5, 20, ""}},
         "AiProfile(class = 0, scoring = \"hunt\"); AiScoring(eval = \"hunt\", occupant = heroes_only);",
         "path 0,0; strike 0 w_blast at 1,0 zone 0 pct 100; score 100; foe 0"},
        {"a hero planner counts nothing for a target that cannot be struck",
         {"ae..."},
         {{'a', "h_a", 0, still}, {'e', "f_e", 1, "attach AiUntouchable();"}},
         {{"w_claw", "h_a", 2, 20, ""}},
         "",
         "path 0,0; no strike; score 0; foe 0"},
        {"an enemy planner does not ask",
         {"ea..."},
         {{'e', "f_e", 1, still}, {'a', "h_a", 0, "attach AiUntouchable();"}},
         {{"w_claw", "f_e", 2, 20, ""}},
         "",
         "path 0,0; strike 0 w_claw at 1,0 zone 0 pct 100; score 250; foe 0"},
        // (1,500,000,005 × 100) wraps to -323,854,860, a hundredth of it
        // times 1000 wraps again to a positive score: defined, not overflowing.
        {"damage and weights wrap in 32 bits",
         {"ah..."},
         {{'a', "f_a", 1, still + "ai_attack_weight = 1000; ai_threat_weight = 2; ai_opponent_distance_weight = 100;"},
          {'h', "h_h", 0, ""}},
         {{"w_claw", "f_a", 2, 1500000000, ""}},
         "",
         "path 0,0; strike 0 w_claw at 1,0 zone 0 pct 100; score 1056419296; foe 0"},
        {"a float score answer past every integer counts 0",
         {"ah..."},
         {{'a', "f_a", 1, still + "attach AiHugeScore();"}, {'h', "h_h", 0, ""}},
         {{"w_claw", "f_a", 2, 20, ""}},
         "",
         "path 0,0; no strike; score 0; foe 0"},
    };
    for (const ScoringCase& c : cases) {
        AsciiBattleSpec spec;
        spec.scripts = fixtures::aiHookScript();
        spec.grid = c.grid;
        spec.fighters = c.fighters;
        spec.weapons = c.weapons;
        spec.zones = {kClaw, kWideBlast};
        spec.rows = c.rows;
        AiRig rig(spec);
        const Result<ai::AiPlanResult> plan = rig.plan(0);
        ASSERT_TRUE(plan.ok()) << c.name;
        EXPECT_EQ(AiRig::describe(*plan), c.expected) << c.name;
    }
}

} // namespace
} // namespace qm
