// The report of a won battle: which heroes it lists, and when it opens with
// its one music request.
#include "core/world_harness.h"

#include "core/objects/object_vars.h"
#include "ui/panels/battle_report.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::ui {
namespace {

// A battle of fighters made from (side, outside the party) pairs.
struct ReportWorld {
    testing::WorldHarness harness;

    void add(BattleSide side, bool outside)
    {
        const std::string name = "f" + std::to_string(harness.world.battle.fighters.size());
        Class* cls = harness.makeClass(name, {{"outside_party", TypeKind::Int}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        (void)setVarInt<"outside_party">(*object, outside ? 1 : 0);
        BattleFighter fighter;
        fighter.object = object;
        fighter.side = side;
        harness.world.battle.fighters.push_back(fighter);
    }
};

TEST(BattleReport, ListsThePartysHeroesUpToEight)
{
    const struct {
        const char* what;
        std::vector<std::pair<BattleSide, bool>> fighters;
        std::vector<size_t> listed;
    } cases[] = {
        {"heroes in fighter order, enemies and neutrals left out",
         {{BattleSide::Enemy, false}, {BattleSide::Hero, false}, {BattleSide::Neutral, false}, {BattleSide::Hero, false}},
         {1, 3}},
        {"a hero outside the party", {{BattleSide::Hero, true}, {BattleSide::Hero, false}}, {1}},
        {"a ninth hero", std::vector<std::pair<BattleSide, bool>>(9, {BattleSide::Hero, false}),
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        ReportWorld battle;
        for (const auto& [side, outside] : c.fighters) battle.add(side, outside);
        const ReportHeroes heroes = reportHeroes(battle.harness.world.battle);
        ASSERT_EQ(heroes.count, c.listed.size()) << c.what;
        for (size_t i = 0; i < heroes.count; ++i)
            EXPECT_EQ(heroes.fighters[i], &battle.harness.world.battle.fighters[c.listed[i]]) << c.what;
    }
}

TEST(BattleReport, OpensOnceTheTickAfterItsWaitWithOneMusicRequest)
{
    ReportWorld battle;
    World& world = battle.harness.world;
    world.battle.active = 1;
    world.battle.phase = BattlePhase::Won;
    BattleReportState report;
    report.scroll = 5;

    world.battle.endTicks = 240;
    updateBattleReport(report, world, true);
    EXPECT_FALSE(report.open);
    EXPECT_TRUE(world.sound.music.empty());

    world.battle.endTicks = 241;
    updateBattleReport(report, world, true);
    EXPECT_TRUE(report.open);
    EXPECT_EQ(report.scroll, 0u);
    ASSERT_EQ(world.sound.music.size(), 1u);
    EXPECT_EQ(world.sound.music[0].name, "statistics");

    world.battle.endTicks = 242;
    updateBattleReport(report, world, true);
    EXPECT_EQ(world.sound.music.size(), 1u);

    // Closed during the won phase, it stays closed.
    report.open = false;
    report.closed = true;
    updateBattleReport(report, world, true);
    EXPECT_FALSE(report.open);
    EXPECT_EQ(world.sound.music.size(), 1u);

    // Outside a battle both flags go.
    world.battle.active = 0;
    updateBattleReport(report, world, true);
    EXPECT_FALSE(report.closed);
    EXPECT_FALSE(report.open);
}

TEST(BattleReport, StaysShutWithoutAWonBattleOrAWindowPicture)
{
    const struct {
        const char* what;
        BattlePhase phase;
        bool window;
    } cases[] = {
        {"a lost battle", BattlePhase::Lost, true},
        {"the heroes' turn", BattlePhase::Player, true},
        {"no window picture", BattlePhase::Won, false},
    };
    for (const auto& c : cases) {
        ReportWorld battle;
        World& world = battle.harness.world;
        world.battle.active = 1;
        world.battle.phase = c.phase;
        world.battle.endTicks = 500;
        BattleReportState report;
        updateBattleReport(report, world, c.window);
        EXPECT_FALSE(report.open) << c.what;
        EXPECT_TRUE(world.sound.music.empty()) << c.what;
    }
}

} // namespace
} // namespace qm::ui
