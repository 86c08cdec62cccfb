// Whether a fighter may walk this turn: its "move_locked" read by value
// tag, and its sleep and freeze counters; having acted is not asked here.
#include "core/world_harness.h"

#include "core/battle/battle_grid.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::WorldHarness;

TEST(CanWalk, MoveLockedByTagAndStunCounters)
{
    WorldHarness harness;
    // The class declares the variable so that getVar finds a slot to overwrite in each case.
    Class* walker = harness.makeClass("walker", {{"move_locked", TypeKind::Other}});
    Object* object = harness.make("w", HostKind::Actor, walker);
    // Text is read as a number, not by whether it is empty: " 1 " locks in spite of its spaces,
    // while "no" has no number in it and leaves the fighter free. Negative zero counts as zero.
    const struct {
        const char* name;
        Value locked;
        bool walks;
    } cases[] = {
        {"int 0", Value::ofInt(0), true},
        {"int 2", Value::ofInt(2), false},
        {"float 0.5", Value::ofFloat(0.5f), false},
        {"float -0", Value::ofFloat(-0.0f), true},
        {"string \" 1 \"", Value::ofString(" 1 "), false},
        {"string \"0\"", Value::ofString("0"), true},
        {"string \"no\"", Value::ofString("no"), true},
        {"empty string", Value::ofString(""), true},
        {"true", Value::ofBool(true), false},
        {"false", Value::ofBool(false), true},
        {"nil", Value::nil(), true},
    };
    for (const auto& c : cases) {
        getVar<"move_locked">(*object)->value = c.locked;
        // A new fighter for each case keeps the sleep and freeze counters at rest, so only the
        // variable decides.
        BattleFighter fighter;
        fighter.object = object;
        fighter.acted = 1;  // not asked
        EXPECT_EQ(core::canWalk(fighter), c.walks) << c.name;
    }
    // With the lock cleared, each refusal below comes from the fighter's own fields.
    getVar<"move_locked">(*object)->value = Value::ofInt(0);
    BattleFighter fighter;
    fighter.object = object;
    fighter.sleepTurns = 1;
    EXPECT_FALSE(core::canWalk(fighter));
    fighter.sleepTurns = 0;
    fighter.freezeTurns = 2;
    EXPECT_FALSE(core::canWalk(fighter));
    // Only a counter above zero holds the fighter: 2 refuses, -3 does not.
    fighter.freezeTurns = -3;
    EXPECT_TRUE(core::canWalk(fighter));
    // The veto refuses alone, with sleep at 0 and freeze at -3.
    fighter.walkVetoed = 1;
    EXPECT_FALSE(core::canWalk(fighter));
    // A fighter without an object has no variable to read and may walk.
    BattleFighter bare;
    EXPECT_TRUE(core::canWalk(bare));
}

} // namespace
} // namespace qm
