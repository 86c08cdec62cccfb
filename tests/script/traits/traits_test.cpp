/*
 * Checks the traits table that is built from the foundation text: the order of its bits, its
 * counts, the lookups by name and the ability masks. Those tests read one shared table through
 * traits::table(), so they must leave it unchanged. The tests of refused text instead build a
 * table of their own in a local arena and look at the error that comes back. A change to the
 * foundation's declarations usually means changing the expected names and numbers here as well.
 */
#include "script/traits/foundation.h"
#include "script/front/parser.h"
#include "script/traits/traits.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

namespace qm {
namespace {

// The index in this list is the bit's number: OnTurnStart stands at index 11, the bit that a later
// test expects for it. A name inserted in the middle shifts the bits of those behind it. A name
// stands here once, however many traits declare it.
const std::vector<std::string_view> kExpectedBitNames = {
    "OnCreate", "OnCamera", "OnRestore", "OnStart", "OnUpdate", "OnShown", "OnEnter", "OnAfterBattle", "Placement",
    "OnEnemiesAppear", "OnEnemyTurnOver", "OnTurnStart", "OnTurnEnd", "OnTick", "OnAttack", "OnResist", "OnDamage",
    "OnVar", "Outcome", "OnBattleEnd", "OnItemUse", "OnLevelEnter", "Accepts", "OnAction", "OnExit", "OnCode",
    "OnUseItem", "OnFirstOpen", "OnLeave", "OnClassInit", "CanTake", "OnTaken", "CanGive", "OnUse", "CanAim",
    "HitChance", "BaseDamage", "RechargeTurns", "OnFired", "CanRender", "OnNode", "OnActorReady", "OnSpawn", "OnHit",
    "OnStrike", "OnDeath", "OnAllyDeath", "CanWalk", "CanBeStruck", "CanDie", "OnRoleGained", "OnRoleLost",
    "WalkRange", "TurnPriority", "ExtraAction", "StandAngle", "OnMoveEnd", "CanUse", "CanPush", "OnDodge",
    "ChanceToBeHit", "GuardDamage", "Armor", "OnDamageDealt", "CanSelect", "ExperienceGain", "OnLevelUp",
    "OnSkillUp", "CounterChance", "CanCarry", "OnPickUp", "PreferTarget", "ScoreTarget", "AiProfile", "ScoreTile",
    "KillReward", "Monitor", "NoKillCredit", "Immobile", "StartsUnseen", "Leaves", "NoHands", "DoubleStrike",
};

TEST(TraitsTable, BitNamesFollowTheFoundationInExactOrder)
{
    const TraitsTable& table = traits::table();
    ASSERT_TRUE(table.built);
    // Copied into a vector of the same type as the expected list, so that one comparison covers
    // length, order and spelling.
    std::vector<std::string_view> names(table.bitNames.begin(), table.bitNames.end());
    EXPECT_EQ(names, kExpectedBitNames);
}

TEST(TraitsTable, CountsTraitsKindsAndMethods)
{
    const TraitsTable& table = traits::table();
    // Indexed by the numeric value of TraitKind, so there must be a slot for each of its values.
    int kinds[3] = {0, 0, 0};
    int methods = 0;
    int natives = 0;
    std::vector<std::string> notLive;
    for (const Trait& trait : table.traits) {
        ++kinds[static_cast<int>(trait.kind)];
        for (const TraitMethod& method : trait.methods) {
            ++methods;
            if (method.native) ++natives;
            // Collected by full name instead of counted, so that a failure says which method lost
            // or gained its live mark.
            if (!method.live && !method.native) notLive.push_back(std::string(trait.name) + "." + std::string(method.name));
            // Having a bit and being native exclude each other, and a method is one or the other.
            EXPECT_EQ(method.hasBit, !method.native) << method.name;
            // A chain method needs at least one parameter; a foundation that breaks this is
            // refused with BadCombine, as the ChainWithoutParameters case shows.
            if (method.combine == CombineMode::Chain) {
                EXPECT_GT(method.parameterCount(), 0u) << method.name;
            }
        }
    }
    // The three kinds add up to this total: 13 + 2 + 7 = 22.
    EXPECT_EQ(table.traits.size(), 22u);
    EXPECT_EQ(kinds[0], 13);
    EXPECT_EQ(kinds[1], 2);
    EXPECT_EQ(kinds[2], 7);
    // Counts declarations, natives included. The 98 that are not native outnumber the bit names,
    // because traits that declare the same method name share its bit.
    EXPECT_EQ(methods, 105);
    EXPECT_EQ(natives, 7);
    EXPECT_EQ(notLive, std::vector<std::string>{"Fighter.OnResist"});
    EXPECT_EQ(table.liveFighterMethods.size(), 26u);
    EXPECT_EQ(table.liveGameMethods.size(), 7u);
}

// The lookup key is the trait's name, a dot and the method's name, matched with case. It answers
// for the trait that declares the method, not for others that might inherit it.
TEST(TraitsTable, MethodLookupsAnswerByExactTraitAndMethodName)
{
    const TraitMethod* canPush = traits::findMethod("Fighter.CanPush");
    ASSERT_NE(canPush, nullptr);
    EXPECT_EQ(canPush->parameterText, "");
    EXPECT_EQ(canPush->combine, CombineMode::Veto);
    EXPECT_EQ(canPush->parameterCount(), 0u);
    EXPECT_EQ(traits::findMethod("Hero.OnTurnStart"), nullptr);  // declared on Fighter
    // A trait name in the wrong case finds nothing, and neither does a trait name without a
    // method.
    EXPECT_EQ(traits::findMethod("fighter.CanPush"), nullptr);
    EXPECT_EQ(traits::findMethod("Fighter"), nullptr);

    const TraitMethod* damage = traits::findMethod("Game.OnDamage");
    ASSERT_NE(damage, nullptr);
    // The parameter list is kept as text, and the count comes out as the number of names in it:
    // four here, with one meaning for each.
    EXPECT_EQ(damage->parameterText, "attacker, target, weapon, amount");
    EXPECT_EQ(damage->parameterCount(), 4u);
    EXPECT_EQ(damage->combine, CombineMode::Chain);
    EXPECT_EQ(damage->meanings.size(), 4u);
    EXPECT_TRUE(damage->live);
    EXPECT_TRUE(damage->hasDefault);

    const TraitMethod* placement = traits::findMethod("Level.Placement");
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(placement->combine, CombineMode::First);
    // The parsed function stays reachable from the table, here with a body of a single statement.
    ASSERT_NE(placement->function, nullptr);
    EXPECT_EQ(placement->function->body.size(), 1u);

    // The combine mode belongs to the method, not to its trait: Game.OnItemUse is Handled while
    // Game.OnDamage above is Chain.
    EXPECT_EQ(traits::findMethod("Fighter.TurnPriority")->combine, CombineMode::Sum);
    EXPECT_EQ(traits::findMethod("Game.OnItemUse")->combine, CombineMode::Handled);
    EXPECT_EQ(traits::findMethod("Object.OnCreate")->combine, CombineMode::All);
}

// A bit stands for a method name, not for a trait and method together, so the three declarations
// of OnTurnStart must answer with the same number.
TEST(TraitsTable, SharedMethodNamesShareOneBit)
{
    const uint64_t bit = traits::findMethod("Fighter.OnTurnStart")->bit;
    EXPECT_EQ(bit, 11u);
    EXPECT_EQ(traits::findMethod("Battle.OnTurnStart")->bit, bit);
    EXPECT_EQ(traits::findMethod("Game.OnTurnStart")->bit, bit);

    // A native method can be found like the others but has no bit, so asking for the bit of its
    // name gives nullopt and not some number.
    const TraitMethod* inventory = traits::findMethod("Hero.inventory");
    ASSERT_NE(inventory, nullptr);
    EXPECT_TRUE(inventory->native);
    EXPECT_FALSE(inventory->hasBit);
    EXPECT_EQ(traits::findMethod("Hero.CanSelect")->bit, *traits::bitOf("CanSelect"));
    EXPECT_EQ(traits::bitOf("inventory"), std::nullopt);
}

// A trait with a host kind can be found by that word as well as by its name; the two lookups must
// lead to the same entry, which is why pointers are compared.
TEST(TraitsTable, TraitsKeepHostKindsAndSupertraits)
{
    const Trait* weapon = traits::findTrait("Weapon");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->hostKind, "weapon");
    ASSERT_EQ(weapon->supertraits.size(), 1u);
    EXPECT_EQ(weapon->supertraits[0], "Item");
    const Trait* hero = traits::findTrait("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->kind, TraitKind::Role);
    EXPECT_EQ(hero->hostKind, "");
    EXPECT_FALSE(weapon->doc.text.empty());
    EXPECT_FALSE(hero->doc.text.empty());
    EXPECT_EQ(traits::findTrait("Leaves")->kind, TraitKind::Mark);
    EXPECT_EQ(traits::findHostKind("active_anim"), traits::findTrait("ActiveAnim"));
    EXPECT_EQ(traits::findHostKind("obstacle"), traits::findTrait("Obstacle"));
    // Traits such as Hero have an empty host kind, so a plain text comparison would return one of
    // them here. The empty word must find nothing.
    EXPECT_EQ(traits::findHostKind(""), nullptr);
    // Trait names are not host kinds, although "Obstacle" and "obstacle" differ in the first
    // letter alone.
    EXPECT_EQ(traits::findHostKind("Fighter"), nullptr);
}

TEST(TraitsTable, AbilityMasksHoldTheBitsOfTheirNames)
{
    const auto abilities = traits::abilities();
    struct Row {
        std::string_view name;
        std::vector<std::string_view> bits;
    };
    // The row's index is the ability's kind number, so the rows must stay in the order of the
    // kinds and there must be one for each kind below kAbilityCount.
    const Row rows[] = {
        {"DoubleTurn", {"ExtraAction"}},  {"GoesFirst", {"TurnPriority"}},     {"Immobile", {"Immobile"}},
        {"Stand", {"StandAngle"}},        {"Guard", {"GuardDamage"}},          {"OpenFrom", {"CanBeStruck", "OnDodge"}},
        {"Arms", {"CanUse", "OnMoveEnd"}}, {"Monitor", {"Monitor"}},           {"NoKillCredit", {"NoKillCredit"}},
        {"Pairs", {"DoubleStrike"}},      {"Heals", {"OnDamageDealt"}},        {"Avenger", {"OnDeath"}},
        {"Invisible", {"StartsUnseen"}},  {"Leaves", {"Leaves"}},              {"NoPush", {"CanPush"}},
        {"NoHands", {"NoHands"}},         {"BattleOnly", {"CanSelect"}},
    };
    for (uint8_t kind = 0; kind < traits::kAbilityCount; ++kind) {
        const Ability& ability = abilities[kind];
        EXPECT_EQ(ability.name, rows[kind].name);
        EXPECT_EQ(ability.kind, kind);
        // The expected mask is put together from names through bitOf, so it stays right when bits
        // move. For OpenFrom it gets two bits, those of CanBeStruck and OnDodge; a mask with one
        // more or one fewer does not compare equal.
        TraitMask expected;
        for (std::string_view bit : rows[kind].bits) expected.set(*traits::bitOf(bit));
        EXPECT_EQ(ability.mask, expected) << ability.name;
    }
}

TEST(TraitsTable, LoadingAgainChangesNothing)
{
    const TraitsTable& first = traits::table();
    // The address of the trait array is the evidence: a second load that built the table anew
    // would probably move it, and Trait pointers handed out earlier depend on it staying put.
    const Trait* traitsBefore = first.traits.data();
    traits::load();
    EXPECT_EQ(traits::table().traits.data(), traitsBefore);
}

// The long text has to extend the short one without altering it, so the common part is compared
// character by character before the whole is parsed.
TEST(TraitsTable, LongTextBeginsWithTheShortOneAndParses)
{
    const std::string_view shortText = foundation::shortText();
    const std::string_view longText = foundation::longText();
    ASSERT_GT(longText.size(), shortText.size());
    EXPECT_EQ(longText.substr(0, shortText.size()), shortText);

    // Declared before the parsed module, which is allocated from it and must not be used after it
    // is gone.
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    ParseOptions options;
    options.foundation = true;
    Result<Module*> module = parseModule(arena, longText, foundation::kSourceName, diagnostic, options);
    ASSERT_TRUE(module) << diagnostic.line << ": " << diagnostic.message;
    // The first declaration holds everything counted below. Its 22 traits match the size that the
    // shared table has in the counting test.
    const Decl& top = (*module)->decls[0];
    EXPECT_EQ(top.traits.size(), 22u);
    EXPECT_EQ(top.enums.size(), 9u);
    EXPECT_EQ(top.hosts.size(), 7u);
}

// One foundation text that must be refused, with the error expected for it. The name becomes part
// of the test's name, so it may hold letters, digits and underscores alone.
struct BadFoundation {
    std::string_view name;
    std::string_view text;
    Error error;
};

class TraitsTableRefuses : public ::testing::TestWithParam<BadFoundation> {};

TEST_P(TraitsTableRefuses, AFoundationThatDoesNotFit)
{
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    TraitsTable table;
    const Status built = traits::buildTable(arena, GetParam().text, table, diagnostic);
    EXPECT_EQ(built.error(), GetParam().error);
    // A refused text must leave the table marked as not built, so that its state shows the failure
    // as well as the returned status.
    EXPECT_FALSE(table.built);
}

// The first and last texts fail in the parser: combine words are lower case, and a trait cannot
// declare a var. The middle one is good syntax but breaks the rule that chain needs a parameter,
// hence the different error.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraitsTableRefuses,
    ::testing::Values(
        BadFoundation{"CapitalCombineWord", "trait T for object { live Veto fn A() {} }", Error::ParseError},
        BadFoundation{"ChainWithoutParameters", "trait T for object { live chain fn A() {} }", Error::BadCombine},
        BadFoundation{"Unparsable", "trait T for object { var x; }", Error::ParseError}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes 257 distinct names, M0 to M256, in one otherwise valid trait. They must be distinct, since
// repeated names would share a bit and use up nothing. If the number of bits grows, the loop has
// to make more names.
TEST(TraitsTable, ManyMethodNamesOverflowTheBits)
{
    std::string text = "trait T for object {";
    for (int i = 0; i < 257; ++i) text += " fn M" + std::to_string(i) + "() {}";
    text += " }";
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    TraitsTable table;
    EXPECT_EQ(traits::buildTable(arena, text, table, diagnostic).error(), Error::TooManyNames);
}

// EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
// pattern is matched against what the child writes to stderr, and the exit code must be
// EXIT_FAILURE.
TEST(TraitsTableDeathTest, FailLoadStopsTheProgramWithTheErrorName)
{
    EXPECT_EXIT(traits::failLoad(Error::BadCombine), ::testing::ExitedWithCode(EXIT_FAILURE),
                "foundation/traits.qms: BadCombine");
}

} // namespace
} // namespace qm
