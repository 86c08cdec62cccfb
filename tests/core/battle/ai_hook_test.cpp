// The AiProfile hook of an enemy's components over the rules' profile: an
// answered record lays its fields over the profile and scoring, a script
// error leaves the rules' profile, and a fighter that is no enemy is never
// asked.
#include "../../script/runtime/runtime_harness.h"

#include "core/battle/ai_profile.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/object.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::ScriptHarness;

// Runs two small script components through the profile hook and checks which fields of the plan
// they change. Plan answers with a record and Broken ends in a script error; both add to "calls"
// first, so a test can tell a hook that ran from one that was skipped. Enemy loads the script,
// then makes the fighter, and attaches the component last.
constexpr std::string_view kComponents =
    "struct Answer { any keep = nil; any threat = nil; any scoring = nil; }\n"
    "component Plan for fighter { fn AiProfile() { calls += 1; return Answer(keep: \"first\", threat: false); } }\n"
    "component Broken for fighter { fn AiProfile() { calls += 1; return nothing; } }\n";

struct Enemy {
    explicit Enemy(std::string_view component)
    {
        EXPECT_TRUE(harness.load(kComponents)) << harness.loadError;
        // The call to Answer gets its target by hand. This relies on the script's layout: Answer
        // is the first declaration, and the return is the second statement of Plan's function.
        // Reordering either breaks it.
        const HostDecl* answer = harness.module->decls[0].hosts[0];
        *harness.component("Plan")->fns[0]->body[1].returnStmt.value->call.target = targets::record(answer);
        fighter = harness.addObject("soldier");
        fighter->roleBits = kRoleEnemy;
        // Must exist before a hook runs, because the components add to it.
        harness.setVar(*fighter, "calls", Value::ofInt(0));
        EXPECT_NE(harness.attachComponent(*fighter, component), nullptr);
    }

    int32_t calls() const { return fighter->varById(*names::intern("calls"))->value.asInt(); }

    ScriptHarness harness;
    Object* fighter = nullptr;
    rules::RulesState rules;
};

TEST(AiProfileHook, AnAnswerOverridesTheRowsForAnEnemy)
{
    Enemy enemy("Plan");
    const ai::PlanProfile plan =
        ai::applyProfileHook(enemy.harness.runtime, enemy.rules, *enemy.fighter, {0, "", {}}, 1, {});
    EXPECT_EQ(enemy.calls(), 1);
    EXPECT_EQ(plan.scoring.keep, 2);  // first
    EXPECT_TRUE(plan.profile.threat.given);
    EXPECT_FALSE(plan.profile.threat.value);
    // "scoring" was nil in the answer, so the name from the row of class 0 stays.
    EXPECT_EQ(plan.scoring.eval, "generic");
}

TEST(AiProfileHook, ANonEnemyIsNeverAsked)
{
    // The fighter has the enemy role and a working component, yet the 0 passed below keeps the
    // hook from running.
    Enemy enemy("Plan");
    const ai::PlanProfile plan =
        ai::applyProfileHook(enemy.harness.runtime, enemy.rules, *enemy.fighter, {7, "", {}}, 0, {});
    EXPECT_EQ(enemy.calls(), 0);
    // The fighter's own class 7 is not used either: a non-enemy gets the row of class 0.
    EXPECT_EQ(plan.profile.battleClass, 0);
    EXPECT_TRUE(plan.profile.threat.value);
}

TEST(AiProfileHook, AScriptErrorLeavesTheRulesProfile)
{
    Enemy enemy("Broken");
    log::Capture capture;
    const ai::PlanProfile plan =
        ai::applyProfileHook(enemy.harness.runtime, enemy.rules, *enemy.fighter, {7, "", {}}, 1, {});
    // The count shows that the component did start and failed afterwards, at its return.
    EXPECT_EQ(enemy.calls(), 1);
    EXPECT_EQ(plan.profile.battleClass, 7);
    EXPECT_EQ(plan.scoring.eval, "monster_3");
    EXPECT_EQ(plan.scoring.keep, 0);
}

} // namespace
} // namespace qm
