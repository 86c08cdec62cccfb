// The `is` test against objects: roles by role bits (a component asks its
// owner), marks by the trait mask or a component declaring them, host-kind
// traits by the host trait's ancestors, abilities by native components.
#include "runtime_harness.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::ScriptHarness;

// The checker's answer for the probe's component: it declares the mark Leaves.
class LeavesChecker final : public CheckerState {
public:
    // Gives the same single trait whichever component is asked about. The span points into this
    // object, so it is valid only as long as the checker lives.
    std::span<const TraitRef> componentTraits(const ComponentDecl&) const override { return {&leaves_, 1}; }
    bool isEnumPrefix(std::string_view) const override { return false; }

private:
    TraitRef leaves_ = targets::foundationTrait("Leaves");
};

// The name becomes part of the test's name, so it must be unique in the table and made of
// characters gtest accepts there.
struct TraitRow {
    std::string_view name;
    std::string_view query;
    std::string_view expected;
};

class TraitTest : public ::testing::TestWithParam<TraitRow> {};

// Returns the printed result of the query, or the load error, so a query that fails to parse shows
// up as a text mismatch. The prepare step runs between load and run: host and probe do not exist
// earlier, and the query must see the changes.
std::string run(std::string_view query, void (*prepare)(ScriptHarness&) = nullptr)
{
    ScriptHarness harness;
    const std::string source =
        "component Probe for fighter {\n    fn run() { return " + std::string(query) + "; }\n}\n";
    if (!harness.load(source)) return harness.loadError;
    if (prepare) prepare(harness);
    return harness.run();
}

TEST_P(TraitTest, OnAPlainFighter) { EXPECT_EQ(run(GetParam().query), GetParam().expected); }

