// The script hooks of a plan, answered by the fixture writer's small AI
// script: a preferred target locks and is logged, its script error ends the
// plan with the occupancy untouched, CanUse vetoes a weapon, CanAim and
// ScoreTarget calls are counted in the log, and an AiProfile answer keeps
// the first weapon only and ignores the threat.
#include "combat/ai/ai_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using fixtures::AsciiBattleSpec;
using testing::AiRig;
using testing::kClaw;
using testing::kLeftJab;
using testing::kRightGun;


AsciiBattleSpec twoHeroes(std::string_view attachments)
{
    AsciiBattleSpec spec;
    spec.scripts = fixtures::aiHookScript();
    spec.grid = {"h.a.g", "....."};
    spec.fighters = {{'a', "f_a", 1, "var calls = 0; move_locked = 1; " + std::string(attachments)},
                     {'h', "h_h", 0, ""},
                     {'g', "h_g", 0, ""}};
    spec.weapons = {{"w_gun", "f_a", 1, 20, ""}, {"w_claw", "f_a", 2, 20, ""}};
    spec.zones = {kRightGun, kClaw};
    return spec;
}

int32_t calls(AiRig& rig, Object& object) { return std::stoi(testing::BlockWorld::var(object, "calls")); }

TEST(AiPlanHooks, APreferredTargetLocksAndIsLogged)
{
    AiRig rig(twoHeroes("attach AiPrefer();"));
    rig.object(0).host->forcedTargetName = "h_g";
    const Result<ai::AiPlanResult> plan = rig.plan(0);
    ASSERT_TRUE(plan.ok()) << errorName(plan.error());
    // Locked: (5 + 20) × 100 × 100 / 100 = 2500 a hit, not 25; times 10, and
    // 100 for the one step to the nearest hero.
    EXPECT_EQ(AiRig::describe(*plan), "path 2,0; strike 0 w_gun at 4,0 zone 0 pct 100; score 25100; foe 1");
    EXPECT_EQ(rig.log, "  PreferTarget f_a: h_g\n");
    EXPECT_EQ(calls(rig, rig.object(0)), 1);
}

// A preferred target's script error ends the plan with that error, the
// grid as it was; the event call has warned about it.
TEST(AiPlanHooks, APreferredTargetsScriptErrorEndsThePlan)
{
    AiRig rig(twoHeroes("attach AiPreferFails();"));
    rig.object(0).host->forcedTargetName = "h_g";
    const std::vector<uint16_t> before(rig.battle.occupancy.begin(), rig.battle.occupancy.end());
    log::Capture capture;
    const Result<ai::AiPlanResult> plan = rig.plan(0);
    EXPECT_EQ(plan.error(), Error::ScriptFault);
    EXPECT_NE(capture.text().find("PreferTarget"), std::string::npos) << capture.text();
    EXPECT_EQ(std::vector<uint16_t>(rig.battle.occupancy.begin(), rig.battle.occupancy.end()), before);
    EXPECT_EQ(rig.log, "");
    EXPECT_EQ(calls(rig, rig.object(0)), 1);
}

TEST(AiPlanHooks, CanUseVetoesASecondaryWeapon)
{
    AsciiBattleSpec spec = twoHeroes("attach AiVetoSecond();");
    spec.weapons = {{"w_spare", "f_a", 1, 50, "secondary = 1;"}, {"w_claw", "f_a", 2, 20, ""}};
    AiRig rig(spec);
    const Result<ai::AiPlanResult> plan = rig.plan(0);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(AiRig::describe(*plan), "path 2,0; no strike; score -100; foe 1");
    EXPECT_EQ(calls(rig, rig.object(0)), 2);
}

TEST(AiPlanHooks, CanAimAndScoreTargetCallsAreCountedInTheLog)
{
    AsciiBattleSpec spec = twoHeroes("attach AiDoubleScore();");
    spec.grid = {".....", "h.a.g"};
    spec.weapons = {{"w_gun", "f_a", 1, 20, "var calls = 0; attach AiAimLow();"}};
    AiRig rig(spec);
    const Result<ai::AiPlanResult> plan = rig.plan(0);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(AiRig::describe(*plan), "path 2,1; strike 0 w_gun at 4,1 zone 0 pct 100; score 600; foe 1");
    EXPECT_EQ(rig.log, "  ScoreTarget f_a: 1 calls\n  CanAim f_a: 2 calls\n");
    EXPECT_EQ(calls(rig, rig.object(0)), 1);
    EXPECT_EQ(calls(rig, *rig.weapon("w_gun")), 2);
}

TEST(AiPlanHooks, AnAiProfileAnswerKeepsTheFirstWeaponAndIgnoresTheThreat)
{
    AsciiBattleSpec spec = twoHeroes("attach AiFirstCalm();");
    spec.grid = {"..h..", "..a.g"};
    spec.weapons = {{"w_gun", "f_a", 1, 10, ""}, {"w_claw", "f_a", 2, 90, ""}, {"w_bite", "h_h", 2, 40, ""}};
    AiRig rig(spec);
    const Result<ai::AiPlanResult> plan = rig.plan(0);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(AiRig::describe(*plan), "path 2,1; strike 0 w_gun at 4,1 zone 0 pct 100; score 150; foe 0");
    EXPECT_EQ(calls(rig, rig.object(0)), 1);
}

} // namespace
} // namespace qm
