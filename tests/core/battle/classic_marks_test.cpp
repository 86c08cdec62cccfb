// The classic marks a fighter's Abilities row attaches: which row wins,
// which marks in which order, their trait bits and parameters, and the calls
// of a fighter's functions by name.
#include "core/battle_scene.h"

#include "core/battle/abilities_row.h"
#include "core/battle/battle_class.h"
#include "core/objects/call_by_name.h"
#include "core/battle/classic_marks.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/runtime_harness.h"
#include "script/traits/traits.h"

#include "fixtures/refusing_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory_resource>
#include <new>
#include <vector>
#include <array>
#include <string>

namespace qm {
namespace {

using core::ClassicMark;
using testing::BattleScene;

// The fighter's components and their variables: "Stand(angle=3.14, after_move=true) OpenFrom(...)".
std::string marksOf(const Object& fighter)
{
    // Components appear in the order they were attached and variables in the order they are
    // stored, so a comparison with this text checks order as well as content. A component without
    // variables is its bare name, with no brackets.
    std::string out;
    for (const Object* component : fighter.components) {
        if (!out.empty()) out += ' ';
        out += component->name;
        if (component->variables.entries().empty()) continue;
        out += '(';
        bool first = true;
        for (const auto& entry : component->variables.entries()) {
            if (!first) out += ", ";
            first = false;
            out += std::string(names::table().text(entry.id)) + "=" + BattleScene::printed(entry.value.value);
        }
        out += ')';
    }
    return out;
}

// Sets no name, class or id, so the row can be found only by the battle class number.
rows::AbilitiesRow classRow(int32_t battleClass)
{
    rows::AbilitiesRow row;
    row.battleClass = battleClass;
    return row;
}

TEST(ClassicMarks, TheArmedClassStandsOpensFromOneTileAndFightsWithTwoArms)
{
    BattleScene scene;  // the built-in rows
    // No rows are published and no classic id is set, so the number 18 alone picks the row.
    Object* boss = scene.actor("boss", {{"battle_class", Value::ofInt(18)}});
    ASSERT_TRUE(core::attachClassicMarks(scene.world, *boss));
    EXPECT_EQ(marksOf(*boss), "Stand(angle=3.14, after_move=true) "
                              "OpenFrom(right=0, ahead=1, dodge=\"unik\") "
                              "Arms(left_right=-1, left_ahead=1, right_right=1, right_ahead=1, blocked=\"atakB\")");
    // The mask is compared as a whole, so a bit too many fails just like a missing one. The five
    // bits are those of the three marks together.
    TraitMask expected;
    for (std::string_view bit : {"StandAngle", "CanBeStruck", "OnDodge", "CanUse", "OnMoveEnd"})
        expected.set(*traits::bitOf(bit));
    EXPECT_EQ(boss->traitMask, expected);
    // Each mark belongs to the fighter as its owner, has no host, and has a class of its own name
    // without a parent.
    for (const Object* component : boss->components) {
        EXPECT_EQ(component->owner, boss);
        EXPECT_EQ(component->host, nullptr);
        EXPECT_EQ(component->cls->parent, nullptr);
        EXPECT_EQ(component->cls->name, component->name);
    }

    // A second attach adds nothing; a second fighter shares the classes.
    ASSERT_TRUE(core::attachClassicMarks(scene.world, *boss));
    EXPECT_EQ(boss->components.size(), 3u);
    Object* twin = scene.actor("twin", {{"battle_class", Value::ofInt(18)}});
    ASSERT_TRUE(core::attachClassicMarks(scene.world, *twin));
    // Comparing pointers shows that a mark's class is made once per world. The components are
    // separate objects, but their class is shared.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(twin->components[i]->cls, boss->components[i]->cls);
}

TEST(ClassicMarks, TheBuiltInRowsServeWhileNoRulesAreCurrent)
{
    struct Case {
        int32_t battleClass;
        int32_t classicId;
        bool publishEmpty;
        std::string_view marks;
    };
    // Ids 119 and 120 come with battle class 2, whose own row gives NoKillCredit. That mark is
    // missing from their results, so the row found by id replaces the class row and the two are
    // not merged.
    const Case cases[] = {
        {2, 0, false, "NoKillCredit"},
        {5, 0, false, "Monitor NoKillCredit"},
        {7, 0, false, "GoesFirst(level_mode=2)"},
        {12, 0, false, "DoubleTurn"},
        {13, 0, false, "Stand(angle=-1.57, after_move=true) Guard(div=10, min=4, cone=2.2383847)"},
        {17, 0, false, "Pairs(pairs=[[1077, 1078], [1077, 1079], [1078, 1079]])"},
        {1, 0, false, ""},
        {2, 119, false, "NoPush NoHands BattleOnly"},
        {2, 120, false, "Invisible"},
        // Current rules without Abilities rows: the default row.
        {2, 119, true, ""},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        // Publishing even an empty list makes the rules current, which is enough to stop the
        // built-in rows from serving.
        if (c.publishEmpty) scene.publishAbilities({});
        Object* fighter = scene.actor("grunt", {{"battle_class", Value::ofInt(c.battleClass)},
                                                {"classic_id", Value::ofInt(c.classicId)}});
        ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
        EXPECT_EQ(marksOf(*fighter), c.marks) << c.battleClass << ' ' << c.classicId;
    }

    // Under the engine's own rules a built-in row is a classic fall-back.
    BattleScene scene;
    scene.harness.rules.setProjectRules(true);
    Object* fighter = scene.actor("grunt", {{"battle_class", Value::ofInt(2)}});
    fighter->cls->ruleName = "grunt";  // its base name known, so only the row searches count
    // The count is taken after the setup, so only what attaching adds is measured.
    const uint32_t before = scene.harness.rules.classicFallbacks();
    ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
    EXPECT_EQ(marksOf(*fighter), "NoKillCredit");
    EXPECT_EQ(scene.harness.rules.classicFallbacks(), before + 2);  // by key, then by battle class
}

TEST(ClassicMarks, EachRowFieldAttachesItsMarkWithItsParameters)
{
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing; each changes a
        // fresh row in place.
        void (*set)(rows::AbilitiesRow&);
        std::string_view marks;
    };
    // The attached order is fixed and does not follow the assignments: invisible, leaves and
    // immobile come out as Immobile, Invisible, Leaves. An untouched row attaches nothing. The
    // kill credit is the one flag that gives its mark when it is false.
    const Case cases[] = {
        {[](rows::AbilitiesRow&) {}, ""},
        {[](rows::AbilitiesRow& r) { r.killCredit = false; }, "NoKillCredit"},
        {[](rows::AbilitiesRow& r) { r.doubleTurn = r.monitor = true; }, "DoubleTurn Monitor"},
        {[](rows::AbilitiesRow& r) { r.firstInMode = 2; }, "GoesFirst(level_mode=2)"},
        {[](rows::AbilitiesRow& r) { r.guard = rows::GuardSpec{10, 4, 2.2383847f}; },
         "Guard(div=10, min=4, cone=2.2383847)"},
        {[](rows::AbilitiesRow& r) { r.heals = "patient"; }, "Heals(who=\"patient\")"},
        {[](rows::AbilitiesRow& r) { r.avenger = "brother"; }, "Avenger(avenger=\"brother\")"},
        {[](rows::AbilitiesRow& r) { r.noPush = r.noHands = r.battleOnly = true; }, "NoPush NoHands BattleOnly"},
        {[](rows::AbilitiesRow& r) { r.invisible = r.leaves = r.immobile = true; }, "Immobile Invisible Leaves"},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        rows::AbilitiesRow row = classRow(5);
        // The row must be changed before it is published. Row and fighter share battle class 5, so
        // the row is found in every case.
        c.set(row);
        scene.publishAbilities({row});
        Object* fighter = scene.actor("grunt", {{"battle_class", Value::ofInt(5)}});
        ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
        EXPECT_EQ(marksOf(*fighter), c.marks);
    }
}

TEST(ClassicMarks, PairsNameTheirWeaponsByCatalogueId)
{
    class Catalogue final : public rules::CatalogueView {
    public:
        // Hands out a view of the member array, which is valid only as long as this object lives.
        std::span<const rules::EntityEntry> entries() const override { return entries_; }

    private:
        std::array<rules::EntityEntry, 1> entries_{{{"Claw", "", 1077, rules::EntityEntry::Kind::Weapon}}};
    };
    // Declared outside the loop so that it outlives every scene whose rules refer to it.
    const Catalogue catalogue;
    for (const bool withCatalogue : {true, false}) {
        BattleScene scene;
        if (withCatalogue) scene.harness.rules.setCatalogue(catalogue);
        // An id of 0 means the weapon is given by name instead. The names lie flat, two per pair:
        // "claw" fills the first half of pair 0 and "horn" the second half of pair 1.
        const std::array<rows::WeaponPair, 2> pairs{{{0, 1078}, {1077, 0}}};
        const std::array<std::string_view, 4> names{"claw", "", "", "horn"};
        rows::AbilitiesRow row = classRow(17);
        row.doubleStrike = true;
        row.pairs = pairs;
        row.pairNames = names;
        scene.publishAbilities({row});
        Object* fighter = scene.actor("beast", {{"battle_class", Value::ofInt(17)}});
        ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
        // With the catalogue "claw" matches the entry "Claw" in spite of the capital and becomes
        // 1077. Without it the name stays unresolved as -1, and "horn" is -1 both times because no
        // entry has that name. An unresolved weapon does not drop its pair.
        EXPECT_EQ(marksOf(*fighter),
                  withCatalogue ? "Pairs(pairs=[[1077, 1078], [1077, -1]])" : "Pairs(pairs=[[-1, 1078], [1077, -1]])");
    }
}

TEST(ClassicMarks, NameBeatsClassBeatsIdInAnyRowOrder)
{
    // Each keyed row attaches a mark of its own; the class row one more.
    rows::AbilitiesRow byName;
    // The fighter is called "grunt", so this row is found only if letter case is ignored.
    byName.fighter.name = "Grunt";
    byName.doubleTurn = true;
    rows::AbilitiesRow byClass;
    // The name of the class the fighter is made from, not of the fighter itself.
    byClass.fighter.name = "brutes";
    byClass.monitor = true;
    rows::AbilitiesRow byId;
    byId.fighter.id = 42;
    byId.leaves = true;
    rows::AbilitiesRow byBattleClass = classRow(5);
    byBattleClass.invisible = true;
    // Has the same key as the row it is copied from. The extra mark tells which of the two was
    // taken, and the one listed first wins.
    rows::AbilitiesRow secondByClass = byClass;
    secondByClass.noHands = true;

    struct Case {
        std::vector<rows::AbilitiesRow> rows;
        bool projectRules;
        std::string_view marks;
    };
    // Weaker keys are often listed first, so a search that took the first matching row would fail.
    // The full order is name, class, id, battle class. Each result holds the marks of a single
    // row.
    const Case cases[] = {
        {{byId, byClass, byName, byBattleClass}, true, "DoubleTurn"},
        {{byName, byId, byClass}, true, "DoubleTurn"},
        {{byId, byClass, byBattleClass}, true, "Monitor"},
        {{byClass, byId}, true, "Monitor"},
        {{secondByClass, byClass}, true, "Monitor NoHands"},
        // The class key counts only under the engine's own rules.
        {{byClass, byId}, false, "Leaves"},
        {{byBattleClass, byId}, true, "Leaves"},
        {{byBattleClass}, true, "Invisible"},
        {{byName}, false, "DoubleTurn"},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        scene.harness.rules.setProjectRules(c.projectRules);
        scene.publishAbilities(c.rows);
        // Built through the harness so that the class can be named "brutes".
        Object* fighter = scene.harness.make("grunt", HostKind::Actor, scene.harness.makeClass("brutes"));
        // With the id and the battle class set as well, the fighter fits every row above, and only
        // the order of the keys decides.
        scene.setVar(*fighter, "classic_id", Value::ofInt(42));
        scene.setVar(*fighter, "battle_class", Value::ofInt(5));
        ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
        EXPECT_EQ(marksOf(*fighter), c.marks) << c.rows.size();
    }
}

TEST(ClassicMarks, ClassRowsByNameAndTheStationaryRow)
{
    // Gives soldiers the number 1 and brutes 2, so the row for "brutes" serves battle class 2 and
    // leaves battle class 1 alone.
    const core::BattleClassTable classes = *core::BattleClassTable::parse("soldiers\nbrutes\n");
    rows::AbilitiesRow named;
    named.className = "brutes";
    named.noPush = true;
    struct Case {
        int32_t battleClass;
        std::string_view ai;
        bool projectRules;
        std::string_view marks;
    };
    // The Immobile mark comes from the fighter's ai word, though the one published row does not
    // fit battle class 100. It appears with the classic rules only; under the engine's own rules
    // the stationary fighter gets nothing.
    const Case cases[] = {
        {2, "", false, "NoPush"},
        {1, "", false, ""},
        {100, "STATIONARY", false, "Immobile"},
        {100, "stationary", true, ""},
        {100, "standard", false, ""},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        // The world keeps a pointer to the table, which therefore has to outlive the scene.
        scene.world.battleClasses = &classes;
        scene.harness.rules.setProjectRules(c.projectRules);
        scene.publishAbilities({named});
        Object* fighter = scene.actor("grunt", {{"battle_class", Value::ofInt(c.battleClass)},
                                                {"ai", Value::ofString(c.ai)}});
        ASSERT_TRUE(core::attachClassicMarks(scene.world, *fighter));
        EXPECT_EQ(marksOf(*fighter), c.marks) << c.battleClass << ' ' << c.ai;
    }
}

TEST(ClassicMarks, TheMarksAreTheTraitTablesAbilitiesWithTheirParameters)
{
    const auto abilities = traits::abilities();
    // The order matters: it is the order in which marks are attached, so moving a name here
    // changes the expected text of the other tests.
    const std::array<std::string_view, 17> names{"DoubleTurn", "GoesFirst", "Immobile",     "Stand",   "Guard",
                                                 "OpenFrom",   "Arms",      "Monitor",      "NoKillCredit",
                                                 "Pairs",      "Heals",     "Avenger",      "Invisible",
                                                 "Leaves",     "NoPush",    "NoHands",      "BattleOnly"};
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(abilities[i].name, names[i]);
    // Ties the end of the enum to the size of the trait table. An ability added to the table while
    // BattleOnly keeps its value fails here.
    EXPECT_EQ(static_cast<size_t>(ClassicMark::BattleOnly) + 1, abilities.size());
    // Every parameter needs a description in both languages.
    for (const core::MarkParameter& parameter : core::markParameters()) {
        EXPECT_FALSE(parameter.english.empty()) << parameter.name;
        EXPECT_FALSE(parameter.russian.empty()) << parameter.name;
    }
}

TEST(ClassicMarks, OutOfMemoryStopsAtOnceAndKeepsTheMarksAttachedSoFar)
{
    fixtures::RefusingResource memory;
    rules::RulesState rules;
    World world(rules, memory, memory);
    // A pair list far larger than any block the arena holds in reserve.
    const std::vector<rows::WeaponPair> pairs(100000, rows::WeaponPair{1, 2});
    // The row names no fighter and no class, and serves as the default for a fighter that nothing
    // else fits. Its three marks attach in the order DoubleTurn, Pairs, Invisible, which puts the
    // large one in the middle.
    rows::AbilitiesRow row;
    row.doubleTurn = true;
    row.doubleStrike = true;
    row.pairs = pairs;
    row.invisible = true;
    const std::array<rows::AbilitiesRow, 1> abilities{row};
    rows::RulesRecord record;
    // The record holds raw bytes and a count, here one row. It points at the array and copies
    // nothing, so the array, and the pairs the row refers to, must live until the attaching is
    // done.
    record.lists[static_cast<size_t>(rows::StyleSlot::Abilities)] = {
        reinterpret_cast<const std::byte*>(abilities.data()), 1};
    rules.publish(record);
    ClassRecord host;
    host.initForExtension(".ftr");
    Object* fighter = *world::createObject(world, "grunt", *world.runtime.makeClass("grunt", nullptr), host);
    // The two classes are made while memory is still available. Otherwise the failure could come
    // from making a class instead of from the pair list.
    ASSERT_TRUE(core::markClass(world, ClassicMark::DoubleTurn));
    ASSERT_TRUE(core::markClass(world, ClassicMark::Pairs));
    // From here on the arena can use only what it already holds, which is enough for DoubleTurn
    // but not for 100000 pairs.
    memory.refuse = true;
    EXPECT_EQ(core::attachClassicMarks(world, *fighter).error(), Error::OutOfMemory);
    memory.refuse = false;
    // Only a lower bound, so the test does not settle whether the Pairs component is left behind
    // when its list fails.
    ASSERT_GE(fighter->components.size(), 1u);
    EXPECT_EQ(fighter->components[0]->name, "DoubleTurn");
    // Invisible comes after the failed mark, so its absence shows that attaching stopped there and
    // did not skip ahead.
    for (const Object* component : fighter->components) EXPECT_NE(component->name, "Invisible");
}

TEST(CallByName, RunsTheObjectsFunctionAndLeavesUnknownNamesAlone)
{
    testing::ScriptHarness harness;
    // The given body becomes the function "run" of the loaded module, which is the name called
    // below.
    ASSERT_TRUE(harness.load(testing::probeModule("return 7;", "")));
    const CallResult ran = world::callByName(harness.runtime, *harness.host, "run", {});
    EXPECT_TRUE(ran.answered);
    EXPECT_EQ(BattleScene::printed(ran.value), "7");

    // Counted before the lookup, because merely asking for a name must not add it to the shared
    // table.
    const uint32_t known = names::table().count();
    const CallResult none = world::callByName(harness.runtime, *harness.host, "noone_ever_named_this_function", {});
    // An unknown function is not a failure: the call is unanswered, has no error and its value
    // prints as 0. Callers have to look at the answered flag, since a function may return 0 as
    // well.
    EXPECT_FALSE(none.answered);
    EXPECT_EQ(none.error, Error::None);
    EXPECT_EQ(BattleScene::printed(none.value), "0");
    EXPECT_EQ(names::table().count(), known);
}

} // namespace
} // namespace qm