// Host kinds are not passed on from the owner: `self is Fighter` is false although the host is
// one, unlike roles, which a component takes from its owner. `as` gives the subject itself when
// the trait holds and nil otherwise. Expected texts are in printed form, hence the inner quotes
// around hero.
INSTANTIATE_TEST_SUITE_P(
    Table, TraitTest,
    ::testing::Values(TraitRow{"HostKindItself", "host is Fighter", "true"},
                      TraitRow{"HostKindAncestor", "host is Actor", "true"},
                      TraitRow{"HostKindRoot", "host is Object", "true"},
                      TraitRow{"OtherHostKind", "host is Item", "false"},
                      TraitRow{"NoRoleYet", "host is Hero", "false"},
                      TraitRow{"MarkBitClear", "host is Leaves", "false"},
                      TraitRow{"NilIsNothing", "nil is Fighter", "false"},
                      TraitRow{"NumberIsNothing", "5 is Fighter", "false"},
                      TraitRow{"ComponentHasNoHostKind", "self is Fighter", "false"},
                      TraitRow{"AsGivesTheSubject", "host.as(Actor).name", "\"hero\""},
                      TraitRow{"AsGivesNil", "host.as(Item)", "nil"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraitTestRoles, HeroAndEnemyFollowTheRoleBitsOfTheOwner)
{
    // Only the host gets role bits; the probe's answer to `self is Hero` has to come from its
    // owner.
    auto heroRole = [](ScriptHarness& harness) { harness.host->roleBits = kRoleHero; };
    EXPECT_EQ(run("[host is Hero, self is Hero, host is Enemy]", heroRole), "[true, true, false]");
    auto enemyRole = [](ScriptHarness& harness) { harness.host->roleBits = kRoleEnemy; };
    EXPECT_EQ(run("[host is Hero, self is Enemy]", enemyRole), "[false, true]");
}

TEST(TraitTestMarks, AMarkHoldsByTheMaskBit)
{
    // Set directly in the mask after loading, because attaching a component rebuilds the mask and
    // could drop a bit set by hand.
    auto markBit = [](ScriptHarness& harness) { harness.host->traitMask.set(*traits::bitOf("Leaves")); };
    EXPECT_EQ(run("[host is Leaves, host is Immobile]", markBit), "[true, false]");
}

TEST(TraitTestMarks, AClearBitStillHoldsThroughADeclaringComponent)
{
    // The mask bit stays clear here, so the answer can come only from the checker's list for the
    // probe's component. Monitor is not in that list and stays false.
    auto declared = [](ScriptHarness& harness) { harness.runtime.checker = std::make_unique<LeavesChecker>(); };
    EXPECT_EQ(run("[host is Leaves, self is Leaves, host is Monitor]", declared), "[true, true, false]");
}

TEST(TraitTestMarks, AComponentServesOnlyItsRoles)
{
    // The component declares the mark but is filtered to enemies while the host is a hero, so
    // `is`, `get` and `all` must all pass over it: false, nil and an empty list.
    auto enemyOnly = [](ScriptHarness& harness) {
        harness.runtime.checker = std::make_unique<LeavesChecker>();
        harness.probe->roleFilter = kRoleEnemy;
        harness.host->roleBits = kRoleHero;
    };
    EXPECT_EQ(run("[host is Leaves, host.get(Leaves), host.all(Leaves)]", enemyOnly), "[false, nil, []]");
    // Differs from the case above only in the host's role, which shows that the role filter alone
    // decides.
    auto served = [](ScriptHarness& harness) {
        harness.runtime.checker = std::make_unique<LeavesChecker>();
        harness.probe->roleFilter = kRoleEnemy;
        harness.host->roleBits = kRoleEnemy;
    };
    EXPECT_EQ(run("[host is Leaves, host.get(Leaves), host.all(Leaves)]", served), "[true, @probe, [@probe]]");
}

TEST(TraitTestAbilities, AnAbilityHoldsThroughItsNativeComponent)
{
    auto withAbility = [](ScriptHarness& harness) {
        Class* cls = *harness.runtime.makeClass("GoesFirst", nullptr);
        // Picked by position: entry 1 has to be GoesFirst, so reordering the abilities table
        // breaks this test.
        cls->nativeComponent = &traits::abilities()[1];
        // The class mask must be filled before attach, which gathers the host's mask from the
        // attached classes.
        cls->traitMask = traits::abilities()[1].mask;
        Object* component = *Object::make(harness.runtime.worldArena(), "GoesFirst", cls);
        (void)harness.host->attach(harness.runtime.worldArena(), *component);
    };
    EXPECT_EQ(run("[host is GoesFirst, host is DoubleTurn]", withAbility), "[true, false]");
}

TEST(TraitTestAbilities, AttachingRebuildsTheMaskFromClassesAndMethods)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load("component Probe for fighter { fn CanPush() { return false; } fn helper() {} }"));
    TraitMask expected;
    expected.set(*traits::bitOf("CanPush"));
    // load() has already attached the probe, so the mask is built by now: the method named CanPush
    // sets its bit, while helper adds nothing.
    EXPECT_EQ(harness.host->traitMask, expected);

    Class* cls = *harness.runtime.makeClass("Pairs", nullptr);
    // Also by position: the last check needs entry 9 to carry exactly the DoubleStrike bit.
    cls->traitMask = traits::abilities()[9].mask;
    Object* pairs = *Object::make(harness.runtime.worldArena(), "Pairs", cls);
    // Set before attach, since the rebuild done there already applies the filter.
    pairs->roleFilter = kRoleEnemy;
    ASSERT_TRUE(harness.host->attach(harness.runtime.worldArena(), *pairs));
    EXPECT_EQ(harness.host->traitMask, expected);  // filtered out: the host is no enemy
    harness.host->roleBits = kRoleEnemy;
    // Changing the role bits does not update the mask by itself; whoever changes a role has to
    // rebuild it before filtered components count.
    harness.host->rebuildTraitMask();
    expected.set(*traits::bitOf("DoubleStrike"));
    EXPECT_EQ(harness.host->traitMask, expected);
}

TEST(TraitTestInheritance, InheritsNameWalksTheSupertraits)
{
    EXPECT_TRUE(traits::inheritsName(*traits::findTrait("Weapon"), "Object"));
    EXPECT_TRUE(traits::inheritsName(*traits::findTrait("Battle"), "Level"));
    // Not every trait descends from Object, so a test against Object does not hold for all of
    // them.
    EXPECT_FALSE(traits::inheritsName(*traits::findTrait("Path"), "Object"));
    EXPECT_FALSE(traits::inheritsName(*traits::findTrait("Game"), "Object"));
    EXPECT_TRUE(traits::inheritsName(*traits::findTrait("Hero"), "Actor"));
}

} // namespace
} // namespace qm
