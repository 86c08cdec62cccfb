// Two whole rounds played by the AI on both sides, through the real attacks
// and strikes: the battle log they write is kept as a golden file.
#include "enemy_rig.h"

#include "battle/enemies/enemy_parts.h"
#include "crt_rand/crt_rand.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

using testing::EnemyRig;

// Has to match the `class` of w_blade below, as the blades find their zone through this number.
constexpr int32_t kCrossClass = 7;
constexpr rows::ZoneOffset kCrossCentre[] = {{0, 0}};
// One tile away in each of the four directions.
constexpr rows::PatternStep kCrossReach[] = {{1, 0, rows::PatternStep::Start, 0, 100},
                                             {-1, 0, rows::PatternStep::Start, 0, 100},
                                             {0, 1, rows::PatternStep::Start, 0, 100},
                                             {0, -1, rows::PatternStep::Start, 0, 100}};

// `owner` is declared empty so that each blade made from the block has a slot for its fighter's
// name.
constexpr std::string_view kRoundsProject = R"(
fighter f_ann { walk_range = 3; hp = 30; max_hp = 30; accuracy = 70; }
fighter f_bob { walk_range = 4; hp = 30; max_hp = 30; accuracy = 60; }
fighter f_orc { walk_range = 3; hp = 20; max_hp = 20; accuracy = 60; }
fighter f_ogre { walk_range = 2; hp = 40; max_hp = 40; accuracy = 50; }
weapon w_blade { class = 7; max_damage = 6; owner = ""; }
)";

TEST(TwoRounds, TheAiPlaysBothSidesForTwoRounds)
{
    EnemyRig rig{kRoundsProject,
                 {"A.......",
                  "...##...",
                  "B..#..OO",
                  "......OO",
                  ".....X.."},
                 {{'A', "fighter f_ann", BattleSide::Hero},
                  {'B', "fighter f_bob", BattleSide::Hero},
                  {'O', "fighter f_ogre", BattleSide::Enemy},
                  {'X', "fighter f_orc", BattleSide::Enemy}}};
    // Lives until the end of the test, because the published table refers to these rows while the
    // battle ticks.
    std::vector<rows::PatternRow> patterns(1);
    patterns[0].classicId = kCrossClass;
    patterns[0].effects[0] = kCrossCentre;
    patterns[0].rays = kCrossReach;
    rows::RowTables tables;
    tables.set<rows::PatternRow>(patterns);
    ASSERT_TRUE(rig.world.rules.publishLookup(tables).ok());
    // Each fighter gets a blade of its own, with a distinct name such as "blade_f_ann", since a
    // weapon has a single owner.
    for (const char* owner : {"f_ann", "f_bob", "f_orc", "f_ogre"}) {
        Object* blade = rig.blocks.made("weapon w_blade", std::string("blade_") + owner);
        ASSERT_NE(blade, nullptr);
        getVar<"owner">(*blade)->value = Value::ofString(owner);
    }
    // The log is compared character by character, so the draws from the global generator must
    // repeat on each run. Seeding comes before the first tick for that reason.
    crt_rand::global.seed(7);
    // These parts are used in place of the rig's noting ones, so the queued planner is never asked
    // and the strikes really change the battle.
    battle::EnemyParts parts;
    // Lets the battle play the heroes too. Without it the player's phase would have nobody to act
    // for it here.
    rig.battle.autoHeroes = 1;
    rig.battle.phase = BattlePhase::Player;
    int ticks = 0;
    // Ends after two full turns or, earlier, when one side has won. The tick limit only stops a
    // battle that gets nowhere.
    for (; ticks < 20000 && rig.battle.turn < 2; ++ticks) {
        if (rig.battle.phase == BattlePhase::Won || rig.battle.phase == BattlePhase::Lost) break;
        const Status stepped = battle::tick(rig.battle, rig.world, parts, rig.texts);
        ASSERT_TRUE(stepped.ok()) << errorName(stepped.error()) << "\n" << rig.log;
    }
    // EXPECT and not ASSERT, so that a stuck battle still has its log dumped and compared.
    EXPECT_LT(ticks, 20000) << rig.log;

    // QM_DUMP_BATTLE_LOG names a file the log is written to, to renew the golden file.
    if (const char* dump = std::getenv("QM_DUMP_BATTLE_LOG")) std::ofstream(dump, std::ios::binary) << rig.log;
    // Read in binary, as the dump is written, so line ends aren't translated. A golden file that
    // can't be opened reads as empty text and fails the comparison with any log that has lines.
    std::ifstream golden(std::filesystem::path(QM_TEST_SOURCE_DIR) / "golden" / "two_rounds.log", std::ios::binary);
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(rig.log, want.str());
}

} // namespace
} // namespace qm
