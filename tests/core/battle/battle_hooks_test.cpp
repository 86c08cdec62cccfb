// The battle's questions to a fighter's scripts, read by the answer's value
// tag: where it stands, whether it acts again, whether it may be struck.
#include "core/block_world.h"

#include "core/battle/battle_hooks.h"
#include "core/hooks/creation_hooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

using testing::BlockWorld;

// Each component gives one kind of answer and nearly every fighter attaches one component, so a
// case names its answer by the fighter's key. AngleBroken returns a name the project never
// declares, to make the call itself fail. f_bare attaches nothing and stands for a fighter whose
// scripts have no such function. s_both attaches the consenting component before the refusing one,
// so a search that stopped at the first answer would get it wrong.
constexpr std::string_view kHookProject = R"(
component AngleText for fighter { fn StandAngle(after_move) { return " 1.5 "; } }
component AngleWord for fighter { fn StandAngle(after_move) { return "north"; } }
component AngleNil for fighter { fn StandAngle(after_move) { return nil; } }
component AngleTrue for fighter { fn StandAngle(after_move) { return true; } }
component AngleInt for fighter { fn StandAngle(after_move) { return -2; } }
component AngleFloat for fighter { fn StandAngle(after_move) { return 0.25; } }
component AngleList for fighter { fn StandAngle(after_move) { return [1, 2]; } }
component AngleBroken for fighter { fn StandAngle(after_move) { return nothing; } }
component AgainZero for fighter { fn ExtraAction() { return 0; } }
component AgainNegativeZero for fighter { fn ExtraAction() { return -0.0; } }
component AgainEmpty for fighter { fn ExtraAction() { return ""; } }
component AgainText for fighter { fn ExtraAction() { return "no"; } }
component AgainNil for fighter { fn ExtraAction() { return nil; } }
component AgainHalf for fighter { fn ExtraAction() { return 0.5; } }
component AgainList for fighter { fn ExtraAction() { return []; } }
component Dodges for fighter { fn CanBeStruck(from_tile) { return false; } }
component Open for fighter { fn CanBeStruck(from_tile) { return true; } }
fighter f_text { attach AngleText(); }
fighter f_word { attach AngleWord(); }
fighter f_nil { attach AngleNil(); }
fighter f_true { attach AngleTrue(); }
fighter f_int { attach AngleInt(); }
fighter f_float { attach AngleFloat(); }
fighter f_list { attach AngleList(); }
fighter f_broken { attach AngleBroken(); }
fighter f_bare { }
fighter a_zero { attach AgainZero(); }
fighter a_negative_zero { attach AgainNegativeZero(); }
fighter a_empty { attach AgainEmpty(); }
fighter a_text { attach AgainText(); }
fighter a_nil { attach AgainNil(); }
fighter a_half { attach AgainHalf(); }
fighter a_list { attach AgainList(); }
fighter s_dodges { attach Dodges(); }
fighter s_open { attach Open(); }
fighter s_both { attach Open(); attach Dodges(); }
)";

// Looks up an object the project made and initializes it before any hook is asked. A missing
// object is recorded as a failure together with the project's check log and comes back as null, so
// callers must check the pointer before using it.
Object* fighter(BlockWorld& world, std::string_view key)
{
    Object* object = world.made(key);
    EXPECT_NE(object, nullptr) << key << world.checkLog;
    if (object) {
        EXPECT_EQ(world::initObject(world.world, *object), Error::None) << key;
    }
    return object;
}

TEST(BattleHooks, StandAngleAnswersByTag)
{
    BlockWorld world({{"h.qms", std::string(kHookProject)}});
    // An empty angle means the fighter has no opinion, which differs from an angle of 0. Nil and a
    // missing function give the empty answer; a word or a list gives 0, true gives 1, and " 1.5 "
    // is read as 1.5.
    const struct {
        std::string_view key;
        std::optional<float> angle;
    } cases[] = {
        {"fighter f_text", 1.5f}, {"fighter f_word", 0.0f},  {"fighter f_nil", std::nullopt},
        {"fighter f_true", 1.0f}, {"fighter f_int", -2.0f},  {"fighter f_float", 0.25f},
        {"fighter f_list", 0.0f}, {"fighter f_bare", std::nullopt},
    };
    for (const auto& c : cases) {
        Object* object = fighter(world, c.key);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(core::fighterStandAngle(world.world, *object, false), c.angle) << c.key;
    }
    // The capture is in place before the broken function runs.
    log::Capture capture;
    Object* broken = fighter(world, "fighter f_broken");
    ASSERT_NE(broken, nullptr);
    // A failing script counts as no answer, the same as nil, so an error in a project does not
    // turn the fighter to angle 0.
    EXPECT_EQ(core::fighterStandAngle(world.world, *broken, true), std::nullopt);
}

TEST(BattleHooks, ExtraActionAnswersByTruth)
{
    BlockWorld world({{"h.qms", std::string(kHookProject)}});
    // This hook asks for truth, not for a number, so the same values read differently than for an
    // angle: "no" is true because it is not empty, and even an empty list is true. Both zeros, the
    // empty string, nil and a missing function are false.
    const struct {
        std::string_view key;
        bool again;
    } cases[] = {
        {"fighter a_zero", false}, {"fighter a_negative_zero", false}, {"fighter a_empty", false},
        {"fighter a_text", true},  {"fighter a_nil", false},           {"fighter a_half", true},
        {"fighter a_list", true},  {"fighter f_bare", false},
    };
    for (const auto& c : cases) {
        Object* object = fighter(world, c.key);
        ASSERT_NE(object, nullptr);
        const Result<bool> again = core::fighterExtraAction(world.world, *object);
        // This checks that the call succeeded, not what it answered; the answer is the value
        // inside, compared on the next line.
        ASSERT_TRUE(again) << c.key;
        EXPECT_EQ(*again, c.again) << c.key;
    }
}

TEST(BattleHooks, OneVetoRefusesTheStrike)
{
    BlockWorld world({{"h.qms", std::string(kHookProject)}});
    // The expected value is the reverse of what the script returns: CanBeStruck answering false
    // means the strike is refused. Without the function, nothing is refused.
    const struct {
        std::string_view key;
        bool refuses;
    } cases[] = {{"fighter s_dodges", true}, {"fighter s_open", false}, {"fighter s_both", true},
                 {"fighter f_bare", false}};
    for (const auto& c : cases) {
        Object* object = fighter(world, c.key);
        ASSERT_NE(object, nullptr);
        // The tile fills the hook's from_tile parameter, which these scripts ignore, so its
        // numbers do not affect the result.
        const Result<bool> refuses = core::fighterRefusesStrike(world.world, *object, {3, 4});
        ASSERT_TRUE(refuses) << c.key;
        // For s_both the answers are true and then false, and the single false decides.
        EXPECT_EQ(*refuses, c.refuses) << c.key;
    }
}

} // namespace
} // namespace qm
