// The rule rows of fighter objects: the attack row of a fighter and its
// weapon by their rule keys, and the AI profile read from a fighter's
// variables.
#include "core/world_harness.h"

#include "../../rules/rules_harness.h"

#include "core/catalogue/catalogue.h"
#include "core/battle/fighter_rows.h"
#include "core/objects/object_vars.h"
#include "rules/lookups/lookups.h"
#include "script/runtime/hook_families.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Parses rule calls from text into a row store, publishes the store's lookup tables to the
// harness's rules, then asks the engine for the attack row or AI profile of actors made on the
// spot. A test calls publish() before its lookups, since that fills the tables and switches the
// project rules on. fighter() then makes an actor whose name, class and variables supply the keys
// to match. A separate test at the end uses none of this fixture and installs a catalogue straight
// into a rules state.
class FighterRows : public ::testing::Test {
protected:
    // A failed ASSERT in here returns from publish() alone; the calling test still runs on, with
    // no tables published.
    void publish(std::string_view source)
    {
        calls_ = std::make_unique<testing::RowCalls>(std::string(source) + ";");
        store_ = std::make_unique<rows::RowStore>(calls_->arena);
        for (const CallExpr* call : calls_->calls) {
            rows::ReadContext context{calls_->arena};
            ASSERT_TRUE(store_->addLookupRow(*call, context).ok()) << call->name;
        }
        harness.rules.setProjectRules(true);
        ASSERT_TRUE(harness.rules.publishLookup(store_->lookupTables()).ok());
    }

    Object* fighter(std::string_view name, int32_t battleClass, std::string_view ai = {})
    {
        // The class has to declare "battle_class" and "ai", because both are written below and the
        // result of getVar is dereferenced unchecked.
        Class* cls = harness.makeClass("soldier", {{"battle_class", TypeKind::Int}, {"ai", TypeKind::String},
                                                   {"classic_id", TypeKind::Int}});
        Object* object = harness.make(name, HostKind::Actor, cls);
        (void)setVarInt<"battle_class">(*object, battleClass);
        getVar<"ai">(*object)->value = Value::ofString(ai);
        return object;
    }

    testing::WorldHarness harness;

private:
    std::unique_ptr<testing::RowCalls> calls_;
    // Built on the arena inside calls_, so it is declared after it and destroyed before it.
    std::unique_ptr<rows::RowStore> store_;
};

TEST_F(FighterRows, AttackRowByTheRuleKeys)
{
    publish(R"(
        MonsterAttack(fighter = "soldier", anim = "general", hit_delay = 1);
        MonsterAttack(fighter = "soldier", weapon = "rifle", anim = "rifle", hit_delay = 1);
        MonsterAttack(fighter = "bob", weapon = "rifle", anim = "bob", hit_delay = 1);
    )");
    // The rows say "rifle", which is the weapon's class; its object name, "gun1", appears in no
    // row.
    Object* weapon = harness.make("gun1", HostKind::Item, harness.makeClass("rifle"));
    const auto anim = [&](Object* fighter) {
        const rows::MonsterAttackRow* row = core::attackRow(harness.world, *fighter, *weapon);
        return row == nullptr ? std::string("none") : std::string(row->anim);
    };
    // Tom fits both soldier rows by class; the one that also names the weapon wins over "general",
    // although it comes later.
    EXPECT_EQ(anim(fighter("tom", 3)), "rifle");
    // Bob is a soldier too, so all three rows fit him, and the row with his own name wins.
    EXPECT_EQ(anim(fighter("bob", 3)), "bob");
    EXPECT_EQ(anim(fighter("bob", ai::kGenericClass)), "none");  // generic fighters have none
    harness.rules.setProjectRules(false);
    EXPECT_EQ(anim(fighter("bob", 3)), "none");  // nor without the engine's rules
}

TEST_F(FighterRows, ProfileFromTheFightersVariables)
{
    publish(R"(
        AiProfile(class = 9, generic_ai = "focused", scoring = "focus");
        AiProfile(class = 0, scoring = "plain");
        AiProfile(fighter = "bob", lock = 5);
    )");
    // The key "FOCUSED" finds the row written as "focused", so case is ignored.
    EXPECT_EQ(ai::chooseProfile(harness.world, *fighter("tom", 100, "FOCUSED"), true, {}).scoring, "focus");
    // No row has "stationary", so the class 0 row answers.
    EXPECT_EQ(ai::chooseProfile(harness.world, *fighter("tom", 100, "stationary"), true, {}).scoring, "plain");
    EXPECT_EQ(ai::chooseProfile(harness.world, *fighter("bob", 3), true, {}).lock.value, 5);
    EXPECT_EQ(ai::chooseProfile(harness.world, *fighter("bob", 3), false, {}).lock.value, 100);  // no key of its own
    // This bob has the class of the first row, yet the lock is 5, a value set by the row with his
    // name.
    const ai::PlanProfile plan = ai::applyProfileHook(harness.world, *fighter("bob", 9), 1, {});
    EXPECT_EQ(plan.profile.lock.value, 5);
    EXPECT_EQ(plan.scoring.eval, "generic");  // no scoring row named "focus": the built-in generic row
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(CatalogueLookups, AnInstalledTableIsWhatTheLookupsResolve)
{
    using Kind = rules::EntityEntry::Kind;
    rules::RulesState rules;
    core::Catalogue catalogue;
    const rules::EntityEntry entries[] = {
        {"soldier", "bob", 1, Kind::Fighter}, {"gun", "", 2, Kind::Weapon}, {"door", "", 3, Kind::None}};
    ASSERT_TRUE(catalogue.install(entries, rules).ok());
    // The addresses are equal, so the rules refer to the caller's catalogue and not to a copy; it
    // must stay alive while they use it.
    EXPECT_EQ(&rules.catalogue(), &catalogue);
    // The door has Kind::None and adds no lookup, so three entries count as two.
    EXPECT_EQ(rules::lookupCounts(rules).lookups, 2u);  // one per entity of kinds 0 to 3
}

} // namespace
} // namespace qm
